// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of the key count field and of the range-query text.
#include <gtest/gtest.h>

#include "runs/options.h"

using namespace balsorine;

// The count must lie between 1 and 3000 inclusive. Blanks or a tab, a plus sign and zeros may come
// before the digits, but nothing may follow them, so " 100" gives 100 while "100 " is refused.
TEST(Options, NombreDeCles) {
  struct Cas {
    const char* texte;
    const char* refus;  // nullptr: accepted
    int n;
  };
  // The form is judged before the value: a well-formed integer too long for an int, of either
  // sign, is refused as out of range, not as a non-integer.
  const Cas cas[] = {
      {"100", nullptr, 100},
      {"1", nullptr, 1},
      {"3000", nullptr, 3000},
      {" 100", nullptr, 100},
      {"   +25", nullptr, 25},
      {"\t7", nullptr, 7},
      {"0007", nullptr, 7},
      {"", MessagePasEntier, 0},
      {"   ", MessagePasEntier, 0},
      {"abc", MessagePasEntier, 0},
      {"12a", MessagePasEntier, 0},
      {"100 ", MessagePasEntier, 0},
      {"1 00", MessagePasEntier, 0},
      {"+", MessagePasEntier, 0},
      {"- 5", MessagePasEntier, 0},
      {"1.5", MessagePasEntier, 0},
      {"0", MessageHorsIntervalle, 0},
      {"-0", MessageHorsIntervalle, 0},
      {"-5", MessageHorsIntervalle, 0},
      {"3001", MessageHorsIntervalle, 0},
      {"99999999999999999999999", MessageHorsIntervalle, 0},
      {"-99999999999999999999999", MessageHorsIntervalle, 0},
  };
  for (const Cas& c : cas) {
    // No row expects -42, so a value left alone on a refusal can be told from one that was
    // written.
    int n = -42;
    const auto refus = LireNombreCles(c.texte, n);
    if (c.refus) {
      ASSERT_TRUE(refus.has_value()) << '"' << c.texte << '"';
      EXPECT_EQ(*refus, c.refus) << '"' << c.texte << '"';
      EXPECT_EQ(n, -42) << "n changed on a refusal: \"" << c.texte << '"';
    } else {
      EXPECT_FALSE(refus.has_value()) << '"' << c.texte << "\": " << refus.value_or("");
      EXPECT_EQ(n, c.n) << '"' << c.texte << '"';
    }
  }
}

TEST(Options, TexteDeLaRequete) {
  struct Cas {
    const char* texte;
    const char* refus;
    const char* debut;
    const char* fin;
  };
  // The first hyphen separates the two keys and later ones belong to the second: "a-b-c" gives "a"
  // and "b-c". Blanks are kept, and either key may be empty or longer than seven characters. Empty
  // text has its own message, distinct from text without a hyphen.
  const Cas cas[] = {
      {"abc-def", nullptr, "abc", "def"},
      {"a-b-c", nullptr, "a", "b-c"},
      {"-abc", nullptr, "", "abc"},
      {"abc-", nullptr, "abc", ""},
      {"-", nullptr, "", ""},
      {"abc - def", nullptr, "abc ", " def"},
      {"abcdefghij-z", nullptr, "abcdefghij", "z"},
      {"", MessageRequeteVide, "", ""},
      {"abc", MessageSyntaxe, "", ""},
      {" ", MessageSyntaxe, "", ""},
  };
  for (const Cas& c : cas) {
    // The filler differs from every expected key, so "-" passes only if both strings are really
    // overwritten with empty ones.
    std::string debut = "avant", fin = "avant";
    const auto refus = DecouperRequete(c.texte, debut, fin);
    if (c.refus) {
      ASSERT_TRUE(refus.has_value()) << '"' << c.texte << '"';
      EXPECT_EQ(*refus, c.refus);
      EXPECT_EQ(debut, "avant");  // the keys of the last accepted query stay
      EXPECT_EQ(fin, "avant");
    } else {
      EXPECT_FALSE(refus.has_value()) << '"' << c.texte << '"';
      EXPECT_EQ(debut, c.debut) << '"' << c.texte << '"';
      EXPECT_EQ(fin, c.fin) << '"' << c.texte << '"';
    }
  }
}
