// Reading a whole file of the working folder: its bytes as they are, its
// name found whatever the case of its letters, and the error that names the
// operation and the file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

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
