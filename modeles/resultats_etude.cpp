// SPDX-License-Identifier: GPL-3.0-or-later
#include "modeles/resultats_etude.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "modeles/lecteur_resultats.h"

namespace balsorine {

namespace {

using csv::Enregistrement;
using csv::Refuser;

// The columns that name the kind: only a study has the first, only an
// experiment the second.
constexpr const char* ColonneEtude = "cles_inserees";
// A grid of studies has this column too, where it holds the study's key count. Its presence alone
// therefore doesn't prove that a file is an experiment.
constexpr const char* ColonneExperience = "cles";

std::string PasUnFichierDeResultats(const std::string& nom) {
  return "Le fichier « " + nom +
         " » n'est ni un fichier de résultats d'expérience (balsorine-cli experience) ni celui d'une étude "
         "(balsorine-cli etude) : son en-tête n'a ni la colonne « cles » ni la colonne « cles_inserees ».";
}

// Takes one record, the header, and decides from its column names alone, so no row is checked
// here. An empty file gets its own message, since it has no header to judge.
SorteResultats Sorte(csv::Lecteur& lecteur, const std::string& nom) {
  Enregistrement entete;
  if (!lecteur.Prochain(entete))
    throw ErreurResultats("Le fichier « " + nom +
                          " » est vide : ce n'est ni un fichier de résultats d'expérience ni celui d'une étude.");
  const auto a = [&](const char* colonne) {
    return std::find(entete.Champs.begin(), entete.Champs.end(), colonne) != entete.Champs.end();
  };
  // The study's column must be tested first. A grid of studies has both "cles_inserees" and
  // "cles", and the other order would class it as an experiment.
  if (a(ColonneEtude)) return SorteResultats::Etude;
  if (a(ColonneExperience)) return SorteResultats::Experience;
  throw ErreurResultats(PasUnFichierDeResultats(nom));
}

// The sums of one group of rows: per key count, per measure.
struct SommesGroupe {
  // The distinct seeds, kept sorted by the set, so that the group's list comes out in increasing
  // order.
  std::set<uint32_t> Graines;
  // Keyed by the keys inserted, so walking the map gives the points in increasing key count. Each
  // array is indexed by the value of MesureEtude and must keep NbMesuresEtude slots.
  std::map<long long, std::array<csv::Somme, NbMesuresEtude>> Points;
  // Fed by convergence rows only, and kept per group rather than per key count.
  csv::Somme Serveurs, Cles, Derniere, Corrections, Noeuds;
};

// A round step (1, 2 or 5 times a power of ten) that cuts [0, max] into at
// most about n parts.
double PasRond(double max, int n) {
  // Needs max > 0, because the logarithm of zero has no finite value; Graduer sees to it before
  // each call.
  const double brut = max / n;
  const double p = std::pow(10.0, std::floor(std::log10(brut)));
  // The first round step not below the raw one wins. For max 100 and n 5 the raw step is 20 and p
  // is 10, so f = 2 gives 20. The 1e-9 margin keeps a raw step that rounding left a hair above 20
  // from jumping to 50.
  for (const double f : {1.0, 2.0, 5.0})
    if (brut <= f * p * (1 + 1e-9)) return f * p;
  // Reached when the raw step is above 5 p: a raw step of 7 gives 10.
  return 10 * p;
}

// From 0 to a round value a little above the greatest (to plafond, when
// given and the values stay under it), or from a power of ten at or below
// the least positive value to one at or above the greatest.
void Graduer(AxeEtude& axe, double min, double max, double plafond = 0) {
  // Reads axe.Log, so the caller must choose the scale before calling.
  axe.Graduations.clear();
  if (axe.Log) {
    // Without a positive least value there is no logarithm to take; the axis falls back to the
    // decade from 1 to 10.
    if (!(min > 0)) min = 1, max = 10;
    // The margins keep an exact power of ten on its own mark when log10 lands slightly off. Keys
    // from 1000 to 250000 give bas 3 and haut 6, so the marks are 1000, 10000, 100000 and 1000000.
    const double bas = std::floor(std::log10(min) + 1e-9);
    double haut = std::ceil(std::log10(max) - 1e-9);
    // When every value is the same power of ten, both ends meet; one more decade keeps the axis
    // from having zero width.
    if (haut <= bas) haut = bas + 1;
    axe.Min = std::pow(10.0, bas);
    axe.Max = std::pow(10.0, haut);
    for (double e = bas; e <= haut; ++e) axe.Graduations.push_back(std::pow(10.0, e));
    return;
  }
  // No positive value at all: an arbitrary range of 10 keeps PasRond away from the logarithm of
  // zero.
  if (!(max > 0)) max = 10;
  // A load of at most 72 with a ceiling of 100 gives an axis from 0 to 100 in steps of 20. A
  // single value above the ceiling drops it, and the axis then follows the values: 120 gives a
  // step of 50 and an end at 150.
  const bool plafonne = plafond > 0 && max <= plafond;
  const double pas = PasRond(plafonne ? plafond : max * 1.05, 5);
  axe.Min = 0;
  // The 5 % of headroom keeps the greatest value off the top edge. For max 10 the target is 10.5
  // and the step 5, so the axis ends at 15. A ceiling is used as it is, so it must be a multiple
  // of its step for the last mark to fall on it.
  axe.Max = plafonne ? plafond : std::ceil(max * 1.05 / pas - 1e-9) * pas;
  // Each mark is k times the step rather than a running sum, so rounding errors don't pile up. The
  // margin keeps the last mark when its product lands just above Max.
  for (int k = 0; k * pas <= axe.Max * (1 + 1e-9); ++k) axe.Graduations.push_back(k * pas);
}

}  // namespace

SorteResultats SorteDuFichier(const std::filesystem::path& chemin) {
  return csv::LireFichier(chemin, Sorte);
}

SorteResultats SorteDuContenu(std::string_view contenu, const std::string& nom) {
  csv::Lecteur lecteur(contenu, nom);
  return Sorte(lecteur, nom);
}

ResultatsEtude ResultatsEtude::Lire(const std::filesystem::path& chemin) {
  return csv::LireFichier(chemin, [](csv::Lecteur& l, const std::string& nom) { return Analyser(l, nom); });
}

ResultatsEtude ResultatsEtude::Analyser(std::string_view contenu, const std::string& nom) {
  csv::Lecteur lecteur(contenu, nom);
  return Analyser(lecteur, nom);
}

// Both public entries end here. Columns are looked up by name before the rows are read, so their
// order in the file is free. Each row is then checked and added to its group's sums; the groups
// are summarised after the last row, and the charts laid out from them.
ResultatsEtude ResultatsEtude::Analyser(csv::Lecteur& lecteur, const std::string& nom) {
  const csv::Colonnes colonnes(lecteur, nom, "d'étude");
  const auto colonne = [&](const char* n) { return colonnes.Exiger(n); };
  const size_t cPhase = colonne("phase"), cCapacite = colonne("capacite"), cOrdre = colonne("ordre");
  const size_t cGraine = colonne("graine"), cClients = colonne("clients"), cCles = colonne(ColonneEtude);
  const size_t cServeurs = colonne("serveurs"), cChargement = colonne("chargement_cles_stockees");
  const size_t cEchantillon = colonne("cles_echantillon"), cLectures = colonne("lectures_echantillon");
  const size_t cEcritures = colonne("ecritures_echantillon");
  const size_t cAlgoA = colonne("algo_a"), cAlgoB = colonne("algo_b");
  const size_t cImageMoyenne = colonne("image_moyenne"), cImageMax = colonne("image_max");
  // The convergence's columns are needed only by a convergence row.
  const auto facultative = [&](const char* n) { return colonnes.Chercher(n); };
  const std::optional<size_t> cConvCles = facultative("conv_cles"), cConvDerniere = facultative("conv_derniere_correction");
  const std::optional<size_t> cConvCorrections = facultative("conv_corrections"), cConvNoeuds = facultative("conv_noeuds");
  // A grid of studies adds the study's key count and its status.
  const std::optional<size_t> cClesEtude = facultative(ColonneExperience), cStatut = facultative("statut");

  ResultatsEtude r;
  // (capacity, order, clients, study key count) -> its sums.
  std::map<std::tuple<int, int, int, long long>, SommesGroupe> groupes;
  // A row of a study: (capacity, order, clients, seed, study key count, convergence, keys) -> its line.
  std::map<std::tuple<int, int, int, uint32_t, long long, bool, long long>, int> vues;
  // One entry per seed of each group, whatever its number of rows; its size is the number of
  // studies.
  std::set<std::tuple<int, int, int, uint32_t, long long>> etudes;
  // The values met in the whole file. Their counts decide which details the labels must name, so
  // no label can be written before the last row is read.
  std::set<int> capacites, ordres, clients;
  std::set<long long> clesEtudes;
  std::set<uint32_t> graines;

  for (Enregistrement e; lecteur.Prochain(e);) {
    const int l = e.Ligne;
    // A last line with too few fields and no line end: a file cut short
    // while it was written.
    if (lecteur.SansFinDeLigne() && r.nbLignes_ > 0 && e.Champs.size() < colonnes.Nombre()) {
      // Requires at least one row already counted; otherwise the short line is refused below. Rows
      // of stopped studies don't raise nbLignes_ and so don't count here.
      r.coupe_ = true;
      break;
    }
    // Once this holds, every column index taken from the header is valid in this row, which the
    // unchecked c[...] below depend on.
    if (e.Champs.size() != colonnes.Nombre())
      Refuser(nom, l, std::to_string(e.Champs.size()) + " champs au lieu de " + std::to_string(colonnes.Nombre()));
    const auto& c = e.Champs;

    // A whole number in [min, max], or the line refused naming its column.
    const auto entier = [&](size_t col, long long min, long long max) {
      // An unreadable number and one out of range are refused alike. The return below relies on
      // Refuser not coming back, since v may be empty.
      const std::optional<long long> v = csv::Entier(c[col]);
      if (!v || *v < min || *v > max)
        Refuser(nom, l, "colonne « " + colonnes.Nom(col) + " » : « " + c[col] + " » n'est pas un nombre entier de " +
                            std::to_string(min) + " à " + std::to_string(max));
      return *v;
    };
    const auto reel = [&](size_t col) {
      const std::optional<double> v = csv::Reel(c[col]);
      if (!v || *v < 0) Refuser(nom, l, "colonne « " + colonnes.Nom(col) + " » : « " + c[col] + " » n'est pas un nombre");
      return *v;
    };

    // A study of a grid that stopped: its identity and the stop, nothing
    // else; the rows it gave before are drawn.
    if (c[cPhase].empty() && cStatut && !c[*cStatut].empty() && c[*cStatut] != "ok") {
      // Handled before the checks on phase and numbers, which such a row would fail. Its fields
      // are copied as text without being parsed, and it counts neither as a row nor as a study. An
      // empty phase with no stop in the status goes on to be refused as unknown.
      std::string arret = "capacité " + c[cCapacite] + ", " + c[cOrdre] + ", " + c[cClients] + " clients, graine " +
                          c[cGraine];
      if (cClesEtude) arret += ", " + c[*cClesEtude] + " clés";
      r.arrets_.push_back(arret + " : " + c[*cStatut]);
      continue;
    }
    const bool convergence = c[cPhase] == "convergence";
    if (!convergence && c[cPhase] != "insertion")
      Refuser(nom, l, "phase « " + c[cPhase] + " » inconnue (insertion ou convergence)");
    const auto o = std::find_if(std::begin(NomsOrdresCsv), std::end(NomsOrdresCsv),
                                [&](const char* n) { return c[cOrdre] == n; });
    if (o == std::end(NomsOrdresCsv))
      Refuser(nom, l, "ordre « " + c[cOrdre] + " » inconnu (aleatoires, croissant ou decroissant)");
    // The position in NomsOrdresCsv is the order's code, "croissant" being 1. LibellesOrdres is
    // read with the same index, so the two tables must stay in step.
    const int ordre = static_cast<int>(o - std::begin(NomsOrdresCsv));
    constexpr long long Grand = std::numeric_limits<int>::max();
    const int capacite = static_cast<int>(entier(cCapacite, 1, Grand));
    // Read as a long long and bounded by the target type's greatest value, so the narrowing cast
    // loses nothing.
    const uint32_t graine = static_cast<uint32_t>(entier(cGraine, 0, std::numeric_limits<uint32_t>::max()));
    const int nbClients = static_cast<int>(entier(cClients, 1, Grand));
    // At least 1, because the corrections are divided by it.
    const long long cles = entier(cCles, 1, std::numeric_limits<long long>::max());
    const long long serveurs = entier(cServeurs, 1, std::numeric_limits<long long>::max());
    // 0 marks a file without the column. A value in the file is at least 1, so the two can't be
    // confused.
    const long long clesEtude = cClesEtude ? entier(*cClesEtude, 1, std::numeric_limits<long long>::max()) : 0;

    // The same row twice would weigh a seed double in the means. The phase is part of the key, so
    // a study may have an insertion row and a convergence row at the same key count. On a clash
    // emplace leaves the first entry alone, and deja gives the line to name.
    const auto [deja, nouvelle] =
        vues.emplace(std::make_tuple(capacite, ordre, nbClients, graine, clesEtude, convergence, cles), l);
    if (!nouvelle)
      Refuser(nom, l, std::string(convergence ? "la ligne de convergence" : "la ligne de " + std::to_string(cles) + " clés") +
                          " de l'étude de capacité " + std::to_string(capacite) + ", ordre " + NomsOrdresCsv[ordre] +
                          ", " + std::to_string(nbClients) + " clients, graine " + std::to_string(graine) +
                          (clesEtude ? ", " + std::to_string(clesEtude) + " clés" : std::string()) +
                          " figure déjà à la ligne " + std::to_string(deja->second));

    // The seed is left out of this key: it is what the means run over. The order of the tuple's
    // fields also sets the order of the groups, capacity first.
    SommesGroupe& g = groupes[{capacite, ordre, nbClients, clesEtude}];
    g.Graines.insert(graine);
    ++r.nbLignes_;
    etudes.emplace(capacite, ordre, nbClients, graine, clesEtude);
    clesEtudes.insert(clesEtude);
    capacites.insert(capacite);
    ordres.insert(ordre);
    clients.insert(nbClients);
    graines.insert(graine);

    if (convergence) {
      // An absent convergence column is an error only once a convergence row needs it, so a file
      // without such rows may omit all four.
      const auto conv = [&](const std::optional<size_t>& col, const char* n) {
        if (!col) Refuser(nom, l, std::string("une ligne de convergence, mais pas de colonne « ") + n + " »");
        return static_cast<double>(entier(*col, 0, std::numeric_limits<long long>::max()));
      };
      // A convergence row ends here: it adds nothing to Points, and its sample and correction
      // columns are not read.
      g.Serveurs.Ajouter(static_cast<double>(serveurs));
      g.Cles.Ajouter(conv(cConvCles, "conv_cles"));
      g.Derniere.Ajouter(conv(cConvDerniere, "conv_derniere_correction"));
      g.Corrections.Ajouter(conv(cConvCorrections, "conv_corrections"));
      g.Noeuds.Ajouter(conv(cConvNoeuds, "conv_noeuds"));
      continue;
    }

    // At least 1, as it divides the reads and writes below.
    const double echantillon = static_cast<double>(entier(cEchantillon, 1, std::numeric_limits<long long>::max()));
    const double lectures = static_cast<double>(entier(cLectures, 0, std::numeric_limits<long long>::max()));
    const double ecritures = static_cast<double>(entier(cEcritures, 0, std::numeric_limits<long long>::max()));
    const double corrections = static_cast<double>(entier(cAlgoA, 0, std::numeric_limits<long long>::max()) +
                                                   entier(cAlgoB, 0, std::numeric_limits<long long>::max()));
    // Rows of other seeds at the same key count add to this same array, which makes them one point
    // of the curve.
    auto& p = g.Points[cles];
    const auto ajouter = [&](MesureEtude m, double v) { p[static_cast<size_t>(m)].Ajouter(v); };
    ajouter(MesureEtude::Chargement, reel(cChargement));
    // With 300 reads and 200 writes for a sample of 100 keys, this adds 5 messages per key.
    ajouter(MesureEtude::Messages, (lectures + ecritures) / echantillon);
    ajouter(MesureEtude::Lectures, lectures / echantillon);
    ajouter(MesureEtude::Ecritures, ecritures / echantillon);
    // Divided by all the keys inserted, not by the sample, since the calls are counted from the
    // start: 30 calls at 20000 keys give 1.5.
    ajouter(MesureEtude::Corrections, corrections * 1000 / static_cast<double>(cles));
    ajouter(MesureEtude::ImageMoyenne, reel(cImageMoyenne));
    ajouter(MesureEtude::ImageMax, reel(cImageMax));
    ajouter(MesureEtude::Serveurs, static_cast<double>(serveurs));
  }

  for (const auto& [cle, s] : groupes) {
    const auto [capacite, ordre, nbClients, clesEtude] = cle;
    GroupeEtude g;
    g.Capacite = capacite;
    g.Ordre = ordre;
    g.Clients = nbClients;
    g.ClesEtude = clesEtude;
    g.Graines.assign(s.Graines.begin(), s.Graines.end());
    g.Libelle = "capacité " + std::to_string(capacite);
    // Order, client count and key count are named only when they vary over the whole file, even if
    // they don't vary within this capacity.
    if (ordres.size() > 1) g.Libelle += std::string(", ") + LibellesOrdres[ordre];
    if (clients.size() > 1) g.Libelle += ", " + std::to_string(nbClients) + (nbClients > 1 ? " clients" : " client");
    if (clesEtudes.size() > 1) g.Libelle += ", " + std::to_string(clesEtude) + " clés";
    for (const auto& [cles, sommes] : s.Points) {
      PointEtude p;
      p.Cles = cles;
      for (size_t m = 0; m < NbMesuresEtude; ++m) p.Mesures[m] = sommes[m].Resumer();
      g.Points.push_back(p);
    }
    // Filled by position: the order must be that of the fields of ConvergenceEtude.
    g.Convergence = {s.Serveurs.Resumer(), s.Cles.Resumer(), s.Derniere.Resumer(), s.Corrections.Resumer(),
                     s.Noeuds.Resumer()};
    r.groupes_.push_back(std::move(g));
  }
  r.nbEtudes_ = static_cast<int>(etudes.size());
  r.nbCapacites_ = static_cast<int>(capacites.size());
  r.nbGraines_ = static_cast<int>(graines.size());
  // Must come after the groups are complete, and only once: it reads groupes_ and appends to
  // graphiques_.
  r.Disposer();
  return r;
}

// The four charts. The key axis is logarithmic when the keys span more
// than a factor of 20 (a study's rows go from its sample to its key
// count); so are the corrections and the image sizes, whose values differ
// by orders of magnitude from one capacity to another. The load and the
// messages per key stay linear from 0: they are ratios in a narrow range;
// the load's axis ends at 100 %.
void ResultatsEtude::Disposer() {
  // One entry per chart. A null suffix leaves the curve with its group's label alone; the second
  // image curve needs "max" to be told apart.
  const struct {
    const char* titre;
    const char* nom;
    const char* axeY;
    bool logPossible;
    double plafond;  // the linear axis ends there when the values stay under it
    std::vector<std::pair<MesureEtude, const char*>> mesures;  // measure, suffix of the curve's name
  } graphiques[] = {
      {"Chargement des serveurs", "chargement", "Chargement (%)", false, 100, {{MesureEtude::Chargement, nullptr}}},
      {"Messages par clé insérée", "messages", "Lectures et écritures / clé", false, 0, {{MesureEtude::Messages, nullptr}}},
      {"Corrections d'image pour mille clés", "corrections", "Appels à A et B / 1000 clés", true, 0,
       {{MesureEtude::Corrections, nullptr}}},
      {"Taille des images des clients", "images", "Noeuds (moyenne ; tirets : la plus grande)", true, 0,
       {{MesureEtude::ImageMoyenne, nullptr}, {MesureEtude::ImageMax, "max"}}},
  };
  // 0 means that no point has been seen yet, which is unambiguous as key counts are at least 1.
  double xMin = 0, xMax = 0;
  for (const GroupeEtude& g : groupes_)
    for (const PointEtude& p : g.Points) {
      const double x = static_cast<double>(p.Cles);
      xMin = xMin > 0 ? std::min(xMin, x) : x;
      xMax = std::max(xMax, x);
    }
  for (const auto& d : graphiques) {
    GraphiqueEtude c;
    c.Titre = d.titre;
    c.Nom = d.nom;
    c.X.Titre = "Clés insérées";
    // From 1000 to 100000 keys the ratio is 100 and the axis is logarithmic; at exactly 20 it
    // stays linear. Testing xMin first avoids dividing by zero when there are no points.
    c.X.Log = xMin > 0 && xMax / xMin > 20;
    c.Y.Titre = d.axeY;
    double yMin = 0, yMax = 0;
    for (const auto& [m, suffixe] : d.mesures)
      for (const GroupeEtude& g : groupes_)
        for (const PointEtude& p : g.Points) {
          const Resume& v = p.De(m);
          if (v.N == 0) continue;
          // Zeros are left out of the least value, so one of them doesn't rule out a logarithmic
          // axis. The range covers every measure of the chart, as its curves share one axis, and
          // uses the extremes over the seeds rather than the means.
          if (v.Min > 0) yMin = yMin > 0 ? std::min(yMin, v.Min) : v.Min;
          yMax = std::max(yMax, v.Max);
        }
    c.Y.Log = d.logPossible && yMin > 0 && yMax / yMin > 20;
    Graduer(c.X, xMin, xMax);
    Graduer(c.Y, yMin, yMax, d.plafond);
    for (size_t i = 0; i < groupes_.size(); ++i) {
      const GroupeEtude& g = groupes_[i];
      for (const auto& [m, suffixe] : d.mesures) {
        CourbeEtude k;
        k.Groupe = i;
        k.Mesure = m;
        k.Nom = suffixe ? g.Libelle + ", " + suffixe : g.Libelle;
        k.Tirets = m == MesureEtude::ImageMax;
        k.EnLegende = !k.Tirets;
        // With a single seed the least and greatest values are equal, and the band would have no
        // height.
        k.Bande = m == MesureEtude::Chargement && g.Graines.size() > 1;
        for (size_t j = 0; j < g.Points.size(); ++j) {
          const Resume& v = g.Points[j].De(m);
          const double x = static_cast<double>(g.Points[j].Cles);
          // A zero has no place on a logarithmic axis. Only the mean is tested: seeds giving 0 and
          // 4 keep a point at 2 whose Min is 0.
          if (v.N == 0 || (c.Y.Log && v.Moyenne <= 0) || (c.X.Log && x <= 0)) continue;
          // j is the index in the group's Points, which differs from the index in this curve as
          // soon as a point has been skipped.
          k.Points.push_back({x, v.Moyenne, v.Min, v.Max, v.N, j});
        }
        // A group with only convergence rows, for instance, gives no curve.
        if (!k.Points.empty()) c.Courbes.push_back(std::move(k));
      }
    }
    graphiques_.push_back(std::move(c));
  }
}

}  // namespace balsorine
