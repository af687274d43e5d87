// SPDX-License-Identifier: GPL-3.0-or-later
// The grid of the experiment mode: its cells, the CSV row of one cell run in
// this process, the slices and the grid's canonical description.
#include "cli/experience.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <set>

#include "cli/actions.h"
#include "cli/etude.h"
#include "cli/services_console.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_texte.h"  // Reel
#include "runs/convergence.h"
#include "runs/execution.h"
#include "runs/options.h"
#include "runs/recherche.h"
#include "runs/verrou.h"

namespace balsorine::console {

namespace fs = std::filesystem;

// ---- one cell

namespace {

constexpr int NbColonnesExecution = 16;  // cles .. noeuds_client4
constexpr int NbColonnesEtude = 30;      // phase .. conv_noeuds, the columns of etude

std::string Entier(long long v) { return std::to_string(v); }
// A real as the statistics block writes it: 2 decimals (here with no padding).
std::string Decimal(double v) { return Reel(v, 0); }

}  // namespace

std::string ChampCsv(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + '"';
}

size_t NbColonnes(const Experience& x) {
  if (x.Etude) return NbColonnesEtude + 2;  // cles, statut
  return NbColonnesExecution + (x.Verifier ? 4 : 0) + (x.Convergence ? 3 : 0) + 1;
}

size_t NombreCellules(const OptionsGrille& g) {
  std::vector<size_t> tailles = {g.Cles.size(), g.Ordres.size(), g.Graines.size()};
  if (g.Etude) tailles.insert(tailles.end(), {g.Capacites.size(), g.Clients.size()});
  size_t n = 1;
  for (size_t t : tailles) {
    if (t != 0 && n > SIZE_MAX / t) return SIZE_MAX;
    n *= t;
  }
  return n;
}

std::vector<Cellule> Grille(const Experience& x) {
  std::vector<Cellule> g;
  if (x.Etude) {
    g.reserve(NombreCellules(x));
    for (int b : x.Capacites)
      for (int n : x.Cles)
        for (int o : x.Ordres)
          for (int k : x.Clients)
            for (uint32_t s : x.Graines)
              g.push_back({.Reglages = {},
                           .Graine = s,
                           .Etude = {.CapaciteCase = b,
                                     .NbCles = n,
                                     .OrdreInsertion = o,
                                     .NbClients = k,
                                     .Graine = s,
                                     .Echantillon = x.Echantillon.value_or((n + 99) / 100),
                                     .Convergence = x.Convergence}});
    return g;
  }
  g.reserve(NombreCellules(x));
  // A cell's folder that is not kept is removed unread: its servers need
  // no block file, which is most of what the cell would write. But for
  // --partition: the walk after each split reuses what it derived from the
  // servers the file's in-memory copy has not seen change, which the
  // servers held in memory do not offer, and the cell would take longer.
  const bool enMemoire = !x.Garder && !x.Partition;
  for (int n : x.Cles)
    for (int o : x.Ordres)
      for (uint32_t s : x.Graines)
        g.push_back({.Reglages = {.NbClesGenerees = n,
                                  .OrdreInsertion = o,
                                  .VerifArbres = x.Arbres,
                                  .VerifPartition = x.Partition,
                                  .VerifDoubles = x.Doubles,
                                  .ServeursEnMemoire = enMemoire},
                     .Graine = s,
                     .Etude = {}});
  return g;
}

std::string EnteteCsv(const Experience& x) {
  if (x.Etude) {
    std::string h = EnteteEtude();
    h.pop_back();
    return h + ",cles,statut\n";
  }
  std::string h =
      "cles,ordre,graine,serveurs,chargement,multicast,impasses,nils,algo_a,algo_b,transformations,"
      "noeuds_transferes,noeuds_client1,noeuds_client2,noeuds_client3,noeuds_client4";
  if (x.Verifier) h += ",acces_moyen_client1,acces_moyen_client2,acces_moyen_client3,acces_moyen_client4";
  if (x.Convergence) h += ",conv_transformations,conv_derniere_cle,conv_noeuds";
  return h + ",statut\n";
}

std::string NomCellule(const Cellule& c) {
  return "cles" + std::to_string(c.Reglages.NbClesGenerees) + "_" + NomsOrdres[c.Reglages.OrdreInsertion] + "_graine" +
         std::to_string(c.Graine);
}

std::string LigneCellule(const Experience& x, const Cellule& c, const fs::path& dossier) {
  std::vector<std::string> champs{Entier(c.Reglages.NbClesGenerees), NomsOrdres[c.Reglages.OrdreInsertion],
                                  Entier(c.Graine)};
  std::string statut = "ok";
  // A kept cell folder may be in use by another program at the same time.
  VerrouDossier verrou;
  try {
    PreparerDossier(dossier);
    if (!verrou.Prendre(dossier)) throw std::runtime_error(verrou.Message());
    Etat.Dossier = dossier;
    AppliquerReglages(c.Reglages);
    FixerGraine(c.Graine);
    // Each cell starts from a fresh state (ReinitialiserEtat below), which
    // has no services.
    InstallerServicesConsole();

    Executer();
    champs.push_back(Entier(Etat.DernierServeur + 1));
    champs.push_back(Decimal(Etat.Compteurs.Chargement));
    for (int32_t v :
         {Etat.Compteurs.NbMulticast, Etat.Compteurs.NbImpasses, Etat.Compteurs.NbNils, Etat.Compteurs.NbAlgoA,
          Etat.Compteurs.NbAlgoB, Etat.Compteurs.NbTransformations, Etat.Compteurs.NbNoeudsTransferes})
      champs.push_back(Entier(v));
    for (int k = 1; k <= NbClientsExecution; ++k) champs.push_back(Entier(Etat.Clients[k].NbNoeuds));

    if (x.Verifier) {
      Verifier();
      for (int k = 1; k <= NbClientsExecution; ++k) champs.push_back(Decimal(Etat.MoyennesAcces[k]));
    }

    if (x.Convergence) {
      Convergence();
      champs.push_back(Entier(Etat.Compteurs.NbTransformations));
      champs.push_back(Entier(Etat.DerniereLigneConvergence));
      champs.push_back(Entier(Etat.Clients[ClientConvergent].NbNoeuds));
    }
  } catch (const ArretFatal& e) {
    statut = e.TexteBoite;
  } catch (const ErreurES& e) {
    statut = e.what();
  } catch (const std::exception& e) {
    statut = e.what();
  }
  Etat.Signaler = nullptr;
  try {
    ReinitialiserEtat();
  } catch (const std::exception& e) {
    if (statut == "ok") statut = e.what();
  }

  champs.resize(NbColonnes(x) - 1);
  champs.push_back(statut);
  std::string ligne;
  for (size_t i = 0; i < champs.size(); ++i) {
    if (i) ligne += ',';
    ligne += ChampCsv(champs[i]);
  }
  return ligne + '\n';
}

namespace {

// The rows of one study, each with the study's key count and "ok"; a study
// stopped on its way keeps the rows it gave, then a row that says why.
std::string LignesEtudeCellule(const Experience& x, const Cellule& c, const std::string& prefixe) {
  const std::string fin = "," + std::to_string(c.Etude.NbCles) + ",ok\n";
  std::string t, statut;
  try {
    LancerEtude(c.Etude, [&](const TLigneEtude& l) {
      std::string r = LigneEtude(c.Etude, l);
      r.pop_back();
      t += prefixe;
      t += r;
      t += fin;
    });
  } catch (const ArretFatal& e) {
    statut = e.TexteBoite;
  } catch (const std::bad_alloc&) {
    statut = "Mémoire insuffisante pour cette étude";
  } catch (const std::exception& e) {
    statut = e.what();
  }
  if (!statut.empty()) t += prefixe + LigneEchec(x, c, statut);
  return t;
}

}  // namespace

std::string LignesCellule(const Experience& x, const Cellule& c, const fs::path& dossier, const std::string& prefixe) {
  if (x.Etude) return LignesEtudeCellule(x, c, prefixe);
  return prefixe + LigneCellule(x, c, dossier);
}

std::string LigneEchec(const Experience& x, const Cellule& c, const std::string& statut) {
  if (x.Etude) {
    // The phase left empty: no reader takes it for a row of the study.
    const TOptionsEtude& o = c.Etude;
    return "," + std::to_string(o.CapaciteCase) + "," + NomsOrdres[o.OrdreInsertion] + "," + std::to_string(o.Graine) + "," +
           std::to_string(o.NbClients) + std::string(NbColonnesEtude - 5, ',') + "," + std::to_string(o.NbCles) + "," +
           ChampCsv(statut) + "\n";
  }
  std::string l = std::to_string(c.Reglages.NbClesGenerees) + "," + NomsOrdres[c.Reglages.OrdreInsertion] + "," +
                  std::to_string(c.Graine);
  for (size_t i = 3; i + 1 < NbColonnes(x); ++i) l += ',';
  return l + "," + ChampCsv(statut) + "\n";
}

std::string TexteCellule(const Experience& x, const Cellule& c) {
  if (x.Etude) {
    const TOptionsEtude& o = c.Etude;
    return "(capacité " + std::to_string(o.CapaciteCase) + ", " + std::to_string(o.NbCles) + " clés, " +
           NomsOrdres[o.OrdreInsertion] + ", " + std::to_string(o.NbClients) + " clients, graine " +
           std::to_string(o.Graine) + ")";
  }
  return "(" + std::to_string(c.Reglages.NbClesGenerees) + " clés, " + NomsOrdres[c.Reglages.OrdreInsertion] +
         ", graine " + std::to_string(c.Graine) + ")";
}

bool LigneDeLaCellule(const Experience& x, const Cellule& c, const std::vector<std::string>& champs) {
  if (champs.size() != NbColonnes(x)) return false;
  if (x.Etude) {
    const TOptionsEtude& o = c.Etude;
    return champs[1] == std::to_string(o.CapaciteCase) && champs[2] == NomsOrdres[o.OrdreInsertion] &&
           champs[3] == std::to_string(o.Graine) && champs[4] == std::to_string(o.NbClients) &&
           champs[NbColonnesEtude] == std::to_string(o.NbCles);
  }
  return champs[0] == std::to_string(c.Reglages.NbClesGenerees) && champs[1] == NomsOrdres[c.Reglages.OrdreInsertion] &&
         champs[2] == std::to_string(c.Graine);
}

// ---- slices and the grid's identity

namespace {

std::string Joindre(const std::vector<std::string>& v) {
  std::string t;
  for (size_t i = 0; i < v.size(); ++i) t += (i ? "," : "") + v[i];
  return t;
}

// Seeds with the runs of consecutive values written as ranges.
std::string TexteGraines(const std::vector<uint32_t>& g) {
  std::vector<std::string> parts;
  for (size_t i = 0; i < g.size();) {
    size_t j = i;
    while (j + 1 < g.size() && g[j] != UINT32_MAX && g[j + 1] == g[j] + 1) ++j;
    parts.push_back(j > i ? std::to_string(g[i]) + "-" + std::to_string(g[j]) : std::to_string(g[i]));
    i = j + 1;
  }
  return Joindre(parts);
}

template <typename T>
std::optional<T> PremierRepete(const std::vector<T>& v) {
  std::set<T> vus;
  for (const T& e : v)
    if (!vus.insert(e).second) return e;
  return std::nullopt;
}

bool LireTaille(std::string_view t, size_t& v) {
  if (t.empty() || t.size() > 9) return false;
  v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + size_t(c - '0');
  }
  return true;
}

}  // namespace

Refus LireTranche(std::string_view texte, Tranche& t) {
  const size_t barre = texte.find('/');
  Tranche r;
  if (barre == std::string_view::npos || !LireTaille(texte.substr(0, barre), r.Numero) ||
      !LireTaille(texte.substr(barre + 1), r.Nombre) || r.Nombre < 1 || r.Nombre > MaxCellules || r.Numero < 1 ||
      r.Numero > r.Nombre)
    return "Tranche invalide « " + std::string(texte) + " » : donnez K/N, avec 1 ≤ K ≤ N ≤ " + std::to_string(MaxCellules) +
           " (par exemple 2/3).";
  t = r;
  return std::nullopt;
}

Refus ValeurRepetee(const Experience& x) {
  const std::string suite = " : chaque cellule de la grille ne tourne qu'une fois.";
  if (x.Etude)
    if (auto b = PremierRepete(x.Capacites)) return "Capacité répétée dans --capacites : « " + std::to_string(*b) + " »" + suite;
  if (auto n = PremierRepete(x.Cles)) return "Nombre de clés répété dans --cles : « " + std::to_string(*n) + " »" + suite;
  if (auto o = PremierRepete(x.Ordres)) return "Ordre répété dans --ordre : « " + std::string(NomsOrdres[*o]) + " »" + suite;
  if (x.Etude)
    if (auto k = PremierRepete(x.Clients))
      return "Nombre de clients répété dans --clients : « " + std::to_string(*k) + " »" + suite;
  if (auto g = PremierRepete(x.Graines)) return "Graine répétée dans --graines : « " + std::to_string(*g) + " »" + suite;
  return std::nullopt;
}

Refus LireGrilleEtudes(const TextesEtudes& t, OptionsGrille& grille) {
  OptionsGrille r = grille;
  r.Etude = true;
  if (Refus e = LireListeNombres("--capacites", t.Capacites.value_or(std::to_string(CapaciteCase)), MinCapaciteEtude,
                                 MaxCapaciteEtude, r.Capacites))
    return e;
  if (Refus e = LireListeNombres("--cles", t.Cles.value_or("10000"), 1, MaxClesEtude, r.Cles)) return e;
  if (Refus e = LireListeNombres("--clients", t.Clients.value_or(std::to_string(NbClientsExecution)), 1, MaxClientsEtude,
                                 r.Clients))
    return e;
  r.Echantillon.reset();
  if (t.Echantillon) {
    // One sample size for every study: at most the fewest keys of the grid.
    const int plus = *std::min_element(r.Cles.begin(), r.Cles.end());
    std::vector<int> p;
    if (LireListeNombres("--echantillon", *t.Echantillon, 1, plus, p) || p.size() != 1)
      return "--echantillon : donnez un entier de 1 à " + std::to_string(plus) +
             " (le plus petit nombre de clés de --cles) (reçu « " + *t.Echantillon + " »).";
    r.Echantillon = p.front();
  }
  grille = r;
  return std::nullopt;
}

namespace {

std::string TexteNombres(const std::vector<int>& v) {
  std::vector<std::string> t;
  for (int n : v) t.push_back(std::to_string(n));
  return Joindre(t);
}

}  // namespace

std::string DescriptionGrille(const Experience& x) {
  std::vector<std::string> cles, ordres;
  for (int n : x.Cles) cles.push_back(std::to_string(n));
  for (int o : x.Ordres) ordres.push_back(NomsOrdres[o]);
  if (x.Etude) {
    std::string d = "--etude --capacites " + TexteNombres(x.Capacites) + " --cles " + Joindre(cles) + " --ordre " +
                    Joindre(ordres) + " --clients " + TexteNombres(x.Clients) + " --graines " + TexteGraines(x.Graines);
    if (x.Echantillon) d += " --echantillon " + std::to_string(*x.Echantillon);
    if (x.Convergence) d += " --convergence";
    return d;
  }
  std::string d = "--cles " + Joindre(cles) + " --ordre " + Joindre(ordres) + " --graines " + TexteGraines(x.Graines) +
                  " --etapes executer" + (x.Verifier ? ",verifier" : "") + (x.Convergence ? ",convergence" : "");
  if (x.Arbres) d += " --arbres";
  if (x.Partition) d += " --partition";
  if (x.Doubles) d += " --doubles";
  return d;
}

Refus LireDescriptionGrille(std::string_view texte, OptionsGrille& grille) {
  std::vector<std::string_view> mots;
  for (size_t d = 0; d <= texte.size();) {
    size_t f = texte.find(' ', d);
    if (f == std::string_view::npos) f = texte.size();
    mots.push_back(texte.substr(d, f - d));
    d = f + 1;
  }
  OptionsGrille r;
  if (!mots.empty() && mots.front() == "--etude") {
    // A grid of studies: its lists, each once, then its switch.
    TextesEtudes t;
    bool ordres = false, graines = false;
    for (size_t i = 1; i < mots.size(); ++i) {
      const std::string_view m = mots[i];
      const bool valeur = i + 1 < mots.size();
      Refus refus;
      auto prendre = [&](std::optional<std::string>& v) {
        if (v || !valeur) return false;
        v = std::string(mots[++i]);
        return true;
      };
      if (m == "--capacites" && prendre(t.Capacites)) {
      } else if (m == "--cles" && prendre(t.Cles)) {
      } else if (m == "--clients" && prendre(t.Clients)) {
      } else if (m == "--echantillon" && prendre(t.Echantillon)) {
      } else if (m == "--ordre" && valeur && !ordres) {
        ordres = true, refus = LireListeOrdres(mots[++i], r.Ordres);
      } else if (m == "--graines" && valeur && !graines) {
        graines = true, refus = LireListeGraines(mots[++i], r.Graines);
      } else if (m == "--convergence" && !r.Convergence) {
        r.Convergence = true;
      } else {
        return "description de grille illisible (« " + std::string(m) + " »)";
      }
      if (refus) return refus;
    }
    if (!t.Capacites || !t.Cles || !t.Clients || !ordres || !graines) return "description de grille incomplète";
    if (Refus e = LireGrilleEtudes(t, r)) return e;
    if (NombreCellules(r) > MaxCellules) return "grille trop grande";
    grille = r;
    return std::nullopt;
  }
  bool cles = false, ordres = false, graines = false, etapes = false;
  for (size_t i = 0; i < mots.size(); ++i) {
    const std::string_view m = mots[i];
    const bool valeur = i + 1 < mots.size();
    Refus refus;
    if (m == "--cles" && valeur && !cles)
      cles = true, refus = LireListeCles(mots[++i], r.Cles);
    else if (m == "--ordre" && valeur && !ordres)
      ordres = true, refus = LireListeOrdres(mots[++i], r.Ordres);
    else if (m == "--graines" && valeur && !graines)
      graines = true, refus = LireListeGraines(mots[++i], r.Graines);
    else if (m == "--etapes" && valeur && !etapes)
      etapes = true, refus = LireEtapes(mots[++i], r.Verifier, r.Convergence);
    else if (m == "--arbres")
      r.Arbres = true;
    else if (m == "--partition")
      r.Partition = true;
    else if (m == "--doubles")
      r.Doubles = true;
    else
      return "description de grille illisible (« " + std::string(m) + " »)";
    if (refus) return refus;
  }
  if (!cles || !ordres || !graines || !etapes) return "description de grille incomplète";
  if (NombreCellules(r) > MaxCellules) return "grille trop grande";
  grille = r;
  return std::nullopt;
}

}  // namespace balsorine::console
