// SPDX-License-Identifier: GPL-3.0-or-later
// The engine under limits other than the default set: servers held in
// memory behind LireBloc/EcrireBloc, buckets of other capacities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/insertion.h"
#include "engine/noms_fichiers.h"
#include "tests_commun.h"

using namespace balsorine;

namespace {

// Keys of 3 to 7 letters, each with its client 1..4, from a seed.
std::vector<std::pair<int, std::string>> Tirage(uint32_t graine, int n) {
  std::vector<std::pair<int, std::string>> cles;
  auto tirer = [&graine](uint32_t m) {
    graine = graine * 1664525u + 1013904223u;
    return static_cast<uint32_t>((static_cast<uint64_t>(graine) * m) >> 32);
  };
  for (int i = 0; i < n; ++i) {
    std::string cle(3 + tirer(5), ' ');
    for (char& c : cle) c = static_cast<char>('a' + tirer(26));
    cles.emplace_back(1 + static_cast<int>(tirer(4)), cle);
  }
  return cles;
}

// The limits of the default set but one more node: the same algorithms,
// the servers in memory.
TLimites PresqueParDefaut() {
  TLimites L;
  L.MaxNoeuds += 1;
  return L;
}

struct TResultat {
  TCompteurs compteurs;
  int dernierServeur = 0;
  std::vector<std::string> serveurs;  // each server's bucket, intervals and trie as bytes
  std::vector<int> noeudsClients;
  std::vector<std::pair<int, int>> parCle;  // each key's reads and writes
};

TResultat Inserer(const TLimites& L, const std::vector<std::pair<int, std::string>>& cles, bool simple = false) {
  FixerLimites(L);
  Etat.NbClients = NbClientsExecution;
  Etat.FichierBlocs.cheminSimple = simple;
  CreerFichierBlocs();
  TResultat r;
  for (const auto& [client, cle] : cles) {
    Etat.Compteurs.NbLectures = Etat.Compteurs.NbEcritures = 0;
    InsererCle(client, cle);
    r.compteurs.TotalLectures += Etat.Compteurs.NbLectures;
    r.compteurs.TotalEcritures += Etat.Compteurs.NbEcritures;
    r.parCle.emplace_back(Etat.Compteurs.NbLectures, Etat.Compteurs.NbEcritures);
  }
  const TCompteurs& c = Etat.Compteurs;
  r.compteurs.NbMulticast = c.NbMulticast;
  r.compteurs.NbImpasses = c.NbImpasses;
  r.compteurs.NbNils = c.NbNils;
  r.compteurs.NbAlgoA = c.NbAlgoA;
  r.compteurs.NbAlgoB = c.NbAlgoB;
  r.compteurs.NbNoeudsTransferes = c.NbNoeudsTransferes;
  r.compteurs.NbClesExistantes = c.NbClesExistantes;
  r.dernierServeur = Etat.DernierServeur;
  TBloc B;
  for (int s = 0; s <= Etat.DernierServeur; ++s) {
    LireBloc(s, B);
    std::string o;
    for (int k = 1; k <= B.NbCles; ++k) o += B.Cles[k].Chaine() + ",";
    for (int k = 1; k <= B.NbIntervalles; ++k) o += B.intervalle[k].inf.Chaine() + ".." + B.intervalle[k].sup.Chaine() + ";";
    for (int i = 1; i <= B.Arbre.NbNoeuds; ++i) {
      const TNoeud& n = B.Arbre.Noeuds[i];
      o += n.EstFeuille() ? std::to_string(n.Adresse) : std::string(1, n.Digit);
      o += ' ';
    }
    r.serveurs.push_back(o);
  }
  for (int k = 1; k <= NbClientsExecution; ++k) r.noeudsClients.push_back(Etat.Clients[k].NbNoeuds);
  return r;
}

}  // namespace

// The servers in memory are the block file's servers: the same counters,
// the same servers and images, read and written as often, and no file.
TEST(ServeursEnMemoire, CommeLeFichierDeBlocs) {
  for (const auto& [graine, n] : {std::pair<uint32_t, int>{1, 300}, {7, 1500}, {42, 2500}}) {
    SCOPED_TRACE("graine " + std::to_string(graine) + ", " + std::to_string(n) + " clés");
    const auto cles = Tirage(graine, n);
    test::DossierTemporaire d1;
    const TResultat fichier = Inserer(TLimites{}, cles);
    EXPECT_TRUE(std::filesystem::exists(CheminDe(NomFichierBlocs)));
    test::DossierTemporaire d2;
    const TResultat memoire = Inserer(PresqueParDefaut(), cles);
    EXPECT_FALSE(std::filesystem::exists(CheminDe(NomFichierBlocs)));
    EXPECT_EQ(memoire.compteurs, fichier.compteurs);
    EXPECT_GT(fichier.compteurs.NbAlgoA, 0);
    EXPECT_EQ(memoire.dernierServeur, fichier.dernierServeur);
    EXPECT_EQ(memoire.serveurs, fichier.serveurs);
    EXPECT_EQ(memoire.noeudsClients, fichier.noeudsClients);
  }
}

// The servers in memory are read and written in part (what a buffer holds
// already is not copied again, a split stores the nodes it made) and the multicast is answered from the index
// of the intervals; the plain way copies each server whole and asks the
// servers in turn. Both give the same servers, images and counters, key by
// key, in the three orders, at capacities where server 0 of a descending
// run names every server and holds more intervals than the default set allows.
TEST(ServeursEnMemoire, RaccourcisCommeLeCheminSimple) {
  const auto tirage = Tirage(11, 3000);
  int multicasts = 0, grandsArbres = 0;
  size_t plusIntervalles = 0;
  for (const int capacite : {4, 10, 50, 500}) {
    for (const int ordre : {0, 1, 2}) {
      SCOPED_TRACE("capacité " + std::to_string(capacite) + ", ordre " + std::to_string(ordre));
      auto cles = tirage;
      if (ordre != 0)
        std::stable_sort(cles.begin(), cles.end(), [ordre](const auto& a, const auto& b) {
          return ordre == 1 ? a.second < b.second : a.second > b.second;
        });
      const TLimites L{.CapaciteCase = capacite, .MaxNoeuds = PlafondNoeuds, .MaxIntervalles = PlafondIntervalles};
      test::DossierTemporaire d1;
      const TResultat simple = Inserer(L, cles, true);
      test::DossierTemporaire d2;
      const TResultat raccourcis = Inserer(L, cles);
      // The index answered: no overlap left, every server's intervals in it.
      EXPECT_EQ(Etat.FichierBlocs.index.chevauchements, 0);
      EXPECT_GE(Etat.FichierBlocs.index.nombre.size(), static_cast<size_t>(Etat.DernierServeur + 1));
      EXPECT_EQ(raccourcis.parCle, simple.parCle);
      EXPECT_EQ(raccourcis.compteurs, simple.compteurs);
      EXPECT_EQ(raccourcis.dernierServeur, simple.dernierServeur);
      EXPECT_EQ(raccourcis.serveurs, simple.serveurs);
      EXPECT_EQ(raccourcis.noeudsClients, simple.noeudsClients);
      // Server 0 of a descending run took its new nodes into its gap, and
      // the buffer's large trie by moving the nodes before them.
      if (ordre == 2) {
        EXPECT_GT(Etat.FichierBlocs.serveurs[0].tailleTrou, size_t{0});
        if (Etat.FichierBlocs.serveurs[0].NbNoeuds() > 200) {
          EXPECT_GT(Etat.Bloc.Arbre.Noeuds.Reserve(), 0);
          ++grandsArbres;
        }
      }
      multicasts += simple.compteurs.NbMulticast;
      for (const TServeurMemoire& m : Etat.FichierBlocs.serveurs)
        plusIntervalles = std::max(plusIntervalles, m.intervalles.size());
    }
  }
  EXPECT_GT(multicasts, 100);
  EXPECT_GT(plusIntervalles, size_t{MaxIntervalles});
  EXPECT_GT(grandsArbres, 0);
}

// Nodes entering a trie by moving those before them (into the reserve
// before cell 1) leave the same cells 1..n + Decalage as moving those
// after, entry after entry near the start as at the end, through the
// reserve's making, its use, and copies and moves of the array.
TEST(ServeursEnMemoire, NoeudsOuvertsParLeDebutCommeParLaFin) {
  TNoeuds simple(6), debut(6);
  int n = 0;
  auto entrer = [&](int depuis, int decalage, int marque) {
    SCOPED_TRACE("depuis " + std::to_string(depuis) + ", " + std::to_string(decalage) + " sur " + std::to_string(n));
    simple.Assurer(n + decalage);
    debut.Assurer(n + decalage);
    simple.Ouvrir(depuis, n, decalage);
    debut.OuvrirParLeDebut(depuis, n, decalage);
    ASSERT_GE(debut.Taille(), n + decalage);
    ASSERT_EQ(debut.Donnees(), &debut[1]);
    for (int k = 0; k < decalage; ++k) simple[depuis + k] = debut[depuis + k] = NoeudFeuille(marque + k);
    n += decalage;
    for (int i = 1; i <= n; ++i) {
      ASSERT_EQ(debut[i].Adresse, simple[i].Adresse) << i;
      ASSERT_EQ(debut[i].Feuille, simple[i].Feuille) << i;
    }
  };
  int marque = 0;
  for (int pas = 0; pas < 300; ++pas, marque += 10) {
    // Mostly near the start, as a descending study splits server 0.
    const int depuis = pas % 7 == 6 ? n + 1 : (pas % 5 == 4 ? n / 2 + 1 : 1 + pas % 4 % (n + 1));
    entrer(depuis, 1 + pas % 3 * 2, marque);
    if (pas == 100) {
      const TNoeuds copie(debut);
      debut = copie;
    }
    if (pas == 200) {
      TNoeuds deplace(std::move(debut));
      debut = std::move(deplace);
    }
  }
  EXPECT_GT(debut.Reserve(), 0);
  EXPECT_EQ(simple.Reserve(), 0);
}

// Other capacities: every bucket within its capacity, in ascending order,
// within its intervals, and every key stored once.
TEST(ServeursEnMemoire, AutresCapacites) {
  for (const int capacite : {5, 10, 50, 1000}) {
    SCOPED_TRACE("capacité " + std::to_string(capacite));
    test::DossierTemporaire d;
    TLimites L{.CapaciteCase = capacite, .MaxNoeuds = PlafondNoeuds, .MaxIntervalles = PlafondIntervalles};
    const auto cles = Tirage(3, 4000);
    Inserer(L, cles);
    std::set<std::string> attendues, stockees;
    for (const auto& [client, cle] : cles) attendues.insert(cle);
    TBloc B;
    int total = 0;
    for (int s = 0; s <= Etat.DernierServeur; ++s) {
      LireBloc(s, B);
      ASSERT_LE(B.NbCles, capacite) << s;
      EXPECT_EQ(static_cast<int>(Etat.FichierBlocs.serveurs[static_cast<size_t>(s)].cles.size()), B.NbCles);
      for (int k = 1; k <= B.NbCles; ++k) {
        const std::string cle = B.Cles[k].Chaine();
        if (k > 1) {
          EXPECT_LT(B.Cles[k - 1].Chaine(), cle) << s;
        }
        bool dedans = false;
        for (int i = 1; i <= B.NbIntervalles; ++i) dedans = dedans || DansIntervalle(B.intervalle[i], cle);
        EXPECT_TRUE(dedans) << s << " " << cle;
        stockees.insert(cle);
        ++total;
      }
    }
    EXPECT_EQ(stockees, attendues);
    EXPECT_EQ(total, static_cast<int>(attendues.size()));
    EXPECT_EQ(Etat.Compteurs.NbClesExistantes, static_cast<int>(cles.size() - attendues.size()));
    // A larger bucket, fewer servers.
    EXPECT_LE(Etat.DernierServeur + 1, static_cast<int>(2 * attendues.size() / capacite) + 2);
    // The images hold what they learnt, not the limit.
    for (int c = 1; c <= NbClientsExecution; ++c) EXPECT_LE(Etat.Clients[c].Noeuds.Taille(), 2 * MaxNoeuds);
  }
}

// A server's keys move between the record and a place of their own as the
// bucket passes 4 keys, both ways, and keep their order and bytes, whether
// given whole or entered one by one.
TEST(ServeursEnMemoire, ClesGardeesEnPassantLesQuatre) {
  std::vector<TCle> cles(9);
  for (size_t i = 0; i < cles.size(); ++i) cles[i].Affecter(std::string(i + 1, static_cast<char>('a' + i)));
  TPetitTableau<TCle, 4> s;
  for (const size_t n : {0, 3, 4, 5, 9, 2, 6, 0, 4}) {
    SCOPED_TRACE(n);
    // Keys from a place that moves each time, so that a view kept on an
    // old copy would be caught.
    const std::vector<TCle> source(cles.begin() + static_cast<std::ptrdiff_t>(9 - n), cles.end());
    s.assign(source.data(), source.data() + n);
    ASSERT_EQ(s.size(), n);
    ASSERT_EQ(s.end() - s.begin(), static_cast<std::ptrdiff_t>(n));
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(s.begin()[i].Texte(), source[i].Texte()) << i;
  }
  // A key entering at the start, in the middle or at the end, across the
  // move to a place of their own, as a vector takes it.
  {
    TPetitTableau<TCle, 4> t;
    std::vector<TCle> attendu;
    for (size_t i = 0; i < cles.size(); ++i) {
      const size_t p = i % 3 == 0 ? 0 : (i % 3 == 1 ? t.size() : t.size() / 2);
      t.inserer(p, cles[i]);
      attendu.insert(attendu.begin() + static_cast<std::ptrdiff_t>(p), cles[i]);
      ASSERT_EQ(t.size(), attendu.size());
      for (size_t k = 0; k < t.size(); ++k) ASSERT_EQ(t[k].Texte(), attendu[k].Texte()) << i << " " << k;
    }
  }
  // Resizing keeps the first ones across the move, both ways, and clears
  // the new ones (the intervals' list is resized in place).
  s.assign(cles.data(), cles.data() + 6);
  for (const size_t n : {3, 7, 1, 5}) {
    SCOPED_TRACE("taille " + std::to_string(n));
    const size_t gardees = std::min(s.size(), n);
    s.resize(n);
    ASSERT_EQ(s.size(), n);
    for (size_t i = 0; i < gardees; ++i) EXPECT_EQ(s[i].Texte(), cles[i].Texte()) << i;
    for (size_t i = gardees; i < n; ++i) EXPECT_EQ(s[i].Longueur, 0) << i;
  }
}
