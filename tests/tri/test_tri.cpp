// SPDX-License-Identifier: GPL-3.0-or-later
// External sort of the data file: runs, merge, replacement, refusals and
// failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "tests_commun.h"
#include "engine/noms_fichiers.h"
#include "tri/tri.h"

using namespace balsorine;
namespace fs = std::filesystem;

namespace {

using Lignes = std::vector<std::string>;

void EcrireLignes(const fs::path& p, const Lignes& lignes) {
  TFichierEcriture f;
  f.Creer(p);
  for (const auto& l : lignes) f.Ligne(l);
  f.Fermer();
}

void EcrireDonnees(const Lignes& lignes) { EcrireLignes(CheminDe(NomDonnees), lignes); }

// Lines "client blank key" as the key generator makes them: 3 to 7 letters,
// client 1 to 4. Short keys make some duplicates.
Lignes LignesAuHasard(int n, unsigned graine) {
  std::mt19937 g(graine);
  Lignes lignes;
  for (int i = 0; i < n; ++i) {
    const int longueur = 3 + static_cast<int>(g() % 5);
    std::string cle;
    for (int c = 0; c < longueur; ++c) cle += static_cast<char>('a' + g() % 26);
    lignes.push_back(std::to_string(1 + g() % 4) + " " + cle);
  }
  return lignes;
}

// Lines from a few patterns: many equal lines, keys alike in their first 8
// bytes, a byte above ASCII.
Lignes LignesEgales(int n, unsigned graine) {
  const Lignes motifs = {"1 abcdefgh", "2 abcdefgh", "1 abcdefgz", "3 abcdefg", "4 ab\u00e9", "2 ab", "1 abcdefgha"};
  std::mt19937 g(graine);
  Lignes lignes;
  for (int i = 0; i < n; ++i) lignes.push_back(motifs[g() % motifs.size()]);
  return lignes;
}

// The run sort as it is defined: an exchange sort of the run's sort lines,
// pass i from 1 to n - 1 carrying the smallest (ascending) or largest
// (descending) of lines i..n down to line i, equal lines never exchanged.
Lignes PassesDEchange(Lignes t, int ordre) {
  const size_t n = t.size();
  for (size_t i = 1; i < n; ++i)
    for (size_t j = n - 1; j >= i; --j)
      if (ordre == 1 ? t[j] < t[j - 1] : t[j - 1] < t[j]) std::swap(t[j - 1], t[j]);
  return t;
}

// The expected order: by key, then by client, as whole "key blank client"
// strings; ascending for order 1, descending for 2.
Lignes Trie(Lignes lignes, int ordre) {
  auto cleDeTri = [](const std::string& l) {
    const size_t p = l.find(' ');
    return l.substr(p + 1) + " " + l.substr(0, p);
  };
  std::stable_sort(lignes.begin(), lignes.end(), [&](const std::string& a, const std::string& b) {
    return ordre == 1 ? cleDeTri(a) < cleDeTri(b) : cleDeTri(a) > cleDeTri(b);
  });
  return lignes;
}

// Descriptors the process holds open.
int NbFichiersOuverts() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// The file's bytes of the lines: Windows-1252, CR LF after each.
std::string Octets(const Lignes& lignes) {
  std::string o;
  for (const auto& l : lignes) o += VersCp1252(l) + "\r\n";
  return o;
}

}  // namespace

// ---- whole sorts by size: run count and sizes, run contents, result

struct CasTaille {
  int n;
  int ordre;
  std::vector<int> tailles;  // expected line count of each run file
  bool egales = false;       // lines from a few patterns (LignesEgales) rather than at random
};

class TriParTaille : public ::testing::TestWithParam<CasTaille> {};

TEST_P(TriParTaille, MonotoniesEtResultat) {
  const CasTaille& c = GetParam();
  test::DossierTemporaire dossier;
  Etat.Reglages.OrdreInsertion = c.ordre;
  const unsigned graine = 1000u + static_cast<unsigned>(c.n);
  const Lignes entree = c.egales ? LignesEgales(c.n, graine) : LignesAuHasard(c.n, graine);
  EcrireDonnees(entree);

  int pas = 0;
  TrierFichier([&] { ++pas; });

  EXPECT_EQ(pas, c.n);
  ASSERT_EQ(EtatTri.NbMonotonies, static_cast<int>(c.tailles.size()));
  // Run k holds lines 800(k-1)+1 .. of the input, as sort lines, as the
  // exchange passes sort them in the direction of the merge.
  size_t debut = 0;
  for (int k = 1; k <= EtatTri.NbMonotonies; ++k) {
    const Lignes monotonie = test::LireLignes(dossier / ("Fichier" + std::to_string(k)).c_str());
    ASSERT_EQ(static_cast<int>(monotonie.size()), c.tailles[k - 1]) << "monotonie " << k;
    Lignes attendue;
    for (size_t i = debut; i < debut + monotonie.size(); ++i) attendue.push_back(LigneDeTri(entree[i]));
    Lignes octets;
    for (const std::string& l : PassesDEchange(attendue, c.ordre)) octets.push_back(VersCp1252(l));
    EXPECT_EQ(monotonie, octets) << "monotonie " << k;
    debut += monotonie.size();
  }
  EXPECT_FALSE(fs::exists(dossier / ("Fichier" + std::to_string(EtatTri.NbMonotonies + 1)).c_str()));

  // Same lines, "client blank key", in order, CR LF after each and nothing more.
  EXPECT_EQ(test::LireOctets(dossier / NomDonnees), Octets(Trie(entree, c.ordre)));
  EXPECT_FALSE(fs::exists(dossier / NomResultatTri));
}

INSTANTIATE_TEST_SUITE_P(Tailles, TriParTaille,
                         ::testing::Values(CasTaille{0, 1, {}}, CasTaille{1, 1, {1}}, CasTaille{1, 2, {1}},
                                           CasTaille{2, 1, {2}}, CasTaille{5, 2, {5}}, CasTaille{799, 1, {799}},
                                           CasTaille{799, 2, {799}}, CasTaille{800, 1, {800}},
                                           CasTaille{800, 2, {800}}, CasTaille{801, 1, {800, 1}},
                                           CasTaille{801, 2, {800, 1}}, CasTaille{803, 2, {800, 3}},
                                           CasTaille{3000, 1, {800, 800, 800, 600}},
                                           CasTaille{3000, 2, {800, 800, 800, 600}},
                                           CasTaille{4000, 1, {800, 800, 800, 800, 800}},
                                           CasTaille{799, 1, {799}, true}, CasTaille{799, 2, {799}, true},
                                           CasTaille{3000, 1, {800, 800, 800, 600}, true},
                                           CasTaille{3000, 2, {800, 800, 800, 600}, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.n) + (info.param.ordre == 1 ? "_croissant" : "_decroissant") +
                                  (info.param.egales ? "_egales" : "");
                         });

// ---- small files with a known answer

struct CasExemple {
  const char* nom;
  Lignes entree;
  int ordre;
  Lignes attendu;
};

class TriExemples : public ::testing::TestWithParam<CasExemple> {};

TEST_P(TriExemples, OrdreDesLignes) {
  const CasExemple& c = GetParam();
  test::DossierTemporaire dossier;
  Etat.Reglages.OrdreInsertion = c.ordre;
  EcrireDonnees(c.entree);
  TrierFichier();
  EXPECT_EQ(test::LireLignes(dossier / NomDonnees), c.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Exemples, TriExemples,
    ::testing::Values(
        // "ab 3" is below "abc 1" at the third character: a key before its extensions.
        CasExemple{"PrefixeCroissant", {"1 abc", "3 ab"}, 1, {"3 ab", "1 abc"}},
        CasExemple{"PrefixeDecroissant", {"3 ab", "1 abc"}, 2, {"1 abc", "3 ab"}},
        CasExemple{"MemeCleCroissant", {"2 kpwoa", "1 kpwoa"}, 1, {"1 kpwoa", "2 kpwoa"}},
        CasExemple{"MemeCleDecroissant", {"1 kpwoa", "2 kpwoa"}, 2, {"2 kpwoa", "1 kpwoa"}},
        CasExemple{"DoubleCroissant", {"2 mno", "4 abc", "1 zzz", "2 mno"}, 1, {"4 abc", "2 mno", "2 mno", "1 zzz"}},
        CasExemple{"DoubleDecroissant", {"2 mno", "4 abc", "1 zzz", "2 mno"}, 2, {"1 zzz", "2 mno", "2 mno", "4 abc"}},
        // Keys alike in their first 8 bytes: the whole lines decide.
        CasExemple{"HuitOctetsCroissant",
                   {"2 abcdefgz", "1 abcdefgz", "3 abcdefga", "1 abcdefgh", "2 abcdefg", "4 abcdefgh", "1 b", "1 a"},
                   1,
                   {"1 a", "2 abcdefg", "3 abcdefga", "1 abcdefgh", "4 abcdefgh", "1 abcdefgz", "2 abcdefgz", "1 b"}},
        CasExemple{"HuitOctetsDecroissant",
                   {"2 abcdefgz", "1 abcdefgz", "3 abcdefga", "1 abcdefgh", "2 abcdefg", "4 abcdefgh", "1 b", "1 a"},
                   2,
                   {"1 b", "2 abcdefgz", "1 abcdefgz", "4 abcdefgh", "1 abcdefgh", "3 abcdefga", "2 abcdefg", "1 a"}},
        // A byte outside the letters, digits and blank: the whole lines decide.
        CasExemple{"HorsAlphabetCroissant", {"2 ab-c", "1 abc", "3 ab", "2 ab-c"}, 1, {"3 ab", "2 ab-c", "2 ab-c", "1 abc"}},
        CasExemple{"HorsAlphabetDecroissant", {"2 ab-c", "1 abc", "3 ab", "2 ab-c"}, 2, {"1 abc", "2 ab-c", "2 ab-c", "3 ab"}},
        // Next to the bounds: "_" alone or first is above "_", "{" below "|".
        CasExemple{"BornesCroissant", {"1 {ab", "2 _", "3 _a", "4 a"}, 1, {"2 _", "3 _a", "4 a", "1 {ab"}},
        CasExemple{"BornesDecroissant", {"1 {ab", "2 _", "3 _a", "4 a"}, 2, {"1 {ab", "4 a", "3 _a", "2 _"}},
        // A byte above ASCII inside a key: kept as it is, above every letter.
        CasExemple{"AccentCroissant", {"1 aé", "2 ab", "3 a"}, 1, {"3 a", "2 ab", "1 a\xE9"}},
        CasExemple{"AccentDecroissant", {"1 aé", "2 ab", "3 a"}, 2, {"1 a\xE9", "2 ab", "3 a"}},
        // Lines longer than the room made for a whole file of short ones.
        CasExemple{"ClesLongues",
                   {"1 b", "2 " + std::string(30000, 'a'), "3 " + std::string(30000, 'z')},
                   1,
                   {"2 " + std::string(30000, 'a'), "1 b", "3 " + std::string(30000, 'z')}},
        // The client part is compared as text, after the key.
        CasExemple{"ClientEnTexte", {"2 abc", "10 abc", "1 abc"}, 1, {"1 abc", "10 abc", "2 abc"}}),
    [](const auto& info) { return std::string(info.param.nom); });

// Duplicates spread over several runs come out next to each other.
TEST(Tri, DoublesDansPlusieursMonotonies) {
  const Lignes motifs = {"3 mmm", "1 abcdefg", "4 mmm", "2 zzz", "3 mmm", "1 mmma"};
  for (int ordre : {1, 2}) {
    SCOPED_TRACE(ordre);
    test::DossierTemporaire dossier;
    Etat.Reglages.OrdreInsertion = ordre;
    Lignes entree;
    for (int i = 0; i < 1700; ++i) entree.push_back(motifs[static_cast<size_t>(i) % motifs.size()]);
    EcrireDonnees(entree);
    TrierFichier();
    EXPECT_EQ(EtatTri.NbMonotonies, 3);
    EXPECT_EQ(test::LireLignes(dossier / NomDonnees), Trie(entree, ordre));
  }
}

// A second sort starts afresh: the run files of a bigger earlier sort are
// not merged again.
TEST(Tri, UnNouveauTriRemplaceLesMonotonies) {
  test::DossierTemporaire dossier;
  Etat.Reglages.OrdreInsertion = 1;
  EcrireDonnees(LignesAuHasard(3000, 7));
  TrierFichier();
  ASSERT_EQ(EtatTri.NbMonotonies, 4);

  Etat.Reglages.OrdreInsertion = 2;
  const Lignes entree = LignesAuHasard(801, 8);
  EcrireDonnees(entree);
  int pas = 0;
  TrierFichier([&] { ++pas; });
  EXPECT_EQ(EtatTri.NbMonotonies, 2);
  EXPECT_EQ(pas, 801);
  EXPECT_EQ(test::LireLignes(dossier / NomDonnees), Trie(entree, 2));
}

// ---- conversions between data lines and sort lines

TEST(Tri, LignesDeTriEtRetour) {
  struct Cas {
    const char* donnees;
    const char* tri;
  };
  for (const Cas& c : {Cas{"3 kpwoa", "kpwoa 3"}, Cas{"12 ab", "ab 12"}, Cas{"1 ab cd", "ab cd 1"}}) {
    EXPECT_EQ(LigneDeTri(c.donnees), c.tri);
    EXPECT_EQ(LigneDeDonnees(c.tri), c.donnees);
  }
}

// ---- heads of the merge

TEST(Tri, IndicesDesTetes) {
  struct Cas {
    const char* nom;
    int nb;
    std::vector<std::string> tetes;
    int min, max;
    bool epuisees;
  };
  const std::vector<Cas> cas = {
      {"EgalesLaPlusPetiteMonotonieGagne", 4, {"b 1", "a 2", "_", "a 2"}, 2, 1, false},
      {"EgalesAuMaximum", 3, {"a 1", "z 4", "z 4"}, 1, 2, false},
      {"FinIgnoree", 3, {"_", "c 1", "c 1"}, 2, 2, false},
      {"ToutesFinies", 3, {"_", "_", "_"}, 0, 0, true},
      {"AucuneMonotonie", 0, {"a 1"}, 0, 0, true},
      {"TetesAuDelaIgnorees", 2, {"_", "_", "a 1"}, 0, 0, true},
      {"PlusDeCinq", 6, {"a 1", "b 1", "c 1", "d 1", "e 1"}, 0, 0, true},
      {"CinqMonotonies", 5, {"m 1", "k 2", "_", "y 3", "k 1"}, 5, 4, false},
  };
  test::DossierTemporaire dossier;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    for (int i = 1; i <= MaxMonotonies; ++i) EtatTri.Tetes[i] = FinMonotonie;
    for (size_t i = 0; i < c.tetes.size(); ++i) EtatTri.Tetes[static_cast<int>(i) + 1] = c.tetes[i];
    EtatTri.NbMonotonies = c.nb;
    EXPECT_EQ(IndiceMin(), c.min);
    EXPECT_EQ(IndiceMax(), c.max);
    EXPECT_EQ(ToutesEpuisees(), c.epuisees);
  }
}

TEST(Tri, LireSuivantJusquALaFin) {
  test::DossierTemporaire dossier;
  EcrireLignes(CheminMonotonie(1), {"ab 1", "cd 2"});
  EcrireLignes(CheminMonotonie(2), {});
  EtatTri.NbMonotonies = 2;
  OuvrirMonotonies();
  LireSuivant(1);
  LireSuivant(2);
  EXPECT_EQ(EtatTri.Tetes[1], "ab 1");
  EXPECT_EQ(EtatTri.Tetes[2], FinMonotonie);
  LireSuivant(1);
  EXPECT_EQ(EtatTri.Tetes[1], "cd 2");
  LireSuivant(1);
  EXPECT_EQ(EtatTri.Tetes[1], FinMonotonie);
  EXPECT_TRUE(ToutesEpuisees());
  FermerMonotonies();
}

// ---- files the sort refuses: nothing is written

TEST(Tri, RefusAvantToutEcriture) {
  struct Cas {
    const char* nom;
    Lignes entree;
    int ordre;
  };
  Lignes trop = LignesAuHasard(MaxLignesTri + 1, 3);
  Lignes sansBlanc = LignesAuHasard(900, 4);
  sansBlanc[850] = "3abc";
  Lignes majuscule = LignesAuHasard(10, 5);
  majuscule[4] = "1 Abc";
  const std::vector<Cas> cas = {
      {"PlusDeCinqMonotonies", trop, 1},
      {"LigneSansBlanc", sansBlanc, 1},
      {"CleSousLeSouligne", majuscule, 2},
      {"CleAuDessusDeLaBarre", {"1 abc", "2 |ab"}, 1},
      {"LigneVide", {"1 abc", "", "2 abd"}, 1},
      {"CleVide", {"1 abc", "2 "}, 1},
      {"CleAccentueeEnTete", {"1 abc", "2 éa"}, 2},
      {"CleJusteAuDessusDeLaBarre", {"1 }ab"}, 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    test::DossierTemporaire dossier;
    Etat.Reglages.OrdreInsertion = c.ordre;
    EcrireDonnees(c.entree);
    EcrireLignes(CheminMonotonie(1), {"ancienne 1"});
    const std::string avant = test::LireOctets(dossier / NomDonnees);
    try {
      TrierFichier();
      ADD_FAILURE() << "pas d'erreur";
    } catch (const ErreurTri& e) {
      EXPECT_NE(std::string(e.what()).find("Tri impossible"), std::string::npos) << e.what();
    }
    EXPECT_EQ(EtatTri.NbMonotonies, 0);
    EXPECT_EQ(test::LireOctets(dossier / NomDonnees), avant);
    EXPECT_EQ(test::LireLignes(dossier / "Fichier1"), Lignes{"ancienne 1"});
    EXPECT_FALSE(fs::exists(dossier / "Fichier2"));
    EXPECT_FALSE(fs::exists(dossier / NomResultatTri));
  }
}

// A run line the merge can never choose stops it instead of looping.
TEST(Tri, FusionRefuseUneTeteHorsBornes) {
  for (int ordre : {1, 2}) {
    SCOPED_TRACE(ordre);
    test::DossierTemporaire dossier;
    Etat.Reglages.OrdreInsertion = ordre;
    EcrireDonnees({"1 abc", "2 abd"});
    const std::string avant = test::LireOctets(dossier / NomDonnees);
    CreerMonotonies();
    EcrireLignes(CheminMonotonie(1), {ordre == 1 ? "|ab 1" : "Abc 1"});
    EXPECT_THROW(FusionnerMonotonies(), ErreurTri);
    EXPECT_EQ(test::LireOctets(dossier / NomDonnees), avant);
    // The run files were closed: the merge can be made again.
    EcrireLignes(CheminMonotonie(1), {"abc 1"});
    FusionnerMonotonies();
    EXPECT_EQ(test::LireLignes(dossier / NomResultatTri), Lignes{"1 abc"});
  }
}

// ---- failed file operations: ErreurES, the data file as it was

TEST(Tri, EchecsDeFichiers) {
  struct Cas {
    const char* nom;
    int lignes;
    std::function<void(const test::DossierTemporaire&)> preparer;
    const char* operation;
    const char* fichier;
  };
  const std::vector<Cas> cas = {
      {"DonneesAbsentes", 0, [](const auto& d) { fs::remove(d / NomDonnees); }, "ouverture", "d_fdon1.pas"},
      {"MonotonieImpossible", 1700, [](const auto& d) { fs::create_directory(d / "Fichier2"); }, "création",
       "Fichier2"},
      {"ResultatImpossible", 801, [](const auto& d) { fs::create_directory(d / NomResultatTri); }, "création", "res.pas"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    test::DossierTemporaire dossier;
    Etat.Reglages.OrdreInsertion = 1;
    EcrireDonnees(LignesAuHasard(c.lignes, 11));
    c.preparer(dossier);
    const bool avecDonnees = fs::exists(dossier / NomDonnees);
    const std::string avant = avecDonnees ? test::LireOctets(dossier / NomDonnees) : "";
    const ErreurES e = test::ErreurESDe([] { TrierFichier(); });
    EXPECT_EQ(e.Operation, c.operation);
    EXPECT_EQ(e.Fichier, c.fichier);
    EXPECT_EQ(fs::exists(dossier / NomDonnees), avecDonnees);
    if (avecDonnees) {
      EXPECT_EQ(test::LireOctets(dossier / NomDonnees), avant);
    }
  }
}

// The failed sort leaves no file open, and once the obstacle is gone the
// same sort goes through.
TEST(Tri, ApresUnEchecLeTriReussit) {
  test::DossierTemporaire dossier;
  Etat.Reglages.OrdreInsertion = 2;
  const Lignes entree = LignesAuHasard(1700, 12);
  EcrireDonnees(entree);
  fs::create_directory(dossier / NomResultatTri);
  const int ouverts = NbFichiersOuverts();
  EXPECT_THROW(TrierFichier(), ErreurES);
  EXPECT_EQ(NbFichiersOuverts(), ouverts);
  EXPECT_EQ(test::LireLignes(dossier / NomDonnees), entree);
  fs::remove(dossier / NomResultatTri);
  TrierFichier();
  EXPECT_EQ(test::LireLignes(dossier / NomDonnees), Trie(entree, 2));
}

TEST(Tri, RemplacerFichier) {
  {
    SCOPED_TRACE("sans res.pas, les données restent");
    test::DossierTemporaire dossier;
    EcrireDonnees({"1 abc"});
    const ErreurES e = test::ErreurESDe([] { RemplacerFichier(); });
    EXPECT_EQ(e.Operation, "renommage");
    EXPECT_EQ(e.Fichier, "res.pas");
    EXPECT_EQ(test::LireLignes(dossier / NomDonnees), Lignes{"1 abc"});
  }
  {
    SCOPED_TRACE("sans d_fdon1.pas, res.pas reste");
    test::DossierTemporaire dossier;
    EcrireLignes(dossier / NomResultatTri, {"1 abc"});
    const ErreurES e = test::ErreurESDe([] { RemplacerFichier(); });
    EXPECT_EQ(e.Operation, "suppression");
    EXPECT_EQ(e.Fichier, "d_fdon1.pas");
    EXPECT_TRUE(fs::exists(dossier / NomResultatTri));
  }
  {
    SCOPED_TRACE("remplacement");
    test::DossierTemporaire dossier;
    EcrireDonnees({"2 zzz", "1 abc"});
    EcrireLignes(dossier / NomResultatTri, {"1 abc", "2 zzz"});
    RemplacerFichier();
    EXPECT_EQ(test::LireLignes(dossier / NomDonnees), (Lignes{"1 abc", "2 zzz"}));
    EXPECT_FALSE(fs::exists(dossier / NomResultatTri));
  }
}
