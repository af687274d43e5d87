// SPDX-License-Identifier: GPL-3.0-or-later
// balsorine-cli when its files fail: a working folder that cannot be
// written, a folder in the place of a file, a full disk, a limit on the size
// of files, and files that go missing or fail to read between two actions.
// Each time the program exits with status 2, says in French which operation
// failed on which file, and leaves every other file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "pannes.h"
#include "tests_commun.h"

using namespace balsorine;
using namespace balsorine::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* Graine = "5";

struct Issue {
  int statut = -1;  // exit status, -1 when ended by a signal
  int signal = 0;
  std::string erreur;
};

// The message of a failed file operation, as the program words it.
std::string Message(const std::string& operation, const std::string& fichier, const std::string& cause) {
  return "Erreur d'entrée-sortie : échec de l'opération « " + operation + " » sur le fichier « " + fichier + " » (" +
         cause + ").\n";
}

class PannesCli : public ::testing::Test {
 protected:
  DossierTemporaire racine;

  fs::path Dans(const std::string& nom) const { return racine.Chemin() / nom; }

  // Runs the program (behind another one, when given, such as strace) with
  // standard input and output on /dev/null and standard error kept, under a
  // limit on the size of the files it writes.
  Issue Lancer(const std::vector<std::string>& args, rlim_t limite = RLIM_INFINITY,
               const std::vector<std::string>& devant = {}) {
    const fs::path erreur = Dans(".erreur");
    std::vector<std::string> mots = devant;
    mots.push_back(BALSORINE_CLI);
    mots.insert(mots.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& m : mots) argv.push_back(m.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
      const int e = ::open(erreur.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int n = ::open("/dev/null", O_RDWR);
      ::dup2(n, 0);
      ::dup2(n, 1);
      ::dup2(e, 2);
      // The program meets the limit as a program started from a shell does.
      std::signal(SIGXFSZ, SIG_DFL);
      if (limite != RLIM_INFINITY) {
        const rlimit r{limite, limite};
        ::setrlimit(RLIMIT_FSIZE, &r);
      }
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the leak check cannot run under a tracer
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    Issue r;
    int st = 0;
    if (pid < 0 || ::waitpid(pid, &st, 0) != pid) {
      ADD_FAILURE() << "lancement impossible";
      return r;
    }
    if (WIFEXITED(st)) r.statut = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
    r.erreur = LireOctets(erreur);
    fs::remove(erreur);
    return r;
  }

  // The command in a folder, with a fixed seed and without the hook's lines.
  Issue Commande(const fs::path& dossier, const std::vector<std::string>& args, rlim_t limite = RLIM_INFINITY,
                 const std::vector<std::string>& devant = {}) {
    std::vector<std::string> a{"--dossier", dossier.string(), "--graine", Graine, "--silencieux"};
    a.insert(a.end(), args.begin(), args.end());
    return Lancer(a, limite, devant);
  }

  // The files of the command run where nothing is in its way.
  Fichiers Reference(const std::string& nom, const std::vector<std::string>& args) {
    const fs::path d = Dans(nom);
    fs::remove_all(d);
    const Issue r = Commande(d, args);
    EXPECT_EQ(r.statut, 0) << r.erreur;
    return LireDossier(d);
  }
};

void VerifierEchec(const Issue& r, const std::string& message) {
  EXPECT_EQ(r.signal, 0) << "arrêté par le signal " << r.signal;
  EXPECT_EQ(r.statut, 2);
  EXPECT_EQ(r.erreur, message);
}

// A folder in the place of a file, holding a file so that nothing removes it.
void DossierALaPlace(const fs::path& p) {
  fs::remove(p);
  fs::create_directories(p / "dedans");
}

}  // namespace

// ---- a working folder where no file can be made

TEST_F(PannesCli, DossierDeTravailSansEcriture) {
  // The files of a first run stay as they were.
  const std::vector<std::string> args{"--cles", "50", "executer"};
  const Fichiers reference = Reference("travail", args);
  const Montage lectureSeule = Montage::LectureSeule(Dans("travail"));
  if (!lectureSeule.Fait()) GTEST_SKIP() << "pas de montage en lecture seule sur cette machine";
  VerifierEchec(Commande(Dans("travail"), args),
                Message("création", "d_fdon1.pas", "système de fichiers en lecture seule"));
  ComparerAuReference(reference, LireDossier(Dans("travail")), {});
}

TEST_F(PannesCli, DossierDuSystemeSansEcriture) {
  // A folder of the system that exists and where even root makes no file.
  const fs::path d = "/proc/self/fdinfo";
  if (::access(d.c_str(), F_OK) != 0) GTEST_SKIP() << d << " absent";
  const Issue r = Commande(d, {"executer"});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.statut, 2);
  const std::string debut =
      "Erreur d'entrée-sortie : échec de l'opération « création » sur le fichier « d_fdon1.pas » (";
  EXPECT_EQ(r.erreur.rfind(debut, 0), 0u) << r.erreur;
}

// ---- a folder in the place of a file the command writes

TEST_F(PannesCli, DossierALaPlaceDUnFichier) {
  struct Cas {
    const char* fichier;
    std::vector<std::string> args;
    std::vector<std::string> avant;      // what the command had done when it met the folder
    std::set<std::string> commences;     // files it had begun
    std::vector<std::string> donnees{};  // when the sort failed: the run that generates the same keys
  };
  const std::vector<std::string> executer{"executer"};
  const std::vector<Cas> cas = {
      {"d_fdon1.pas", executer, executer, {}},
      {"d_fres.pas", executer, executer, {}},
      {"d_notes.pas", executer, executer, {"d_fres.pas"}},
      {"fichier.pas", executer, executer, {"d_fres.pas", "d_notes.pas"}},
      {"d_frech.pas", {"executer", "verifier"}, executer, {}},
      {"d_freq.pas", {"executer", "intervalle", "2", "a-z"}, executer, {}},
      {"Cl_serv.pas", {"executer", "rapport"}, executer, {}},
      // The sort: its run files, then its merge result; the data file stays
      // as generated.
      {"Fichier1", {"--ordre", "croissant", "executer"}, {"--ordre", "croissant", "executer"}, {}, executer},
      {"Fichier3",
       {"--cles", "2000", "--ordre", "croissant", "executer"},
       {"--cles", "2000", "--ordre", "croissant", "executer"},
       {},
       {"--cles", "2000", "executer"}},
      {"res.pas", {"--ordre", "decroissant", "executer"}, {"--ordre", "decroissant", "executer"}, {}, executer},
  };
  for (const Cas& c : cas) {
    std::string nom = c.fichier;
    for (const std::string& a : c.args) nom += " " + a;
    SCOPED_TRACE(nom);
    Fichiers reference = Reference("reference", c.avant);
    if (!c.donnees.empty()) reference["d_fdon1.pas"] = Reference("generation", c.donnees)["d_fdon1.pas"];
    // The folder takes the place of the file that a whole command wrote.
    fs::remove_all(Dans("travail"));
    ASSERT_EQ(Commande(Dans("travail"), c.args).statut, 0);
    DossierALaPlace(Dans("travail") / c.fichier);
    VerifierEchec(Commande(Dans("travail"), c.args), Message("création", c.fichier, "c'est un dossier"));
    ComparerAuReference(reference, LireDossier(Dans("travail")), {c.fichier}, c.commences);
    EXPECT_TRUE(fs::exists(Dans("travail") / c.fichier / "dedans"));
  }
}

// ---- a limit on the size of files (as ulimit -f sets it)

TEST_F(PannesCli, LimiteDeTailleDesFichiers) {
  struct Cas {
    rlim_t limite;
    const char* fichier;
    std::set<std::string> commences;
  };
  // 100 keys: a data file of 929 bytes, then a block file of 34 records.
  const Cas cas[] = {
      {512, "d_fdon1.pas", {"d_fdon1.pas"}},
      {20000, "fichier.pas", {"d_fres.pas", "d_notes.pas"}},
  };
  const std::vector<std::string> args{"executer"};
  const Fichiers reference = Reference("reference", args);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fichier);
    fs::remove_all(Dans("travail"));
    ASSERT_EQ(Commande(Dans("travail"), args).statut, 0);
    VerifierEchec(Commande(Dans("travail"), args, c.limite), Message("écriture", c.fichier, "fichier trop grand"));
    ComparerAuReference(reference, LireDossier(Dans("travail")), {c.fichier}, c.commences);
    EXPECT_LE(fs::file_size(Dans("travail") / c.fichier), c.limite);
  }
}

// ---- a full disk: a small file system mounted for the test

TEST_F(PannesCli, DisquePlein) {
  struct Cas {
    std::vector<std::string> args;
    bool rempli;  // the disk filled after a first execution run
    const char* fichier;
    std::set<std::string> commences;
  };
  const std::vector<Cas> cas = {
      // 64 KiB: the data file goes in, the block file does not.
      {{"executer"}, false, "fichier.pas", {"d_fres.pas", "d_notes.pas"}},
      // The execution run fills again the room it had; what comes after has none.
      {{"executer", "verifier"}, true, "d_frech.pas", {"d_frech.pas", "d_notes.pas"}},
      {{"executer", "intervalle", "1", "a-z"}, true, "d_freq.pas", {"d_freq.pas"}},
      {{"executer", "rapport"}, true, "Cl_serv.pas", {"Cl_serv.pas"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.args.back());
    const Fichiers reference = Reference("reference", c.args);
    const fs::path disque = Dans("disque");
    fs::create_directories(disque);
    const Montage m = Montage::Tmpfs(disque, c.rempli ? 4 << 20 : 64 << 10);
    if (!m.Fait()) GTEST_SKIP() << "pas de petit système de fichiers monté sur cette machine";
    const fs::path travail = disque / "travail";
    if (c.rempli) {
      ASSERT_EQ(Commande(travail, {"executer"}).statut, 0);
      Remplir(disque / "remplissage");
    }
    VerifierEchec(Commande(travail, c.args), Message("écriture", c.fichier, "plus de place sur le disque"));
    ComparerAuReference(reference, LireDossier(travail), {c.fichier}, c.commences);
  }
}

// ---- between two actions: the data file gone, the block file unreadable
// (a tracer makes the system call fail, the program's own code meets it)

TEST_F(PannesCli, EntreDeuxActions) {
  if (Lancer({"--aide"}, RLIM_INFINITY, {"strace", "-o", "/dev/null"}).statut != 0)
    GTEST_SKIP() << "pas de strace utilisable sur cette machine";
  struct Cas {
    std::vector<std::string> args;
    const char* fichier;
    const char* appel;  // the system call that fails
    const char* quand;  // which of its calls on that file
    const char* erreur;
    std::string message;
    bool avantToutFichier;            // the second action failed before it wrote anything
    std::set<std::string> commences;  // else the files it had begun
  };
  const std::string absent = Message("ouverture", "d_fdon1.pas", "fichier ou dossier introuvable");
  const std::string illisible = Message("lecture", "fichier.pas", "erreur matérielle d'entrée-sortie");
  const std::string sansSource = Message("ouverture", "d_fres.pas", "fichier ou dossier introuvable");
  // The data file is opened to be written, then read by the execution run;
  // the third opening is the next action's. The execution run reads no
  // block back from the file: the first read is the next action's.
  const std::vector<Cas> cas = {
      {{"executer", "verifier"}, "d_fdon1.pas", "openat", "3", "ENOENT", absent, true, {}},
      {{"executer", "convergence"}, "d_fdon1.pas", "openat", "3", "ENOENT", absent, true, {}},
      // The report reads the result file that the execution run wrote.
      {{"executer", "rapport"}, "d_fres.pas", "openat", "2", "ENOENT", sansSource, true, {}},
      {{"executer", "verifier"},
       "fichier.pas",
       "pread64",
       "1",
       "EIO",
       illisible,
       false,
       {"d_frech.pas", "d_notes.pas"}},
      {{"executer", "convergence"},
       "fichier.pas",
       "pread64",
       "1",
       "EIO",
       illisible,
       false,
       {"d_fres.pas", "d_notes.pas"}},
      {{"executer", "intervalle", "3", "b-m"}, "fichier.pas", "pread64", "1", "EIO", illisible, false, {"d_freq.pas"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.args[1] + " " + c.fichier);
    // What the execution run alone leaves, or the whole command.
    const Fichiers reference =
        Reference("reference", c.avantToutFichier ? std::vector<std::string>{"executer"} : c.args);
    const fs::path travail = Dans("travail");
    fs::remove_all(travail);
    fs::create_directories(travail);
    const std::vector<std::string> strace{"strace",
                                          "-o",
                                          "/dev/null",
                                          "-P",
                                          (travail / c.fichier).string(),
                                          "-e",
                                          std::string("trace=") + c.appel,
                                          "-e",
                                          std::string("inject=") + c.appel + ":error=" + c.erreur + ":when=" + c.quand};
    VerifierEchec(Commande(travail, c.args, RLIM_INFINITY, strace), c.message);
    ComparerAuReference(reference, LireDossier(travail), {}, c.commences);
  }
}
