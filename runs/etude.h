// SPDX-License-Identifier: GPL-3.0-or-later
// A study: the execution run's insertions at the scale of the field's
// papers, under limits of its own (a bucket capacity of 4 to 10 000 keys,
// tries without a practical bound), its servers in memory and no file
// written. Every P keys it gives a row of the counters; with Convergence, a
// new client then addresses every key once, as the convergence run does,
// and a last row gives its convergence.
//
// The keys are the execution run's for the same seed: the same generator,
// each key's client drawn among NbClients (4 as in the execution run), and
// for the sorted orders the order of the execution run's sort (by key, a
// key before its extensions, then by the client's number as text). With
// CapaciteCase 4 the counters at the last row are the execution run's.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/limites.h"

namespace balsorine {

// The study's ranges.
constexpr int MinCapaciteEtude = 4;
constexpr int MaxCapaciteEtude = PlafondCapacite;
constexpr int MaxClesEtude = 10000000;
constexpr int MaxClientsEtude = 1000;

struct TOptionsEtude {
  int CapaciteCase = balsorine::CapaciteCase;
  int NbCles = 1000;
  int OrdreInsertion = 0;  // a TOrdreInsertion
  int NbClients = balsorine::NbClientsExecution;
  uint32_t Graine = 1;
  int Echantillon = 100;  // a row every Echantillon keys, and one at the last key
  bool Convergence = false;
};

// One row. Counters are the run's totals up to the row; the rates are over
// the keys of the row's sample.
struct TLigneEtude {
  bool PhaseConvergence = false;  // false: the insertions' row
  int64_t ClesInserees = 0;       // keys inserted (generated) so far
  int64_t ClesStockees = 0;       // distinct keys stored: inserted less those found existing
  int Serveurs = 0;
  double ChargementStockees = 0;  // ClesStockees x 100 / (CapaciteCase x Serveurs)
  double ChargementExecution = 0;  // the execution run's formula: ClesInserees x 100 / (CapaciteCase x Serveurs)
  int64_t ClesEchantillon = 0;      // keys of this row's sample
  int64_t Lectures = 0;             // blocks read for the sample's keys (a multicast counts one)
  int64_t Ecritures = 0;            // blocks written for them
  int64_t Renvois = 0;              // keys whose first server addressed was not the right one
  int64_t Impasses = 0;
  int64_t Nils = 0;
  int64_t Multicast = 0;
  int64_t AlgoA = 0;
  int64_t AlgoB = 0;
  int64_t Transformations = 0;
  int64_t NoeudsTransferes = 0;
  double ImageMoyenne = 0;  // nodes of the inserting clients' images, mean
  int ImageMax = 0;         // and largest
  double DureeEchantillon = 0;  // seconds
  // The convergence row: keys the new client addressed, the line of the
  // last correction of its image (0 when none), its corrections and the
  // nodes of its image.
  int64_t ConvCles = 0;
  int64_t ConvDerniereCorrection = 0;
  int64_t ConvCorrections = 0;
  int ConvNoeuds = 0;
};

// Runs the study: Ligne is called for each row, Avancer after each key
// (its number of keys done, insertions then convergence, out of
// NbCles x (1 + Convergence)). SignalArret stops it at the next key
// (Interruption). The engine's state is left as at a fresh start, in the
// default set.
void LancerEtude(const TOptionsEtude& o, const std::function<void(const TLigneEtude&)>& ligne,
                 const std::function<void(int64_t)>& avancer = {});

}  // namespace balsorine
