// SPDX-License-Identifier: GPL-3.0-or-later
// What balsorine-cli tells its user: the help of each action and its
// example, the refusal of a word that is no action, the nearest option for a
// mistyped one, the seed of an unseeded run; and "-" for standard output and
// standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli/aide_actions.h"
#include "cli/console.h"
#include "tests_commun.h"

using namespace balsorine;
namespace fs = std::filesystem;

namespace {

using test::Contenu;
using test::Quoter;
using test::Resultat;

class AideConsole : public ::testing::Test {
 protected:
  test::DossierTemporaire racine;

  fs::path Dans(const std::string& nom) const { return racine.Chemin() / nom; }

  Resultat Lancer(const std::vector<std::string>& args, const std::string& devant = "") {
    return test::LancerConsole(racine.Chemin(), args, devant);
  }

  // A shell line in the test's folder; its standard output.
  std::string Shell(const std::string& ligne) {
    const fs::path sortie = Dans(".shell");
    const std::string cmd = "cd " + Quoter(racine.Chemin().string()) + " && (" + ligne + ") >" + Quoter(sortie.string());
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ligne;
    const std::string o = test::LireOctets(sortie);
    fs::remove(sortie);
    return o;
  }
};

// The words of the example of a help text (the line after "Exemple :").
std::vector<std::string> Exemple(const std::string& aide) {
  const size_t e = aide.find("Exemple :\n");
  if (e == std::string::npos) return {};
  const size_t d = e + 10, f = aide.find('\n', d);
  std::vector<std::string> mots;
  std::string mot;
  for (char c : aide.substr(d, f - d)) {
    if (c == ' ') {
      if (!mot.empty()) mots.push_back(mot);
      mot.clear();
    } else {
      mot += c;
    }
  }
  if (!mot.empty()) mots.push_back(mot);
  return mots;
}

TEST_F(AideConsole, AideDeChaqueActionAvecUnExempleQuiMarche) {
  const std::string generale = Lancer({"--aide"}).sortie;
  for (const char* mot : console::MotsAides) {
    SCOPED_TRACE(mot);
    const Resultat avant = Lancer({"--aide", mot}), apres = Lancer({mot, "--aide"}), court = Lancer({"-h", mot});
    EXPECT_EQ(avant.statut, 0);
    EXPECT_EQ(avant.erreur, "");
    EXPECT_EQ(avant.sortie.rfind("Utilisation :\n  balsorine-cli ", 0), 0u);
    EXPECT_NE(avant.sortie.find(mot), std::string::npos);
    EXPECT_NE(avant.sortie, generale);
    EXPECT_EQ(apres.sortie, avant.sortie);
    EXPECT_EQ(court.sortie, avant.sortie);
    // The example runs as it is written, from a folder of its own.
    std::vector<std::string> exemple = Exemple(avant.sortie);
    ASSERT_GE(exemple.size(), 2u);
    ASSERT_EQ(exemple.front(), "balsorine-cli");
    exemple.erase(exemple.begin());
    const fs::path ici = Dans(std::string("exemple_") + mot);
    fs::create_directories(ici);
    if (std::string(mot) == "fusionner") {
      for (const char* k : {"1", "2"})
        ASSERT_EQ(test::LancerConsole(ici, {"experience", "--cles", "20", "--graines", "1-3", "--jobs", "1", "--tranche",
                                            std::string(k) + "/2", "--sortie", std::string("tranche") + k + ".csv"})
                      .statut,
                  0);
    }
    const Resultat r = test::LancerConsole(ici, exemple);
    EXPECT_EQ(r.statut, 0) << r.erreur;
  }
}

TEST_F(AideConsole, MotInconnuRefuseAvecLaListeDesActions) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--aide", "bidon"}, {"bidon", "--aide"}, {"--graine", "3", "-h", "executr"}}) {
    SCOPED_TRACE(args.back());
    const Resultat r = Lancer(args);
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.sortie, "");
    for (const char* mot : console::MotsAides) EXPECT_NE(r.erreur.find(mot), std::string::npos) << r.erreur;
  }
  EXPECT_TRUE(Contenu(racine.Chemin()).empty());
}

// The window's accelerator marks belong to its buttons, not to the console.
TEST_F(AideConsole, AucuneMarqueDeRaccourci) {
  std::vector<std::vector<std::string>> aides = {{"--aide"}, {"experience", "--aide"}, {"fusionner", "--aide"}};
  for (const char* mot : console::MotsAides) aides.push_back({"--aide", mot});
  for (const auto& a : aides) {
    const std::string t = Lancer(a).sortie;
    EXPECT_EQ(std::regex_search(t, std::regex("&[A-Za-zÉé]")), false) << a.back();
  }
  const std::string generale = Lancer({"--aide"}).sortie;
  EXPECT_NE(generale.find("-h, --aide, --help"), std::string::npos);
}

TEST_F(AideConsole, OptionLaPlusProche) {
  struct Cas {
    std::vector<std::string> args;
    std::string message;  // empty: no suggestion
  };
  const Cas cas[] = {
      {{"--cle", "5", "executer"}, "--cle : vouliez-vous dire --cles ?"},
      {{"--grainne=4", "executer"}, "--grainne : vouliez-vous dire --graine ?"},
      {{"--silen", "executer"}, "--silencieux"},
      {{"--trcae", "executer"}, "--trace"},
      {{"--graines", "1-3", "executer"}, "--graine"},
      {{"experience", "--graine", "3"}, "--graines"},
      {{"experience", "--job", "3"}, "--jobs"},
      {{"fusionner", "--sorti=r.csv", "t.csv"}, "--sorti : vouliez-vous dire --sortie ?"},
      {{"--zzzzzz", "executer"}, ""},
      // An action mistyped.
      {{"executr", "verifier"}, "Action inconnue « executr » : vouliez-vous dire executer ?"},
      {{"executer", "verifeir"}, "vouliez-vous dire verifier ?"},
      {{"executer", "zzzzzzz"}, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    const Resultat r = Lancer(c.args);
    EXPECT_EQ(r.statut, 1);
    if (c.message.empty())
      EXPECT_EQ(r.erreur.find("vouliez-vous dire"), std::string::npos) << r.erreur;
    else
      EXPECT_NE(r.erreur.find(c.message), std::string::npos) << r.erreur;
  }
  EXPECT_TRUE(Contenu(racine.Chemin()).empty());
}

// An unseeded command tells the seed it drew, on standard error only; the
// same command given that seed makes the same bytes.
TEST_F(AideConsole, GraineTireeDonneeSurLaSortieDErreur) {
  const std::vector<std::string> actions = {"--cles", "400", "--trace", "executer", "verifier", "executer", "rapport"};
  std::vector<std::string> sans = {"--dossier", "sans"}, avec = {"--dossier", "avec"};
  sans.insert(sans.end(), actions.begin(), actions.end());
  const Resultat r = Lancer(sans);
  ASSERT_EQ(r.statut, 0) << r.erreur;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(r.erreur, m, std::regex("Graine : ([0-9]+)\n"))) << r.erreur;
  avec.insert(avec.end(), {"--graine", m[1].str()});
  avec.insert(avec.end(), actions.begin(), actions.end());
  const Resultat s = Lancer(avec);
  ASSERT_EQ(s.statut, 0) << s.erreur;
  EXPECT_EQ(s.erreur, "");
  EXPECT_EQ(s.sortie, r.sortie);
  const auto fichiers = Contenu(Dans("sans"));
  EXPECT_TRUE(fichiers == Contenu(Dans("avec")));
  for (const auto& [nom, octets] : fichiers) EXPECT_EQ(octets.find("Graine"), std::string::npos) << nom;
  // No execution, no seed.
  EXPECT_EQ(Lancer({"--aide"}).erreur, "");
}

TEST_F(AideConsole, TiretPourLaSortieEtLEntreeStandard) {
  const std::string g = " experience --cles 20,40 --ordre aleatoires,croissant --graines 1-3 --jobs 2";
  const std::string cli = Quoter(BALSORINE_CLI);
  // experience --sortie -: what it writes without --sortie.
  const std::string entiere = Shell(cli + g);
  ASSERT_GT(entiere.size(), 100u);
  EXPECT_EQ(Shell(cli + g + " --sortie -"), entiere);
  EXPECT_FALSE(fs::exists(Dans("-")));
  // Slices, one of them read on standard input, merged to standard output.
  Shell(cli + g + " --tranche 1/2 --sortie t1.csv && " + cli + g + " --tranche 2/2 --sortie t2.csv");
  EXPECT_EQ(Shell(cli + " fusionner t1.csv - --sortie - < t2.csv"), entiere);
  EXPECT_EQ(Shell("cat t1.csv | " + cli + " fusionner - t2.csv"), entiere);
  const Resultat deux = Lancer({"fusionner", "-", "-"});
  EXPECT_EQ(deux.statut, 1);
  EXPECT_NE(deux.erreur.find("une seule tranche"), std::string::npos) << deux.erreur;
  // The event log on standard output: the bytes of the file, alone there
  // (the lines of the runs are left out), the run's files unchanged.
  const std::string n = " --graine 5 --cles 300 --dossier ";
  Shell(cli + n + "a --evenements j.jsonl --silencieux executer verifier");
  EXPECT_EQ(Shell(cli + n + "b --evenements - executer verifier"), test::LireOctets(Dans("j.jsonl")));
  EXPECT_TRUE(Contenu(Dans("a")) == Contenu(Dans("b")));
  EXPECT_FALSE(fs::exists(Dans("b") / "-"));
}

}  // namespace
