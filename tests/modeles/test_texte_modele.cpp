// SPDX-License-Identifier: GPL-3.0-or-later
// The text of the text boxes without any widget: files turned into lines,
// appending and replacing with the line starts kept right, the moves by
// word, line and page, the word and the line under a click, and finding.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "modeles/texte_modele.h"

using namespace balsorine;
using Position = ModeleTexte::Position;
using Mouvement = ModeleTexte::Mouvement;

namespace {

// The lines of bytes separated by '\n'.
std::vector<std::string> Decoupe(std::string_view texte) {
  std::vector<std::string> lignes(1);
  for (char c : texte) {
    if (c == '\n')
      lignes.emplace_back();
    else
      lignes.back().push_back(c);
  }
  return lignes;
}

// The model's lines are those of its bytes, each position on its line, and
// the longest line within the bound.
void VerifierLignes(const ModeleTexte& m) {
  const std::vector<std::string> lignes = Decoupe(m.Octets());
  ASSERT_EQ(m.NombreLignes(), static_cast<Position>(lignes.size()));
  Position debut = 0;
  for (size_t l = 0; l < lignes.size(); ++l) {
    const auto ligne = static_cast<Position>(l);
    ASSERT_EQ(m.DebutLigne(ligne), debut) << "ligne " << l;
    EXPECT_EQ(m.Ligne(ligne), lignes[l]) << "ligne " << l;
    EXPECT_EQ(m.FinLigne(ligne), debut + static_cast<Position>(lignes[l].size())) << "ligne " << l;
    EXPECT_GE(m.LongueurMax(), static_cast<Position>(lignes[l].size())) << "ligne " << l;
    for (Position p = debut; p <= m.FinLigne(ligne); ++p) EXPECT_EQ(m.LigneDe(p), ligne) << "position " << p;
    debut += static_cast<Position>(lignes[l].size()) + 1;
  }
  EXPECT_EQ(m.Longueur(), debut - 1);
}

ModeleTexte De(const std::string& octets) {
  ModeleTexte m;
  m.Remplir(octets);
  return m;
}

}  // namespace

TEST(ModeleTexte, FichierEnLignes) {
  const std::pair<std::string, std::string> cas[] = {
      {"", ""},
      {"a\r\nb\r\n", "a\nb"},
      {"a\r\nb", "a\nb"},
      {"a\nb\n", "a\nb"},
      {"a\r\n\r\nb\r\n", "a\n\nb"},
      {"\r\n", ""},
      {"\r\n\r\n", "\n"},
      {"\n\n\n", "\n\n"},
      {"a\rb\r\n", "a\rb"},  // a lone CR is a character
      {"a\r\r\nb", "a\r\nb"},
      {"Cl\xE9\r\n\x80\r\n", "Cl\xE9\n\x80"},
  };
  for (const auto& [fichier, texte] : cas) {
    SCOPED_TRACE(fichier);
    ModeleTexte m;
    m.Remplir("avant\nlongue ligne d'avant");
    m.ChargerFichier(fichier);
    EXPECT_EQ(m.Octets(), texte);
    VerifierLignes(m);
    // What it held before is gone, its longest line too.
    EXPECT_EQ(m.LongueurMax(), De(texte).LongueurMax());
  }
}

TEST(ModeleTexte, UnFichierGardeSonTampon) {
  // The text is the file's own buffer, converted in place: a file of tens
  // of megabytes is never held twice.
  std::string fichier;
  for (int i = 0; i < 100000; ++i) fichier += "ligne " + std::to_string(i) + "\r\n";
  const char* tampon = fichier.data();
  ModeleTexte m;
  m.ChargerFichier(std::move(fichier));
  EXPECT_EQ(m.Octets().data(), tampon);
  EXPECT_EQ(m.NombreLignes(), 100000);
  EXPECT_EQ(m.Ligne(99999), "ligne 99999");
  EXPECT_EQ(m.DebutLigne(10), 10 * 8);
}

TEST(ModeleTexte, Ajouter) {
  struct Cas {
    const char* avant;
    std::vector<const char*> ajouts;
    const char* apres;
  };
  const Cas cas[] = {
      {"", {"un"}, "un"},
      {"", {"un", "deux\ntrois"}, "un\ndeux\ntrois"},
      {"", {""}, ""},
      {"un", {""}, "un\n"},
      {"un", {"", ""}, "un\n\n"},
      {"un\n", {"deux"}, "un\n\ndeux"},
      {"a", {"\n\nune longue ligne"}, "a\n\n\nune longue ligne"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.avant);
    ModeleTexte m = De(c.avant);
    for (const char* a : c.ajouts) m.Ajouter(a);
    EXPECT_EQ(m.Octets(), c.apres);
    VerifierLignes(m);
  }
}

TEST(ModeleTexte, Remplacer) {
  struct Cas {
    Position debut, fin;
    const char* octets;
    const char* apres;
  };
  // Lines: "un deux" 0..7, "trois" 8..13, "" 14, "quatre" 15..21.
  const char* const texte = "un deux\ntrois\n\nquatre";
  const Cas cas[] = {
      {3, 3, "X", "un Xdeux\ntrois\n\nquatre"},
      {2, 2, "\n", "un\n deux\ntrois\n\nquatre"},
      {7, 8, "", "un deuxtrois\n\nquatre"},
      {5, 16, "", "un deuatre"},
      {5, 16, "a\nb\nc", "un dea\nb\ncuatre"},
      {0, 21, "", ""},
      {0, 21, "\n", "\n"},
      {21, 21, "\nfin", "un deux\ntrois\n\nquatre\nfin"},
      {0, 0, "\n\n", "\n\nun deux\ntrois\n\nquatre"},
      {13, 15, "", "un deux\ntroisquatre"},
      {14, 14, "milieu", "un deux\ntrois\nmilieu\nquatre"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.debut) + ".." + std::to_string(c.fin) + " " + c.octets);
    ModeleTexte m = De(texte);
    m.Remplacer(c.debut, c.fin, c.octets);
    EXPECT_EQ(m.Octets(), c.apres);
    VerifierLignes(m);
  }
}

TEST(ModeleTexte, RemplacementsAuHasard) {
  // Many edits in a row, against the same edits on a plain string.
  std::mt19937 alea(12345);
  std::string attendu = "un\ndeux\n\ntrois quatre\n";
  ModeleTexte m = De(attendu);
  const std::string morceaux[] = {"", "x", "\n", "ab\ncd", "\n\n", "une ligne plus longue que les autres"};
  for (int i = 0; i < 400; ++i) {
    const auto n = static_cast<Position>(attendu.size());
    const Position debut = std::uniform_int_distribution<Position>(0, n)(alea);
    const Position fin = std::min(n, debut + std::uniform_int_distribution<Position>(0, 6)(alea));
    const std::string& octets = morceaux[alea() % std::size(morceaux)];
    attendu.replace(static_cast<size_t>(debut), static_cast<size_t>(fin - debut), octets);
    m.Remplacer(debut, fin, octets);
    ASSERT_EQ(m.Octets(), attendu) << "edit " << i;
    ASSERT_NO_FATAL_FAILURE(VerifierLignes(m)) << "edit " << i;
  }
}

TEST(ModeleTexte, Deplacements) {
  struct Cas {
    const char* nom;
    Position depuis;
    std::vector<Mouvement> mouvements;
    Position apres;
  };
  using M = Mouvement;
  // Lines: "un deux" 0..7, "trois" 8..13, "" 14, "quatre cinq" 15..26,
  // "l'été, 12_3 \xA0x" 27..41.
  const char* const texte = "un deux\ntrois\n\nquatre cinq\nl'\xE9t\xE9, 12_3 \xA0x";
  const Cas cas[] = {
      {"caractère suivant", 0, {M::CaractereSuivant}, 1},
      {"caractère suivant au bout", 41, {M::CaractereSuivant}, 41},
      {"caractère précédent au début", 0, {M::CaracterePrecedent}, 0},
      {"mot suivant", 0, {M::MotSuivant}, 3},
      {"mot suivant jusqu'à la fin de ligne", 3, {M::MotSuivant}, 7},
      {"mot suivant passe la fin de ligne", 7, {M::MotSuivant}, 8},
      {"mot suivant sur une ligne vide", 14, {M::MotSuivant}, 15},
      {"mot suivant : lettres accentuées", 29, {M::MotSuivant}, 32},
      {"mot suivant : ponctuation", 32, {M::MotSuivant}, 34},
      {"mot suivant : chiffres, soulignés, blanc insécable", 34, {M::MotSuivant}, 40},
      {"mot suivant au bout", 41, {M::MotSuivant}, 41},
      {"mot précédent", 20, {M::MotPrecedent}, 15},
      {"mot précédent depuis le milieu", 24, {M::MotPrecedent}, 22},
      {"mot précédent au début de ligne", 15, {M::MotPrecedent}, 14},
      {"mot précédent par-dessus les blancs", 40, {M::MotPrecedent}, 34},
      {"mot précédent au début", 0, {M::MotPrecedent}, 0},
      {"début et fin de ligne", 10, {M::FinDeLigne, M::DebutDeLigne}, 8},
      {"fin du texte", 10, {M::FinDuTexte}, 41},
      {"début du texte", 10, {M::DebutDuTexte}, 0},
      // The column is kept over a shorter line.
      {"ligne suivante", 5, {M::LigneSuivante}, 13},
      {"trois lignes suivantes", 5, {M::LigneSuivante, M::LigneSuivante, M::LigneSuivante}, 20},
      {"ligne précédente", 20, {M::LignePrecedente}, 14},
      {"ligne précédente sur la première", 4, {M::LignePrecedente}, 0},
      {"ligne suivante sur la dernière", 30, {M::LigneSuivante}, 41},
      // Pages of two lines; on the last or first line, to the end or start.
      {"page suivante", 2, {M::PageSuivante}, 14},
      {"deux pages suivantes", 2, {M::PageSuivante, M::PageSuivante}, 29},
      {"page suivante tronquée à la dernière ligne", 17, {M::PageSuivante}, 29},
      {"page suivante sur la dernière ligne", 29, {M::PageSuivante}, 41},
      {"page précédente", 20, {M::PagePrecedente}, 13},
      {"page précédente tronquée à la première ligne", 10, {M::PagePrecedente}, 2},
      {"page précédente sur la première ligne", 5, {M::PagePrecedente}, 0},
  };
  const ModeleTexte m = De(texte);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Position p = c.depuis, colonne = -1;
    for (Mouvement mv : c.mouvements) p = m.Deplace(p, mv, 2, colonne);
    EXPECT_EQ(p, c.apres);
  }
}

TEST(ModeleTexte, ColonneGardee) {
  // Only the moves by line and page take the column, and only when none is
  // kept yet.
  const ModeleTexte m = De("abcdef\nab\nabcdef");
  Position colonne = -1;
  EXPECT_EQ(m.Deplace(4, Mouvement::MotSuivant, 2, colonne), 6);
  EXPECT_EQ(colonne, -1);
  EXPECT_EQ(m.Deplace(4, Mouvement::LigneSuivante, 2, colonne), 9);
  EXPECT_EQ(colonne, 4);
  EXPECT_EQ(m.Deplace(9, Mouvement::LigneSuivante, 2, colonne), 14);
  EXPECT_EQ(colonne, 4);
  EXPECT_EQ(m.Deplace(14, Mouvement::PagePrecedente, 2, colonne), 4);
}

TEST(ModeleTexte, MotEtLigneSousUnClic) {
  struct Cas {
    Position position;
    Position motDebut, motFin, ligneDebut, ligneFin;
  };
  // Lines: "un  deux," 0..9, "" 10, "l'\xE9t\xE9" 11..16.
  const Cas cas[] = {
      {0, 0, 2, 0, 10},    // a word
      {1, 0, 2, 0, 10},
      {2, 2, 4, 0, 10},    // the blanks between words
      {6, 4, 8, 0, 10},
      {8, 8, 9, 0, 10},    // one other character alone
      {9, 8, 9, 0, 10},    // at the line end: the character before it
      {10, 10, 10, 10, 11},  // an empty line: nothing
      {12, 12, 13, 11, 16},
      {14, 13, 16, 11, 16},  // accented letters are letters; the last line has no line end
      {16, 13, 16, 11, 16},
      {-5, 0, 2, 0, 10},   // brought within the text
      {99, 13, 16, 11, 16},
  };
  const ModeleTexte m = De("un  deux,\n\nl'\xE9t\xE9");
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.position);
    const ModeleTexte::Etendue mot = m.MotEn(c.position), ligne = m.LigneEn(c.position);
    EXPECT_EQ(mot.debut, c.motDebut);
    EXPECT_EQ(mot.fin, c.motFin);
    EXPECT_EQ(ligne.debut, c.ligneDebut);
    EXPECT_EQ(ligne.fin, c.ligneFin);
  }
}

TEST(ModeleTexte, ChercherDesOctets) {
  struct Cas {
    const char* texte;
    const char* motif;
    Position depuis;
    bool casse, mot, versLaFin;
    Position attendu;
  };
  const Cas cas[] = {
      // Without regard to case, the code page's letters fold: é É, œ Œ, ÿ Ÿ,
      // š Š; ß and µ only match themselves.
      {"x CL\xC9 cl\xE9", "cl\xE9", 0, false, false, true, 2},
      {"x CL\xC9 cl\xE9", "cl\xE9", 0, true, false, true, 6},
      {"x CL\xC9 cl\xE9", "CL\xC9", 3, false, false, true, 6},
      {"\x8C" "uvre \x9C" "uvre", "\x9C" "UVRE", 0, false, false, true, 0},
      {"\x9F \xFF", "\xFF", 0, false, false, true, 0},
      {"\x8A \x9A", "\x9A", 0, false, false, true, 0},
      {"SS \xDF", "\xDF", 0, false, false, true, 3},
      {"M \xB5", "\xB5", 0, false, false, true, 2},
      // Whole words: accented letters and digits are word characters.
      {"\xE9t\xE9 t\xE9", "t\xE9", 0, false, true, true, 4},
      {"t\xE9" "2 t\xE9", "t\xE9", 0, false, true, true, 4},
      {"t\xE9, t\xE9", "t\xE9", 0, false, true, true, 0},
      {"t\xE9\nt\xE9", "t\xE9", 1, false, true, true, 3},
      // The line end is a character like another.
      {"ab\ncd", "b\nc", 0, true, false, true, 1},
      // Backward: the last match that begins before the position.
      {"abc abc abc", "ABC", 11, false, false, false, 8},
      {"abc abc abc", "abc", 8, false, false, false, 4},
      {"abc abc abc", "abc", 1, false, false, false, 0},
      {"abc abc abc", "abc", 0, false, false, false, -1},
      {"abc abc abc", "abc", 99, true, false, false, 8},
      // An empty motif is never found.
      {"abc", "", 0, false, false, true, -1},
      {"abc", "", 3, false, false, false, -1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.texte) + " / " + c.motif + " from " + std::to_string(c.depuis));
    EXPECT_EQ(De(c.texte).Chercher(c.motif, c.depuis, c.casse, c.mot, c.versLaFin), c.attendu);
  }
}

namespace {

// Finding by trying every position, for ASCII bytes.
Position ChercherPartout(const std::string& texte, const std::string& motif, Position depuis, bool casse, bool mot,
                         bool versLaFin) {
  auto egal = [&](char a, char b) { return casse ? a == b : std::tolower(a) == std::tolower(b); };
  auto lettre = [&](Position i) { return i >= 0 && i < static_cast<Position>(texte.size()) && std::isalnum(texte[i]); };
  const auto n = static_cast<Position>(texte.size()), m = static_cast<Position>(motif.size());
  Position trouve = -1;
  for (Position i = 0; i + m <= n; ++i) {
    bool ok = true;
    for (Position j = 0; j < m && ok; ++j) ok = egal(texte[i + j], motif[j]);
    if (!ok || (mot && (lettre(i - 1) || lettre(i + m)))) continue;
    if (versLaFin && i >= depuis) return i;
    if (!versLaFin && i < depuis) trouve = i;
  }
  return trouve;
}

}  // namespace

TEST(ModeleTexte, ChercherCommeEnEssayantPartout) {
  // Random texts over few characters, so that matches overlap and the
  // skips of the search are tried at every edge.
  std::mt19937 alea(2024);
  const std::string lettres = "aAb B\n1";
  auto hasard = [&](size_t longueur) {
    std::string s;
    for (size_t i = 0; i < longueur; ++i) s += lettres[alea() % lettres.size()];
    return s;
  };
  for (int essai = 0; essai < 3000; ++essai) {
    const std::string texte = hasard(alea() % 30), motif = hasard(1 + alea() % 4);
    const ModeleTexte m = De(texte);
    const auto depuis = static_cast<Position>(alea() % (texte.size() + 2));
    const bool casse = alea() % 2, mot = alea() % 2, versLaFin = alea() % 2;
    ASSERT_EQ(m.Chercher(motif, depuis, casse, mot, versLaFin), ChercherPartout(texte, motif, depuis, casse, mot, versLaFin))
        << "\"" << texte << "\" / \"" << motif << "\" from " << depuis << (casse ? " casse" : "") << (mot ? " mot" : "")
        << (versLaFin ? " vers la fin" : " vers le début");
  }
}
