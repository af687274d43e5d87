// SPDX-License-Identifier: GPL-3.0-or-later
// experience --etude: a grid whose cells are studies. Its rows are the rows
// of balsorine-cli etude for the same options, its slices merge back into
// the whole grid, a study slice does not mix with an execution slice, and
// bad input is refused before anything is written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console.h"

using namespace balsorine;
using namespace balsorine::test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> ChampsDe(const std::string& l) {
  std::vector<std::string> c(1);
  for (char x : l) {
    if (x == ',')
      c.emplace_back();
    else
      c.back() += x;
  }
  return c;
}

// The rows with the column duree_ms (the only one that changes from one
// run to the next) emptied; col is its index.
std::string SansDuree(const std::string& t, size_t col) {
  std::string r;
  for (const std::string& l : LignesDe(t)) {
    std::vector<std::string> c = ChampsDe(l);
    if (c.size() > col && c[col] != "duree_ms") c[col].clear();
    for (size_t i = 0; i < c.size(); ++i) r += (i ? "," : "") + c[i];
    r += '\n';
  }
  return r;
}

std::vector<std::string> Avec(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

constexpr size_t ColonneDuree = 25;  // of the study's CSV, from 0

// Starts the program with args, its outputs thrown away.
pid_t Demarrer(std::vector<std::string> args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int rien = ::open("/dev/null", O_WRONLY);
    ::dup2(rien, 1);
    ::dup2(rien, 2);
    args.insert(args.begin(), BALSORINE_CLI);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(BALSORINE_CLI, argv.data());
    ::_exit(121);
  }
  return pid;
}

// The child processes of pid (its workers), once there are n of them.
std::vector<pid_t> Enfants(pid_t pid, size_t n) {
  std::vector<pid_t> enfants;
  for (int i = 0; i < 2000 && enfants.size() < n; ++i) {
    enfants.clear();
    std::ifstream liste("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    for (pid_t e; liste >> e;) enfants.push_back(e);
    if (enfants.size() < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return enfants;
}

const std::string EnteteEtude =
    "phase,capacite,ordre,graine,clients,cles_inserees,cles_stockees,serveurs,chargement_cles_stockees,"
    "chargement_formule_execution,cles_echantillon,lectures_echantillon,ecritures_echantillon,lectures_par_cle,"
    "ecritures_par_cle,renvois,impasses,nils,multicast,algo_a,algo_b,transformations,noeuds_transferes,"
    "image_moyenne,image_max,duree_ms,conv_cles,conv_derniere_correction,conv_corrections,conv_noeuds";

}  // namespace

// Refused before anything runs: status 1, the option named, nothing on
// standard output, the old --sortie as it was and no other file.
TEST(GrilleEtudes, EntreesRefusees) {
  DossierTemporaire d;
  std::ofstream(d / "r.csv", std::ios::binary) << "ancien\n";
  const struct {
    std::vector<std::string> args;
    std::string message;  // a part of it
  } cas[] = {
      {{"--etude", "--capacites", "3"}, "--capacites : donnez des entiers de 4 à 10000"},
      {{"--etude", "--capacites", "4,10001"}, "--capacites : donnez des entiers de 4 à 10000"},
      {{"--etude", "--capacites", "4,quatre"}, "(reçu « quatre »)"},
      {{"--etude", "--capacites", "50,4,50"}, "Capacité répétée dans --capacites : « 50 »"},
      {{"--etude", "--capacites="}, "--capacites : valeur vide"},
      {{"--etude", "--cles", "0"}, "--cles : donnez des entiers de 1 à 10000000"},
      {{"--etude", "--cles", "10000001"}, "--cles : donnez des entiers de 1 à 10000000"},
      {{"--etude", "--cles", "1e6"}, "--cles"},
      {{"--etude", "--cles", "500,500"}, "Nombre de clés répété dans --cles"},
      {{"--etude", "--clients", "0"}, "--clients : donnez des entiers de 1 à 1000"},
      {{"--etude", "--clients", "1001"}, "--clients : donnez des entiers de 1 à 1000"},
      {{"--etude", "--clients", "2,3,2"}, "Nombre de clients répété dans --clients : « 2 »"},
      {{"--etude", "--clients"}, "--clients : valeur manquante"},
      {{"--etude", "--cles", "100,50", "--echantillon", "51"}, "--echantillon : donnez un entier de 1 à 50"},
      {{"--etude", "--echantillon", "0"}, "--echantillon"},
      {{"--etude", "--echantillon", "10,20"}, "--echantillon"},
      {{"--etude", "--ordre", "melange"}, "--ordre"},
      {{"--etude", "--graines", "5-1"}, "--graines"},
      {{"--etude", "--etapes", "executer,verifier"}, "L'option --etapes ne s'emploie pas avec --etude"},
      {{"--etude", "--garder", "g"}, "L'option --garder ne s'emploie pas avec --etude"},
      {{"--etude", "--arbres"}, "L'option --arbres ne s'emploie pas avec --etude"},
      {{"--etude", "--capacite", "8"}, "vouliez-vous dire --capacites"},
      {{"--capacites", "4"}, "L'option --capacites ne s'emploie qu'avec --etude"},
      {{"--clients", "4"}, "L'option --clients ne s'emploie qu'avec --etude"},
      {{"--echantillon", "10"}, "L'option --echantillon ne s'emploie qu'avec --etude"},
      {{"--convergence"}, "L'option --convergence ne s'emploie qu'avec --etude"},
      {{"--etude", "--capacites", "4,5,6,7,8,9,10,11,12,13", "--cles", "1-100"}, "--cles"},
      {{"--etude", "--graines", "1-1000000", "--clients", "1,2"}, "Grille trop grande"},
  };
  for (const auto& c : cas) {
    const std::vector<std::string> args = Avec({"experience", "--sortie", "r.csv"}, c.args);
    SCOPED_TRACE(c.message);
    VerifierRefus(LancerConsole(d.Chemin(), args), c.message, d.Chemin(), {{"r.csv", "ancien\n"}});
  }
}

// Each cell's rows are the rows of balsorine-cli etude for its options,
// duree_ms aside, followed by the study's key count and "ok"; the cells in
// grid order (capacities, key counts, orders, clients, seeds), whether the
// sample is given or each study's own.
TEST(GrilleEtudes, LignesDesEtudes) {
  DossierTemporaire d;
  for (const bool echantillon : {false, true}) {
    SCOPED_TRACE(echantillon ? "--echantillon 250" : "échantillon de chaque étude");
    const std::vector<std::string> p = echantillon ? std::vector<std::string>{"--echantillon", "250"} : std::vector<std::string>{};
    const Resultat g = LancerConsole(d.Chemin(), Avec({"experience", "--etude", "--capacites", "4,50", "--cles", "700,2500",
                                                       "--ordre", "decroissant,aleatoires", "--clients", "1,6", "--graines",
                                                       "3", "--convergence", "--jobs", "3"},
                                                      p));
    ASSERT_EQ(g.statut, 0) << g.erreur;
    const std::vector<std::string> lignes = LignesDe(SansDuree(g.sortie, ColonneDuree));
    ASSERT_FALSE(lignes.empty());
    EXPECT_EQ(lignes[0], EnteteEtude + ",cles,statut");
    size_t i = 1;
    for (const char* b : {"4", "50"})
      for (const char* n : {"700", "2500"})
        for (const char* o : {"decroissant", "aleatoires"})
          for (const char* k : {"1", "6"}) {
            SCOPED_TRACE(std::string(b) + " " + n + " " + o + " " + k);
            const Resultat e = LancerConsole(d.Chemin(), Avec({"etude", "--capacite", b, "--cles", n, "--ordre", o,
                                                               "--clients", k, "--graine", "3", "--convergence"},
                                                              p));
            ASSERT_EQ(e.statut, 0) << e.erreur;
            const std::vector<std::string> attendues = LignesDe(SansDuree(e.sortie, ColonneDuree));
            ASSERT_GE(attendues.size(), 3u);  // the header, insertions, the convergence row
            for (size_t j = 1; j < attendues.size(); ++j, ++i) {
              ASSERT_LT(i, lignes.size());
              EXPECT_EQ(lignes[i], attendues[j] + "," + n + ",ok");
            }
          }
    EXPECT_EQ(i, lignes.size());
  }
}

// Slices merged in any order give the whole grid (duree_ms aside), a slice
// carries the digest of its rows, and study slices do not mix with
// execution slices or with the slices of another grid.
TEST(GrilleEtudes, TranchesEtFusion) {
  DossierTemporaire d;
  const std::vector<std::string> grille = {"--etude", "--capacites", "4,10", "--cles", "300,1200", "--ordre",
                                           "aleatoires,croissant", "--graines", "1-2", "--echantillon", "100",
                                           "--convergence"};
  const Resultat tout = LancerConsole(d.Chemin(), Avec({"experience"}, grille));
  ASSERT_EQ(tout.statut, 0) << tout.erreur;
  for (const size_t n : {1u, 3u, 5u, 16u}) {
    SCOPED_TRACE(std::to_string(n) + " tranches");
    std::vector<std::string> fusion = {"fusionner"};
    for (size_t k = n; k >= 1; --k) {
      const std::string nom = "t" + std::to_string(k) + ".csv";
      const Resultat r = LancerConsole(
          d.Chemin(), Avec(Avec({"experience"}, grille), {"--jobs", "2", "--tranche", std::to_string(k) + "/" + std::to_string(n),
                                                          "--sortie", nom}));
      ASSERT_EQ(r.statut, 0) << r.erreur;
      const std::string t = LireOctets(d.Chemin() / nom);
      EXPECT_EQ(t.rfind("# balsorine-cli experience --tranche " + std::to_string(k) + "/" + std::to_string(n) +
                            " --etude --capacites 4,10 --cles 300,1200 --ordre aleatoires,croissant --clients 4 "
                            "--graines 1-2 --echantillon 100 --convergence ; empreinte sha256:",
                        0),
                0u)
          << t.substr(0, t.find('\n'));
      EXPECT_NE(t.find("\nposition," + EnteteEtude + ",cles,statut\n"), std::string::npos);
      fusion.push_back(nom);
    }
    const Resultat f = LancerConsole(d.Chemin(), fusion);
    ASSERT_EQ(f.statut, 0) << f.erreur;
    EXPECT_EQ(SansDuree(f.sortie, ColonneDuree), SansDuree(tout.sortie, ColonneDuree));
    for (size_t k = 1; k <= n; ++k) fs::remove(d.Chemin() / ("t" + std::to_string(k) + ".csv"));
  }

  // Refused merges: status 1, a French message, nothing written.
  auto tranche = [&](const std::vector<std::string>& options, const std::string& nom) {
    ASSERT_EQ(LancerConsole(d.Chemin(), Avec(Avec({"experience"}, options), {"--tranche", "1/2", "--sortie", nom})).statut, 0);
  };
  tranche(grille, "etude1.csv");
  ASSERT_EQ(LancerConsole(d.Chemin(), Avec(Avec({"experience"}, grille), {"--tranche", "2/2", "--sortie", "etude2.csv"})).statut, 0);
  tranche({"--cles", "40,60", "--graines", "1-2"}, "exec1.csv");
  tranche({"--etude", "--capacites", "4,10", "--cles", "300,1200", "--ordre", "aleatoires,croissant", "--graines", "1-2",
           "--echantillon", "100"},
          "autre1.csv");
  // The rows of one study split by the rows of another.
  {
    const std::vector<std::string> l = LignesDe(LireOctets(d.Chemin() / "etude1.csv"));
    std::string melange = l[0] + "\n" + l[1] + "\n" + l[2] + "\n";
    size_t autre = 3;
    while (ChampsDe(l[autre])[0] == ChampsDe(l[2])[0]) ++autre;
    melange += l[autre] + "\n" + l[3] + "\n";
    std::ofstream(d / "melange.csv", std::ios::binary) << melange;
  }
  const struct {
    std::vector<std::string> fichiers;
    std::string message;
  } refus[] = {
      {{"etude1.csv", "exec1.csv"},
       "Les tranches « etude1.csv » et « exec1.csv » ne se fusionnent pas ensemble : « etude1.csv » est une tranche "
       "d'études (experience --etude), « exec1.csv » une tranche d'exécutions."},
      {{"exec1.csv", "etude2.csv"},
       "Les tranches « exec1.csv » et « etude2.csv » ne se fusionnent pas ensemble : « exec1.csv » est une tranche "
       "d'exécutions, « etude2.csv » une tranche d'études (experience --etude)."},
      {{"etude1.csv", "autre1.csv"}, "ne viennent pas de la même grille"},
      {{"etude1.csv"}, "Il manque 8 cellules de la grille, dont la cellule n° 1 (capacité 4, 300 clés, aleatoires, 4 "
                       "clients, graine 2), de la tranche 2/2."},
      {{"etude1.csv", "etude2.csv", "etude1.csv"}, "La tranche « etude1.csv » est donnée deux fois"},
      {{"melange.csv"}, "figure deux fois"},
  };
  for (const auto& r : refus) {
    SCOPED_TRACE(r.message);
    const Resultat f = LancerConsole(d.Chemin(), Avec(Avec({"fusionner"}, r.fichiers), {"--sortie", "f.csv"}));
    EXPECT_EQ(f.statut, 1);
    EXPECT_NE(f.erreur.find(r.message), std::string::npos) << f.erreur;
    EXPECT_FALSE(fs::exists(d / "f.csv"));
  }
}

// A study stopped on its way keeps the rows it gave, then a row with an
// empty phase whose status says why; the grid goes on: a study out of memory
// (its keys cannot be held under the limit of the address space), and one
// whose process is killed.
TEST(GrilleEtudes, EtudeArreteeEnRoute) {
  DossierTemporaire d;
  const std::string vide(25, ',');
#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer maps far more than any limit
  {
    const Resultat r = LancerConsole(d.Chemin(), {"experience", "--etude", "--cles", "100,10000000", "--echantillon", "50",
                                                  "--jobs", "2"},
                                     "ulimit -v 150000 &&");
    ASSERT_EQ(r.statut, 0) << r.erreur;
    const std::vector<std::string> l = LignesDe(r.sortie);
    ASSERT_EQ(l.size(), 4u) << r.sortie;
    EXPECT_EQ(l[2].rfind("insertion,4,aleatoires,1,4,100,", 0), 0u);
    EXPECT_TRUE(l[2].ends_with(",100,ok"));
    EXPECT_EQ(l[3], ",4,aleatoires,1,4" + vide + ",10000000,Mémoire insuffisante pour cette étude");
  }
#endif
  {
    // The first cell is long enough to be found running.
    const pid_t pid = Demarrer({"experience", "--etude", "--capacites", "4", "--cles", "3000000,200", "--jobs", "1",
                                "--sortie", (d / "r.csv").string()});
    const std::vector<pid_t> ouvrier = Enfants(pid, 1);
    ASSERT_EQ(ouvrier.size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::kill(ouvrier[0], SIGKILL), 0);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    const std::vector<std::string> l = LignesDe(LireOctets(d / "r.csv"));
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[1], ",4,aleatoires,1,4" + vide + ",3000000,processus de la cellule arrêté par le signal 9");
    EXPECT_TRUE(l.back().ends_with(",200,ok"));
  }
}

// SIGTERM and SIGINT stop a grid of studies at once: its workers killed,
// the old --sortie as it was, status 128 + n.
TEST(GrilleEtudes, SignauxArretentLaGrille) {
  DossierTemporaire d;
  for (const int s : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(::strsignal(s));
    std::ofstream(d / "r.csv", std::ios::binary) << "ancien\n";
    const pid_t pid = Demarrer({"experience", "--etude", "--cles", "3000000", "--graines", "1-4", "--jobs", "2", "--sortie",
                                (d / "r.csv").string()});
    const std::vector<pid_t> ouvriers = Enfants(pid, 2);
    ASSERT_EQ(ouvriers.size(), 2u);
    const auto debut = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(pid, s), 0);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(1));
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 128 + s);
    EXPECT_EQ(LireOctets(d / "r.csv"), "ancien\n");
    for (const pid_t o : ouvriers) EXPECT_NE(::kill(o, 0), 0) << "l'ouvrier " << o << " tourne encore";
    EXPECT_EQ(Contenu(d.Chemin()).size(), 1u);
  }
}
