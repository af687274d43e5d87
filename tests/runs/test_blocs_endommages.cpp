// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged files read by the runs that follow an execution. In the block
// file, every field out of its range and every broken trie is an
// input/output error on "fichier.pas" that names the record, before
// anything uses it; a loop in the servers' tries ends the range query as a
// broken partition. A data file with no line end ends with an error.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "engine/erreurs.h"
#include "outils_runs.h"
#include "engine/noms_fichiers.h"
#include "runs/convergence.h"
#include "runs/intervalle.h"
#include "runs/recherche.h"

using namespace balsorine;
using namespace balsorine::test;
namespace fs = std::filesystem;

namespace {

void PoserEntier(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(u >> (8 * k));
}

void PoserCle(uint8_t* r, int k, std::string_view cle) {
  r[disque::OffsetCle(k)] = static_cast<uint8_t>(cle.size());
  std::memcpy(r + disque::OffsetCle(k) + 1, cle.data(), cle.size());
}

// Replaces the trie of a record with the nodes of the text (as the dumps
// write them), byte by byte.
void PoserArbre(uint8_t* r, const std::string& texte) {
  const TArbre A = ArbreDe(texte);
  for (int i = 1; i <= A.NbNoeuds; ++i) {
    uint8_t* p = r + disque::OffsetNoeud(i);
    p[0] = A.Noeuds[i].Feuille;
    p[1] = static_cast<uint8_t>(A.Noeuds[i].Digit);
    PoserEntier(p + 4, A.Noeuds[i].Adresse);
  }
  PoserEntier(r + disque::OffsetNbNoeuds, A.NbNoeuds);
}

std::string Record(const fs::path& p, int numero) {
  std::string o = LireOctets(p);
  return o.substr(static_cast<size_t>(disque::OffsetRecord(numero)), disque::TailleBloc);
}

void EcrireRecord(const fs::path& p, int numero, const std::string& r) {
  std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(disque::OffsetRecord(numero));
  f.write(r.data(), static_cast<std::streamsize>(r.size()));
}

struct UnRun {
  const char* nom;
  std::function<void()> lancer;
};

const UnRun Runs[] = {
    {"Verifier", [] { Verifier(); }},
    {"Convergence", [] { Convergence(); }},
    {"RequeteIntervalle", [] { RequeteIntervalle(3, "a", "zzzzzzz"); }},
};

}  // namespace

TEST(BlocsEndommages, ChaqueChampHorsLimitesEstUneErreurQuiNommeLEnregistrement) {
  struct Cas {
    const char* nom;
    std::function<void(uint8_t*, int nb)> abimer;  // nb: records in the file
    std::function<std::string(int nb)> detail;
  };
  const auto entier = [](size_t offset, int32_t v) { return [=](uint8_t* r, int) { PoserEntier(r + offset, v); }; };
  const auto arbre = [](std::string t) { return [=](uint8_t* r, int) { PoserArbre(r, t); }; };
  const auto texte = [](std::string d) { return [=](int) { return d; }; };
  const Cas cas[] = {
      {"NbCles 5", entier(disque::OffsetNbCles, 5), texte("NbCles = 5 hors de 0 à 4")},
      {"NbCles -1", entier(disque::OffsetNbCles, -1), texte("NbCles = -1 hors de 0 à 4")},
      {"NbIntervalles 0", entier(disque::OffsetNbIntervalles, 0), texte("NbIntervalles = 0 hors de 1 à 10")},
      {"NbIntervalles 11", entier(disque::OffsetNbIntervalles, 11), texte("NbIntervalles = 11 hors de 1 à 10")},
      {"NbNoeuds 0", entier(disque::OffsetNbNoeuds, 0), texte("NbNoeuds = 0 hors de 2 à 2000")},
      {"NbNoeuds 2001", entier(disque::OffsetNbNoeuds, 2001), texte("NbNoeuds = 2001 hors de 2 à 2000")},
      {"NbNoeuds 2^31-1", entier(disque::OffsetNbNoeuds, 0x7fffffff), texte("NbNoeuds = 2147483647 hors de 2 à 2000")},
      {"longueur de clé",
       [](uint8_t* r, int) {
         PoserEntier(r + disque::OffsetNbCles, 2);
         r[disque::OffsetCle(2)] = 8;
       },
       texte("longueur 8 de la clé 2 hors de 1 à 7")},
      {"clé vide", [](uint8_t* r, int) { r[disque::OffsetCle(1)] = 0; }, texte("longueur 0 de la clé 1 hors de 1 à 7")},
      {"caractère de clé",
       [](uint8_t* r, int) { PoserCle(r, 1, "a\xd1" "c"); },
       texte("caractère 209 de la clé 1 hors de a à z")},
      {"clés en désordre",
       [](uint8_t* r, int) {
         PoserEntier(r + disque::OffsetNbCles, 2);
         PoserCle(r, 1, "xyz");
         PoserCle(r, 2, "abc");
       },
       texte("clé 2 abc non supérieure à la précédente xyz")},
      {"clés égales",
       [](uint8_t* r, int) {
         PoserEntier(r + disque::OffsetNbCles, 2);
         PoserCle(r, 1, "abc");
         PoserCle(r, 2, "abc");
       },
       texte("clé 2 abc non supérieure à la précédente abc")},
      {"longueur de borne", [](uint8_t* r, int) { r[disque::OffsetIntervalle(1) + disque::TailleCle] = 255; },
       texte("longueur 255 de la borne sup de l'intervalle 1 hors de 0 à 7")},
      {"genre de noeud", [](uint8_t* r, int) { r[disque::OffsetNoeud(1)] = 2; }, texte("noeud 1 : Feuille = 2 hors de 0 à 1")},
      {"serveur près de 2^31", arbre("m 2147483392 | 0"),
       [](int nb) { return "noeud 2 : serveur 2147483392 hors de -1 à " + std::to_string(nb - 1); }},
      {"serveur -2", arbre("m -2 | 0"), [](int nb) { return "noeud 2 : serveur -2 hors de -1 à " + std::to_string(nb - 1); }},
      {"serveur après le dernier",
       [](uint8_t* r, int nb) { PoserArbre(r, "m " + std::to_string(nb) + " | 0"); },
       [](int nb) { return "noeud 2 : serveur " + std::to_string(nb) + " hors de -1 à " + std::to_string(nb - 1); }},
      {"feuille sans chiffre", arbre("0 | 0"), texte("noeud 1 : feuille sans chiffre à fermer")},
      {"chiffre sans feuille", arbre("| 0 a"), texte("arbre : 1 chiffre(s) sans feuille à la fin")},
      {"dernière borne", arbre("m 0"), texte("arbre : dernière borne m| au lieu de ||")},
      {"bornes décroissantes", arbre("n 0 m 0 | 0"), texte("noeud 4 : borne m| non supérieure à la précédente n|")},
      {"bornes égales", arbre("m 0 m 0 | 0"), texte("noeud 4 : borne m| non supérieure à la précédente m|")},
      {"chemin de 11 chiffres", arbre("a b c d e f g h i j k 0 0 0 0 0 0 0 0 0 0 0"),
       texte("noeud 11 : chemin de plus de 10 chiffres")},
  };
  for (const Cas& c : cas) {
    for (const UnRun& run : Runs) {
      for (const bool dernier : {false, true}) {
        SCOPED_TRACE(std::string(c.nom) + ", " + run.nom + (dernier ? ", dernier serveur" : ", serveur 0"));
        Session s;
        s.Executer({.cles = 100});
        const int nb = Etat.DernierServeur + 1;
        ASSERT_GT(nb, 10);
        const int numero = dernier ? Etat.DernierServeur : 0;
        const fs::path blocs = s.dossier / NomFichierBlocs;
        std::string r = Record(blocs, numero);
        c.abimer(reinterpret_cast<uint8_t*>(r.data()), nb);
        EcrireRecord(blocs, numero, r);
        const ErreurES e = ErreurESDe(run.lancer);
        EXPECT_EQ(e.Operation, "lecture");
        EXPECT_EQ(e.Fichier, "fichier.pas");
        EXPECT_EQ(e.Cause, CauseEndommage);
        EXPECT_EQ(e.Detail, "enregistrement " + std::to_string(numero) + ", " + c.detail(nb));
        EXPECT_FALSE(Etat.FichierDonnees.Ouvert());
        EXPECT_FALSE(Etat.FichierTrace.Ouvert());
        EXPECT_FALSE(Etat.FichierNotes.Ouvert());
        // A new execution run starts a new file.
        s.Executer({.cles = 30});
        Verifier();
      }
    }
  }
}

TEST(BlocsEndommages, Libelle) {
  Session s;
  s.Executer({.cles = 20});
  std::string r = Record(s.dossier / NomFichierBlocs, 0);
  PoserEntier(reinterpret_cast<uint8_t*>(r.data()) + disque::OffsetNbNoeuds, 5000);
  EcrireRecord(s.dossier / NomFichierBlocs, 0, r);
  EXPECT_STREQ(ErreurESDe([] { Verifier(); }).what(),
               "Erreur d'entrée-sortie : échec de l'opération « lecture » sur le fichier « fichier.pas » "
               "(fichier endommagé : enregistrement 0, NbNoeuds = 5000 hors de 2 à 2000).");
}

// Server 1's intervals copied over server 0's: the keys of server 0's
// range, all letters, have no server any more. The block file is said to be
// damaged, naming the key, not the key to lie outside the key space.
TEST(BlocsEndommages, IntervallesRecopiesDUnServeurSurUnAutre) {
  Session s;
  s.Executer({.cles = 100});
  const fs::path blocs = s.dossier / NomFichierBlocs;
  std::string r0 = Record(blocs, 0);
  const std::string r1 = Record(blocs, 1);
  r0.replace(disque::OffsetNbIntervalles, disque::OffsetNoeuds - disque::OffsetNbIntervalles,
             r1.substr(disque::OffsetNbIntervalles, disque::OffsetNoeuds - disque::OffsetNbIntervalles));
  EcrireRecord(blocs, 0, r0);
  const ErreurES e = ErreurESDe([] { Verifier(); });
  EXPECT_EQ(e.Fichier, "fichier.pas");
  EXPECT_EQ(e.Cause, CauseEndommage);
  EXPECT_TRUE(std::string(e.what()).starts_with(
      "Erreur d'entrée-sortie : échec de l'opération « lecture » sur le fichier « fichier.pas » (fichier endommagé : "
      "aucun serveur n'est responsable de la clé « "))
      << e.what();
  EXPECT_NE(e.Detail.find(" », faite de lettres : les intervalles des serveurs ne couvrent plus l'espace des clés"),
            std::string::npos)
      << e.what();
}

// A key of the data file that no server can hold, read by the runs that
// follow an execution: the error names the file and the line, and shows a
// NUL or a lone CR in the key instead of cutting or echoing it.
TEST(BlocsEndommages, CleRefuseeDansLesDonnees) {
  struct Cas {
    std::string ligne, cle;
  };
  const Cas cas[] = {
      {"1 ABC", "ABC"}, {"1 {{{", "{{{"}, {"1 ", ""}, {std::string("1 a\0b", 5), "a\\0b"}, {"1 a\rb", "a\\rb"},
      {"1 ab1", "ab1"},
  };
  for (const UnRun& run : {Runs[0], Runs[1]}) {
    for (const Cas& c : cas) {
      SCOPED_TRACE(std::string(run.nom) + " " + c.cle);
      Session s;
      s.Executer({.cles = 20});
      {
        std::ofstream f(s.dossier / NomDonnees, std::ios::binary);
        f << "2 abc\r\n" << c.ligne << "\r\n3 def\r\n";
      }
      try {
        run.lancer();
        ADD_FAILURE() << "acceptée";
      } catch (const ErreurCle& e) {
        EXPECT_EQ(std::string(e.what()), "Fichier « d_fdon1.pas », ligne 2 : clé « " + c.cle +
                                             " » refusée : une clé est faite de lettres minuscules (a à z).");
      }
    }
  }
}

// Servers 1 and 2 each name the other in their tries, and their ranges
// (g|, g|] begin where the one before ends: without a record of the servers
// listed, the query would go round them for ever.
TEST(BlocsEndommages, BoucleDansLesArbresDesServeurs) {
  Session s;
  Etat.NbClients = 4;
  for (int c = 1; c <= 4; ++c) ImageInitiale(Etat.Clients[c]);
  CreerFichierBlocs();
  EcrireBloc(0, BlocDe({"abc"}, {{BorneBasse, "g|"}}, "g 0 | 1"));
  EcrireBloc(NouveauServeur(), BlocDe({}, {{"g|", "g|"}}, "| 2"));
  EcrireBloc(NouveauServeur(), BlocDe({}, {{"g|", "g|"}}, "| 1"));
  try {
    RequeteIntervalle(1, "a", "z");
    FAIL() << "server 1 is met twice";
  } catch (const ArretFatal& e) {
    EXPECT_EQ(e.TexteBoite, "ERREUR sur partition !!!");
  }
  EXPECT_EQ(s.Octets(NomRequete),
            Cp("abc  \r\n\r\n"
            "\r\nServeur 1    Nombre de clés : 0\r\nIntervalle( 1) : \r\n>g|  ,   <=g|\r\n\r\n"
            "\r\nServeur 2    Nombre de clés : 0\r\nIntervalle( 1) : \r\n>g|  ,   <=g|\r\n\r\n"
            "!!!! PROBLEME !!!! \r\nERREUR sur PARTITION !!!  Serveur : 1\r\n max =g| Bloc.intervalle[1].inf =g|"));
}

// Server 1 keeps a further range that begins where server 0 ends but whose
// upper bound is not above its lower bound: the scan for the next range
// would come back to the same place for ever, or go back; the query ends,
// saying where the listing stopped.
TEST(BlocsEndommages, IntervalleQuiNAvancePasDansLaRequete) {
  for (const char* sup : {"g|", "c|"}) {
    SCOPED_TRACE(sup);
    Session s;
    Etat.NbClients = 4;
    for (int c = 1; c <= 4; ++c) ImageInitiale(Etat.Clients[c]);
    CreerFichierBlocs();
    EcrireBloc(0, BlocDe({"abc"}, {{BorneBasse, "g|"}}, "g 0 | Nil"));
    EcrireBloc(NouveauServeur(), BlocDe({"pqr"}, {{"m|", BorneHaute}, {"g|", sup}}, "| 1"));
    RequeteIntervalle(1, "a", "z");
    EXPECT_EQ(s.Lignes("d_freq.pas"), (std::vector<std::string>{"abc  ", "", Cp("Aucun serveur ne commence après g|")}));
  }
}

// A data file replaced by a link to /dev/zero: the runs that read it end
// with an error naming it, at the opening, instead of filling the memory.
TEST(BlocsEndommages, DonneesLieesADevZero) {
  for (const UnRun& run : {Runs[0], Runs[1]}) {
    SCOPED_TRACE(run.nom);
    Session s;
    s.Executer({.cles = 50});
    const fs::path donnees = s.dossier / NomDonnees;
    fs::remove(donnees);
    fs::create_symlink("/dev/zero", donnees);
    const ErreurES e = ErreurESDe(run.lancer);
    EXPECT_EQ(e.Operation, "ouverture");
    EXPECT_EQ(e.Fichier, "d_fdon1.pas");
    EXPECT_EQ(e.Cause, CauseLien);
    EXPECT_FALSE(Etat.FichierDonnees.Ouvert());
    EXPECT_FALSE(Etat.FichierTrace.Ouvert());
  }
}
