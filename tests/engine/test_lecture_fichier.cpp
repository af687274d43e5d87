// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a whole file of the working folder: its bytes as they are, its
// name found whatever the case of its letters, and the error that names the
// operation and the file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/fichier_texte.h"
#include "engine/noms_fichiers.h"
#include "tests_commun.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

void Ecrire(const std::filesystem::path& p, const std::string& octets) {
  std::ofstream(p, std::ios::binary) << octets;
}

}  // namespace

TEST(LectureFichier, NomSansCasseEtOctetsTelsQuels) {
  DossierTemporaire dossier;
  const std::string octets = std::string("Cl\xE9s\r\n\0fin", 10) + std::string(70000, 'x');  // beyond one buffer
  Ecrire(dossier / "Cl_Serv.PAS", octets);
  Ecrire(dossier / NomNotes, "exact");
  Ecrire(dossier / "D_NOTES.PAS", "autre casse");
  struct Cas {
    const char* nom;
    std::filesystem::path attendu;
  };
  const Cas cas[] = {
      {"cl_serv.pas", dossier / "Cl_Serv.PAS"},  // only another case exists
      {"d_notes.pas", dossier / NomNotes},  // the exact name comes first
      {"d_frech.pas", dossier / NomTraceRecherche},  // none: the exact name
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(CheminSansCasse(dossier.Chemin(), c.nom), c.attendu);
  }
  EXPECT_EQ(LireOctetsFichier(CheminSansCasse(dossier.Chemin(), "cl_serv.pas"), "cl_serv.pas"), octets);
  EXPECT_EQ(LireOctetsFichier(dossier / NomNotes, "d_notes.pas"), "exact");
}

TEST(LectureFichier, ErreurNommantLOperationEtLeFichier) {
  DossierTemporaire dossier;
  std::filesystem::create_directory(dossier / "dossier.pas");
  struct Cas {
    const char* nom;
    const char* operation;
  };
  const Cas cas[] = {{"absent.pas", "ouverture"}, {"dossier.pas", "lecture"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const ErreurES e = ErreurESDe([&] { LireOctetsFichier(dossier / c.nom, c.nom); });
    EXPECT_EQ(e.Operation, c.operation);
    EXPECT_EQ(e.Fichier, c.nom);
  }
}

// Lines read as bytes are the lines read as text before their conversion,
// whatever ends them and wherever the buffer's refills cut the file; a
// line too long is refused by both readings alike.
TEST(LectureFichier, LignesEnOctetsEtEnTexte) {
  struct Cas {
    const char* nom;
    std::string octets;
    std::vector<std::string> lignes;  // as bytes
  };
  const std::string longue(70000, 'k');  // beyond one buffer
  const Cas cas[] = {
      {"fins diverses", "a 1\r\nb 2\n\r\nc\xE9 3", {"a 1", "b 2", "", "c\xE9 3"}},
      {"ligne coupee par le tampon", "x\r\n" + longue + "\r\ny\r\n", {"x", longue, "y"}},
      {"CR seul garde", std::string("a\rb\r\r\n", 6), {"a\rb\r"}},
      {"vide", "", {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire dossier;
    Ecrire(dossier / "f.pas", c.octets);
    TFichierLecture octets, texte;
    octets.Ouvrir(dossier / "f.pas");
    texte.Ouvrir(dossier / "f.pas");
    std::vector<std::string> lues;
    while (!octets.Fin()) {
      const std::string ligne(octets.LireLigneOctets());
      ASSERT_FALSE(texte.Fin());
      EXPECT_EQ(texte.LireLigne(), DepuisCp1252(ligne));
      lues.push_back(ligne);
    }
    EXPECT_TRUE(texte.Fin());
    EXPECT_EQ(lues, c.lignes);
  }
  DossierTemporaire dossier;
  Ecrire(dossier / "long.pas", "a\n" + std::string(LongueurMaxLigne + 1, 'z') + "\n");
  for (const bool enOctets : {true, false}) {
    TFichierLecture f;
    f.Ouvrir(dossier / "long.pas");
    f.LireLigneOctets();
    const ErreurES e = ErreurESDe([&] { enOctets ? (void)f.LireLigneOctets() : (void)f.LireLigne(); });
    EXPECT_EQ(e.Operation, "lecture");
    EXPECT_EQ(e.Fichier, "long.pas");
    EXPECT_EQ(e.Cause, CauseLigneTropLongue);
  }
}
