// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/etude.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <new>
#include <optional>
#include <string_view>

#include "cli/actions.h"
#include "cli/aide_actions.h"
#include "cli/arguments.h"
#include "cli/barre_progression.h"
#include "cli/sortie_csv.h"
#include "engine/erreurs.h"
#include "engine/fichier_texte.h"  // Reel
#include "runs/execution.h"

namespace balsorine::console {

namespace {

// Turns the words after "etude" into a TOptionsEtude, runs the study and writes each row it
// reports as a CSV line. LancerEtudeConsole first looks for a help option, then collects the
// options, checks their values and only then opens the output, so a refused command line touches
// no file. LancerEtude calls back for rows and for progress, which go to the CSV stream and to the
// bar on stderr. Whatever stops the study arrives as an exception and becomes a message and an
// exit status, with the output file abandoned.
constexpr const char* TexteAideEtude = R"(Utilisation :
  balsorine-cli etude [OPTIONS]

Une étude : les insertions de l'exécution à l'échelle des articles du
domaine, avec une capacité des cases à choisir et des arbres sans limite
pratique ; les serveurs sont en mémoire, aucun fichier de travail n'est
écrit. Une ligne CSV tous les P clés (et à la dernière) : les compteurs
depuis le début, les lectures et écritures de l'échantillon.

Options :
  --capacite B      capacité des cases, 4 à 10000 (4 par défaut)
  --cles N          nombre de clés insérées, 1 à 10000000 (10000 par défaut)
  --ordre ORDRE     aleatoires | croissant | decroissant (aleatoires)
  --clients K       clients qui insèrent, 1 à 1000 (4) ; le client de chaque
                    clé est tiré comme dans l'exécution, parmi K
  --graine S        graine du générateur de clés, 0 à 4294967295 (1)
  --echantillon P   une ligne toutes les P clés, 1 à N (N/100 arrondi au-dessus)
  --convergence     après les insertions, un nouveau client adresse toutes les
                    clés dans l'ordre d'insertion ; une dernière ligne
                    (phase convergence) donne sa convergence
  --sortie FICHIER  le CSV (par défaut, ou avec -, la sortie standard) ; le
                    fichier n'est remplacé qu'à la fin de l'étude
  -h, --aide, --help
                    cette aide

Avec --capacite 4 et au plus 3000 clés, les compteurs de la dernière ligne
sont ceux du bloc de statistiques de « d_notes.pas » de l'exécution de même
graine et de même ordre. Colonnes : docs/etude_csv.md. Une barre de
progression s'affiche sur la sortie d'erreur quand c'est un terminal.
Beaucoup d'études à la fois, en parallèle ou en tranches à fusionner :
balsorine-cli experience --etude (balsorine-cli experience --aide).

Statut de sortie : 0 étude faite ; 1 entrée refusée (rien n'est écrit) ;
2 erreur d'entrée-sortie sur --sortie, ou mémoire insuffisante ; 3 arrêt
fatal du moteur ; 128 + n après SIGHUP, SIGINT, SIGPIPE ou SIGTERM (n le
numéro du signal). Sauf 0, l'ancien fichier --sortie reste tel qu'il était.

Exemple :
  balsorine-cli etude --capacite 50 --cles 1000000 --echantillon 10000 --sortie c50.csv
)";

int Refuser(const std::string& message) {
  std::fprintf(stderr, "%s\n", TexteVisible(message).c_str());
  return Refuse;
}

// A whole number of min..max, decimal digits only.
std::optional<long long> Nombre(std::string_view t, long long min, long long max) {
  // Twelve digits at most keep v below 10^12, so the sum cannot overflow. Leading zeros count too:
  // thirteen characters are refused even if the number is small. The digit test below also refuses
  // signs and spaces.
  if (t.empty() || t.size() > 12) return std::nullopt;
  long long v = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < min || v > max) return std::nullopt;
  return v;
}

// Reads t into v, which keeps its old value on a refusal. The bounds must fit an int, since the
// accepted number is cast to one. apres is put right after the upper bound in the message, to say
// where that bound comes from.
Refus LireEntier(std::string_view option, std::string_view t, long long min, long long max, int& v,
                 const char* apres = "") {
  const std::optional<long long> n = Nombre(t, min, max);
  if (!n)
    return std::string(option) + " : donnez un entier de " + std::to_string(min) + " à " + std::to_string(max) +
           apres + " (reçu « " + std::string(t) + " »).";
  v = static_cast<int>(*n);
  return std::nullopt;
}

std::string Decimal(double v) { return Reel(v, 0); }

}  // namespace

// The limits and defaults in this text are typed by hand, while the checks use constants such as
// MaxClesEtude: a change to one must be repeated in the other.
const char* AideEtude() { return TexteAideEtude; }

// The 30 names must stay in the order in which LigneEtude appends its fields, as nothing else ties
// a value to its column.
std::string EnteteEtude() {
  return "phase,capacite,ordre,graine,clients,cles_inserees,cles_stockees,serveurs,chargement_cles_stockees,"
         "chargement_formule_execution,cles_echantillon,lectures_echantillon,ecritures_echantillon,lectures_par_cle,"
         "ecritures_par_cle,renvois,impasses,nils,multicast,algo_a,algo_b,transformations,noeuds_transferes,"
         "image_moyenne,image_max,duree_ms,conv_cles,conv_derniere_correction,conv_corrections,conv_noeuds\n";
}

std::string LigneEtude(const TOptionsEtude& o, const TLigneEtude& l) {
  // An average per key of the sample: 250 reads over 100 keys give 2.5. A sample without keys
  // gives 0 instead of a division by zero.
  auto parCle = [&](int64_t n) {
    return Decimal(l.ClesEchantillon ? static_cast<double>(n) / static_cast<double>(l.ClesEchantillon) : 0.0);
  };
  // The phase is the only field without a comma before it; champ puts one before each later field.
  std::string t = l.PhaseConvergence ? "convergence" : "insertion";
  auto champ = [&t](const std::string& s) {
    t += ',';
    t += s;
  };
  auto entier = [&](long long v) { champ(std::to_string(v)); };
  entier(o.CapaciteCase);
  // The order is used as an index, so it must be 0, 1 or 2.
  champ(NomsOrdres[o.OrdreInsertion]);
  entier(o.Graine);
  entier(o.NbClients);
  entier(l.ClesInserees);
  entier(l.ClesStockees);
  entier(l.Serveurs);
  champ(Decimal(l.ChargementStockees));
  champ(Decimal(l.ChargementExecution));
  entier(l.ClesEchantillon);
  entier(l.Lectures);
  entier(l.Ecritures);
  champ(parCle(l.Lectures));
  champ(parCle(l.Ecritures));
  entier(l.Renvois);
  entier(l.Impasses);
  entier(l.Nils);
  entier(l.Multicast);
  entier(l.AlgoA);
  entier(l.AlgoB);
  entier(l.Transformations);
  entier(l.NoeudsTransferes);
  champ(Decimal(l.ImageMoyenne));
  entier(l.ImageMax);
  champ(Decimal(l.DureeEchantillon * 1000.0));
  if (l.PhaseConvergence) {
    entier(l.ConvCles);
    entier(l.ConvDerniereCorrection);
    entier(l.ConvCorrections);
    entier(l.ConvNoeuds);
  } else {
    // Four empty fields stand for the conv_ columns, so that insertion rows have as many columns
    // as the convergence row.
    t += ",,,,";
  }
  t += '\n';
  return t;
}

int LancerEtudeConsole(const std::vector<std::string>& args) {
  // Help wins over errors elsewhere on the line: "--cles abc --aide" prints the help and returns
  // Fait. The scan does not tell options from their values, so "--sortie -h" asks for help too.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "-h" || a == "--aide" || a == "--help") {
      std::fputs(TexteAideEtude, stdout);
      return Fait;
    }
  }
  TOptionsEtude o;
  o.NbCles = 10000;
  std::optional<std::string> echantillon, sortie;
  const std::vector<std::string> avecValeur = {"--capacite", "--cles", "--ordre", "--clients",
                                               "--graine",   "--echantillon", "--sortie"};
  std::vector<std::pair<std::string, std::string>> valeurs;
  // This pass only sorts words into options and values, so an unknown option or a missing value is
  // refused before any value is checked.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--convergence") {
      o.Convergence = true;
      continue;
    }
    // Cuts at the first "=" only: "--sortie=a=b" gives the name --sortie and the value a=b.
    // Without "=", find returns npos and nom is the whole word.
    const std::string nom = a.substr(0, a.find('='));
    if (std::find(avecValeur.begin(), avecValeur.end(), nom) != avecValeur.end()) {
      std::string v;
      if (nom.size() < a.size()) {
        v = a.substr(nom.size() + 1);
      } else if (i + 1 < args.size()) {
        // The next word is taken as the value whatever it looks like, even another option's name,
        // and ++i keeps it from being read again.
        v = args[++i];
      } else {
        return Refuser(nom + " : valeur manquante.");
      }
      if (v.empty()) return Refuser(nom + " : valeur vide refusée.");
      valeurs.emplace_back(nom, v);
      continue;
    }
    if (!a.empty() && a[0] == '-') {
      std::vector<std::string> connues = avecValeur;
      connues.push_back("--convergence");
      connues.push_back("--aide");
      if (std::optional<std::string> proche = OptionProche(nom, connues))
        return Refuser(nom + " : vouliez-vous dire " + *proche + " ? (option inconnue ; balsorine-cli etude --aide)");
      return Refuser("Option inconnue « " + a + " » (balsorine-cli etude --aide).");
    }
    return Refuser("Argument inattendu « " + a + " » (balsorine-cli etude --aide).");
  }
  // The last value of an option counts, as on the rest of the command line.
  for (const auto& [nom, v] : valeurs) {
    // Each occurrence is checked, even one that a later one replaces: "--cles 0 --cles 5" is
    // refused.
    Refus r;
    if (nom == "--capacite") r = LireEntier(nom, v, MinCapaciteEtude, MaxCapaciteEtude, o.CapaciteCase);
    if (nom == "--cles") r = LireEntier(nom, v, 1, MaxClesEtude, o.NbCles);
    if (nom == "--clients") r = LireEntier(nom, v, 1, MaxClientsEtude, o.NbClients);
    if (nom == "--ordre") r = LireOrdre(v, o.OrdreInsertion);
    if (nom == "--graine") r = LireGraine(v, o.Graine);
    // Kept as text for now: its upper bound is the number of keys, which a later --cles may still
    // change.
    if (nom == "--echantillon") echantillon = v;
    if (nom == "--sortie") sortie = v;
    if (r) return Refuser(*r);
  }
  // A hundredth of the keys, rounded up: 10000 keys give 100, 150 give 2 and 1 gives 1, so the
  // period is never 0.
  o.Echantillon = (o.NbCles + 99) / 100;
  if (echantillon) {
    if (Refus r = LireEntier("--echantillon", *echantillon, 1, o.NbCles, o.Echantillon, " (le nombre de clés)"))
      return Refuser(*r);
  }
  // From here on, an empty sortie means standard output, for the stream as well as for the
  // messages and the final step.
  if (sortie && *sortie == "-") sortie.reset();

  SortieCsv fichier;
  std::FILE* flux = stdout;
  if (sortie) {
    std::string erreur;
    if (!fichier.Ouvrir(*sortie, erreur)) {
      std::fprintf(stderr, "%s\n", erreur.c_str());
      return ErreurEntreeSortie;
    }
    flux = fichier.Flux();
  }
  // The old --sortie is kept when a signal stops the study.
  ArreterALaCleSuivante({SIGHUP, SIGINT, SIGPIPE, SIGTERM});
  // Abandons the file before anything is reported, then flushes stdout so that rows already
  // written there come out before the message.
  auto echec = [&](const std::string& message, int statut) {
    fichier.Abandonner();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    return statut;
  };
  try {
    const std::string entete = EnteteEtude();
    std::fputs(entete.c_str(), flux);
    // At most five drawings a second: a study reports every key.
    BarreProgression barre(static_cast<int64_t>(o.NbCles) * (o.Convergence ? 2 : 1), "clés", ::isatty(STDERR_FILENO) != 0,
                           std::chrono::milliseconds(200));
    LancerEtude(
        o, [&](const TLigneEtude& l) { std::fputs(LigneEtude(o, l).c_str(), flux); },
        [&](int64_t faites) { barre.Dessiner(faites); });
  } catch (const Interruption& e) {
    // The status follows the shell's convention: SIGINT, number 2, gives 130.
    return echec("Étude interrompue par le signal " + std::to_string(e.Signal) +
                     (sortie ? " : le fichier « " + *sortie + " » n'est pas changé." : "."),
                 128 + e.Signal);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so its handler must stay ahead of the general
    // one to keep its own message.
    return echec("Mémoire insuffisante pour cette étude" +
                     (sortie ? std::string(" : le fichier « ") + *sortie + " » n'est pas changé." : std::string(".")),
                 ErreurEntreeSortie);
  } catch (const ArretFatal& e) {
    return echec(e.TexteBoite, ArretMoteur);
  } catch (const std::exception& e) {
    return echec(std::string("Erreur : ") + e.what(), ErreurEntreeSortie);
  }
  // A study that ran to its end still returns ErreurEntreeSortie if this last step on the results
  // fails.
  return TerminerResultats(fichier, sortie.has_value()) ? Fait : ErreurEntreeSortie;
}

}  // namespace balsorine::console
