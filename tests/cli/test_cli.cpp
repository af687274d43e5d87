// SPDX-License-Identifier: GPL-3.0-or-later
// balsorine-cli run as a process: exit statuses, the window's refusals,
// reproducibility with --graine, the hook's lines, and the experiment mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/console.h"
#include "engine/codage.h"
#include "engine/noms_fichiers.h"
#include "runs/options.h"
#include "tests_commun.h"

using namespace balsorine;
namespace fs = std::filesystem;

namespace {

using test::Contenu;
using test::Quoter;
using test::Resultat;

std::vector<std::string> Lignes(const std::string& t) {
  std::vector<std::string> l;
  size_t d = 0;
  while (d < t.size()) {
    size_t f = t.find('\n', d);
    if (f == std::string::npos) f = t.size();
    l.push_back(t.substr(d, f - d));
    d = f + 1;
  }
  return l;
}

std::vector<std::string> Champs(const std::string& ligne) {
  std::vector<std::string> c(1);
  for (char x : ligne) {
    if (x == ',')
      c.emplace_back();
    else
      c.back() += x;
  }
  return c;
}

// Lines of a text file of the runs, as UTF-8.
std::vector<std::string> LignesTexte(const fs::path& p) {
  std::vector<std::string> l;
  for (const std::string& o : test::LireLignes(p)) l.push_back(DepuisCp1252(o));
  return l;
}

std::string Rogner(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// What follows the label on the first line that starts with it.
std::string Apres(const std::vector<std::string>& lignes, const std::string& etiquette) {
  for (const std::string& l : lignes)
    if (l.rfind(etiquette, 0) == 0) return Rogner(l.substr(etiquette.size()));
  ADD_FAILURE() << "pas de ligne « " << etiquette << " »";
  return "";
}

// The exact message, or (when none is given) some message.
void VerifierMessage(const std::string& erreur, const std::string& message) {
  if (message.empty()) {
    EXPECT_GT(erreur.size(), 10u);
  } else {
    EXPECT_EQ(erreur, message + "\n");
  }
}

class Cli : public ::testing::Test {
 protected:
  test::DossierTemporaire racine;

  fs::path Dans(const std::string& nom) const { return racine.Chemin() / nom; }

  // Runs the program in the test's folder, standard input closed.
  Resultat Lancer(const std::vector<std::string>& args, const std::string& environnement = "") {
    return test::LancerConsole(racine.Chemin(), args, environnement);
  }

  // A normal-mode command in the folder "travail".
  Resultat Actions(std::vector<std::string> args, const std::string& dossier = "travail") {
    args.insert(args.begin(), {"--dossier", Dans(dossier).string()});
    return Lancer(args);
  }
};

// ---- refusals: status 1, the message on standard error, nothing run

TEST_F(Cli, RefusAvantToutLancement) {
  struct Cas {
    std::vector<std::string> args;
    std::string message;  // empty: any message
  };
  // The key count field of the window and the range-query dialog keep their
  // messages word for word; the console names its option or action before
  // them and says what it received.
  auto cles = [](const char* message, const char* recu) {
    return std::string("--cles : ") + message + " (reçu « " + recu + " »).";
  };
  auto intervalle = [](const char* message, const char* recu) {
    return std::string("intervalle : ") + message + " ; donnez clé1-clé2, par exemple abc-mno (reçu « " + recu + " »).";
  };
  const char *pasEntier = MessagePasEntier, *hors = MessageHorsIntervalle;
  const Cas cas[] = {
      {{"--cles", "abc", "executer"}, cles(pasEntier, "abc")},
      {{"--cles", "12x", "executer"}, cles(pasEntier, "12x")},
      {{"--cles", "100 ", "executer"}, cles(pasEntier, "100 ")},
      {{"--cles", "0", "executer"}, cles(hors, "0")},
      {{"--cles", "-5", "executer"}, cles(hors, "-5")},
      {{"--cles=-5", "executer"}, cles(hors, "-5")},
      {{"--cles", "3001", "executer"}, cles(hors, "3001")},
      {{"executer", "intervalle", "1", ""}, intervalle(MessageRequeteVide, "")},
      {{"executer", "intervalle", "2", "abc"}, intervalle(MessageSyntaxe, "abc")},
      // A refusal late in the line stops the whole command.
      {{"executer", "verifier", "intervalle", "1", "abc", "rapport"}, intervalle(MessageSyntaxe, "abc")},
      {{"--ordre", "aleatoire", "executer"}, "--ordre : donnez aleatoires, croissant ou decroissant (reçu « aleatoire »)."},
      {{"--graine", "-1", "executer"}, "--graine : donnez un entier de 0 à 4294967295 (reçu « -1 »)."},
      {{"--graine", "4294967296", "executer"}, "--graine : donnez un entier de 0 à 4294967295 (reçu « 4294967296 »)."},
      {{"--graine", "12a", "executer"}, "--graine : donnez un entier de 0 à 4294967295 (reçu « 12a »)."},
      {{"--cles"}, "--cles : valeur manquante ; donnez un nombre de clés."},
      {{"--bidule", "executer"}, ""},
      {{"--trace=oui", "executer"}, "--trace : cet interrupteur ne prend pas de valeur (reçu « oui »)."},
      {{}, ""},
      {{"executer", "inserer"}, ""},
      {{"executer", "intervalle", "0", "a-b"}, ""},
      {{"executer", "intervalle", "5", "a-b"}, ""},
      {{"executer", "intervalle", "1"}, ""},
  };
  for (const Cas& c : cas) {
    std::string texte;
    for (const std::string& a : c.args) texte += "[" + a + "] ";
    SCOPED_TRACE(texte);
    const Resultat r = Actions(c.args);
    EXPECT_EQ(r.statut, 1);
    VerifierMessage(r.erreur, c.message);
    EXPECT_EQ(r.sortie, "");
    EXPECT_FALSE(fs::exists(Dans("travail")));
  }
}

TEST_F(Cli, ActionsRefuseesAvantUneExecution) {
  const std::vector<std::vector<std::string>> cas = {
      {"verifier"},
      {"convergence"},
      {"intervalle", "1", "a-m"},
      {"rapport"},
      {"rapport", "executer"},
      {"rapport", "verifier", "executer"},
      {"convergence", "executer", "verifier"},
  };
  for (const auto& actions : cas) {
    SCOPED_TRACE(actions.front());
    const Resultat r = Actions(actions);
    EXPECT_EQ(r.statut, 1);
    EXPECT_NE(r.erreur.find("executer"), std::string::npos) << r.erreur;
    EXPECT_NE(r.erreur.find("« " + actions.front() + " »"), std::string::npos) << r.erreur;
    EXPECT_FALSE(fs::exists(Dans("travail")));
  }
}

TEST_F(Cli, NombresDeClesAcceptes) {
  // As the window accepts them: the bounds, leading blanks, a sign.
  for (const char* n : {"1", " 100", "+7", "3000"}) {
    SCOPED_TRACE(n);
    const Resultat r = Actions({"--cles", n, "--graine", "1", "--silencieux", "executer"});
    EXPECT_EQ(r.statut, 0) << r.erreur;
    EXPECT_EQ(r.erreur, "");
    EXPECT_EQ(test::LireLignes(Dans("travail") / NomDonnees).size(), size_t(std::atoi(n)));
  }
}

TEST_F(Cli, TexteQuiCommenceParUnTiretEtAide) {
  // After "--" a range text may begin with a hyphen (an empty lower key).
  const Resultat r = Actions({"--cles", "60", "--graine", "2", "--silencieux", "executer", "--", "intervalle", "1", "-m"});
  EXPECT_EQ(r.statut, 0) << r.erreur;
  EXPECT_GT(fs::file_size(Dans("travail") / NomRequete), 0u);
  for (const char* aide : {"--aide", "-h"}) {
    const Resultat a = Lancer({aide});
    EXPECT_EQ(a.statut, 0);
    EXPECT_EQ(a.sortie.rfind("Utilisation :", 0), 0u);
  }
  const Resultat a = Lancer({"experience", "--aide"});
  EXPECT_EQ(a.statut, 0);
  EXPECT_NE(a.sortie.find("--garder"), std::string::npos);
}

// Lower keys above every stored key: one process queries them all, each an
// empty answer, status 0.
TEST_F(Cli, CleBasseAuDessusDeLEspaceDesCles) {
  std::vector<std::string> args = {"--cles", "300", "--graine", "4", "--silencieux", "executer"};
  for (const char* t : {"|a-z", "||-||", "|z-z|", "|_-~", "{-~", "|-~", "|||-zzz"})
    args.insert(args.end(), {"intervalle", "3", t});
  const Resultat r = Actions(args);
  EXPECT_EQ(r.statut, 0) << r.erreur;
  EXPECT_EQ(r.erreur, "");
  EXPECT_EQ(fs::file_size(Dans("travail") / NomRequete), 0u);
}

// ---- input/output errors: status 2, the message names the file or folder

TEST_F(Cli, ErreursEntreeSortie) {
  { std::ofstream(Dans("fichier")) << "pas un dossier"; }
  fs::create_directories(Dans("bloque") / NomTraceExecution / "dedans");
  struct Cas {
    std::vector<std::string> args;
    std::string nomme;
  };
  const Cas cas[] = {
      {{"--dossier", Dans("fichier").string(), "executer"}, "fichier"},
      {{"--dossier", (Dans("fichier") / "sous").string(), "executer"}, "sous"},
      // A place where no folder can be made, even by root.
      {{"--dossier", "/proc/balsorine-cli-test/travail", "executer"}, "/proc/balsorine-cli-test/travail"},
      {{"--dossier", Dans("bloque").string(), "--graine", "1", "--silencieux", "executer"}, "« d_fres.pas »"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.args[1]);
    const Resultat r = Lancer(c.args);
    EXPECT_EQ(r.statut, 2);
    EXPECT_EQ(r.erreur.rfind("Erreur d'entrée-sortie", 0), 0u) << r.erreur;
    EXPECT_NE(r.erreur.find(c.nomme), std::string::npos) << r.erreur;
  }
}

// A data file replaced by a link to a pipe, or by the pipe itself, is
// refused at its opening with status 2 and a message naming it: the program
// neither waits on the pipe nor reads what another process would write in it.
TEST_F(Cli, TubeALaPlaceDesDonneesRefuse) {
  const fs::path t = Dans("t");
  fs::create_directories(t);
  const fs::path tube = Dans("tube");
  ASSERT_EQ(std::system(("mkfifo " + Quoter(tube.string())).c_str()), 0);
  struct Cas {
    const char* nom;
    std::function<void()> poser;
    const char* cause;
  };
  const Cas cas[] = {
      {"lien", [&] { fs::create_symlink(tube, t / NomDonnees); },
       "c'est un lien symbolique, qui n'est pas suivi : rien n'est écrit hors du dossier de travail"},
      {"tube", [&] { ASSERT_EQ(::mkfifo((t / NomDonnees).c_str(), 0644), 0); }, "ce n'est pas un fichier ordinaire"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    fs::remove(t / NomDonnees);
    c.poser();
    const Resultat r = Lancer({"--dossier", t.string(), "--cles", "3", "--graine", "1", "--silencieux", "executer"}, "timeout 60");
    EXPECT_EQ(r.statut, 2);
    EXPECT_EQ(r.erreur, std::string("Erreur d'entrée-sortie : échec de l'opération « création » sur le fichier "
                                    "« d_fdon1.pas » (") + c.cause + ").\n");
    EXPECT_EQ(r.sortie, "");
    EXPECT_FALSE(fs::exists(t / NomFichierBlocs));
  }
}

// ---- fatal stops: status 3, the error box's text on standard error

TEST_F(Cli, ArretsFatals) {
  struct Cas {
    std::vector<std::string> args;
    std::string texte;
  };
  const Cas cas[] = {
      {{"--cles", "3000", "--ordre", "decroissant", "--graine", "1", "executer"}, "max d'intervalles dépassé!!!"},
      {{"--cles", "3000", "--graine", "1", "executer", "verifier"}, "Débordement arbre"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    const Resultat r = Actions(c.args);
    EXPECT_EQ(r.statut, 3);
    EXPECT_EQ(r.erreur, c.texte + "\n");
    // The trace is closed before the stop, so it can be read.
    EXPECT_GT(fs::file_size(Dans("travail") / NomTraceExecution), 0u);
    fs::remove_all(Dans("travail"));
  }
}

// ---- reproducibility and the hook

TEST_F(Cli, MemeGraineMemesOctets) {
  const std::vector<std::string> commande = {"--graine", "4242", "--cles", "300", "--trace", "--arbres", "--partition",
                                             "executer", "verifier", "convergence", "intervalle", "2", "b-p", "rapport"};
  auto avec = [&](std::vector<std::string> debut) {
    debut.insert(debut.end(), commande.begin(), commande.end());
    return debut;
  };
  const Resultat a = Actions(commande, "a");
  const Resultat b = Actions(commande, "b");
  const Resultat c = Lancer(avec({"--silencieux", "--dossier", Dans("c").string()}));
  ASSERT_EQ(a.statut, 0) << a.erreur;
  ASSERT_EQ(c.statut, 0) << c.erreur;
  EXPECT_EQ(a.sortie, b.sortie);
  EXPECT_GT(a.sortie.size(), 1000u);
  EXPECT_EQ(c.sortie, "");
  const auto fichiers = Contenu(Dans("a"));
  for (const char* nom : {"d_fdon1.pas", "d_fres.pas", "d_frech.pas", "d_notes.pas", "d_freq.pas", "Cl_serv.pas", "fichier.pas"})
    EXPECT_EQ(fichiers.count(nom), 1u) << nom;
  EXPECT_TRUE(fichiers == Contenu(Dans("b")));
  EXPECT_TRUE(fichiers == Contenu(Dans("c")));

  // Another seed, other keys.
  ASSERT_EQ(Actions({"--graine", "4243", "--cles", "300", "--silencieux", "executer"}, "d").statut, 0);
  EXPECT_NE(test::LireOctets(Dans("d") / NomDonnees), fichiers.at("d_fdon1.pas"));
}

TEST_F(Cli, LignesDuCrochetEnUtf8) {
  // The hook is set around executer, verifier and convergence, not around
  // the range query.
  const Resultat r = Actions({"--graine", "9", "--cles", "25", "executer", "verifier", "intervalle", "3", "a-z", "convergence"});
  ASSERT_EQ(r.statut, 0) << r.erreur;
  std::vector<std::string> attendu;
  std::vector<std::pair<std::string, std::string>> donnees;  // client, key
  for (const std::string& l : test::LireLignes(Dans("travail") / NomDonnees))
    donnees.push_back({l.substr(0, l.find(' ')), l.substr(l.find(' ') + 1)});
  ASSERT_EQ(donnees.size(), 25u);
  for (const auto& [c, k] : donnees) attendu.push_back(c + "   " + k);
  attendu.push_back("Fin avec succ\xc3\xa8s");
  for (int client = 1; client <= 4; ++client) {
    attendu.push_back("Recherche par le client " + std::to_string(client));
    for (const auto& d : donnees) attendu.push_back(std::to_string(client) + "  " + d.second);
  }
  for (const auto& [c, k] : donnees) attendu.push_back(c + "   " + k);
  attendu.push_back("Fin avec succ\xc3\xa8s");
  EXPECT_EQ(Lignes(r.sortie), attendu);
}

// ---- experiment mode

const std::string EnteteExecution =
    "cles,ordre,graine,serveurs,chargement,multicast,impasses,nils,algo_a,algo_b,transformations,noeuds_transferes,"
    "noeuds_client1,noeuds_client2,noeuds_client3,noeuds_client4";

TEST_F(Cli, ExperienceDonneLesCompteursDesRuns) {
  const Resultat r = Lancer({"experience", "--cles", "1,30,200", "--ordre", "aleatoires,decroissant", "--graines", "5-6",
                             "--etapes", "executer,verifier,convergence", "--jobs", "3"});
  ASSERT_EQ(r.statut, 0) << r.erreur;
  EXPECT_EQ(r.erreur, "");  // no progress bar off a terminal
  const auto lignes = Lignes(r.sortie);
  ASSERT_EQ(lignes.size(), 13u);
  EXPECT_EQ(lignes[0], EnteteExecution +
                           ",acces_moyen_client1,acces_moyen_client2,acces_moyen_client3,acces_moyen_client4,"
                           "conv_transformations,conv_derniere_cle,conv_noeuds,statut");
  size_t i = 1;
  for (const char* n : {"1", "30", "200"})
    for (const char* ordre : {"aleatoires", "decroissant"})
      for (const char* graine : {"5", "6"}) {
        const std::string cellule = std::string(n) + "," + ordre + "," + graine;
        SCOPED_TRACE(cellule);
        // The same cell through the normal mode: its statistics blocks.
        const std::vector<std::string> base = {"--cles", n, "--ordre", ordre, "--graine", graine, "--silencieux"};
        auto avec = [&](std::vector<std::string> a, const std::string& d) {
          a.insert(a.begin(), base.begin(), base.end());
          return Actions(a, d);
        };
        ASSERT_EQ(avec({"executer"}, "e").statut, 0);
        ASSERT_EQ(avec({"executer", "verifier", "convergence"}, "v").statut, 0);
        const auto notes = LignesTexte(Dans("e") / NomNotes);
        std::string attendu = cellule + "," + std::to_string(fs::file_size(Dans("e") / NomFichierBlocs) / 16204) + "," +
                              Apres(notes, "Chargement des serveurs : ").substr(0, Apres(notes, "Chargement des serveurs : ").find(' '));
        for (const char* e : {"Nombre de multicast :", "Nombre d'impasses :", "Nombre de nils rencontrés :",
                              "Nombre d'appels à l'algorithme A :", "Nombre d'appels à l'algorithme B :",
                              "Nombre de transformations des arbres des clients :", "Nombre total de noeuds transférés:"})
          attendu += "," + Apres(notes, e);
        for (int c = 1; c <= 4; ++c) {
          const std::string v = Apres(notes, "Nombre de noeuds créés sur l'arbre du client " + std::to_string(c) + " : ");
          attendu += "," + v.substr(0, v.find('/'));
        }
        for (const std::string& l : LignesTexte(Dans("v") / NomTraceRecherche))
          if (l.rfind("Nombre de moyen d'accès : ", 0) == 0) attendu += "," + Rogner(l.substr(l.find(':') + 1));
        const auto conv = LignesTexte(Dans("v") / NomNotes);
        std::vector<std::string> courbe;
        for (const std::string& l : conv)
          if (l.rfind("Nombre de clés insérées :", 0) == 0) courbe.push_back(l);
        attendu += "," + Apres(conv, "Nombre de transformations des arbres des clients :");
        EXPECT_EQ(std::to_string(courbe.size()), Apres(conv, "Nombre de transformations des arbres des clients :"));
        if (courbe.empty()) {
          attendu += ",0,2";
        } else {
          const std::string& d = courbe.back();
          const size_t a = d.find(':') + 1, b = d.find("Nombre", a);
          attendu += "," + d.substr(a, b - a) + "," + Rogner(d.substr(d.rfind(':') + 1));
        }
        EXPECT_EQ(lignes[i++], attendu + ",ok");
        fs::remove_all(Dans("e"));
        fs::remove_all(Dans("v"));
      }
}

// With --jobs 1 one worker process runs every cell in turn, after cells
// that stopped on a fatal stop (1500 keys descending); with more, most cells
// have a worker of their own: a cell must not see what the one before it
// left in its process.
TEST_F(Cli, ExperienceMemesOctetsQuelQueSoitJobs) {
  const std::vector<std::string> grille = {"experience", "--cles", "50,1500,300", "--ordre", "aleatoires,croissant,decroissant",
                                           "--graines", "1-3", "--etapes", "convergence,verifier"};
  auto avec = [&](std::vector<std::string> fin) {
    std::vector<std::string> a = grille;
    a.insert(a.end(), fin.begin(), fin.end());
    return a;
  };
  const Resultat un = Lancer(avec({"--jobs", "1", "--sortie", Dans("un.csv").string()}));
  const Resultat quatre = Lancer(avec({"--jobs", "4"}));
  const Resultat defaut = Lancer(avec({"--sortie", Dans("defaut.csv").string()}));
  ASSERT_EQ(un.statut, 0) << un.erreur;
  ASSERT_EQ(quatre.statut, 0) << quatre.erreur;
  ASSERT_EQ(defaut.statut, 0) << defaut.erreur;
  EXPECT_EQ(un.sortie, "");
  const std::string csv = test::LireOctets(Dans("un.csv"));
  EXPECT_EQ(Lignes(csv).size(), 28u);
  EXPECT_NE(csv.find(",max d'intervalles dépassé!!!\n"), std::string::npos);
  EXPECT_EQ(csv, quatre.sortie);
  EXPECT_EQ(csv, test::LireOctets(Dans("defaut.csv")));
}

// The cells of a grid in temporary folders hold their servers in memory,
// those of a kept grid write the block file: the rows are the same bytes,
// with the checks and the steps after the execution, ok or stopped.
TEST_F(Cli, ExperienceMemesOctetsAvecOuSansGarder) {
  const std::vector<std::vector<std::string>> grilles = {
      {"--cles", "50,1500,300", "--ordre", "aleatoires,croissant,decroissant", "--graines", "1-2", "--etapes",
       "executer,verifier,convergence"},
      {"--cles", "300,1500", "--ordre", "aleatoires,decroissant", "--graines", "3", "--arbres", "--doubles"},
      {"--cles", "300,1500", "--ordre", "croissant,decroissant", "--graines", "4", "--partition"}};
  for (size_t g = 0; g < grilles.size(); ++g) {
    SCOPED_TRACE("grille " + std::to_string(g));
    std::vector<std::string> args = {"experience", "--jobs", "3"};
    args.insert(args.end(), grilles[g].begin(), grilles[g].end());
    const Resultat temporaires = Lancer(args);
    const fs::path garde = Dans("garde" + std::to_string(g));
    args.insert(args.end(), {"--garder", garde.string()});
    const Resultat gardees = Lancer(args);
    ASSERT_EQ(temporaires.statut, 0) << temporaires.erreur;
    ASSERT_EQ(gardees.statut, 0) << gardees.erreur;
    EXPECT_EQ(temporaires.sortie, gardees.sortie);
    EXPECT_NE(gardees.sortie.find(",max d'intervalles dépassé!!!\n"), std::string::npos);
    // A kept cell that ended has one record per server in its block file.
    const auto lignes = Lignes(gardees.sortie);
    for (size_t i = 1; i < lignes.size(); ++i) {
      const auto c = Champs(lignes[i]);
      if (c.back() != "ok") continue;
      const fs::path f = garde / ("cles" + c[0] + "_" + c[1] + "_graine" + c[2]) / NomFichierBlocs;
      EXPECT_EQ(fs::file_size(f), std::stoul(c[3]) * 16204u) << f;
    }
  }
}

TEST_F(Cli, CelluleArreteeSansArreterLaGrille) {
  // A fatal stop in one cell, an input/output error in another (a folder
  // where its result file should go); the others run.
  fs::create_directories(Dans("garde") / "cles3000_croissant_graine2" / NomTraceExecution / "dedans");
  const Resultat r = Lancer({"experience", "--cles", "3000", "--ordre", "decroissant,croissant", "--graines", "1-2",
                             "--garder", Dans("garde").string(), "--jobs", "4"});
  ASSERT_EQ(r.statut, 0) << r.erreur;
  const auto lignes = Lignes(r.sortie);
  ASSERT_EQ(lignes.size(), 5u);
  EXPECT_EQ(lignes[0], EnteteExecution + ",statut");
  const std::string vide = ",,,,,,,,,,,,,";
  EXPECT_EQ(lignes[1], "3000,decroissant,1" + vide + ",max d'intervalles dépassé!!!");
  EXPECT_EQ(lignes[2], "3000,decroissant,2" + vide + ",max d'intervalles dépassé!!!");
  EXPECT_EQ(lignes[3].substr(0, 17), "3000,croissant,1,");
  EXPECT_EQ(Champs(lignes[3]).size(), 17u);
  EXPECT_EQ(Champs(lignes[3]).back(), "ok");
  EXPECT_EQ(lignes[4].rfind("3000,croissant,2" + vide + ",Erreur d'entrée-sortie", 0), 0u) << lignes[4];
  EXPECT_NE(lignes[4].find("« d_fres.pas »"), std::string::npos);
  // Every cell's files are kept.
  for (const char* c : {"cles3000_decroissant_graine1", "cles3000_croissant_graine1"})
    EXPECT_TRUE(fs::exists(Dans("garde") / c / NomDonnees)) << c;
}

TEST_F(Cli, ExperienceSansGarderNeLaisseRien) {
  fs::create_directories(Dans("tmp"));
  const Resultat r = Lancer({"experience", "--cles", "40", "--graines", "1-4"}, "TMPDIR=" + Quoter(Dans("tmp").string()));
  ASSERT_EQ(r.statut, 0) << r.erreur;
  EXPECT_EQ(Lignes(r.sortie).size(), 5u);
  EXPECT_TRUE(fs::is_empty(Dans("tmp")));
}

TEST_F(Cli, ExperienceRefusOuErreur) {
  struct Cas {
    std::vector<std::string> args;
    int statut;
    std::string message;  // empty: any message
  };
  { std::ofstream(Dans("fichier")) << "x"; }
  const std::string sortie = Dans("r.csv").string();
  const Cas cas[] = {
      {{"experience", "--cles", "0"}, 1, std::string("--cles : ") + MessageHorsIntervalle + " (reçu « 0 »)."},
      {{"experience", "--cles", "10,abc"}, 1, std::string("--cles : ") + MessagePasEntier + " (reçu « abc »)."},
      {{"experience", "--ordre", "croissant,"}, 1, ""},
      {{"experience", "--graines", "20-1"}, 1, ""},
      {{"experience", "--graines", "1-x"}, 1, ""},
      {{"experience", "--etapes", "executer,trace"}, 1, ""},
      {{"experience", "--jobs", "0"}, 1, ""},
      {{"experience", "--bidule"}, 1, ""},
      {{"--cles", "10", "experience"}, 1, ""},
      {{"executer", "experience"}, 1, ""},
      {{"experience", "--garder", Dans("fichier").string()}, 2, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> a = c.args;
    a.insert(a.end(), {"--sortie", sortie});
    const Resultat r = Lancer(a);
    EXPECT_EQ(r.statut, c.statut);
    VerifierMessage(r.erreur, c.message);
    EXPECT_EQ(r.sortie, "");
    if (c.statut == 1) {
      EXPECT_FALSE(fs::exists(sortie));
    }
    fs::remove(sortie);
  }
  const Resultat r = Lancer({"experience", "--sortie", (Dans("absent") / "r.csv").string()});
  EXPECT_EQ(r.statut, 2);
  EXPECT_NE(r.erreur.find("r.csv"), std::string::npos) << r.erreur;
}

}  // namespace
