// SPDX-License-Identifier: GPL-3.0-or-later
// The execution run: the key generator, the files of a run in the three
// orders, the statistics, the listing and the final partition walk.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/erreurs.h"
#include "outils_runs.h"
#include "engine/noms_fichiers.h"
#include "runs/convergence.h"
#include "runs/recherche.h"
#include "runs/services.h"
#include "tri/tri.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// The services of the window, recorded: each call as a word.
class ServicesEnregistres : public ServicesConsole {
 public:
  void DebutProgression(int n) override { appels.push_back("Debut " + std::to_string(n)); }
  void AvancerProgression() override { ++avances; }
  void FinProgression() override { appels.push_back("Fin " + std::to_string(avances)); }
  void DebutTri(int n) override { appels.push_back("DebutTri " + std::to_string(n)); }
  void AvancerTri() override { ++lignesTriees; }
  void FinTri(bool fait) override {
    appels.push_back("FinTri " + std::to_string(lignesTriees) + (fait ? "" : " en echec"));
  }
  void ActiverApresExecution() override { appels.push_back("Activer"); }
  std::vector<std::string> appels;
  int avances = 0;
  int lignesTriees = 0;
};

const std::string Separateur = R"(///////\\\\\\\)";

}  // namespace

TEST(Generateur, PremieresLignesCalculeesALaMain) {
  // Seed 1000. Each step: seed := seed x 134775813 + 1 mod 2^32, then the
  // draw below n is (seed x n) >> 32.
  //   1000 x 134775813 + 1 = 134775813001 = 31 x 2^32 + 1631826825
  //   length: 1631826825 x 5 = 8159134125 >> 32 = 1        -> 3 + 1 = 4
  //   letter: seed 3006080430 x 26 = 78158091180 >> 32 = 18  -> 's'
  //   letter: seed 1690268775 x 26 = 43946988150 >> 32 = 10  -> 'k'
  //   letter: seed 2331664900 x 26 = 60623287400 >> 32 = 14  -> 'o'
  //   letter: seed   26081813 x 26 =   678127138 >> 32 = 0   -> 'a'
  //   client: seed 3043014250 x 4  = 12172057000 >> 32 = 2   -> 1 + 2 = 3
  // Line 1 is "3 skoa". The next draws, the same way:
  //   length 1816279059 x 5 >> 32 = 2 -> 5; letters 15 20 19 22 6 -> "putwg";
  //   client 1527608045 x 4 >> 32 = 1 -> 2: line 2 is "2 putwg";
  //   length 3052237474 x 5 >> 32 = 3 -> 6; letters 16 7 14 3 0 2 -> "qhodac";
  //   client 831807685 x 4 >> 32 = 0 -> 1: line 3 is "1 qhodac".
  Session s;
  Etat.Reglages.NbClesGenerees = 3;
  FixerGraine(1000);
  GenererDonnees();
  EXPECT_EQ(s.Octets(NomDonnees), "3 skoa\r\n2 putwg\r\n1 qhodac\r\n");

  // The same seed gives the same file every time; the generator itself.
  GenererDonnees();
  EXPECT_EQ(s.Octets(NomDonnees), "3 skoa\r\n2 putwg\r\n1 qhodac\r\n");
  TGenerateur g{1000};
  EXPECT_EQ(g.Tirer(5), 1u);
  EXPECT_EQ(g.Graine, 1631826825u);
  // The draw of one line, as the presentation's picture draws its keys.
  TGenerateur h{1000};
  int client = 0, longueur = 0;
  char cle[LongueurCle];
  h.TirerLigne(client, cle, longueur);
  EXPECT_EQ(std::to_string(client) + " " + std::string(cle, static_cast<size_t>(longueur)), "3 skoa");
}

TEST(Generateur, FormeDesLignesEtGraineDeLHorloge) {
  Session s;
  Etat.Reglages.NbClesGenerees = 3000;
  FixerGraine(std::nullopt);
  const uint32_t avant = GraineHorloge();
  EXPECT_LT(avant, 86400000u);
  GenererDonnees();
  const auto d = s.Donnees();
  ASSERT_EQ(d.size(), 3000u);
  std::set<int> clients;
  std::set<size_t> longueurs;
  for (auto& [c, k] : d) {
    clients.insert(c);
    longueurs.insert(k.size());
    for (char x : k) ASSERT_TRUE(x >= 'a' && x <= 'z') << k;
  }
  EXPECT_EQ(clients, (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(longueurs, (std::set<size_t>{3, 4, 5, 6, 7}));
  const std::string o = s.Octets(NomDonnees);
  EXPECT_EQ(o.substr(o.size() - 2), "\r\n");
  EXPECT_EQ(o.find("\r\n\r\n"), std::string::npos);
}

TEST(Generateur, FinDeProgressionAussiSurEchec) {
  Session s;
  ServicesEnregistres services;
  InstallerServices(&services);
  Etat.Dossier = s.dossier / "absent";
  Etat.Reglages.NbClesGenerees = 10;
  EXPECT_THROW(GenererDonnees(), ErreurES);
  EXPECT_EQ(services.appels, (std::vector<std::string>{"Debut 10", "Fin 0"}));
}

// The edge cases of a run, for each order: 1 and 4 keys make no split, 5
// distinct keys exactly one, 3000 keys many (descending stops at the
// interval limit).
TEST(Execution, FichiersDUneExecutionDansLesTroisOrdres) {
  struct Cas {
    int cles;
    int ordre;
    const char* charge;  // the load line's figure: keys x 100 / (4 x servers)
  };
  const Cas cas[] = {{1, 0, "25.00"},  {1, 1, "25.00"},  {1, 2, "25.00"},  {4, 0, "100.00"},
                     {4, 1, "100.00"}, {4, 2, "100.00"}, {5, 0, "62.50"},  {5, 1, "62.50"},
                     {5, 2, "62.50"},
                     // Seed 7: 1075 and 987 servers.
                     {3000, 0, "69.77"}, {3000, 1, "75.99"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE("cles " + std::to_string(c.cles) + ", ordre " + std::to_string(c.ordre));
    Session s;
    s.Executer({c.cles, c.ordre, false, false, 7});
    const auto donnees = s.Donnees();
    ASSERT_EQ(donnees.size(), static_cast<size_t>(c.cles));
    if (c.ordre == 1) {
      EXPECT_TRUE(std::is_sorted(donnees.begin(), donnees.end(),
                                 [](auto& a, auto& b) { return a.second < b.second; }));
    }
    if (c.ordre == 2) {
      EXPECT_TRUE(std::is_sorted(donnees.begin(), donnees.end(),
                                 [](auto& a, auto& b) { return a.second > b.second; }));
    }

    const auto notes = s.Lignes(NomNotes);
    const auto trace = s.Lignes(NomTraceExecution);
    EXPECT_EQ(Tranche(notes, 0, 7), Entete(c.cles, c.ordre));
    EXPECT_EQ(Tranche(trace, 0, 7), Entete(c.cles, c.ordre));

    const size_t distinctes = s.ClesDistinctes().size();
    if (c.cles <= 4) {
      EXPECT_EQ(Etat.DernierServeur, 0);
      for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(notes[6 + k], Cp("Nombre de noeuds créés sur l'arbre du client ") + std::to_string(k) + " : 2/2000");
    }
    if (c.cles == 5) {
      ASSERT_EQ(distinctes, 5u);
      EXPECT_EQ(Etat.DernierServeur, 1);
    }
    EXPECT_EQ(std::filesystem::file_size(s.dossier / NomFichierBlocs), (Etat.DernierServeur + 1) * 16204u);
    EXPECT_EQ(s.ClesStockees(), s.ClesDistinctes());

    // Statistics: the load line, line 12 only after a transformation.
    EXPECT_EQ(notes.back(), std::string("Chargement des serveurs : ") + c.charge + " %");
    EXPECT_EQ(notes[notes.size() - 2], "");
    const size_t moyen = Compter(notes, Cp("Nombre moyen de noeuds transférés :"));
    EXPECT_EQ(moyen, Etat.Compteurs.NbTransformations != 0 ? 1u : 0u);
    EXPECT_EQ(notes.size(), 7 + 11 + moyen + 2);

    // Listing, then the partition walk over every stored key.
    const size_t clients = Trouver(trace, "Les clients");
    ASSERT_NE(clients, std::string::npos);
    EXPECT_EQ(trace[clients - 1], Separateur);
    EXPECT_EQ(Compter(trace, "Client "), 4u);
    EXPECT_EQ(Compter(trace, "Serveur "), 2u * (Etat.DernierServeur + 1));  // the dump and the walk
    EXPECT_EQ(Compter(trace, Cp(" Nombre total de clés : ") + std::to_string(distinctes)), 1u);
    EXPECT_EQ(Compter(trace, Cp(" Nombre de clés existantes : ") + std::to_string(c.cles - distinctes)), 1u);
    const size_t listage = Trouver(trace, Cp("Listage du fichier en ordre croissant pour vérifier la partition"));
    ASSERT_NE(listage, std::string::npos);
    EXPECT_EQ(trace[listage - 1], "");
    EXPECT_EQ(trace.back(), Cp("Nombre de clés listés : ") + std::to_string(distinctes));
    EXPECT_EQ(Compter(trace, " STAT +++"), 0u);
  }
}

// A data line whose client is outside 1..4, or that names no client, ends
// the run with an error on the data file before its key is inserted; the
// lines before it are inserted, and the run's files are closed.
TEST(Execution, LigneDeDonneesHorsDesClients) {
  // The data file replaced once the sort is done, before the run reads it.
  class DonneesRemplacees : public ServicesConsole {
   public:
    explicit DonneesRemplacees(std::string o) : octets_(std::move(o)) {}
    void FinTri(bool) override { std::ofstream(CheminDe(NomDonnees), std::ios::binary) << octets_; }

   private:
    std::string octets_;
  };
  for (const char* ligne : {"0 def", "5 def", "-1 def", "+7 def", "99999999999 def", "def", " x def"}) {
    SCOPED_TRACE(ligne);
    Session s;
    DonneesRemplacees services(std::string("2 abc\r\n") + ligne + "\r\n3 ghi\r\n");
    InstallerServices(&services);
    Etat.Reglages.NbClesGenerees = 3;
    Etat.Reglages.OrdreInsertion = 1;
    const ErreurES e = ErreurESDe([] { balsorine::Executer(); });
    InstallerServicesConsole();
    EXPECT_EQ(e.Operation, "lecture");
    EXPECT_EQ(e.Fichier, "d_fdon1.pas");
    EXPECT_EQ(e.Cause, EINVAL);
    EXPECT_FALSE(Etat.FichierDonnees.Ouvert());
    EXPECT_FALSE(Etat.FichierTrace.Ouvert());
    EXPECT_FALSE(Etat.FichierNotes.Ouvert());
    EXPECT_EQ(s.ClesStockees(), std::vector<std::string>{"abc"});
  }
}

TEST(Execution, ChargementPourTroisEtCinqCles) {
  struct Cas {
    int cles;
    const char* ligne;
  };
  for (const Cas& c : {Cas{3, "Chargement des serveurs : 75.00 %"}, Cas{5, "Chargement des serveurs : 62.50 %"}}) {
    Session s;
    s.Executer({c.cles, 0, false, false, 7});
    ASSERT_EQ(s.ClesDistinctes().size(), static_cast<size_t>(c.cles));
    EXPECT_EQ(s.Lignes(NomNotes).back(), c.ligne);
    EXPECT_DOUBLE_EQ(Etat.Compteurs.Chargement, c.cles == 3 ? 75.0 : 62.5);
  }
}

TEST(Execution, DecroissantSArreteALaLimiteDesIntervalles) {
  Session s;
  std::vector<std::string> messages;
  Etat.Signaler = [&](const std::string& m) { messages.push_back(m); };
  try {
    s.Executer({3000, 2, false, false, 7});
    FAIL() << "descending insertions of 3000 keys pass the 10-interval limit";
  } catch (const ArretFatal& e) {
    EXPECT_EQ(e.TexteBoite, "max d'intervalles dépassé!!!");
  }
  // Roughly a thousand keys were inserted; the files are complete up to the
  // stop and closed.
  EXPECT_GT(messages.size(), 500u);
  EXPECT_LT(messages.size(), 2000u);
  EXPECT_FALSE(Etat.FichierTrace.Ouvert());
  EXPECT_FALSE(Etat.FichierNotes.Ouvert());
  EXPECT_FALSE(Etat.FichierDonnees.Ouvert());
  EXPECT_EQ(s.Lignes(NomNotes), Entete(3000, 2));
  EXPECT_EQ(Tranche(s.Lignes(NomTraceExecution), 0, 7), Entete(3000, 2));
}

TEST(Execution, LignesSTATAvecLaTraceSeulement) {
  for (bool trace : {true, false}) {
    Session s;
    s.Executer({300, 0, trace, false, 11});
    const auto l = s.Lignes(NomTraceExecution);
    EXPECT_EQ(Compter(l, " STAT +++Nombre de lectures ="), trace ? 300u : 0u);
    EXPECT_EQ(Compter(l, Cp(" STAT +++Nombre d'écritures =")), trace ? 300u : 0u);
    if (trace) {
      // After each key's own lines: the next key's lines start with an
      // empty line and "Insertion de la clé ".
      const size_t i = Trouver(l, " STAT +++Nombre de lectures =1");
      ASSERT_NE(i, std::string::npos);
      EXPECT_EQ(l[i + 1].rfind(Cp(" STAT +++Nombre d'écritures ="), 0), 0u);
      EXPECT_EQ(Compter(l, Cp("Insertion de la clé ")), 300u);
    }
  }
}

TEST(Execution, TraceEtVerificationsSurTroisMilleCles) {
  Session s;
  s.Executer({3000, 0, true, true, 5});
  const auto l = s.Lignes(NomTraceExecution);
  EXPECT_EQ(Compter(l, " STAT +++Nombre de lectures ="), 3000u);
  EXPECT_EQ(l.back(), Cp("Nombre de clés listés : ") + std::to_string(s.ClesDistinctes().size()));
  const auto notes = s.Lignes(NomNotes);
  ASSERT_GT(Etat.Compteurs.NbTransformations, 0);
  EXPECT_EQ(Compter(notes, Cp("Nombre moyen de noeuds transférés :") +
                               Reel(double(Etat.Compteurs.NbNoeudsTransferes) / Etat.Compteurs.NbTransformations, 5)),
            1u);
}

// A sort that fails ends its progress as failed, and the run stops with
// its error before any key is inserted.
TEST(Execution, TriEnEchecFinitSaProgressionEtArreteLeRun) {
  Session s;
  ServicesEnregistres services;
  InstallerServices(&services);
  // The merge result cannot be created: a folder has its name.
  std::filesystem::create_directory(s.dossier / NomResultatTri);
  const ErreurES e = ErreurESDe([&] { s.Executer({100, InsertionsDecroissantes, false, false, 3}); });
  EXPECT_NE(std::string(e.what()).find(NomResultatTri), std::string::npos) << e.what();
  EXPECT_EQ(services.appels, (std::vector<std::string>{"Debut 100", "Fin 100", "DebutTri 100", "FinTri 0 en echec"}));
  EXPECT_FALSE(std::filesystem::exists(s.dossier / NomTraceExecution));
}

TEST(Execution, MessagesEtServicesDansLOrdre) {
  for (int ordre : {0, 1}) {
    Session s;
    ServicesEnregistres services;
    InstallerServices(&services);
    std::vector<std::string> messages;
    Etat.Signaler = [&](const std::string& m) { messages.push_back(m); };
    s.Executer({6, ordre, false, false, 1000});
    Etat.Signaler = nullptr;

    std::vector<std::string> attendus = {"Debut 6", "Fin 6"};
    if (ordre) attendus.insert(attendus.end(), {"DebutTri 6", "FinTri 6"});
    attendus.push_back("Activer");
    EXPECT_EQ(services.appels, attendus);
    // One line per key, client and key three blanks apart, then the end.
    std::vector<std::string> lignes;
    for (auto& [c, k] : s.Donnees()) lignes.push_back(std::to_string(c) + "   " + k);
    lignes.push_back("Fin avec succès");
    EXPECT_EQ(messages, lignes);

    // Without a hook the run writes the same files.
    const std::string trace = s.Octets(NomTraceExecution), notes = s.Octets(NomNotes);
    s.Executer({6, ordre, false, false, 1000});
    EXPECT_EQ(s.Octets(NomTraceExecution), trace);
    EXPECT_EQ(s.Octets(NomNotes), notes);
  }
}

TEST(Execution, DeuxiemeExecutionIndependante) {
  Session s;
  s.Executer({3000, 0, false, false, 3});
  ASSERT_GT(Etat.DernierServeur, 100);
  Etat.Clients[5] = test::ArbreDe("m 7 | 9");
  Etat.Compteurs.NbClesExistantes = 99;

  s.Executer({3, 0, false, false, 4});
  EXPECT_EQ(Etat.DernierServeur, 0);
  EXPECT_EQ(std::filesystem::file_size(s.dossier / NomFichierBlocs), 16204u);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(TexteArbre(Etat.Clients[c]), "| 0");
  EXPECT_EQ(TexteArbre(Etat.Clients[5]), "m 7 | 9");
  EXPECT_EQ(s.ClesStockees(), s.ClesDistinctes());
  const auto l = s.Lignes(NomTraceExecution);
  EXPECT_EQ(Compter(l, Cp(" Nombre de clés existantes : 0")), 1u);
  EXPECT_EQ(Compter(l, "Serveur "), 2u);
  EXPECT_EQ(s.Lignes(NomNotes).back(), "Chargement des serveurs : 75.00 %");
}

// ReinitialiserEtat is a fresh start for every piece of state that outlives
// a call: the seed, the services, the sort, the convergence figures, and
// what the partition walk keeps of each server (the block copies' versions
// start again too: kept steps would list the servers of the first file).
TEST(Execution, ReinitialiserEtatDonneUnDepartNeuf) {
  const Options b{40, 0, false, true, 9};
  std::string attendu;
  {
    Session s;
    s.Executer(b);
    attendu = s.Octets(NomTraceExecution);
  }
  Session s;
  s.Executer({3000, 1, false, true, 5});
  Convergence();
  ASSERT_FALSE(Etat.PointsConvergence.empty());
  ReinitialiserEtat();
  EXPECT_FALSE(Etat.GraineFixee.has_value());
  EXPECT_THROW(Services(), std::logic_error);
  EXPECT_EQ(EtatTri.NbMonotonies, 0);
  EXPECT_TRUE(Etat.PointsConvergence.empty());
  EXPECT_TRUE(Etat.ParcoursServeurs.Serveurs.empty());
  InstallerServicesConsole();
  s.Executer(b);
  EXPECT_EQ(s.Octets(NomTraceExecution), attendu);
}

TEST(Execution, CleEnDoubleStockeeUneFois) {
  Session s;
  // Seeds until the generation of 40 lines repeats a key: found by trying,
  // with the generator itself.
  uint32_t graine = 0;
  for (;; ++graine) {
    Etat.Reglages.NbClesGenerees = 40;
    FixerGraine(graine);
    GenererDonnees();
    if (s.ClesDistinctes().size() < 40) break;
  }
  s.Executer({40, 0, false, false, graine});
  const size_t distinctes = s.ClesDistinctes().size();
  EXPECT_EQ(Etat.Compteurs.NbClesExistantes, static_cast<int>(40 - distinctes));
  EXPECT_EQ(s.ClesStockees(), s.ClesDistinctes());
  EXPECT_EQ(Compter(s.Lignes(NomTraceExecution), Cp(" Nombre de clés existantes : ") + std::to_string(40 - distinctes)), 1u);
}

// Three distinct keys, trace off: the whole result file, line by line.
TEST(Execution, FichierResultatDeTroisCles) {
  Session s;
  s.Executer({3, 0, false, false, 1000});  // "3 skoa", "2 putwg", "1 qhodac"
  std::vector<std::string> attendu = Entete(3, 0);
  attendu.insert(attendu.end(), {Separateur, "Les clients"});
  for (int c = 1; c <= 4; ++c) attendu.insert(attendu.end(), {"", "Client " + std::to_string(c), "| 0 ", "", ""});
  for (const char* l : {"", "Les serveurs ", "", "Serveur 0", "Nombre de clés : 3", "Case : putwg  qhodac  skoa  ",
                        "Arbre  : | 0 ", "Nombre d'intervalles : 1", "Intervalle : >_______  ,   <=|||||||",
                        " Nombre total de clés : 3", " Nombre de clés existantes : 0", "",
                        "Listage du fichier en ordre croissant pour vérifier la partition", "",
                        "Serveur 0    Nombre de clés : 3", "Intervalle( 1) : ", ">_______  ,   <=|||||||", "putwg  ",
                        "qhodac  ", "skoa  ", "", "Nombre de clés listés : 3"})
    attendu.push_back(Cp(l));
  EXPECT_EQ(s.Lignes(NomTraceExecution), attendu);
  EXPECT_EQ(s.Octets(NomTraceExecution).substr(s.Octets(NomTraceExecution).size() - 2), "\r\n");
}

namespace {

// What a user or a grid reads of the three runs of one setting: each run's
// counters and figures, the fatal stop if any, and every file left.
struct TDeroulement {
  std::vector<TCompteurs> compteurs;
  std::vector<double> moyennes;
  int32_t derniereLigne = 0;
  int dernierServeur = 0;
  std::string arret;
  std::map<std::string, std::string> fichiers;
};

TDeroulement Derouler(const TReglages& r, uint32_t graine) {
  Session s;
  AppliquerReglages(r);
  FixerGraine(graine);
  TDeroulement d;
  try {
    Executer();
    d.compteurs.push_back(Etat.Compteurs);
    d.dernierServeur = Etat.DernierServeur;
    Verifier();
    d.compteurs.push_back(Etat.Compteurs);
    for (int k = 1; k <= NbClientsExecution; ++k) d.moyennes.push_back(Etat.MoyennesAcces[k]);
    Convergence();
    d.compteurs.push_back(Etat.Compteurs);
    d.derniereLigne = Etat.DerniereLigneConvergence;
  } catch (const ArretFatal& e) {
    d.arret = e.TexteBoite;
    d.compteurs.push_back(Etat.Compteurs);
    d.dernierServeur = Etat.DernierServeur;
  }
  ReinitialiserEtat();
  for (const auto& e : std::filesystem::directory_iterator(s.dossier.Chemin()))
    d.fichiers[e.path().filename().string()] = LireOctets(e.path());
  return d;
}

}  // namespace

// A run asked to hold its servers in memory writes no block file and
// leaves everything else as the block file's run does: the counters of the
// execution, the search and the convergence, the fatal stop, the trace and
// the other files byte for byte, with the trace's server dumps and the
// checks after each change.
TEST(Execution, ServeursEnMemoireCommeAvecLeFichierDeBlocs) {
  struct Cas {
    int cles, ordre;
    bool trace, verifs;
    uint32_t graine;
  };
  const Cas cas[] = {{1000, InsertionsAleatoires, false, false, 3}, {1000, InsertionsCroissantes, false, true, 4},
                     {3000, InsertionsDecroissantes, false, false, 5}, {300, InsertionsAleatoires, true, true, 6},
                     {1500, InsertionsDecroissantes, true, true, 7}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.cles) + " clés, ordre " + std::to_string(c.ordre) + (c.trace ? ", trace" : "") +
                 (c.verifs ? ", vérifications" : ""));
    TReglages r{.NbClesGenerees = c.cles,
                .OrdreInsertion = c.ordre,
                .Trace = c.trace,
                .VerifArbres = c.verifs,
                .VerifPartition = c.verifs,
                .VerifDoubles = c.verifs};
    TDeroulement fichier = Derouler(r, c.graine);
    r.ServeursEnMemoire = true;
    const TDeroulement memoire = Derouler(r, c.graine);
    ASSERT_TRUE(fichier.fichiers.count(NomFichierBlocs));
    if (fichier.arret.empty()) {
      EXPECT_EQ(fichier.fichiers[NomFichierBlocs].size(), (fichier.dernierServeur + 1u) * 16204u);
    }
    fichier.fichiers.erase(NomFichierBlocs);
    EXPECT_EQ(memoire.fichiers.count(NomFichierBlocs), 0u);
    EXPECT_EQ(memoire.arret, fichier.arret);
    EXPECT_EQ(memoire.compteurs, fichier.compteurs);
    EXPECT_EQ(memoire.moyennes, fichier.moyennes);
    EXPECT_EQ(memoire.derniereLigne, fichier.derniereLigne);
    EXPECT_EQ(memoire.dernierServeur, fichier.dernierServeur);
    EXPECT_EQ(memoire.fichiers, fichier.fichiers);
    EXPECT_EQ(memoire.arret.empty(), c.ordre != InsertionsDecroissantes);
  }
}
