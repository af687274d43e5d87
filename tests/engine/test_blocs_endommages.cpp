// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged input met by the engine: a loop in the servers' tries read back
// from the disk, and text lines with no end in sight.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <optional>

#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/fichier_blocs.h"
#include "engine/fichier_texte.h"
#include "engine/noms_fichiers.h"
#include "engine/verifications.h"
#include "tests_commun.h"

using namespace balsorine;
using balsorine::test::BlocDe;

// Server 1, whose range (g|, g|] begins where server 0 ends, names server 0
// in its trie; server 0, first of the walk, has no range to check: without
// a record of the servers met, the walk would list them for ever.
TEST(BlocsEndommages, BoucleVersLeServeurZeroDansLeParcoursDeLaPartition) {
  test::DossierTemporaire d;
  CreerFichierBlocs();
  EcrireBloc(0, BlocDe({"abc"}, {{BorneBasse, "g|"}}, "g 0 | 1"));
  EcrireBloc(NouveauServeur(), BlocDe({}, {{"g|", "g|"}}, "a 0 | 1"));
  OuvrirSessionBlocs();  // the records are read back from the disk
  Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
  std::string Max;
  try {
    VerifierPartition(0, Max);
    FAIL() << "server 0 is met twice";
  } catch (const ArretFatal& e) {
    EXPECT_EQ(e.TexteBoite, "ERREUR sur partition !!!");
  }
  EXPECT_FALSE(Etat.FichierTrace.Ouvert());
  const auto lignes = test::LireLignes(d / NomTraceExecution);
  ASSERT_EQ(lignes.size(), 14u);
  EXPECT_EQ(std::vector<std::string>(lignes.end() - 3, lignes.end()),
            (std::vector<std::string>{"!!!! PROBLEME !!!! ", "ERREUR sur PARTITION !!!  Serveur : 0",
                                      " max =g| Bloc.intervalle[1].inf =_______"}));
}

namespace {

// Reads every line of the file; the error it ends with, if any.
std::optional<ErreurES> LireTout(const std::filesystem::path& p, std::vector<size_t>* longueurs = nullptr) {
  TFichierLecture f;
  try {
    f.Ouvrir(p);
    while (!f.Fin()) {
      const std::string l = f.LireLigne();
      if (longueurs) longueurs->push_back(l.size());
    }
    f.Fermer();
  } catch (const ErreurES& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace

TEST(LignesLongues, AccepteesJusquAUnMioRefuseesAuDela) {
  test::DossierTemporaire d;
  const size_t M = LongueurMaxLigne;
  ASSERT_EQ(M, 1u << 20);
  struct Cas {
    const char* nom;
    std::string contenu;
    std::vector<size_t> longueurs;  // empty: refused
  };
  const Cas cas[] = {
      {"CR LF", std::string(M, 'a') + "\r\nb\r\n", {M, 1}},
      {"LF", "b\n" + std::string(M, 'a') + "\n", {1, M}},
      {"sans fin de ligne", std::string(M, 'a'), {M}},
      {"un octet de trop, CR LF", std::string(M + 1, 'a') + "\r\n", {}},
      {"un octet de trop, LF", std::string(M + 1, 'a') + "\n", {}},
      {"un octet de trop à la fin", "b\r\n" + std::string(M + 1, 'a'), {}},
      {"CR : le dernier finit la ligne", std::string(M + 1, '\r') + "\n", {M}},
      {"CR : un de trop", std::string(M + 2, '\r') + "\n", {}},
      {"trois Mio", std::string(3 * M, 'a') + "\r\n", {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto p = d / "long.pas";
    { std::ofstream(p, std::ios::binary) << c.contenu; }
    std::vector<size_t> lu;
    const auto e = LireTout(p, &lu);
    if (c.longueurs.empty()) {
      ASSERT_TRUE(e.has_value());
      EXPECT_EQ(e->Cause, CauseLigneTropLongue);
      EXPECT_STREQ(e->what(),
                   "Erreur d'entrée-sortie : échec de l'opération « lecture » sur le fichier « long.pas » "
                   "(ligne trop longue).");
    } else {
      EXPECT_FALSE(e.has_value()) << e->what();
      EXPECT_EQ(lu, c.longueurs);
    }
  }
}

// A file linked to /dev/zero (bytes without end and no line end) is not
// followed: the link is refused at the opening.
TEST(LignesLongues, FichierLieADevZero) {
  test::DossierTemporaire d;
  const auto p = d / NomDonnees;
  ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0);
  const auto e = LireTout(p);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->Fichier, "d_fdon1.pas");
  EXPECT_EQ(e->Operation, "ouverture");
  EXPECT_EQ(e->Cause, CauseLien);
}
