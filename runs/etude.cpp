// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/etude.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/insertion.h"
#include "runs/execution.h"

namespace balsorine {

namespace {

using Horloge = std::chrono::steady_clock;

// One key of the study as 8 bytes: its letters from the highest byte down,
// zeros after them, so that the numbers order the keys as the sort's lines
// do (a key before its extensions). Rang orders the clients as the sort
// compares their numbers, as text.
struct TCleEtude {
  uint64_t Cle = 0;
  uint16_t Rang = 0;
  uint16_t Client = 0;
};

uint64_t Empaqueter(const char* cle, int longueur) {
  uint64_t v = 0;
  for (int k = 0; k < LongueurCle; ++k) v = (v << 8) | (k < longueur ? static_cast<unsigned char>(cle[k]) : 0u);
  return v << 8;
}

std::string_view Deballer(uint64_t v, char* texte) {
  int n = 0;
  for (int k = 0; k < LongueurCle; ++k) {
    const auto c = static_cast<char>((v >> (8 * (7 - k))) & 0xFF);
    if (c == 0) break;
    texte[n++] = c;
  }
  return std::string_view(texte, static_cast<size_t>(n));
}

// The keys in the order of insertion: drawn as the execution run draws its
// data file, sorted as its sort sorts the file.
std::vector<TCleEtude> Cles(const TOptionsEtude& o) {
  std::vector<uint16_t> rang(static_cast<size_t>(o.NbClients) + 1);
  {
    std::vector<int> parTexte(static_cast<size_t>(o.NbClients));
    for (int c = 1; c <= o.NbClients; ++c) parTexte[static_cast<size_t>(c - 1)] = c;
    std::sort(parTexte.begin(), parTexte.end(),
              [](int a, int b) { return std::to_string(a) < std::to_string(b); });
    for (size_t r = 0; r < parTexte.size(); ++r) rang[static_cast<size_t>(parTexte[r])] = static_cast<uint16_t>(r);
  }
  std::vector<TCleEtude> cles(static_cast<size_t>(o.NbCles));
  TGenerateur g{o.Graine};
  char cle[LongueurCle];
  int client = 0, longueur = 0;
  for (TCleEtude& k : cles) {
    g.TirerLigne(client, cle, longueur, o.NbClients);
    k = TCleEtude{Empaqueter(cle, longueur), rang[static_cast<size_t>(client)], static_cast<uint16_t>(client)};
  }
  if (o.OrdreInsertion != InsertionsAleatoires) {
    auto avant = [](const TCleEtude& a, const TCleEtude& b) { return a.Cle != b.Cle ? a.Cle < b.Cle : a.Rang < b.Rang; };
    std::sort(cles.begin(), cles.end(), avant);
    // Equal lines are the same line: reversed, the ascending order is the
    // descending one.
    if (o.OrdreInsertion == InsertionsDecroissantes) std::reverse(cles.begin(), cles.end());
  }
  return cles;
}

// The engine's image of a study's client: 1..4 as in the execution run,
// then 6, 7, ...; image 5 is the converging client's.
int Image(int client) { return client < ClientConvergent ? client : client + 1; }

// The state of a fresh start when the study ends, however it ends.
struct TRemiseAZero {
  ~TRemiseAZero() { ReinitialiserEtat(); }
};

}  // namespace

void LancerEtude(const TOptionsEtude& o, const std::function<void(const TLigneEtude&)>& ligne,
                 const std::function<void(int64_t)>& avancer) {
  const std::vector<TCleEtude> cles = Cles(o);

  TRemiseAZero remise;
  ReinitialiserEtat();
  FixerLimites(TLimites{.CapaciteCase = o.CapaciteCase,
                        .MaxNoeuds = PlafondNoeuds,
                        .MaxIntervalles = PlafondIntervalles,
                        .MaxPile = PlafondPile});
  FixerClients(std::max(Image(o.NbClients), ClientConvergent));
  Etat.NbClients = o.NbClients;
  Etat.Reglages.NbClesGenerees = o.NbCles;
  Etat.Reglages.OrdreInsertion = o.OrdreInsertion;
  Etat.TypeExecution = RunExecution;
  CreerFichierBlocs();

  TCompteurs& c = Etat.Compteurs;
  TLigneEtude l;
  int64_t lectures = 0, ecritures = 0, faites = 0;
  auto debut = Horloge::now();
  auto remplir = [&](int64_t dansEchantillon) {
    l.Serveurs = Etat.DernierServeur + 1;
    const double places = static_cast<double>(o.CapaciteCase) * l.Serveurs;
    l.ChargementStockees = static_cast<double>(l.ClesStockees) * 100.0 / places;
    l.ChargementExecution = static_cast<double>(l.ClesInserees) * 100.0 / places;
    l.ClesEchantillon = dansEchantillon;
    l.Lectures = lectures;
    l.Ecritures = ecritures;
    l.Impasses = c.NbImpasses;
    l.Nils = c.NbNils;
    l.Multicast = c.NbMulticast;
    l.AlgoA = c.NbAlgoA;
    l.AlgoB = c.NbAlgoB;
    l.Transformations = c.NbTransformations;
    l.NoeudsTransferes = c.NbNoeudsTransferes;
    int64_t somme = 0;
    l.ImageMax = 0;
    for (int k = 1; k <= o.NbClients; ++k) {
      const int n = Etat.Clients[Image(k)].NbNoeuds;
      somme += n;
      l.ImageMax = std::max(l.ImageMax, n);
    }
    l.ImageMoyenne = static_cast<double>(somme) / o.NbClients;
    const auto maintenant = Horloge::now();
    l.DureeEchantillon = std::chrono::duration<double>(maintenant - debut).count();
    debut = maintenant;
    lectures = ecritures = 0;
  };
  // One key: inserted (or addressed again) by an image, its reads and
  // writes summed, its missed address noted.
  char texte[LongueurCle];
  auto inserer = [&](int image, const TCleEtude& k) {
    InterrompreSiDemande();
    c.NbLectures = c.NbEcritures = 0;
    const int32_t corrections = c.NbAlgoA + c.NbImpasses + c.NbNils;
    InsererCle(image, Deballer(k.Cle, texte));
    lectures += c.NbLectures;
    ecritures += c.NbEcritures;
    if (c.NbAlgoA + c.NbImpasses + c.NbNils != corrections) ++l.Renvois;
    ++faites;
    if (avancer && (faites & 1023) == 0) avancer(faites);
  };

  const int64_t n = o.NbCles;
  int64_t depuis = 0;  // keys of the current sample
  for (int64_t i = 0; i < n; ++i) {
    const TCleEtude& k = cles[static_cast<size_t>(i)];
    inserer(Image(k.Client), k);
    ++depuis;
    l.ClesInserees = i + 1;
    l.ClesStockees = l.ClesInserees - c.NbClesExistantes;
    if (depuis == o.Echantillon || i + 1 == n) {
      remplir(depuis);
      ligne(l);
      depuis = 0;
    }
  }

  if (o.Convergence) {
    // The convergence run's client: a new image addresses every key once,
    // in the order of insertion; its corrections are noted with the count
    // of keys it has addressed.
    ImageInitiale(Etat.Clients[ClientConvergent]);
    c.NbClesInserees = 0;
    Etat.DerniereLigneConvergence = 0;
    Etat.PointsConvergence.clear();
    const int32_t transformations = c.NbTransformations;
    for (int64_t i = 0; i < n; ++i) {
      c.NbClesInserees += 1;
      inserer(ClientConvergent, cles[static_cast<size_t>(i)]);
    }
    remplir(n);
    l.PhaseConvergence = true;
    l.ConvCles = n;
    l.ConvDerniereCorrection = Etat.DerniereLigneConvergence;
    l.ConvCorrections = c.NbTransformations - transformations;
    l.ConvNoeuds = Etat.Clients[ClientConvergent].NbNoeuds;
    ligne(l);
  }
  if (avancer) avancer(faites);
}

}  // namespace balsorine
