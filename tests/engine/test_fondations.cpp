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

// Writing never fails: a byte that begins no valid sequence stands for
// itself, and a whole sequence of a character outside the code page (every
// 4-byte sequence among them) is one '?'.
TEST(Codage, SequencesInvalidesEtHorsDuJeu) {
  const struct {
    const char* nom;
    std::string utf8;
    std::string octets;
  } cas[] = {
      {"début de 2 octets seul à la fin", "a\xC3", "a\xC3"},
      {"début de 2 octets sans suite", "\xC3" "a", "\xC3" "a"},
      {"suite sans début", "a\xA9z", "a\xA9z"},
      {"2 octets trop longs (C0, C1)", "\xC0\xAF\xC1\xBF", "\xC0\xAF\xC1\xBF"},
      {"3 octets trop longs", "\xE0\x80\xAF", "\xE0\x80\xAF"},
      {"3 octets coupés à la fin", "x\xE2\x82", "x\xE2\x82"},
      {"3 octets coupés par un ASCII", "\xE2\x82" "a", "\xE2\x82" "a"},
      {"3 octets dans le jeu", "\xE2\x82\xAC", "\x80"},
      {"3 octets hors du jeu", "\xE2\x98\x83", "?"},
      {"4 octets", "a\xF0\x9F\x98\x80z", "a?z"},
      {"4 octets, le dernier caractère", "\xF4\x8F\xBF\xBF", "?"},
      {"4 octets à la suite", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81", "??"},
      {"4 octets coupés à la fin", "\xF0\x9F\x98", "\xF0\x9F\x98"},
      {"4 octets coupés par un ASCII", "\xF0\x9F\x98" "a", "\xF0\x9F\x98" "a"},
      {"début au-delà de F4", "\xF5\x80\x80\x80", "\xF5\x80\x80\x80"},
      {"octets jamais en UTF-8", "\xFE\xFF", "\xFE\xFF"},
      {"mélange", "\xC3\xA9\xFF" "b\xF0\x9F\x98\x80\xC3", "\xE9\xFF" "b?\xC3"},
  };
  for (const auto& c : cas) EXPECT_EQ(VersCp1252(c.utf8), c.octets) << c.nom;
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
