// Records, text files, encoding and the block file.
#include <gtest/gtest.h>

#include <utility>

#include "engine/codage.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/noms_fichiers.h"
#include "tests_commun.h"

using namespace balsorine;

TEST(Codage, AllerRetourWindows1252) {
  const std::string texte = "Clé insérée à côté — €";
  const std::string octets = VersCp1252(texte);
  EXPECT_EQ(octets, "Cl\xE9 ins\xE9r\xE9" "e \xE0 c\xF4t\xE9 \x97 \x80");
  EXPECT_EQ(DepuisCp1252(octets), texte);
  std::string tous;
  for (int o = 0; o < 256; ++o) tous.push_back(static_cast<char>(o));
  EXPECT_EQ(VersCp1252(DepuisCp1252(tous)), tous);
}

// The working files keep their names, byte for byte: the tests open them
// through the constants, so this table is where the names are pinned.
TEST(NomsFichiers, NomsDuDossierDeTravail) {
  const std::pair<const char*, const char*> cas[] = {
      {NomFichierBlocs, "fichier.pas"},   {NomDonnees, "d_fdon1.pas"},  {NomTraceExecution, "d_fres.pas"},
      {NomTraceRecherche, "d_frech.pas"}, {NomNotes, "d_notes.pas"},    {NomRequete, "d_freq.pas"},
      {NomRapport, "Cl_serv.pas"},        {NomResultatTri, "res.pas"},  {PrefixeMonotonie, "Fichier"},
      {NomFichierVerrou, ".balsorine.verrou"},
  };
  for (const auto& [nom, attendu] : cas) EXPECT_STREQ(nom, attendu);
}
