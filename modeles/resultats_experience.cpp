// SPDX-License-Identifier: GPL-3.0-or-later
#include "modeles/resultats_experience.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "modeles/lecteur_resultats.h"

namespace balsorine {

namespace {

using csv::Entier;
using csv::Enregistrement;
using csv::Reel;
using csv::Refuser;

// The cells of one order and key count, over all seeds. Cellules includes the stopped ones. Each
// measure has its own sum, because a stopped cell may give some measures and lack others.
struct Case {
  int Cellules = 0, Arretees = 0;
  std::array<csv::Somme, NbMesures> Sommes{};
};

}  // namespace

ResultatsExperience ResultatsExperience::Lire(const std::filesystem::path& chemin) {
  return csv::LireFichier(chemin, [](csv::Lecteur& l, const std::string& nom) { return Analyser(l, nom); });
}

ResultatsExperience ResultatsExperience::Analyser(std::string_view contenu, const std::string& nom) {
  csv::Lecteur lecteur(contenu, nom);
  return Analyser(lecteur, nom);
}

// Checks and adds up the rows first, one cell each, then turns the sums into one series per order.
// Any malformed row refuses the whole file, except a last line cut short.
ResultatsExperience ResultatsExperience::Analyser(csv::Lecteur& lecteur, const std::string& nom) {
  const csv::Colonnes colonnes(lecteur, nom, "de résultats d'expérience");
  const auto colonne = [&](const char* n) { return colonnes.Exiger(n); };
  const size_t cCles = colonne("cles"), cOrdre = colonne("ordre"), cGraine = colonne("graine");
  const size_t cStatut = colonne("statut");
  const size_t cServeurs = colonne("serveurs"), cChargement = colonne("chargement"), cMulticast = colonne("multicast");
  const size_t cAlgoA = colonne("algo_a"), cAlgoB = colonne("algo_b");
  ResultatsExperience r;
  r.avecConvergence_ = colonnes.A("conv_transformations");
  // The 0 is never used as a column: the only reading of cConv is behind the same flag.
  const size_t cConv = r.avecConvergence_ ? colonne("conv_transformations") : 0;

  // The order comes first in the key so that all the key counts of one order follow each other,
  // which the building of the series depends on.
  std::map<std::pair<int, int>, Case> cases;  // (order, key count)
  std::map<std::tuple<int, int, uint32_t>, int> vues;  // cell -> its line
  std::set<int> valeursCles;
  std::set<uint32_t> graines;
  std::set<int> ordres;

  for (Enregistrement e; lecteur.Prochain(e);) {
    const int l = e.Ligne;
    // A last line with too few fields and no line end is a file cut short
    // while it was written: the cells before it are shown, the file said
    // to be cut.
    if (lecteur.SansFinDeLigne() && r.nbCellules_ > 0 && e.Champs.size() < colonnes.Nombre()) {
      // Needs a cell before it: a file whose only row is short is refused instead.
      r.coupe_ = true;
      break;
    }
    if (e.Champs.size() != colonnes.Nombre())
      Refuser(nom, l, std::to_string(e.Champs.size()) + " champs au lieu de " + std::to_string(colonnes.Nombre()));
    const auto& c = e.Champs;

    const std::optional<long long> cles = Entier(c[cCles]);
    // Bounded by int, so the cast to n below is exact, and at least 1, since n divides the
    // measures per thousand keys.
    if (!cles || *cles < 1 || *cles > std::numeric_limits<int>::max())
      Refuser(nom, l, "nombre de clés « " + c[cCles] + " » incorrect");
    const auto o = std::find_if(std::begin(NomsOrdresCsv), std::end(NomsOrdresCsv),
                                [&](const char* n) { return c[cOrdre] == n; });
    if (o == std::end(NomsOrdresCsv))
      Refuser(nom, l, "ordre « " + c[cOrdre] + " » inconnu (aleatoires, croissant ou decroissant)");
    const int ordre = static_cast<int>(o - std::begin(NomsOrdresCsv));
    const std::optional<long long> graine = Entier(c[cGraine]);
    if (!graine || *graine < 0 || *graine > std::numeric_limits<uint32_t>::max())
      Refuser(nom, l, "graine « " + c[cGraine] + " » incorrecte");
    if (c[cStatut].empty()) Refuser(nom, l, "statut vide");
    const int n = static_cast<int>(*cles);
    const uint32_t s = static_cast<uint32_t>(*graine);
    // A cell given twice would count double in its means; deja holds the line of the first one.
    const auto [deja, nouvelle] = vues.emplace(std::make_tuple(n, ordre, s), l);
    if (!nouvelle)
      Refuser(nom, l, "la cellule de " + std::to_string(n) + " clés, ordre " + NomsOrdresCsv[ordre] + ", graine " +
                          std::to_string(s) + " figure déjà à la ligne " + std::to_string(deja->second));
    // Any other text is taken as the reason for a stop.
    const bool ok = c[cStatut] == "ok";

    Case& cs = cases[{ordre, n}];
    ++cs.Cellules;
    ++r.nbCellules_;
    valeursCles.insert(n);
    graines.insert(s);
    ordres.insert(ordre);
    if (!ok) {
      ++cs.Arretees;
      ++r.nbArretees_;
      // Stops are gathered by the exact text of their status, in the order in which each text
      // first appears. The search is linear, which suits a few distinct reasons.
      auto a = std::find_if(r.arrets_.begin(), r.arrets_.end(), [&](const Arret& x) { return x.Statut == c[cStatut]; });
      // insert returns the place of the new entry, so a stays valid even if the vector has moved
      // its contents.
      if (a == r.arrets_.end()) a = r.arrets_.insert(r.arrets_.end(), Arret{c[cStatut], {}});
      a->Cellules.push_back({n, ordre, s, l});
    }

    // The measures: an empty column is a step that did not complete, which
    // only a stopped cell may have.
    auto mesure = [&](Mesure m, size_t col, bool entier, bool parMille) {
      const std::string& t = c[col];
      if (t.empty()) {
        if (ok) Refuser(nom, l, "colonne « " + colonnes.Nom(col) + " » vide dans une cellule aboutie");
        return;
      }
      std::optional<double> v;
      if (entier) {
        if (const std::optional<long long> i = Entier(t); i && *i >= 0) v = static_cast<double>(*i);
      } else {
        v = Reel(t);
      }
      if (!v) Refuser(nom, l, "colonne « " + colonnes.Nom(col) + " » : « " + t + " » n'est pas un nombre");
      // 50 multicasts for 20000 keys add 2.5. The division is per cell, before the mean over the
      // seeds.
      cs.Sommes[static_cast<size_t>(m)].Ajouter(parMille ? *v * 1000 / n : *v);
    };
    mesure(Mesure::Chargement, cChargement, false, false);
    mesure(Mesure::Serveurs, cServeurs, true, false);
    mesure(Mesure::MulticastsParMille, cMulticast, true, true);
    mesure(Mesure::AlgoAParMille, cAlgoA, true, true);
    mesure(Mesure::AlgoBParMille, cAlgoB, true, true);
    if (r.avecConvergence_) mesure(Mesure::ConvTransformations, cConv, true, false);
  }

  for (const auto& [cle, cs] : cases) {
    const auto [ordre, n] = cle;
    // Comparing with the last series is enough, because the map delivers the orders one after
    // another.
    if (r.series_.empty() || r.series_.back().Ordre != ordre) r.series_.push_back({ordre, {}});
    PointResultats p;
    p.Cles = n;
    p.Cellules = cs.Cellules;
    p.Arretees = cs.Arretees;
    bool valeur = false;
    for (size_t m = 0; m < NbMesures; ++m) {
      p.Mesures[m] = cs.Sommes[m].Resumer();
      valeur = valeur || p.Mesures[m].N > 0;
    }
    // A point whose cells all stopped before any measure is left out of the curve; those cells
    // remain in the totals and in arrets_.
    if (valeur) r.series_.back().Points.push_back(p);
  }
  // An order that lost all its points this way would leave an empty series.
  std::erase_if(r.series_, [](const SerieOrdre& s) { return s.Points.empty(); });
  // These counts come from every cell read, so they include key counts and orders with no point
  // drawn.
  r.nbValeursCles_ = static_cast<int>(valeursCles.size());
  r.nbGraines_ = static_cast<int>(graines.size());
  r.nbOrdres_ = static_cast<int>(ordres.size());
  return r;
}

}  // namespace balsorine
