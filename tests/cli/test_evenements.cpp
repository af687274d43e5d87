// SPDX-License-Identifier: GPL-3.0-or-later
// The event log (--evenements) and the road of one key (suivre), through
// balsorine-cli run as a process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <thread>
#include <chrono>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/console.h"
#include "engine/noms_fichiers.h"
#include "tests_commun.h"

using namespace balsorine;
namespace fs = std::filesystem;
using nlohmann::json;
using Lignes = std::vector<std::string>;

namespace {

using test::Contenu;
using test::Quoter;
using test::Resultat;

Lignes Decouper(const std::string& t) {
  Lignes l;
  std::istringstream in(t);
  for (std::string x; std::getline(in, x);) l.push_back(x);
  return l;
}

class Evenements : public ::testing::Test {
 protected:
  test::DossierTemporaire racine;
  fs::path Dans(const std::string& nom) const { return racine.Chemin() / nom; }

  Resultat Lancer(const std::vector<std::string>& args) {
    return test::LancerConsole(racine.Chemin(), args);
  }

  // The log parsed back, its first line checked and taken away.
  std::vector<json> Journal(const fs::path& f) {
    std::vector<json> v;
    const Lignes l = Decouper(test::LireOctets(f));
    EXPECT_FALSE(l.empty());
    if (l.empty()) return v;
    EXPECT_EQ(json::parse(l[0]), (json{{"format", "balsorine-evenements"}, {"version", 1}}));
    for (size_t i = 1; i < l.size(); ++i) v.push_back(json::parse(l[i]));
    return v;
  }
};

// The CSV line of one cell as column name -> value.
std::map<std::string, std::string> Cellule(const std::string& csv) {
  const Lignes l = Decouper(csv);
  std::map<std::string, std::string> m;
  if (l.size() != 2) return m;
  std::vector<std::string> noms, valeurs;
  for (auto [t, v] : {std::pair{l[0], &noms}, std::pair{l[1], &valeurs}}) {
    std::istringstream in(t);
    for (std::string x; std::getline(in, x, ',');) v->push_back(x);
  }
  for (size_t i = 0; i < noms.size() && i < valeurs.size(); ++i) m[noms[i]] = valeurs[i];
  return m;
}

// In the three orders: the events of the execution against the counters
// of the experiment for the same seed, the searches of every client, and
// the files the runs write, byte for byte as without the log.
TEST_F(Evenements, ComptesContreLesCompteursDansLesTroisOrdres) {
  for (const char* ordre : {"aleatoires", "croissant", "decroissant"}) {
    SCOPED_TRACE(ordre);
    const std::vector<std::string> base = {"--cles", "400", "--ordre", ordre, "--graine", "11", "--silencieux",
                                           "--trace", "--arbres", "--partition", "--doubles"};
    auto commande = [&](const std::string& dossier, bool journal) {
      std::vector<std::string> a = base;
      a.insert(a.end(), {"--dossier", Dans(dossier).string()});
      if (journal) a.insert(a.end(), {"--evenements", Dans("ev.jsonl").string()});
      a.insert(a.end(), {"executer", "verifier", "convergence"});
      return a;
    };
    const Resultat r = Lancer(commande("avec", true));
    ASSERT_EQ(r.statut, 0) << r.erreur;
    ASSERT_EQ(Lancer(commande("sans", false)).statut, 0);
    EXPECT_EQ(Contenu(Dans("avec")), Contenu(Dans("sans")));

    const Resultat x = Lancer({"experience", "--cles", "400", "--ordre", ordre, "--graines", "11", "--jobs", "1"});
    ASSERT_EQ(x.statut, 0) << x.erreur;
    auto colonne = Cellule(x.sortie);
    ASSERT_EQ(colonne["statut"], "ok");

    std::map<std::string, std::map<std::string, int>> nombre;  // run -> type -> count
    int ligne = 0;
    for (const json& e : Journal(Dans("ev.jsonl"))) {
      const std::string run = e.at("run"), type = e.at("type");
      nombre[run][type] += 1;
      if (run == "execution" && type != "arret") {
        // Lines in order, each event with its client and key.
        EXPECT_GE(e.at("ligne").get<int>(), ligne);
        ligne = e.at("ligne");
        EXPECT_GE(e.at("client").get<int>(), 1);
        EXPECT_LE(e.at("client").get<int>(), 4);
        EXPECT_TRUE(e.contains("cle"));
      }
      if (run == "convergence") {
        EXPECT_EQ(e.at("client"), 5);
      }
      if (type == "eclatement") {
        EXPECT_FALSE(e.at("cles_deplacees").empty());
        EXPECT_EQ(e.at("intervalle").at("sup").get<std::string>().back(), '|');
      }
    }
    EXPECT_EQ(ligne, 400);
    auto& ex = nombre["execution"];
    EXPECT_EQ(std::to_string(ex["multicast"]), colonne["multicast"]);
    EXPECT_EQ(std::to_string(ex["impasse"]), colonne["impasses"]);
    EXPECT_EQ(std::to_string(ex["nil"]), colonne["nils"]);
    EXPECT_EQ(std::to_string(ex["algo_a"]), colonne["algo_a"]);
    EXPECT_EQ(std::to_string(ex["algo_b"]), colonne["algo_b"]);
    EXPECT_EQ(std::to_string(ex["eclatement"] + ex["nouveau_serveur"] + 1), colonne["serveurs"]);
    EXPECT_EQ(ex["insertion"], 400);  // every line: stored, or already there
    EXPECT_EQ(ex["recherche"], 0);
    EXPECT_EQ(nombre["recherche"]["recherche"], 4 * 400);  // every client finds every key
    EXPECT_EQ(nombre["recherche"]["insertion"], 0);
    EXPECT_EQ(nombre["recherche"]["eclatement"], 0);
    EXPECT_EQ(nombre["convergence"]["insertion"], 400);
    EXPECT_EQ(nombre["convergence"]["eclatement"], 0);
    fs::remove_all(Dans("avec"));
    fs::remove_all(Dans("sans"));
  }
}

// A fatal stop ends the log with its event; the log is complete up to it.
TEST_F(Evenements, ArretFatalDansLeJournal) {
  const Resultat r = Lancer({"--cles", "3000", "--ordre", "decroissant", "--graine", "1", "--silencieux",
                             "--evenements", "ev.jsonl", "--dossier", "t", "executer"});
  ASSERT_EQ(r.statut, 3) << r.erreur;
  const auto v = Journal(Dans("ev.jsonl"));
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.back().at("type"), "arret");
  EXPECT_EQ(v.back().at("texte").get<std::string>() + "\n", r.erreur);
}

// The road of one key on a fixed seed: Algorithm A then an impasse and
// Algorithm B; a Nil leaf; Algorithm A to a server that lacks the key.
TEST_F(Evenements, SuivreDonneLesPhrasesDuChemin) {
  const std::vector<std::string> base = {"--cles", "300", "--graine", "5", "--silencieux"};
  auto avec = [&](std::vector<std::string> a, const std::string& d) {
    a.insert(a.begin(), base.begin(), base.end());
    a.insert(a.begin(), {"--dossier", Dans(d).string()});
    return Lancer(a);
  };
  const Resultat r = avec({"--evenements", Dans("ev.jsonl").string(), "executer", "suivre", "1", "frk", "suivre", "3",
                           "avtz", "suivre", "4", "qqq"},
                          "s");
  ASSERT_EQ(r.statut, 0) << r.erreur;
  EXPECT_EQ(Decouper(r.sortie),
            (Lignes{
                "1. Le client 1 parcourt son image : la feuille « frk| » désigne le serveur 73.",
                "2. Le client 1 va au serveur 73, qui ne couvre pas « frk » (]fe|, fo|]).",
                "3. Algorithme A : le serveur 73 envoie 2 noeuds de son arbre ; l'image du client 1 passe de 132 à 130 "
                "noeuds.",
                "4. Le client 1 parcourt son image : la feuille « f| » désigne le serveur 42.",
                "5. Le client 1 va au serveur 42, qui ne couvre pas « frk » (]fr|, f|]).",
                "6. Impasse : l'arbre du serveur 42 n'a que 2 noeuds, il ne connaît aucun autre serveur et ne peut pas "
                "guider le client 1, qui envoie un message à tous les serveurs.",
                "7. Multicast : le serveur 101 répond, son intervalle ]fo|, frk|] contient « frk ».",
                "8. Algorithme B : le chemin « frk » de la borne supérieure du serveur 101 entre dans l'image du client 1, "
                "qui passe de 130 à 134 noeuds.",
                "9. La clé « frk » est dans le serveur 101.",
                "1. Le client 3 parcourt son image : la feuille « av| » est Nil, elle ne désigne aucun serveur.",
                "2. Feuille Nil : le client 3 ne connaît pas de serveur pour « avtz » et envoie un message à tous les "
                "serveurs.",
                "3. Multicast : le serveur 26 répond, son intervalle ]avb|, av|] contient « avtz » ; la feuille Nil de "
                "l'image du client 3 désigne désormais le serveur 26.",
                "4. La clé « avtz » est dans le serveur 26.",
                "1. Le client 4 parcourt son image : la feuille « q| » désigne le serveur 10.",
                "2. Le client 4 va au serveur 10, qui ne couvre pas « qqq » (]p|, ql|]).",
                "3. Algorithme A : le serveur 10 envoie 8 noeuds de son arbre ; l'image du client 4 passe de 120 à 126 "
                "noeuds.",
                "4. Le client 4 parcourt son image : la feuille « qq| » désigne le serveur 59.",
                "5. Le client 4 va au serveur 59, qui couvre « qqq » (]qo|, qq|]).",
                "6. La clé « qqq » n'est pas dans le fichier : le serveur 59, qui en est responsable, ne l'a pas.",
            }));
  // No file changes: the same folder as an execution alone.
  ASSERT_EQ(avec({"executer"}, "e").statut, 0);
  EXPECT_EQ(Contenu(Dans("s")), Contenu(Dans("e")));
  // One sentence per event of the road, in the log with the run "chemin".
  int chemin = 0;
  for (const json& e : Journal(Dans("ev.jsonl")))
    if (e.at("run") == "chemin") ++chemin;
  EXPECT_EQ(chemin, 9 + 4 + 6);
  // A second road of the same key is shorter: the image was corrected.
  const Resultat deux = avec({"executer", "suivre", "3", "avtz", "suivre", "3", "avtz"}, "d");
  const Lignes l = Decouper(deux.sortie);
  ASSERT_EQ(l.size(), 4u + 3u);
  EXPECT_EQ(l[4], "1. Le client 3 parcourt son image : la feuille « av| » désigne le serveur 26.");
}

TEST_F(Evenements, SuivreApresUneConvergencePourLeClient5) {
  const Resultat r = Lancer({"--cles", "50", "--graine", "3", "--silencieux", "--dossier", "t", "executer",
                             "convergence", "suivre", "5", "zzzzzzzzz"});
  ASSERT_EQ(r.statut, 0) << r.erreur;
  const Lignes l = Decouper(r.sortie);
  ASSERT_FALSE(l.empty());
  // A key longer than 7 letters is its first 7, as at an insertion, and
  // the road says so at its first step.
  EXPECT_EQ(l[0].rfind("1. La clé « zzzzzzzzz » est coupée à 7 lettres, comme à l'insertion : « zzzzzzz » est "
                       "cherchée. Le client 5 parcourt son image",
                       0),
            0u)
      << l[0];
  EXPECT_NE(l.back().find("La clé « zzzzzzz » n'est pas dans le fichier"), std::string::npos) << l.back();
}

// Refused before anything runs: status 1, nothing written.
TEST_F(Evenements, Refus) {
  struct Cas {
    std::vector<std::string> args;
    const char* message;
  };
  const Cas cas[] = {
      {{"suivre", "1", "abc"},
       "L'action « suivre » demande une exécution achevée : mettez executer avant elle dans la même commande."},
      {{"executer", "suivre", "5", "abc"},
       "Le client 5 n'existe qu'après une convergence : mettez convergence avant suivre 5."},
      {{"executer", "convergence", "executer", "suivre", "5", "abc"},
       "Le client 5 n'existe qu'après une convergence : mettez convergence avant suivre 5."},
      {{"executer", "suivre", "0", "abc"},
       "Client invalide « 0 » pour suivre : donnez 1, 2, 3, 4, ou 5 après une convergence."},
      {{"executer", "suivre", "2", "Abc"},
       "Clé invalide « Abc » pour suivre : une clé est faite de lettres minuscules (a à z)."},
      {{"executer", "suivre", "2", ""},
       "Clé invalide «  » pour suivre : une clé est faite de lettres minuscules (a à z)."},
      // The characters of the bounds, a letter outside a..z, digits, a blank.
      {{"executer", "suivre", "3", "ab_"},
       "Clé invalide « ab_ » pour suivre : une clé est faite de lettres minuscules (a à z)."},
      {{"executer", "suivre", "3", "a|"},
       "Clé invalide « a| » pour suivre : une clé est faite de lettres minuscules (a à z)."},
      {{"executer", "suivre", "4", "été"},
       "Clé invalide « été » pour suivre : une clé est faite de lettres minuscules (a à z)."},
      {{"executer", "suivre", "1", "a12"},
       "Clé invalide « a12 » pour suivre : une clé est faite de lettres minuscules (a à z)."},
      {{"executer", "suivre", "1", "ab c"},
       "Clé invalide « ab c » pour suivre : une clé est faite de lettres minuscules (a à z)."},
      {{"executer", "suivre", "2"}, "L'action suivre attend un client (1 à 5) et une clé."},
      {{"--evenements", "", "executer"}, "--evenements : valeur vide ; donnez un nom de fichier."},
  };
  for (const Cas& c : cas) {
    std::vector<std::string> a = {"--dossier", Dans("t").string()};
    a.insert(a.end(), c.args.begin(), c.args.end());
    const Resultat r = Lancer(a);
    EXPECT_EQ(r.statut, 1) << c.message;
    EXPECT_EQ(r.erreur, std::string(c.message) + "\n");
    EXPECT_FALSE(fs::exists(Dans("t")));
  }
  // A log that cannot be made is an input-output error, before any run.
  const Resultat r = Lancer({"--dossier", Dans("t").string(), "--evenements", (Dans("absent") / "ev.jsonl").string(),
                             "executer"});
  EXPECT_EQ(r.statut, 2);
  // The path as given, not its last name alone.
  EXPECT_NE(r.erreur.find("« " + (Dans("absent") / "ev.jsonl").string() + " »"), std::string::npos) << r.erreur;
  EXPECT_FALSE(fs::exists(Dans("t") / NomFichierBlocs));
}

// The log's exact bytes: JSON parsers accept a CR before the line feed, a
// blank after a colon or keys in another order, so the lines are compared
// as bytes. A small log in full, then every line of a large one (every
// kind of event, a range query, a fatal stop) against its own compact
// form.
TEST_F(Evenements, OctetsExactsDuJournal) {
  ASSERT_EQ(Lancer({"--dossier", "e", "--graine", "1", "--cles", "3", "--silencieux", "--evenements", "e.jsonl",
                    "executer", "suivre", "2", "abc"})
                .statut,
            0);
  const std::vector<std::string> attendu = {
      R"({"format":"balsorine-evenements","version":1})",
      R"({"type":"image","run":"execution","ligne":1,"client":3,"cle":"wfh","serveur":0,"feuille":2,"chemin":"||"})",
      R"({"type":"aller","run":"execution","ligne":1,"client":3,"cle":"wfh","serveur":0,"intervalle":{"inf":"_______","sup":"|||||||"},"couvre":true})",
      R"({"type":"insertion","run":"execution","ligne":1,"client":3,"cle":"wfh","serveur":0,"deja":false})",
      R"({"type":"image","run":"execution","ligne":2,"client":2,"cle":"ejlc","serveur":0,"feuille":2,"chemin":"||"})",
      R"({"type":"aller","run":"execution","ligne":2,"client":2,"cle":"ejlc","serveur":0,"intervalle":{"inf":"_______","sup":"|||||||"},"couvre":true})",
      R"({"type":"insertion","run":"execution","ligne":2,"client":2,"cle":"ejlc","serveur":0,"deja":false})",
      R"({"type":"image","run":"execution","ligne":3,"client":4,"cle":"vbh","serveur":0,"feuille":2,"chemin":"||"})",
      R"({"type":"aller","run":"execution","ligne":3,"client":4,"cle":"vbh","serveur":0,"intervalle":{"inf":"_______","sup":"|||||||"},"couvre":true})",
      R"({"type":"insertion","run":"execution","ligne":3,"client":4,"cle":"vbh","serveur":0,"deja":false})",
      R"({"type":"image","run":"chemin","ligne":0,"client":2,"cle":"abc","serveur":0,"feuille":2,"chemin":"||"})",
      R"({"type":"aller","run":"chemin","ligne":0,"client":2,"cle":"abc","serveur":0,"intervalle":{"inf":"_______","sup":"|||||||"},"couvre":true})",
      R"({"type":"recherche","run":"chemin","ligne":0,"client":2,"cle":"abc","serveur":0,"trouvee":false})"};
  std::string octets;
  for (const std::string& l : attendu) octets += l + "\n";
  EXPECT_EQ(test::LireOctets(Dans("e.jsonl")), octets);

  const Resultat r = Lancer({"--dossier", "g", "--graine", "3", "--cles", "3000", "--doubles", "--silencieux",
                             "--evenements", "g.jsonl", "executer", "intervalle", "1", "a-z", "intervalle", "2",
                             "||-|||", "verifier"});
  ASSERT_EQ(r.statut, 3) << r.erreur;  // "Débordement arbre" during the check
  const std::string tout = test::LireOctets(Dans("g.jsonl"));
  ASSERT_FALSE(tout.empty());
  ASSERT_EQ(tout.back(), '\n');
  EXPECT_EQ(tout.find('\r'), std::string::npos);
  std::set<std::string> types;
  size_t debut = 0, n = 0;
  for (size_t fin; (fin = tout.find('\n', debut)) != std::string::npos; debut = fin + 1, ++n) {
    const std::string ligne = tout.substr(debut, fin - debut);
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(ligne);
    ASSERT_EQ(j.dump(), ligne) << "ligne " << n + 1;
    if (n > 0) types.insert(j["type"].get<std::string>());
  }
  EXPECT_EQ(types, (std::set<std::string>{"image", "aller", "algo_a", "impasse", "nil", "multicast", "algo_b",
                                          "insertion", "recherche", "eclatement", "nouveau_serveur", "arret"}));
}

// A console command stopped by TERM, INT or HUP at any moment stops at the
// next key: status 128 + n (or, before it catches the signals, the signal
// itself), its output and text files closed on whole lines, and its log
// ending with a whole event that says so.
TEST_F(Evenements, InterrompuAUnMomentQuelconque) {
  std::mt19937 alea(std::random_device{}());
  std::uniform_int_distribution<int> delai(0, 250);
  std::vector<std::string> args = {BALSORINE_CLI, "--dossier", Dans("s").string(), "--graine", "3", "--cles", "2000",
                                   "--trace", "--arbres", "--partition", "--evenements", Dans("s.jsonl").string()};
  for (int k = 0; k < 6; ++k) args.insert(args.end(), {"executer", "verifier"});
  int interrompus = 0;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) {
    for (int essai = 0; essai < 5; ++essai) {
      const int ms = delai(alea);
      SCOPED_TRACE(std::string(::strsignal(s)) + " après " + std::to_string(ms) + " ms");
      fs::remove_all(Dans("s"));
      const pid_t pid = ::fork();
      if (pid == 0) {
        const int sortie = ::open(Dans("sortie").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int erreur = ::open(Dans("erreur").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(sortie, 1);
        ::dup2(erreur, 2);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      ::kill(pid, s);
      int st = 0;
      ::waitpid(pid, &st, 0);
      if (WIFSIGNALED(st)) {  // before the handlers were set: nothing was written yet
        EXPECT_EQ(WTERMSIG(st), s);
        continue;
      }
      ASSERT_TRUE(WIFEXITED(st));
      if (WEXITSTATUS(st) == 0) continue;  // the signal came after the end
      ++interrompus;
      EXPECT_EQ(WEXITSTATUS(st), 128 + s);
      const std::string journal = test::LireOctets(Dans("s.jsonl"));
      ASSERT_FALSE(journal.empty());
      ASSERT_EQ(journal.back(), '\n');
      const size_t avant = journal.rfind('\n', journal.size() - 2);
      const json fin = json::parse(journal.substr(avant + 1));
      EXPECT_EQ(fin["type"], "interruption");
      EXPECT_EQ(fin["signal"], s);
      EXPECT_EQ(test::LireOctets(Dans("erreur")), "Commande interrompue par le signal " + std::to_string(s) +
                                                      " : les fichiers sont fermés sur des lignes entières.\n");
      for (const auto& e : fs::directory_iterator(Dans("s"))) {
        if (e.path().filename() == NomFichierBlocs) continue;
        const std::string t = test::LireOctets(e.path());
        EXPECT_TRUE(t.empty() || t.ends_with("\r\n")) << e.path();
      }
      const std::string sortie = test::LireOctets(Dans("sortie"));
      EXPECT_TRUE(sortie.empty() || sortie.back() == '\n');
    }
  }
  EXPECT_GT(interrompus, 0);
}

// A command blocked on a full pipe never reaches its next key: a second
// signal ends it at once.
TEST_F(Evenements, SecondSignalArreteTout) {
  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  ::fcntl(tube[0], F_SETPIPE_SZ, 4096);
  std::vector<std::string> args = {BALSORINE_CLI, "--dossier", Dans("s").string(), "--cles", "3000", "executer"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(tube[1], 1);
    ::close(tube[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(tube[1]);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its lines fill the pipe, which nobody reads
  ::kill(pid, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0);  // still blocked, the stop noted
  ::kill(pid, SIGTERM);
  int st = 0;
  ::waitpid(pid, &st, 0);
  ::close(tube[0]);
  EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM);
}

// After an input-output error the log ends with a whole event naming it.
TEST_F(Evenements, ErreurEnFinDeJournal) {
  fs::create_directories(Dans("t") / NomTraceRecherche);
  const Resultat r = Lancer({"--dossier", "t", "--graine", "2", "--cles", "50", "--silencieux", "--evenements",
                             "ev.jsonl", "executer", "verifier"});
  ASSERT_EQ(r.statut, 2) << r.erreur;
  const std::string texte =
      "Erreur d'entrée-sortie : échec de l'opération « création » sur le fichier « d_frech.pas » (c'est un dossier).";
  EXPECT_EQ(r.erreur, texte + "\n");
  const Lignes l = Decouper(test::LireOctets(Dans("ev.jsonl")));
  ASSERT_GE(l.size(), 2u);
  // The search run had not begun: the run and line are those of the last
  // event, the action the one under way.
  EXPECT_EQ(l.back(), R"({"type":"erreur","run":"execution","ligne":0,"action":"verifier","texte":")" + texte + "\"}");
}

// A log that would land on a file of the working folder, however it is
// named, is refused before anything runs: the folder's files stay as they
// were (a block file opened after the log would have held its JSON).
TEST_F(Evenements, JournalSurUnFichierDeTravailRefuse) {
  const fs::path t = Dans("t");
  ASSERT_EQ(Lancer({"--dossier", t.string(), "--graine", "5", "--cles", "300", "--silencieux", "executer", "rapport"})
                .statut,
            0);
  fs::create_symlink(t / NomNotes, Dans("lien_notes"));
  fs::create_symlink(t / NomRequete, Dans("lien_pendant"));  // no range query yet: a dangling link
  fs::create_hard_link(t / NomFichierBlocs, Dans("physique"));
  fs::create_directory(Dans("u"));
  struct Cas {
    std::string journal, dossier, nomme;
  };
  const Cas cas[] = {
      {"t/fichier.pas", "t", "« fichier.pas »"},
      {(t / NomTraceExecution).string(), "t", "« d_fres.pas »"},
      {"u/../t/./d_fdon1.pas", "t", "« d_fdon1.pas »"},
      {"t/Cl_serv.pas", "u/../t/", "« Cl_serv.pas »"},
      {"lien_notes", "t", "« d_notes.pas »"},
      {"lien_pendant", "t", "« d_freq.pas »"},
      {"physique", "t", "« fichier.pas »"},
      {"t/Fichier3", "t", "« Fichier3 »"},
      {"t/res.pas", "t", "« res.pas »"},
      {"t/.balsorine.verrou", "t", "« .balsorine.verrou »"},
      {"t", "t", "dossier de travail"},
  };
  const auto avant = Contenu(t);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.journal);
    const Resultat r = Lancer({"--dossier", c.dossier, "--graine", "5", "--cles", "300", "--silencieux",
                               "--evenements", c.journal, "executer", "rapport"});
    EXPECT_EQ(r.statut, 1);
    EXPECT_NE(r.erreur.find("Le journal des événements « " + c.journal + " » serait écrit sur "), std::string::npos)
        << r.erreur;
    EXPECT_NE(r.erreur.find(c.nomme), std::string::npos) << r.erreur;
    EXPECT_EQ(r.sortie, "");
    EXPECT_TRUE(Contenu(t) == avant);
  }
  EXPECT_FALSE(fs::exists(t / NomRequete));
  fs::remove(Dans("physique"));  // the block file's second name would be refused too
  // A log beside the files, under a name of its own, is written.
  EXPECT_EQ(Lancer({"--dossier", "t", "--silencieux", "--evenements", "t/journal.jsonl", "executer"}).statut, 0);
}

}  // namespace

namespace {

// A range query's addressing is logged under its own run, with no line.
TEST_F(Evenements, RequeteAIntervalle) {
  const Resultat r = Lancer({"--cles", "100", "--graine", "3", "--silencieux", "--dossier", "t", "--evenements",
                             "ev.jsonl", "executer", "intervalle", "2", "d-k"});
  ASSERT_EQ(r.statut, 0) << r.erreur;
  int n = 0;
  for (const json& e : Journal(Dans("ev.jsonl"))) {
    if (e.at("run") != "intervalle") continue;
    ++n;
    EXPECT_EQ(e.at("ligne"), 0);
    EXPECT_EQ(e.at("client"), 2);
    EXPECT_NE(e.at("type"), "insertion");
    EXPECT_NE(e.at("type"), "eclatement");
  }
  EXPECT_GE(n, 2);  // at least the walk of the image and a server
}

// Lower keys outside the key space: below it, the addressing ends on a
// multicast that finds no server, and the log says so (server -1) after
// the impasse; above it, the query addresses nothing and logs nothing. The
// answers and the images are those of the same queries without the log.
TEST_F(Evenements, RequeteHorsDeLEspaceDesCles) {
  const std::vector<std::string> actions = {"executer", "intervalle", "1", "A-Z", "intervalle", "2", "||-|||", "rapport"};
  std::vector<std::string> avec = {"--cles", "100", "--graine", "3", "--silencieux", "--dossier", "t", "--evenements",
                                   "ev.jsonl"};
  std::vector<std::string> sans = {"--cles", "100", "--graine", "3", "--silencieux", "--dossier", "u"};
  avec.insert(avec.end(), actions.begin(), actions.end());
  sans.insert(sans.end(), actions.begin(), actions.end());
  ASSERT_EQ(Lancer(avec).statut, 0);
  ASSERT_EQ(Lancer(sans).statut, 0);
  EXPECT_TRUE(Contenu(Dans("t")) == Contenu(Dans("u")));
  std::vector<json> requete;
  for (const json& e : Journal(Dans("ev.jsonl")))
    if (e.at("run") == "intervalle") requete.push_back(e);
  ASSERT_GE(requete.size(), 2u);
  for (const json& e : requete) {
    EXPECT_EQ(e.at("client"), 1) << e;  // nothing for client 2's "||"
    EXPECT_EQ(e.at("cle"), "A") << e;   // the lower key as typed
  }
  EXPECT_EQ(requete[requete.size() - 2].at("type"), "impasse");
  EXPECT_EQ(requete.back(), (json{{"type", "multicast"}, {"run", "intervalle"}, {"ligne", 0}, {"client", 1},
                                  {"cle", "A"}, {"cause", "impasse"}, {"serveur", -1}, {"num_intervalle", 0},
                                  {"intervalle", {{"inf", ""}, {"sup", ""}}}, {"feuille", 0}}));
}

}  // namespace
