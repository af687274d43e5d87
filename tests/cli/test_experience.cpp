// SPDX-License-Identifier: GPL-3.0-or-later
// The experiment mode run as real processes: repeated cells, the results
// file kept until the grid is done, the stopping signals, slices and their
// merge.
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/console.h"
#include "engine/noms_fichiers.h"
#include "runs/verrou.h"
#include "tests_commun.h"

using namespace balsorine;
namespace fs = std::filesystem;

namespace {

using test::Contenu;
using test::Quoter;
using test::Resultat;

size_t NbLignes(const std::string& t) { return size_t(std::count(t.begin(), t.end(), '\n')); }

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void Ecrire(const fs::path& p, const std::string& octets) { std::ofstream(p, std::ios::binary) << octets; }

class Experience : public ::testing::Test {
 protected:
  test::DossierTemporaire racine;

  fs::path Dans(const std::string& nom) const { return racine.Chemin() / nom; }

  // Runs the program through the shell in the test's folder; environnement
  // is put before the command (e.g. "TMPDIR=...").
  Resultat Lancer(const std::vector<std::string>& args, const std::string& environnement = "") {
    return test::LancerConsole(racine.Chemin(), args, "umask 022 && " + environnement);
  }

  // The names in the test's folder: nothing stray is left beside the files.
  std::vector<std::string> Noms() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(racine.Chemin())) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }

  // Starts the program without a shell, its outputs into files of the
  // test's folder; variables: "NOM=valeur" to set, "NOM" to remove.
  pid_t Demarrer(const std::vector<std::string>& args, const std::vector<std::string>& variables) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);  // a group of its own, as a shell's job: the group's signal reaches its cells
      for (const std::string& v : variables) {
        const size_t egal = v.find('=');
        if (egal == std::string::npos)
          ::unsetenv(v.c_str());
        else
          ::setenv(v.substr(0, egal).c_str(), v.substr(egal + 1).c_str(), 1);
      }
      if (::chdir(racine.Chemin().c_str()) != 0) ::_exit(120);
      const int sortie = ::open(Dans(".sortie").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int erreur = ::open(Dans(".erreur").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int rien = ::open("/dev/null", O_RDONLY);
      ::dup2(rien, 0);
      ::dup2(sortie, 1);
      ::dup2(erreur, 2);
      std::vector<char*> argv{const_cast<char*>(BALSORINE_CLI)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(BALSORINE_CLI, argv.data());
      ::_exit(121);
    }
    return pid;
  }
};

// A cell folder under one of the grid's temporary folders in `dossier`.
bool CelluleEnCours(const fs::path& dossier) {
  std::error_code ec;
  for (const auto& base : fs::directory_iterator(dossier, ec))
    for (const auto& cellule : fs::directory_iterator(base.path(), ec))
      if (cellule.path().filename().string().rfind("cles", 0) == 0) return true;
  return false;
}

bool AttendreCellule(const fs::path& dossier) {
  for (int i = 0; i < 2000; ++i) {
    if (CelluleEnCours(dossier)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

int Attendre(pid_t pid) {
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return st;
}

// ---- repeated cells: refused before anything is made or replaced

TEST_F(Experience, CelluleRepeteeRefusee) {
  struct Cas {
    std::vector<std::string> args;
    std::string repete;
  };
  const Cas cas[] = {
      {{"--graines", "1-20,15-30"}, "Graine répétée dans --graines : « 15 »"},
      {{"--graines", "3-5,1-3"}, "Graine répétée dans --graines : « 3 »"},
      {{"--graines", "1,1"}, "Graine répétée dans --graines : « 1 »"},
      {{"--ordre", "croissant,croissant"}, "Ordre répété dans --ordre : « croissant »"},
      {{"--ordre", "aleatoires,decroissant,aleatoires"}, "Ordre répété dans --ordre : « aleatoires »"},
      {{"--cles", "100,100"}, "Nombre de clés répété dans --cles : « 100 »"},
      {{"--cles", "30,200,30", "--graines", "1-4,2"}, "Nombre de clés répété dans --cles : « 30 »"},
  };
  fs::create_directories(Dans("tmp"));
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.repete);
    Ecrire(Dans("r.csv"), "ancien\n");
    const Resultat r = Lancer(Concat(Concat({"experience"}, c.args), {"--jobs", "3", "--sortie", "r.csv"}),
                              "TMPDIR=" + Quoter(Dans("tmp").string()));
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreur, c.repete + " : chaque cellule de la grille ne tourne qu'une fois.\n");
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(test::LireOctets(Dans("r.csv")), "ancien\n");
    EXPECT_TRUE(fs::is_empty(Dans("tmp")));
  }
  EXPECT_EQ(Noms(), (std::vector<std::string>{"r.csv", "tmp"}));
  // The same values in separate lists are separate cells.
  const Resultat r = Lancer({"experience", "--cles", "1,2", "--graines", "1-2"});
  EXPECT_EQ(r.statut, 0) << r.erreur;
  EXPECT_EQ(NbLignes(r.sortie), 5u);
}

// ---- the results file: never lost, never half-written

TEST_F(Experience, ReglagesVerifiesAvantDeRemplacerLesResultats) {
  Ecrire(Dans("fichier"), "x");
  struct Cas {
    std::string nom;
    std::vector<std::string> args;
    std::string environnement, message;
  };
  const std::string absent = Dans("absent").string();
  const Cas cas[] = {
      {"--garder sur un fichier", {"--garder", Dans("fichier").string()}, "",
       "impossible de créer le dossier de travail « " + Dans("fichier").string() + " »"},
      {"--garder sur /etc/hostname", {"--garder", "/etc/hostname"}, "", "« /etc/hostname »"},
      {"TMPDIR absent", {}, "TMPDIR=" + Quoter(absent),
       "Erreur d'entrée-sortie : impossible de créer un dossier temporaire dans « " + absent + " »"},
      {"TMPDIR sur un fichier", {}, "TMPDIR=" + Quoter(Dans("fichier").string()),
       "un dossier temporaire dans « " + Dans("fichier").string() + " »"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Ecrire(Dans("r.csv"), "ancien\n");
    const Resultat r = Lancer(Concat(Concat({"experience", "--cles", "50", "--graines", "1-3"}, c.args), {"--sortie", "r.csv"}),
                              c.environnement);
    EXPECT_EQ(r.statut, 2);
    EXPECT_NE(r.erreur.find(c.message), std::string::npos) << r.erreur;
    EXPECT_EQ(r.erreur.find("XXXXXX"), std::string::npos) << r.erreur;
    EXPECT_EQ(test::LireOctets(Dans("r.csv")), "ancien\n");
    EXPECT_EQ(Noms(), (std::vector<std::string>{"fichier", "r.csv"}));
  }

  // A results folder that cannot take the file: named, nothing else touched.
  const Resultat r = Lancer({"experience", "--sortie", (Dans("absent") / "r.csv").string()});
  EXPECT_EQ(r.statut, 2);
  EXPECT_NE(r.erreur.find("« " + (Dans("absent") / "r.csv").string() + " »"), std::string::npos) << r.erreur;

  // Done: the old file replaced whole, with the usual rights, nothing beside it.
  const Resultat fait = Lancer({"experience", "--cles", "50", "--graines", "1-3", "--sortie", "r.csv"});
  ASSERT_EQ(fait.statut, 0) << fait.erreur;
  const std::string csv = test::LireOctets(Dans("r.csv"));
  EXPECT_EQ(NbLignes(csv), 4u);
  EXPECT_EQ(csv.rfind("cles,ordre,graine,", 0), 0u);
  EXPECT_EQ(fs::status(Dans("r.csv")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Noms(), (std::vector<std::string>{"fichier", "r.csv"}));
}

// A kept cell folder in use by another program: that cell stops with the
// lock's message, the others run.
TEST_F(Experience, CelluleGardeeDansUnDossierOccupe) {
  const fs::path garde = Dans("garde");
  fs::create_directories(garde / "cles20_aleatoires_graine2");
  VerrouDossier autre;
  ASSERT_TRUE(autre.Prendre(garde / "cles20_aleatoires_graine2")) << autre.Message();
  const Resultat r = Lancer({"experience", "--cles", "20", "--graines", "1-3", "--garder", garde.string()});
  ASSERT_EQ(r.statut, 0) << r.erreur;
  std::vector<std::string> statuts;
  size_t debut = r.sortie.find('\n') + 1;
  while (debut < r.sortie.size()) {
    const size_t fin = r.sortie.find('\n', debut);
    const std::string ligne = r.sortie.substr(debut, fin - debut);
    statuts.push_back(ligne.substr(ligne.rfind(',') + 1));
    debut = fin + 1;
  }
  ASSERT_EQ(statuts.size(), 3u) << r.sortie;
  EXPECT_EQ(statuts[0], "ok");
  EXPECT_NE(statuts[1].find("déjà utilisé"), std::string::npos) << statuts[1];
  EXPECT_EQ(statuts[2], "ok");
  EXPECT_FALSE(fs::exists(garde / "cles20_aleatoires_graine2" / NomFichierBlocs));
}

TEST_F(Experience, ResultatsVersUnPeripheriqueOuParUnLien) {
  const std::vector<std::string> grille = {"experience", "--cles", "50", "--graines", "1-2", "--sortie"};
  // A device is written in place, never replaced by a file.
  const Resultat nul = Lancer(Concat(grille, {"/dev/null"}));
  EXPECT_EQ(nul.statut, 0) << nul.erreur;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  const Resultat flux = Lancer(Concat(grille, {"/dev/stdout"}));
  EXPECT_EQ(flux.statut, 0) << flux.erreur;
  EXPECT_EQ(NbLignes(flux.sortie), 3u);
  // Through a link: the file it names gets the rows, keeps its rights, the link stays.
  fs::create_directories(Dans("vrai"));
  Ecrire(Dans("vrai") / "r.csv", "ancien\n");
  fs::permissions(Dans("vrai") / "r.csv", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(Dans("vrai") / "r.csv", Dans("lien.csv"));
  const Resultat lien = Lancer(Concat(grille, {"lien.csv"}));
  EXPECT_EQ(lien.statut, 0) << lien.erreur;
  EXPECT_TRUE(fs::is_symlink(Dans("lien.csv")));
  EXPECT_EQ(test::LireOctets(Dans("vrai") / "r.csv"), flux.sortie);
  EXPECT_EQ(fs::status(Dans("vrai") / "r.csv").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::directory_iterator(Dans("vrai"))->path().filename(), "r.csv");
  EXPECT_EQ(Noms(), (std::vector<std::string>{"lien.csv", "vrai"}));
  // A relative link to a link to a file not made yet: that file is made,
  // both links stay links.
  fs::create_symlink("vrai/second", Dans("pendant.csv"));
  fs::create_symlink("nouveau.csv", Dans("vrai") / "second");
  const Resultat pendant = Lancer(Concat(grille, {"pendant.csv"}));
  EXPECT_EQ(pendant.statut, 0) << pendant.erreur;
  EXPECT_TRUE(fs::is_symlink(Dans("pendant.csv")));
  EXPECT_TRUE(fs::is_symlink(Dans("vrai") / "second"));
  EXPECT_EQ(test::LireOctets(Dans("vrai") / "nouveau.csv"), flux.sortie);
}

// ---- signals: the cells stopped, every temporary folder removed, 128 + n

TEST_F(Experience, SignauxArretentEtNettoient) {
  fs::create_directories(Dans("tmp"));
  for (int s : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(::strsignal(s));
    Ecrire(Dans("r.csv"), "ancien\n");
    const pid_t pid = Demarrer({"experience", "--cles", "3000", "--graines", "1-200", "--jobs", "3", "--sortie", "r.csv"},
                               {"TMPDIR=" + Dans("tmp").string()});
    ASSERT_TRUE(AttendreCellule(Dans("tmp")));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, s);
    const int st = Attendre(pid);
    ASSERT_TRUE(WIFEXITED(st)) << "arrêté par le signal " << WTERMSIG(st);
    EXPECT_EQ(WEXITSTATUS(st), 128 + s);
    EXPECT_NE(test::LireOctets(Dans(".erreur")).find("Expérience interrompue"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(Dans("tmp")));
    EXPECT_EQ(test::LireOctets(Dans("r.csv")), "ancien\n");
    // No cell outlives the grid to write its folder again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(fs::is_empty(Dans("tmp")));
    EXPECT_EQ(Noms(), (std::vector<std::string>{".erreur", ".sortie", "r.csv", "tmp"}));
  }
}

// A stopping signal at any moment of a grid, to the process alone (kill)
// or to its group (Ctrl+C): the grid ends at once, with 128 + n (or, before
// it catches the signals, by the signal itself), the results file as it
// was and no folder left. A signal that comes while cells keep ending is
// not lost among them.
TEST_F(Experience, SignalAUnMomentQuelconque) {
  fs::create_directories(Dans("tmp"));
  std::mt19937 alea(std::random_device{}());
  std::uniform_int_distribution<int> delai(0, 400);
  std::vector<double> durees;
  for (int s : {SIGTERM, SIGINT}) {
    for (int essai = 0; essai < 20; ++essai) {
      const int ms = delai(alea);
      SCOPED_TRACE(std::string(::strsignal(s)) + " après " + std::to_string(ms) + " ms");
      Ecrire(Dans("r.csv"), "ancien\n");
      // A grid that lasts well beyond the longest delay, on a memory file
      // system too.
      const pid_t pid = Demarrer({"experience", "--cles", "100,500,1000,3000", "--ordre",
                                  "aleatoires,croissant,decroissant", "--graines", "1-400", "--jobs", "15",
                                  "--sortie", "r.csv"},
                                 {"TMPDIR=" + Dans("tmp").string()});
      ::setpgid(pid, pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      const auto debut = std::chrono::steady_clock::now();
      ::kill(s == SIGINT ? -pid : pid, s);
      const int st = Attendre(pid);
      durees.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count());
      if (WIFSIGNALED(st))
        EXPECT_EQ(WTERMSIG(st), s);
      else
        EXPECT_EQ(WEXITSTATUS(st), 128 + s) << test::LireOctets(Dans(".erreur"));
      EXPECT_EQ(test::LireOctets(Dans("r.csv")), "ancien\n");
      EXPECT_TRUE(fs::is_empty(Dans("tmp")));
    }
  }
  // Promptly: within 100 ms as a rule, a second at worst on a busy machine.
  std::sort(durees.begin(), durees.end());
  EXPECT_LE(durees[durees.size() / 2], 0.1);
  EXPECT_LE(durees.back(), 1.0);
}

// A cell paused (SIGSTOP), sent SIGTERM and let go again (SIGCONT) ends by
// that signal: its row says so, it is not "ok", and the grid goes on.
TEST_F(Experience, CelluleSuspendueArreteeParUnSignal) {
  fs::create_directories(Dans("tmp"));
  const pid_t pid = Demarrer({"experience", "--cles", "3000", "--graines", "1-3", "--etapes",
                              "executer,verifier", "--jobs", "1", "--sortie", "r.csv"},
                             {"TMPDIR=" + Dans("tmp").string()});
  pid_t cellule = 0;
  for (int i = 0; i < 2000 && cellule == 0; ++i) {
    std::ifstream enfants("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    if (!(enfants >> cellule)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GT(cellule, 0);
  ASSERT_EQ(::kill(cellule, SIGSTOP), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_EQ(::kill(cellule, SIGTERM), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_EQ(::kill(cellule, SIGCONT), 0);
  const int st = Attendre(pid);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0) << test::LireOctets(Dans(".erreur"));
  const std::string csv = test::LireOctets(Dans("r.csv"));
  ASSERT_EQ(NbLignes(csv), 4u) << csv;
  std::vector<std::string> lignes;
  std::istringstream in(csv);
  for (std::string l; std::getline(in, l);) lignes.push_back(l);
  EXPECT_TRUE(lignes[1].ends_with(",processus de la cellule arrêté par le signal 15")) << lignes[1];
  // The other cells ran to their own end (3000 keys overflow a client's
  // tree at the check: that is their status, as without the signal).
  EXPECT_EQ(lignes[2].find("signal"), std::string::npos) << lignes[2];
  EXPECT_EQ(lignes[3].find("signal"), std::string::npos) << lignes[3];
  EXPECT_TRUE(fs::is_empty(Dans("tmp")));
}

TEST_F(Experience, LecteurPartiSigpipe) {
  fs::create_directories(Dans("tmp"));
  const std::string cmd = "cd " + Quoter(racine.Chemin().string()) + " && TMPDIR=" + Quoter(Dans("tmp").string()) + " " +
                          Quoter(BALSORINE_CLI) +
                          " experience --cles 200 --graines 1-400 --jobs 2 2>erreur | head -n 2 >deux; echo "
                          "${PIPESTATUS[0]} >statut";
  ASSERT_EQ(std::system(("bash -c " + Quoter(cmd)).c_str()), 0);
  EXPECT_EQ(test::LireOctets(Dans("statut")), std::to_string(128 + SIGPIPE) + "\n");
  EXPECT_EQ(NbLignes(test::LireOctets(Dans("deux"))), 2u);
  EXPECT_EQ(test::LireOctets(Dans("erreur")), "");  // a pipeline ends quietly
  EXPECT_TRUE(fs::is_empty(Dans("tmp")));
}

TEST_F(Experience, DossiersDesCellulesEnMemoire) {
  struct statfs s {};
  if (::statfs("/dev/shm", &s) != 0 || s.f_type != TMPFS_MAGIC || ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "pas de /dev/shm en mémoire";
  const fs::path memoire = fs::path("/dev/shm") / ("balsorine-test-" + std::to_string(::getpid()));
  fs::remove_all(memoire);
  fs::create_directories(memoire);
  // Without TMPDIR, a writable memory $XDG_RUNTIME_DIR takes the cells.
  const pid_t pid = Demarrer({"experience", "--cles", "3000", "--graines", "1-200", "--jobs", "2"},
                             {"TMPDIR", "XDG_RUNTIME_DIR=" + memoire.string()});
  const bool vu = AttendreCellule(memoire);
  ::kill(pid, SIGTERM);
  const int st = Attendre(pid);
  EXPECT_TRUE(vu);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 128 + SIGTERM);
  EXPECT_TRUE(fs::is_empty(memoire));
  fs::remove_all(memoire);
}

// ---- slices and their merge

class Tranches : public Experience {
 protected:
  // Runs slices 1..n of the grid; gives their file names.
  std::vector<std::string> Decouper(const std::vector<std::string>& grille, size_t n, const std::string& prefixe = "t") {
    std::vector<std::string> noms;
    for (size_t k = 1; k <= n; ++k) {
      const std::string nom = prefixe + std::to_string(k) + "_" + std::to_string(n) + ".csv";
      const Resultat r = Lancer(Concat(Concat({"experience"}, grille),
                                       {"--tranche", std::to_string(k) + "/" + std::to_string(n), "--jobs", "3", "--sortie", nom}));
      EXPECT_EQ(r.statut, 0) << r.erreur;
      noms.push_back(nom);
    }
    return noms;
  }
  std::string Tout(const std::vector<std::string>& grille) {
    const Resultat r = Lancer(Concat({"experience"}, grille));
    EXPECT_EQ(r.statut, 0) << r.erreur;
    return r.sortie;
  }
};

// 12 cells; the 1500 descending cells stop on a full interval table.
const std::vector<std::string> GrilleArrets = {"--cles", "40,1500", "--ordre", "aleatoires,decroissant",
                                               "--graines", "1-3", "--etapes", "executer,verifier"};

TEST_F(Tranches, FusionRendLesOctetsDeLaGrille) {
  const std::string tout = Tout(GrilleArrets);
  ASSERT_EQ(NbLignes(tout), 13u);
  ASSERT_NE(tout.find(",max d'intervalles dépassé!!!\n"), std::string::npos);
  for (size_t n : {1u, 2u, 3u, 7u}) {
    SCOPED_TRACE("N = " + std::to_string(n));
    const std::vector<std::string> noms = Decouper(GrilleArrets, n);
    // Each slice: its line of grid, the header, and its rows p mod N = K - 1.
    for (size_t k = 1; k <= n; ++k) {
      const std::string t = test::LireOctets(Dans(noms[k - 1]));
      const std::string premiere = t.substr(0, t.find('\n'));
      const std::string grilleTexte = "# balsorine-cli experience --tranche " + std::to_string(k) + "/" +
                                      std::to_string(n) +
                                      " --cles 40,1500 --ordre aleatoires,decroissant --graines 1-3 --etapes executer,verifier";
      // The digest of the rows, against the system's own sha256sum.
      const std::string commande = "cd " + Quoter(racine.Chemin().string()) + " && tail -n +3 " +
                                   Quoter(noms[k - 1]) + " | sha256sum | cut -c1-64 >somme";
      ASSERT_EQ(std::system(commande.c_str()), 0);
      const std::string somme = test::LireOctets(Dans("somme"));
      EXPECT_EQ(premiere + "\n", grilleTexte + " ; empreinte sha256:" + somme);
      EXPECT_EQ(NbLignes(t), 2 + (12 - (k - 1) + n - 1) / n);
      EXPECT_EQ(t.substr(t.find('\n') + 1, 13), "position,cles");
      // Every slice holds a row: its first is row K - 1.
      const size_t rang = t.find('\n', t.find('\n') + 1) + 1;
      ASSERT_LT(rang, t.size());
      EXPECT_EQ(t.substr(rang, t.find(',', rang) - rang), std::to_string(k - 1));
    }
    // Merged in any order of the files, to standard output or a file.
    std::vector<std::string> envers(noms.rbegin(), noms.rend());
    const Resultat r = Lancer(Concat({"fusionner"}, envers));
    EXPECT_EQ(r.statut, 0) << r.erreur;
    EXPECT_EQ(r.sortie, tout);
    const Resultat f = Lancer(Concat(Concat({"fusionner"}, noms), {"--sortie", "tout.csv"}));
    EXPECT_EQ(f.statut, 0) << f.erreur;
    EXPECT_EQ(f.sortie, "");
    EXPECT_EQ(test::LireOctets(Dans("tout.csv")), tout);
    for (const std::string& nom : noms) fs::remove(Dans(nom));
    fs::remove(Dans("tout.csv"));
    fs::remove(Dans("somme"));
  }
  // More slices than cells: the last ones are empty, and still merge.
  const std::vector<std::string> petite = {"--cles", "30", "--graines", "1-2"};
  const std::vector<std::string> noms = Decouper(petite, 4);
  EXPECT_EQ(NbLignes(test::LireOctets(Dans(noms[3]))), 2u);
  EXPECT_EQ(Lancer(Concat({"fusionner"}, noms)).sortie, Tout(petite));
}

TEST_F(Tranches, FusionRefusee) {
  const std::vector<std::string> grille = {"--cles", "30,60", "--graines", "1-3", "--etapes", "convergence"};
  const std::vector<std::string> t = Decouper(grille, 3);
  const std::vector<std::string> autre = Decouper({"--cles", "30,60", "--graines", "1-3"}, 3, "autre");
  const std::vector<std::string> arbres = Decouper(Concat(grille, {"--arbres"}), 3, "arbres");
  Ecrire(Dans("entiere.csv"), Tout(grille));
  const std::string t2 = test::LireOctets(Dans(t[1]));
  Ecrire(Dans("copie2.csv"), t2);
  Ecrire(Dans("coupee2.csv"), t2.substr(0, t2.size() - 5));
  // Its second row given the position of a cell of slice 1.
  const size_t rang2 = t2.find('\n', t2.find('\n') + 1) + 1;
  Ecrire(Dans("deplacee2.csv"), t2.substr(0, rang2) + "0" + t2.substr(t2.find(',', rang2)));
  std::string t3 = test::LireOctets(Dans(t[2]));
  Ecrire(Dans("colonne3.csv"), t3.substr(0, t3.size() - 1) + ",x\n");
  // A count edited (the servers of its first row), a row taken away at its
  // line end, a first line without its digest, a row past any length.
  const size_t serveurs = t2.find(',', t2.find(',', t2.find(',', t2.find(',', rang2) + 1) + 1) + 1) + 1;
  Ecrire(Dans("modifiee2.csv"), t2.substr(0, serveurs) + "999" + t2.substr(t2.find(',', serveurs)));
  Ecrire(Dans("sans_derniere2.csv"), t2.substr(0, t2.rfind('\n', t2.size() - 2) + 1));
  const size_t marque = t2.find(" ; empreinte");
  Ecrire(Dans("sans_empreinte2.csv"), t2.substr(0, marque) + t2.substr(t2.find('\n')));
  Ecrire(Dans("longue2.csv"), t2 + std::string(2u << 20, '1') + "\n");
  Ecrire(Dans("sans_fin.csv"), std::string(4u << 20, 'x'));
  // A position holding a lone CR and a NUL: shown, not echoed or cut.
  Ecrire(Dans("controle2.csv"), t2.substr(0, rang2) + std::string("1\r\0", 3) + t2.substr(t2.find(',', rang2)));

  struct Cas {
    std::vector<std::string> fichiers;
    std::string message;
  };
  const Cas cas[] = {
      {{t[0], t[1]}, "Il manque 2 cellules de la grille, dont la cellule n° 2 (30 clés, aleatoires, graine 3), de la tranche 3/3."},
      {{t[0], t[2]}, "Il manque 2 cellules de la grille, dont la cellule n° 1 (30 clés, aleatoires, graine 2), de la tranche 2/3."},
      {{t[0], t[1], t[2], t[1]}, "La tranche « t2_3.csv » est donnée deux fois"},
      {{t[0], t[1], "copie2.csv", t[2]}, "figure deux fois : dans « t2_3.csv » et dans « copie2.csv »."},
      {{t[0], t[1], autre[2]}, "Les tranches « t1_3.csv » et « autre3_3.csv » ne viennent pas de la même grille"},
      {{t[0], arbres[1], t[2]}, "ne viennent pas de la même grille"},
      {{t[0], t[1], "entiere.csv"}, "« entiere.csv » n'est pas une tranche d'expérience"},
      {{t[0], "coupee2.csv", t[2]}, "ligne coupée"},
      {{t[0], "deplacee2.csv", t[2]}, "la ligne ne décrit pas la cellule n° 0 (30 clés, aleatoires, graine 1)"},
      {{t[0], t[1], "colonne3.csv"}, "champs au lieu de"},
      {{t[0], "modifiee2.csv", t[2]}, "« modifiee2.csv » : ses lignes ne sont plus celles qu'a écrites l'expérience"},
      {{t[0], "sans_derniere2.csv", t[2]}, "« sans_derniere2.csv » : ses lignes ne sont plus celles"},
      {{t[0], "sans_empreinte2.csv", t[2]}, "« sans_empreinte2.csv » : la première ligne ne porte pas l'empreinte"},
      {{t[0], "longue2.csv", t[2]}, "« longue2.csv », ligne 5 : ligne trop longue"},
      {{"sans_fin.csv"}, "« sans_fin.csv » n'est pas une tranche d'expérience"},
      {{"/dev/zero"}, "« /dev/zero » n'est pas une tranche d'expérience"},
      {{t[0], "controle2.csv", t[2]}, "« controle2.csv », ligne 3 : position « 1\\r\\0 » hors de la grille"},
      {{}, "Aucune tranche à fusionner"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.message);
    Ecrire(Dans("r.csv"), "ancien\n");
    const Resultat r = Lancer(Concat(Concat({"fusionner"}, c.fichiers), {"--sortie", "r.csv"}));
    EXPECT_EQ(r.statut, 1);
    EXPECT_NE(r.erreur.find(c.message), std::string::npos) << r.erreur;
    EXPECT_EQ(test::LireOctets(Dans("r.csv")), "ancien\n");
  }
  fs::create_directories(Dans("dossier.csv"));
  for (const char* illisible : {"manque.csv", "dossier.csv"}) {
    const Resultat r = Lancer({"fusionner", t[0], illisible});
    EXPECT_EQ(r.statut, 2);
    EXPECT_NE(r.erreur.find("Erreur d'entrée-sortie : impossible de lire le fichier « " + std::string(illisible) + " » ("),
              std::string::npos)
        << r.erreur;
  }
  // Nothing stray beside the results.
  for (const std::string& n : Noms()) EXPECT_NE(n.rfind(".r.csv", 0), 0u) << n;
  const Resultat bonnes = Lancer(Concat({"fusionner", "--sortie", "r.csv"}, t));
  EXPECT_EQ(bonnes.statut, 0) << bonnes.erreur;
  EXPECT_EQ(test::LireOctets(Dans("r.csv")), test::LireOctets(Dans("entiere.csv")));
  // A slice that went through a Windows editor (CR LF) merges into the
  // grid's own bytes.
  std::string crlf;
  for (char c : t2) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Ecrire(Dans("crlf2.csv"), crlf);
  const Resultat windows = Lancer({"fusionner", t[0], "crlf2.csv", t[2]});
  EXPECT_EQ(windows.statut, 0) << windows.erreur;
  EXPECT_EQ(windows.sortie, test::LireOctets(Dans("entiere.csv")));
}

TEST_F(Tranches, TrancheRefusee) {
  for (const char* t : {"0/3", "4/3", "1/0", "3", "1/", "/2", "a/b", "1/3/2", "-1/3", ""}) {
    SCOPED_TRACE(t);
    const Resultat r = Lancer({"experience", "--tranche", t, "--sortie", "r.csv"});
    EXPECT_EQ(r.statut, 1);
    EXPECT_FALSE(r.erreur.empty());
    EXPECT_FALSE(fs::exists(Dans("r.csv")));
  }
}

TEST_F(Tranches, TroisTranchesParGnuParallel) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel absent";
  const std::vector<std::string> grille = {"--cles", "50,400", "--ordre", "aleatoires,croissant,decroissant",
                                           "--graines", "1-4", "--etapes", "verifier"};
  std::string g;
  for (const std::string& a : grille) g += " " + Quoter(a);
  const std::string cmd = "cd " + Quoter(racine.Chemin().string()) + " && parallel --will-cite -j3 " + Quoter(BALSORINE_CLI) +
                          " experience" + g + " --jobs 1 --tranche {}/3 --sortie tranche{}.csv ::: 1 2 3 && " +
                          Quoter(BALSORINE_CLI) + " fusionner tranche1.csv tranche2.csv tranche3.csv --sortie tout.csv";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(test::LireOctets(Dans("tout.csv")), Tout(grille));
}

}  // namespace
