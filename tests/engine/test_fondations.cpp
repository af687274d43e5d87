// SPDX-License-Identifier: GPL-3.0-or-later
// Records, text files, encoding and the block file.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/codage.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/fichier_texte.h"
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

// Long texts are scanned eight bytes at a time: a character outside ASCII
// is found at every place, at the ends of the eight-byte words and between
// them.
TEST(Codage, CaractereHorsAsciiATouteLaPlace) {
  for (size_t longueur : {15u, 16u, 17u, 24u, 40u}) {
    for (size_t place = 0; place < longueur; ++place) {
      std::string utf8(longueur, 'a'), octets(longueur, 'a');
      utf8.replace(place, 1, "é");
      octets[place] = '\xE9';
      EXPECT_EQ(VersCp1252(utf8), octets) << longueur << " " << place;
      EXPECT_EQ(DepuisCp1252(octets), utf8) << longueur << " " << place;
      EXPECT_EQ(LongueurAscii(octets.data(), octets.size()), place);
    }
    const std::string ascii(longueur, 'z');
    EXPECT_EQ(LongueurAscii(ascii.data(), ascii.size()), longueur);
  }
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

// Pieces written together are the file EcrireOctets of each in turn would
// make, whether they fit in the buffer's room or go to the file in gathered
// writes, many of them or a few long ones, after text already in the buffer.
TEST(FichierTexte, MorceauxCommeUnParUn) {
  struct Cas {
    const char* nom;
    size_t avant;  // bytes written before
    std::vector<size_t> tailles;
  };
  const std::vector<size_t> beaucoup(3000, 117);  // more than one writev takes
  const Cas cas[] = {
      {"aucun", 10, {}},
      {"dans la place du tampon", 100, {1, 0, 50, 117}},
      {"au ras du tampon", TailleTamponEcriture - 300, {100, 200}},
      {"un de plus que la place", TailleTamponEcriture - 300, {100, 201}},
      {"longs morceaux", 5000, {200000, 7, 70000}},
      {"tampon vide", 0, {TailleTamponEcriture, 1}},
      {"beaucoup de courts", 3, beaucoup},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    test::DossierTemporaire d;
    std::vector<std::string> morceaux;
    for (const size_t t : c.tailles) {
      std::string m(t, '\0');
      for (size_t i = 0; i < t; ++i) m[i] = static_cast<char>('a' + (morceaux.size() * 7 + i) % 26);
      morceaux.push_back(m);
    }
    const std::vector<std::string_view> vues(morceaux.begin(), morceaux.end());
    auto ecrire = [&](const char* nom, bool ensemble) {
      TFichierEcriture f;
      f.Creer(d / nom);
      f.EcrireOctets(std::string(c.avant, '#'));
      if (ensemble)
        f.EcrireMorceaux(vues);
      else
        for (const std::string_view v : vues) f.EcrireOctets(v);
      f.Ligne("fin");
      f.Fermer();
      return test::LireOctets(d / nom);
    };
    const std::string un = ecrire("un.txt", false);
    EXPECT_EQ(ecrire("ensemble.txt", true), un);
    size_t total = c.avant + 5;
    for (const size_t t : c.tailles) total += t;
    EXPECT_EQ(un.size(), total);
  }
}

// A line of bytes written at once is the file its parts written one by one
// and the line end make, when it fits in the buffer's room, when it ends
// at the buffer's end and when it does not fit.
TEST(FichierTexte, LigneOctetsCommeSesParties) {
  const std::string longue(TailleTamponEcriture + 10, 'q');
  struct Cas {
    const char* nom;
    size_t avant;  // bytes written before
    std::vector<std::string> parties;
  };
  const Cas cas[] = {
      {"dans la place", 10, {"3", " ", "abc"}},
      {"au ras du tampon", TailleTamponEcriture - 7, {"2", " ", "abc"}},
      {"un de trop", TailleTamponEcriture - 6, {"2", " ", "abc"}},
      {"parties vides", 0, {"", " ", ""}},
      {"plus long que le tampon", 1, {"1", " ", longue}},
      {"octets hors ASCII tels quels", 3, {"\xE9", " ", "\x81"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    test::DossierTemporaire d;
    auto ecrire = [&](const char* nom, bool ensemble) {
      TFichierEcriture f;
      f.Creer(d / nom);
      f.EcrireOctets(std::string(c.avant, '#'));
      if (ensemble) {
        f.LigneOctets(c.parties[0], c.parties[1], c.parties[2]);
      } else {
        for (const std::string& p : c.parties) f.EcrireOctets(p);
        f.FinLigne();
      }
      f.Ligne("fin");
      f.Fermer();
      return test::LireOctets(d / nom);
    };
    const std::string un = ecrire("un.txt", false);
    EXPECT_EQ(ecrire("ensemble.txt", true), un);
    EXPECT_EQ(un.size(), c.avant + c.parties[0].size() + c.parties[1].size() + c.parties[2].size() + 7);
  }
}
