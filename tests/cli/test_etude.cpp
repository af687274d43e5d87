// SPDX-License-Identifier: GPL-3.0-or-later
// balsorine-cli etude: its CSV, written as the experiment writes its file,
// and the refusals of bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console.h"

using namespace balsorine;
using namespace balsorine::test;
namespace fs = std::filesystem;

namespace {

size_t Champs(const std::string& l) { return static_cast<size_t>(std::count(l.begin(), l.end(), ',')) + 1; }

}  // namespace

// Refused before anything runs: status 1, the option named, nothing on
// standard output, the old --sortie as it was and no other file.
TEST(EtudeConsole, EntreesRefusees) {
  DossierTemporaire d;
  std::ofstream(d / "r.csv", std::ios::binary) << "ancien\n";
  const struct {
    std::vector<std::string> args;
    std::string nomme;
  } cas[] = {
      {{"--capacite", "3"}, "--capacite"},
      {{"--capacite", "10001"}, "--capacite"},
      {{"--capacite", "dix"}, "--capacite"},
      {{"--capacite=-4"}, "--capacite"},
      {{"--cles", "0"}, "--cles"},
      {{"--cles", "10000001"}, "--cles"},
      {{"--cles", "1e6"}, "--cles"},
      {{"--clients", "0"}, "--clients"},
      {{"--clients", "1001"}, "--clients"},
      {{"--cles", "100", "--echantillon", "101"}, "--echantillon"},
      {{"--echantillon", "0"}, "--echantillon"},
      {{"--ordre", "melange"}, "aleatoires"},
      {{"--graine", "4294967296"}, "--graine"},
      {{"--graine="}, "--graine"},
      {{"--cles"}, "--cles"},
      {{"--capaciter", "8"}, "--capacite"},
      {{"--trace"}, "--trace"},
      {{"executer"}, "executer"},
  };
  for (const auto& c : cas) {
    std::vector<std::string> args = {"etude", "--sortie", "r.csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back());
    VerifierRefus(LancerConsole(d.Chemin(), args), c.nomme, d.Chemin(), {{"r.csv", "ancien\n"}});
  }
}

// The file is the standard output's bytes, one row per sample and the
// convergence row; no working file is written.
TEST(EtudeConsole, SortieCommeLaSortieStandard) {
  DossierTemporaire d;
  const std::vector<std::string> options = {"--capacite", "10", "--cles", "2500", "--echantillon", "1000",
                                            "--convergence", "--graine", "3", "--clients", "6"};
  std::vector<std::string> args = {"etude"};
  args.insert(args.end(), options.begin(), options.end());
  const Resultat surSortie = LancerConsole(d.Chemin(), args);
  ASSERT_EQ(surSortie.statut, 0) << surSortie.erreur;
  EXPECT_EQ(surSortie.erreur, "");  // no bar: standard error is not a terminal
  args.insert(args.end(), {"--sortie", "e.csv"});
  const Resultat dansFichier = LancerConsole(d.Chemin(), args);
  ASSERT_EQ(dansFichier.statut, 0) << dansFichier.erreur;
  EXPECT_EQ(dansFichier.sortie, "");
  const std::map<std::string, std::string> fichiers = Contenu(d.Chemin());
  ASSERT_EQ(fichiers.size(), 1u);
  const std::vector<std::string> a = LignesDe(surSortie.sortie), b = LignesDe(fichiers.at("e.csv"));
  ASSERT_EQ(a.size(), 5u);  // header, 3 samples, convergence
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(Champs(a[i]), Champs(a[0])) << i;
    // Everything but the time of the sample is the same.
    auto sansDuree = [](const std::string& l) {
      std::vector<std::string> c;
      size_t debut = 0;
      for (size_t fin; (fin = l.find(',', debut)) != std::string::npos; debut = fin + 1) c.push_back(l.substr(debut, fin - debut));
      c.push_back(l.substr(debut));
      if (c.size() > 25) c[25].clear();
      return c;
    };
    EXPECT_EQ(sansDuree(a[i]), sansDuree(b[i])) << i;
  }
  EXPECT_EQ(a[1].rfind("insertion,10,aleatoires,3,6,1000,", 0), 0u) << a[1];
  EXPECT_EQ(a[3].rfind("insertion,10,aleatoires,3,6,2500,", 0), 0u) << a[3];
  EXPECT_EQ(a[4].rfind("convergence,10,aleatoires,3,6,2500,", 0), 0u) << a[4];
  // The convergence row's own columns are filled, the others' left empty.
  EXPECT_EQ(a[3].substr(a[3].size() - 4), ",,,,");
  EXPECT_NE(a[4].back(), ',');
}

// A study stopped by a signal ends at the next key with 128 + the signal,
// its message, and the old --sortie as it was (no temporary file left).
TEST(EtudeConsole, ArreteeParUnSignal) {
  DossierTemporaire d;
  std::ofstream(d / "r.csv", std::ios::binary) << "ancien\n";
  const std::string cmd = "cd " + Quoter(d.Chemin().string()) + " && { " + Quoter(BALSORINE_CLI) +
                          " etude --cles 10000000 --capacite 4 --sortie r.csv 2>err </dev/null & p=$!; sleep 1; kill -TERM "
                          "$p; wait $p; echo $? >statut; }";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(LireOctets(d / "statut"), "143\n");
  EXPECT_NE(LireOctets(d / "err").find("signal 15"), std::string::npos);
  EXPECT_EQ(LireOctets(d / "r.csv"), "ancien\n");
  EXPECT_EQ(Contenu(d.Chemin()).size(), 3u);  // r.csv, err, statut
}
