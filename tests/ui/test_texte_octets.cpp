// SPDX-License-Identifier: GPL-3.0-or-later
// The characters of the boxes' bytes, with no application: the program's
// text to bytes and back, the text to find as bytes, how bytes are painted,
// and the tables of the bytes against the toolkit's Unicode data.
#include <gtest/gtest.h>

#include <QChar>

#include "ui/texte_octets.h"

using namespace balsorine;

TEST(TexteOctets, LesOctetsEtRetour) {
  // Every byte, the five that the code page leaves undefined among them,
  // comes back as it was.
  std::string tous;
  for (int b = 0; b < 256; ++b) tous.push_back(static_cast<char>(b));
  EXPECT_EQ(EnOctets(Caracteres(tous)), tous);
  EXPECT_EQ(Caracteres("Cl\xE9 \x80 \x9C\n\x85"), QString::fromUtf8("Clé € œ\n…"));
  // Outside the code page: '?'.
  EXPECT_EQ(EnOctets(QString::fromUtf8("a中b𝄞c")), "a?b?c");
}

TEST(TexteOctets, MotifEnOctets) {
  struct Cas {
    const char* texte;  // UTF-8
    bool casse;
    bool trouve;
    const char* motif;
  };
  const Cas cas[] = {
      {"Clé €", true, true, "Cl\xE9 \x80"},
      {"ŒUVRE", true, true, "\x8CUVRE"},
      // Without regard to case, the smallest byte that folds the same.
      {"clé", false, true, "CL\xC9"},
      {"œuvre", false, true, "\x8CUVRE"},
      {"ÿ", false, true, "\x9F"},
      // Characters outside the code page that fold onto one of its own: the
      // Kelvin sign is a K, the capital hooked F folds to the byte's ƒ.
      {"\u212A", false, true, "K"},
      {"\u0191", false, true, "\x83"},
      {"\u212A", true, false, ""},
      {"a中b", false, false, ""},
      {"a中b", true, false, ""},
      {"", false, true, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.texte) + (c.casse ? " casse" : ""));
    std::string motif = "reste d'avant";
    EXPECT_EQ(MotifEnOctets(QString::fromUtf8(c.texte), c.casse, motif), c.trouve);
    if (c.trouve) {
      EXPECT_EQ(motif, c.motif);
    }
  }
}

TEST(TexteOctets, PeintureEtClasses) {
  const TablesOctets& t = Tables();
  // Control characters are painted as blanks, the others as they are.
  for (unsigned char b : {'\t', '\r', '\x01', '\x81', '\x9D'}) EXPECT_EQ(t.affiche[b], u' ') << int(b);
  EXPECT_EQ(t.affiche[0xE9], u'é');
  EXPECT_EQ(t.affiche[0x80], u'€');
  // Letters and digits of the code page, for the words.
  for (unsigned char b : {'a', 'Z', '7', '\xE9', '\x8C', '\xB2', '\xAA'}) EXPECT_TRUE(t.lettreOuChiffre[b]) << int(b);
  for (unsigned char b : {' ', '_', ',', '\xA0', '\xD7', '\x80'}) EXPECT_FALSE(t.lettreOuChiffre[b]) << int(b);
}

// The tables of the bytes, written without the toolkit, say of every
// character of the code page what the toolkit's Unicode data says.
TEST(TexteOctets, TablesCommeLesDonneesUnicodeDuToolkit) {
  const TablesOctets& t = Tables();
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const QChar c = Caracteres(std::string(1, static_cast<char>(b))).at(0);
    EXPECT_EQ(t.unicode[b], c.unicode());
    EXPECT_EQ(t.affiche[b], c.category() == QChar::Other_Control ? u' ' : c.unicode());
    EXPECT_EQ(t.plie[b], c.toCaseFolded().unicode());
    EXPECT_EQ(t.lettreOuChiffre[b], c.isLetterOrNumber());
  }
}
