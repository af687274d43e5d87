// SPDX-License-Identifier: GPL-3.0-or-later
// The files of the runs are the same bytes under a French locale as under
// "C": the window's toolkit sets the C library's locale from the user's
// environment before any run.
#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <string>

#include "outils_runs.h"
#include "runs/convergence.h"
#include "runs/recherche.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// Execution, search and convergence runs; the files they wrote.
std::map<std::string, std::string> Fichiers(const Options& o) {
  Session s;
  std::map<std::string, std::string> f;
  s.Executer(o);
  for (const char* nom : {"d_notes.pas", "d_fres.pas"}) f[std::string("executer ") + nom] = s.Octets(nom);
  Verifier();
  for (const char* nom : {"d_notes.pas", "d_frech.pas"}) f[std::string("verifier ") + nom] = s.Octets(nom);
  Convergence();
  for (const char* nom : {"d_notes.pas", "d_fres.pas"}) f[std::string("convergence ") + nom] = s.Octets(nom);
  return f;
}

}  // namespace

TEST(Locale, MemesOctetsSousUneLocaleFrancaise) {
  // Ascending keys: the search and convergence runs pass, and the images
  // are transformed, so the averages are written.
  const Options o{.cles = 300, .ordre = 1, .trace = true, .verifs = true, .graine = 9};
  const auto c = Fichiers(o);
  ASSERT_NE(c.at("executer d_notes.pas").find(Cp("Nombre moyen de noeuds transférés :")), std::string::npos);
  ASSERT_NE(c.at("verifier d_frech.pas").find(Cp("Nombre de moyen d'accès : ")), std::string::npos);

  if (!std::setlocale(LC_ALL, "fr_FR.UTF-8")) GTEST_SKIP() << "locale fr_FR.UTF-8 absente";
  const auto fr = Fichiers(o);
  std::setlocale(LC_ALL, "C");
  for (const auto& [nom, octets] : c) EXPECT_TRUE(fr.at(nom) == octets) << nom;
}
