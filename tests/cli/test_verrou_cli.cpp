// SPDX-License-Identifier: GPL-3.0-or-later
// balsorine-cli's command line read as a whole before anything runs (the
// help wherever it is asked for, no option with an empty value), and one
// process per working folder, with real processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/console.h"
#include "engine/noms_fichiers.h"
#include "tests_commun.h"

using namespace balsorine;
namespace fs = std::filesystem;

namespace {

using test::Contenu;
using test::Quoter;
using test::Resultat;

// A started balsorine-cli whose standard output is a pipe of one page that
// the test reads only when it chooses: past its first page of lines the
// program waits, in the middle of its run, holding its folder.
class ProcessusRetenu {
 public:
  ProcessusRetenu(const std::vector<std::string>& args, const fs::path& erreur) {
    int p[2];
    if (::pipe(p) != 0) return;
    ::fcntl(p[0], F_SETPIPE_SZ, 4096);
    std::vector<std::string> mots{BALSORINE_CLI};
    mots.insert(mots.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& m : mots) argv.push_back(m.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int n = ::open("/dev/null", O_RDONLY);
      const int e = ::open(erreur.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(n, 0);
      ::dup2(p[1], 1);
      ::dup2(e, 2);
      ::close(p[0]);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(p[1]);
    lecture_ = p[0];
  }
  ~ProcessusRetenu() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (lecture_ >= 0) ::close(lecture_);
  }
  ProcessusRetenu(const ProcessusRetenu&) = delete;
  ProcessusRetenu& operator=(const ProcessusRetenu&) = delete;

  // The first bytes of its output: it has locked its folder and is running.
  std::string Debut() {
    char t[4096];
    const ssize_t n = ::read(lecture_, t, sizeof t);
    if (n > 0) sortie_.append(t, static_cast<size_t>(n));
    return sortie_;
  }
  bool EnVie() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  // Reads the rest of its output and waits for its end; its exit status.
  int Finir() {
    char t[65536];
    ssize_t n;
    while ((n = ::read(lecture_, t, sizeof t)) > 0) sortie_.append(t, static_cast<size_t>(n));
    int st = 0;
    ::waitpid(pid_, &st, 0);
    pid_ = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  void Tuer() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  const std::string& Sortie() const { return sortie_; }

 private:
  pid_t pid_ = -1;
  int lecture_ = -1;
  std::string sortie_;
};

std::string Texte(const std::vector<std::string>& args) {
  std::string t;
  for (const std::string& a : args) t += "[" + a + "] ";
  return t;
}

class LigneEtVerrou : public ::testing::Test {
 protected:
  test::DossierTemporaire racine;

  fs::path Dans(const std::string& nom) const { return racine.Chemin() / nom; }

  // Runs the program in the test's folder, standard input closed.
  Resultat Lancer(const std::vector<std::string>& args) {
    return test::LancerConsole(racine.Chemin(), args);
  }

  // Nothing was made in the test's folder.
  void RienFait() {
    for (const auto& e : fs::directory_iterator(racine.Chemin())) ADD_FAILURE() << "créé : " << e.path();
  }
};

// ---- the help, wherever it is asked for

TEST_F(LigneEtVerrou, AideOuQuElleSoitSansRienLancer) {
  const std::string aide = Lancer({"--aide"}).sortie;
  ASSERT_EQ(aide.rfind("Utilisation :", 0), 0u);
  std::map<std::string, std::string> aides;  // by the first word of the line
  for (const char* mot : {"executer", "verifier", "experience"}) {
    aides[mot] = Lancer({"--aide", mot}).sortie;
    ASSERT_EQ(aides[mot].rfind("Utilisation :", 0), 0u) << mot;
    ASSERT_NE(aides[mot], aide) << mot;
  }
  const std::string travail = Dans("travail").string(), csv = Dans("r.csv").string(), garde = Dans("g").string();
  struct Cas {
    std::vector<std::string> args;
    std::string sujet;  // the first word, whose help it is; empty: the general help
  };
  const Cas cas[] = {
      {{"--dossier", travail, "executer", "--aide"}, "executer"},
      {{"--dossier", travail, "-h", "--cles", "50", "executer", "rapport"}, "executer"},
      {{"--dossier", travail, "executer", "intervalle", "1", "a-m", "--help"}, "executer"},
      // Whatever else the line holds: a refused action, a missing or empty
      // value, an unknown option.
      {{"--dossier", travail, "verifier", "--aide"}, "verifier"},
      {{"--dossier", travail, "--graine", "--aide", "executer"}, "executer"},
      {{"--dossier", travail, "--graine=", "executer", "-h"}, "executer"},
      {{"--dossier", travail, "--bidule", "executer", "--aide"}, "executer"},
      {{"--dossier", travail, "--graine", "3", "--aide"}, ""},
      {{"--aide"}, ""},
      // With the experiment mode, before or after its word.
      {{"--aide", "experience", "--cles", "5", "--sortie", csv, "--garder", garde}, "experience"},
      {{"experience", "--cles", "5", "--sortie", csv, "--aide", "--garder", garde}, "experience"},
      {{"experience", "--garder", garde, "--jobs", "-h", "--sortie", csv}, "experience"},
      {{"experience", "--graines=", "--sortie", csv, "--help"}, "experience"},
      {{"--cles", "10", "experience", "--sortie", csv, "-h"}, "experience"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(Texte(c.args));
    const Resultat r = Lancer(c.args);
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.erreur, "");
    EXPECT_TRUE(r.sortie == (c.sujet.empty() ? aide : aides.at(c.sujet))) << r.sortie.substr(0, 200);
    RienFait();
  }
}

TEST_F(LigneEtVerrou, ApresDeuxTiretsAideEstUnTexte) {
  // After "--" the words are texts: "--aide" is a range text, the command runs.
  const Resultat r = Lancer({"--dossier", Dans("travail").string(), "--cles", "60", "--graine", "2", "--silencieux",
                          "executer", "--", "intervalle", "1", "--aide"});
  EXPECT_EQ(r.statut, 0) << r.erreur;
  EXPECT_EQ(r.sortie, "");
  EXPECT_TRUE(fs::exists(Dans("travail") / NomRequete));
}

// ---- no option takes an empty value

TEST_F(LigneEtVerrou, ValeurVideRefuseePourChaqueOption) {
  const std::string travail = Dans("travail").string();
  struct Cas {
    std::vector<std::string> args;
    std::string option;
  };
  std::vector<Cas> cas;
  for (const char* o : {"--cles", "--ordre", "--graine", "--dossier"}) {
    // "--graine= executer" once took "executer" for the seed.
    cas.push_back({{std::string(o) + "=", "executer"}, o});
    cas.push_back({{o, "", "executer"}, o});
    cas.push_back({{"executer", std::string(o) + "="}, o});
  }
  for (const char* o : {"--cles", "--ordre", "--graines", "--etapes", "--jobs", "--sortie", "--garder"}) {
    cas.push_back({{"experience", std::string(o) + "="}, o});
    cas.push_back({{"experience", o, "", "--cles", "5"}, o});
  }
  for (const Cas& c : cas) {
    SCOPED_TRACE(Texte(c.args));
    std::vector<std::string> args = c.args;
    // The folder option given first is the one under test when it is given again.
    if (c.args.front() != "experience") args.insert(args.begin(), {"--dossier", travail});
    const Resultat r = Lancer(args);
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreur.rfind(c.option + " : valeur vide ; donnez ", 0), 0u) << r.erreur;
    EXPECT_EQ(r.sortie, "");
    RienFait();
  }
}

// ---- one process per working folder

TEST_F(LigneEtVerrou, SecondProcessusRefuseEtPremierIntact) {
  const std::vector<std::string> premier = {"--graine", "77", "--cles", "3000", "--trace", "--arbres", "--partition",
                                            "executer"};
  auto dans = [&](const fs::path& d, std::vector<std::string> a) {
    a.insert(a.begin(), {"--dossier", d.string()});
    return a;
  };
  const fs::path travail = Dans("travail");
  ProcessusRetenu p(dans(travail, premier), Dans("premier.erreur"));
  ASSERT_FALSE(p.Debut().empty());
  ASSERT_TRUE(p.EnVie());

  // The same folder under other names: relative, through "..", a link.
  fs::create_directory_symlink(travail, Dans("lien"));
  fs::create_directories(Dans("autre"));
  const std::string nomme = "« " + fs::canonical(travail).string() + " »";
  const std::vector<std::vector<std::string>> seconds = {
      dans(travail, premier),
      dans("travail", {"--graine", "1", "--cles", "10", "executer", "verifier", "rapport"}),
      dans(Dans("autre") / ".." / "travail", {"executer", "convergence"}),
      dans(Dans("lien"), {"--silencieux", "executer", "intervalle", "1", "a-z"}),
  };
  for (const auto& s : seconds) {
    SCOPED_TRACE(Texte(s));
    const Resultat r = Lancer(s);
    EXPECT_EQ(r.statut, 1);
    EXPECT_NE(r.erreur.find(nomme), std::string::npos) << r.erreur;
    EXPECT_NE(r.erreur.find("déjà utilisé"), std::string::npos) << r.erreur;
    EXPECT_EQ(r.sortie, "");
  }
  EXPECT_TRUE(p.EnVie());  // it was refused while the first was under way

  ASSERT_EQ(p.Finir(), 0) << test::LireOctets(Dans("premier.erreur"));
  EXPECT_EQ(test::LireOctets(Dans("premier.erreur")), "");
  // The first one's files and lines are those of the same command run alone.
  const Resultat seul = Lancer(dans(Dans("seul"), premier));
  ASSERT_EQ(seul.statut, 0) << seul.erreur;
  EXPECT_TRUE(p.Sortie() == seul.sortie);
  const auto fichiers = Contenu(travail);
  EXPECT_EQ(fichiers.size(), 4u);  // the four files of the run: the lock is the folder's own
  EXPECT_TRUE(fichiers == Contenu(Dans("seul")));

  // Once the first has ended the folder is free again.
  EXPECT_EQ(Lancer(dans(travail, {"--silencieux", "executer"})).statut, 0);
}

TEST_F(LigneEtVerrou, UnProcessusTueNeGardePasLeDossier) {
  const fs::path travail = Dans("travail");
  {
    ProcessusRetenu p({"--dossier", travail.string(), "--graine", "3", "--cles", "3000", "--trace", "executer"},
                      Dans("premier.erreur"));
    ASSERT_FALSE(p.Debut().empty());
    ASSERT_EQ(Lancer({"--dossier", travail.string(), "executer"}).statut, 1);
    p.Tuer();
  }
  const Resultat r = Lancer({"--dossier", travail.string(), "--graine", "3", "--silencieux", "executer", "rapport"});
  EXPECT_EQ(r.statut, 0) << r.erreur;
  EXPECT_EQ(r.erreur, "");
}

}  // namespace
