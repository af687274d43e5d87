// SPDX-License-Identifier: GPL-3.0-or-later
// The search run and the convergence run, on the file that an execution run
// left.
#include <gtest/gtest.h>

#include <map>

#include "engine/erreurs.h"
#include "engine/evenements.h"
#include "engine/noms_fichiers.h"
#include "engine/trace.h"
#include "outils_runs.h"
#include "runs/convergence.h"
#include "runs/recherche.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// The lines of the server listing: from "Les serveurs " to the total.
std::vector<std::string> ListageServeurs(const std::vector<std::string>& l) {
  const size_t d = Trouver(l, "Les serveurs ");
  size_t fin = d;
  while (fin < l.size() && l[fin].rfind(Cp(" Nombre total de clés : "), 0) != 0) ++fin;
  return Tranche(l, d, fin + 1);
}

}  // namespace

TEST(Recherche, ChaqueClientTrouveChaqueLigne) {
  struct Cas {
    int cles;
    int ordre;
  };
  for (const Cas& c : {Cas{500, 0}, Cas{3000, 1}}) {
    SCOPED_TRACE(c.cles);
    Session s;
    s.Executer({c.cles, c.ordre, false, false, 21});
    const std::string blocs = s.Octets(NomFichierBlocs);
    const auto listageExecution = ListageServeurs(s.Lignes(NomTraceExecution));
    std::vector<std::string> messages;
    Etat.Signaler = [&](const std::string& m) { messages.push_back(m); };
    Verifier();
    Etat.Signaler = nullptr;

    EXPECT_EQ(Etat.TypeExecution, 1);
    EXPECT_EQ(s.Octets(NomFichierBlocs), blocs);
    const auto r = s.Lignes(NomTraceRecherche);
    EXPECT_EQ(ListageServeurs(r), listageExecution);
    EXPECT_EQ(Compter(r, Cp("Nombre de clés existantes :") + std::to_string(c.cles)), 4u);
    EXPECT_EQ(Compter(r, "La cle "), 4u * c.cles);
    EXPECT_EQ(Compter(r, " STAT"), 0u);
    EXPECT_EQ(Compter(r, Cp(" Nombre de clés existantes : ") + std::to_string(c.cles)), 1u);
    EXPECT_EQ(r.front(), "");

    // Per client: its heading, its lines, its average; the hook the same.
    const auto donnees = s.Donnees();
    size_t m = 0, i = 0;
    for (int client = 1; client <= 4; ++client) {
      i = Trouver(r, "Recherche par le client " + std::to_string(client), i);
      ASSERT_NE(i, std::string::npos);
      EXPECT_EQ(r[i - 1], "");
      ASSERT_EQ(messages.at(m++), "Recherche par le client " + std::to_string(client));
      for (auto& [cl, k] : donnees) ASSERT_EQ(messages.at(m++), std::to_string(client) + "  " + k);
    }
    EXPECT_EQ(m, messages.size());

    const auto notes = s.Lignes(NomNotes);
    for (int client = 1; client <= 4; ++client)
      EXPECT_EQ(Compter(notes, ">>> Statistiques client " + std::to_string(client)), 1u);
    EXPECT_EQ(Compter(notes, Cp("Nombre total de noeuds transférés :")), 4u);
    EXPECT_EQ(notes[notes.size() - 2], "");
    EXPECT_EQ(notes[notes.size() - 3], "");
    EXPECT_EQ(notes.back().rfind("Chargement des serveurs : ", 0), 0u);
  }
}

// Algorithm A that teaches the image nothing, at a server that does not
// hold the key, is followed at once by an impasse at that server: one call
// of Algorithm A, not one per pass until the loop's bound. An ascending
// search meets it often; its counts per client pin the rule.
TEST(Recherche, AlgorithmeASansEffetPuisImpasse) {
  test::Session s;
  s.Executer({.cles = 300, .ordre = InsertionsCroissantes, .graine = 1});
  TEnregistreur vus;
  TEcouteurTemporaire ecoute(&vus);
  Verifier();
  const std::vector<TEvenement>& e = vus.Evenements;
  int sansEffet = 0;
  std::map<int, int> algoA, impasses;
  for (size_t i = 0; i < e.size(); ++i) {
    if (e[i].Type == TTypeEvenement::AlgoA) ++algoA[e[i].Client];
    if (e[i].Type == TTypeEvenement::Impasse) ++impasses[e[i].Client];
    if (e[i].Type != TTypeEvenement::AlgoA || e[i].Oui) continue;
    ++sansEffet;
    ASSERT_LT(i + 1, e.size());
    EXPECT_EQ(e[i + 1].Type, TTypeEvenement::Impasse) << "ligne " << e[i].Ligne << ", client " << e[i].Client;
    EXPECT_EQ(e[i + 1].Serveur, e[i].Serveur);
    EXPECT_STREQ(e[i + 1].Cause, "algo_a");
  }
  EXPECT_EQ(sansEffet, 20);
  EXPECT_EQ(algoA, (std::map<int, int>{{1, 29}, {2, 27}, {3, 30}, {4, 32}}));
  EXPECT_EQ(impasses, (std::map<int, int>{{1, 3}, {2, 5}, {3, 4}, {4, 11}}));
}

TEST(Recherche, ImageJusteUnAccesParCle) {
  Session s;
  s.Executer({4, 0, false, false, 2});
  Verifier();
  const auto r = s.Lignes(NomTraceRecherche);
  EXPECT_EQ(Compter(r, Cp("Nombre de moyen d'accès :  1.00")), 4u);
  const auto notes = s.Lignes(NomNotes);
  EXPECT_EQ(Compter(notes, Cp("Nombre moyen de noeuds transférés")), 0u);
  EXPECT_EQ(notes.size(), 4u * (2 + 11 + 3));
  // Repeated, it starts again from the first key.
  const std::string avant = s.Octets(NomTraceRecherche);
  Verifier();
  EXPECT_EQ(s.Octets(NomTraceRecherche), avant);
}

TEST(Convergence, SansEclatementAucuneLigneDeConvergence) {
  Session s;
  s.Executer({3, 0, false, false, 2});
  Convergence();
  EXPECT_EQ(Etat.TypeExecution, 2);
  EXPECT_EQ(Etat.NbClients, 4);
  const auto notes = s.Lignes(NomNotes);
  auto entete = Entete(3, 0);
  entete.push_back("Convergence");
  EXPECT_EQ(Tranche(notes, 0, 8), entete);
  EXPECT_EQ(notes[8].rfind(Cp("Nombre de noeuds créés"), 0), 0u);  // no convergence line
  EXPECT_TRUE(Etat.PointsConvergence.empty());
  EXPECT_EQ(Compter(notes, Cp("Nombre moyen")), 0u);
  const auto r = s.Lignes(NomTraceExecution);
  EXPECT_EQ(Tranche(r, 0, 8), entete);
  const std::vector<std::string> fin = {"", "Client 5", "| 0 ", "", ""};
  EXPECT_EQ(Tranche(r, r.size() - 5, r.size()), fin);
}

TEST(Convergence, LignesDeConvergenceEtRunsIdentiques) {
  for (int ordre : {0, 1}) {
    SCOPED_TRACE(ordre);
    Session s;
    // 3000 ascending keys: the image of some seeds (3, 8) passes 2000 nodes,
    // seed 5 runs through.
    const int n = ordre == 0 ? 800 : 3000;
    s.Executer({n, ordre, true, false, 5});
    const std::string blocs = s.Octets(NomFichierBlocs);
    const TArbre client1 = Etat.Clients[1];
    std::vector<std::string> messages;
    Etat.Signaler = [&](const std::string& m) { messages.push_back(m); };
    Convergence();
    Etat.Signaler = nullptr;
    EXPECT_EQ(s.Octets(NomFichierBlocs), blocs);
    EXPECT_EQ(TexteArbre(Etat.Clients[1]), TexteArbre(client1));

    // The hook: each line with its own client number, then the end.
    const auto donnees = s.Donnees();
    ASSERT_EQ(messages.size(), donnees.size() + 1);
    for (size_t i = 0; i < donnees.size(); ++i)
      ASSERT_EQ(messages[i], std::to_string(donnees[i].first) + "   " + donnees[i].second);
    EXPECT_EQ(messages.back(), "Fin avec succès");

    // One convergence line per transformation of client 5's image; the
    // first at the first key that server 0 does not hold.
    const auto notes = s.Lignes(NomNotes);
    const std::string debut = Cp("Nombre de clés insérées :");
    EXPECT_EQ(Compter(notes, debut), static_cast<size_t>(Etat.Compteurs.NbTransformations));
    TBloc zero;
    LireBloc(0, zero);
    size_t premiere = 0;
    while (DansIntervalle(zero.intervalle[1], donnees[premiere].second)) ++premiere;
    EXPECT_EQ(notes[8], debut + std::to_string(premiere + 1) + Cp("Nombre de noeuds dans l'arbre : ") +
                            notes[8].substr(notes[8].rfind(' ') + 1));
    // The last one gives the final size of the image.
    const size_t derniere = 8 + Etat.Compteurs.NbTransformations - 1;
    EXPECT_EQ(notes[derniere].substr(notes[derniere].rfind(' ') + 1), std::to_string(Etat.Clients[5].NbNoeuds));
    EXPECT_EQ(notes[derniere + 1].rfind(Cp("Nombre de noeuds créés"), 0), 0u);
    // The state keeps the same figures, in the same order.
    std::vector<std::string> points;
    for (const TPointConvergence& p : Etat.PointsConvergence)
      points.push_back(debut + std::to_string(p.Cles) + Cp("Nombre de noeuds dans l'arbre : ") +
                       std::to_string(p.Noeuds));
    EXPECT_EQ(points, Tranche(notes, 8, derniere + 1));

    // The result file: the STAT lines, all keys found, the listing of
    // clients 1 to 4, then client 5's dump.
    const auto r = s.Lignes(NomTraceExecution);
    EXPECT_EQ(Compter(r, " STAT +++Nombre de lectures ="), donnees.size());
    EXPECT_EQ(Compter(r, Cp(" Nombre de clés existantes : ") + std::to_string(donnees.size())), 1u);
    const size_t clients = Trouver(r, "Les clients");
    EXPECT_EQ(Compter(Tranche(r, clients, r.size()), "Client "), 5u);
    const size_t c5 = Trouver(r, "Client 5");
    ASSERT_NE(c5, std::string::npos);
    EXPECT_EQ(r[c5 - 1], "");
    EXPECT_EQ(r[c5 - 2].rfind(Cp(" Nombre de clés existantes : "), 0), 0u);
    TFichierEcriture attendu;
    attendu.Creer(s.dossier / "attendu");
    EcrireArbre(attendu, Etat.Clients[5].Noeuds, Etat.Clients[5].NbNoeuds);
    attendu.FinLigne();
    attendu.FinLigne();
    attendu.Fermer();
    const std::string o = s.Octets(NomTraceExecution);
    EXPECT_EQ(o.substr(o.size() - s.Octets("attendu").size() - 8), "Client 5" + s.Octets("attendu"));

    // Twice in a row: the same files.
    const std::string t = s.Octets(NomTraceExecution), nn = s.Octets(NomNotes);
    Convergence();
    EXPECT_EQ(s.Octets(NomTraceExecution), t);
    EXPECT_EQ(s.Octets(NomNotes), nn);
  }
}

// The limits that a 3000-key random file meets: the images of the search
// and convergence runs pass 2000 nodes. The files are closed at the stop.
TEST(Convergence, TroisMilleClesAleatoiresDebordement) {
  Session s;
  s.Executer({3000, 0, false, false, 5});
  for (auto run : {&Verifier, &Convergence}) {
    try {
      run();
      ADD_FAILURE() << "the image of 3000 random keys passes 2000 nodes";
    } catch (const ArretFatal& e) {
      EXPECT_EQ(e.TexteBoite, "Débordement arbre");
    }
    EXPECT_FALSE(Etat.FichierTrace.Ouvert());
    EXPECT_FALSE(Etat.FichierNotes.Ouvert());
    EXPECT_FALSE(Etat.FichierDonnees.Ouvert());
  }
}

TEST(Recherche, RunsSansExecutionRefuses) {
  Session s;
  EXPECT_THROW(Verifier(), ErreurES);
  EXPECT_THROW(Convergence(), ErreurES);
  EXPECT_FALSE(std::filesystem::exists(s.dossier / NomTraceRecherche));
  EXPECT_FALSE(std::filesystem::exists(s.dossier / NomTraceExecution));
}
