// SPDX-License-Identifier: GPL-3.0-or-later
// balsorine-cli: the runs of the simulator without a window, for scripts and
// reproducible experiments. Everything on the command line is checked before
// anything runs.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/actions.h"
#include "cli/aide_actions.h"
#include "cli/arguments.h"
#include "cli/etude.h"
#include "cli/experience.h"
#include "cli/fusion.h"
#include "cli/services_console.h"
#include "balsorine/version.h"
#include "engine/erreurs.h"
#include "runs/options.h"

using namespace balsorine;
using namespace balsorine::console;

namespace {

// Turns the words of the command line into one launched mode and returns its exit code. main first
// hands fusionner and etude the rest of the line untouched; for the other modes one parser fills
// local texts and switches, with experience as a subcommand. The texts are then read one by one by
// the Lire functions into a Commande or an Experience, and the first refusal ends the program
// through Refuser. Help and empty values are looked for in the raw words before the parser runs.
// Only a fully read structure reaches ExecuterCommande or LancerExperience.
constexpr const char* Aide = R"(Utilisation :
  balsorine-cli [OPTIONS] ACTION [ACTION...]
  balsorine-cli experience [OPTIONS D'EXPÉRIENCE]
  balsorine-cli fusionner TRANCHE.csv... [--sortie FICHIER]
  balsorine-cli etude [OPTIONS D'ÉTUDE]
  balsorine-cli --aide [ACTION]

Options :
  --cles TEXTE      nombre de clés, vérifié comme le champ de la fenêtre
                    (1 à 3000) ; 100 par défaut
  --ordre ORDRE     aleatoires | croissant | decroissant ; aleatoires par défaut
  --trace           trace détaillée
  --arbres          vérification des arbres
  --partition       vérification de la partition
  --doubles         recherche des doubles
  --graine S        graine du générateur de clés (0 à 4294967295) au lieu de
                    l'horloge : mêmes options et actions, mêmes octets
  --dossier DOSSIER dossier de travail de tous les fichiers (créé s'il manque) ;
                    le dossier courant par défaut
  --evenements FICHIER
                    écrit les événements de tous les runs (parcours des images,
                    serveurs visités, algorithmes A et B, multicasts,
                    insertions, éclatements) en JSON Lines, UTF-8 ; le chemin
                    est pris tel quel (pas dans --dossier) ; - : la sortie
                    standard, sans les lignes des exécutions
  --silencieux      les lignes des exécutions ne sont pas affichées
                    (par défaut : une par ligne sur la sortie standard)
  -h, --aide, --help
                    cette aide, où que l'option soit sur la ligne (rien
                    n'est lancé) ; --aide ACTION ou ACTION --aide : l'aide de
                    l'action, avec un exemple
  --version         la version du programme
Une option qui attend une valeur la refuse vide (--graine= par exemple).
Sans --graine, la graine tirée de l'horloge est donnée sur la sortie d'erreur
(« Graine : N »).

Actions, dans l'ordre donné, dans un seul processus :
  executer          génère les clés et les insère (« Exécuter »)
  verifier          tous les clients cherchent toutes les clés (« Vérifier »)
  convergence       un cinquième client insère toutes les clés (« Convergence »)
  intervalle C TEXTE
                    requête à intervalle pour le client C (1 à 4), TEXTE de la
                    forme clé1-clé2 (coupé au premier tiret) ; un TEXTE qui
                    commence par un tiret se donne après --
  rapport           écrit le rapport clients / serveurs Cl_serv.pas
  suivre C CLE      le chemin de la clé CLE pour le client C (1 à 4 ; 5 après
                    une convergence), en phrases numérotées : le client cherche
                    la clé comme « Vérifier » (son image est corrigée, aucun
                    serveur ne change, aucun fichier n'est écrit) ; une clé de
                    plus de 7 lettres est cherchée par ses 7 premières
  verifier, convergence, intervalle, rapport et suivre demandent un executer
  avant eux.

Un seul programme Balsorine à la fois dans un dossier de travail : la commande
le garde pour elle jusqu'à sa fin, et une autre lancée sur le même dossier
pendant ce temps est refusée (statut 1).

Statut de sortie : 0 fait ; 1 entrée refusée ou dossier de travail déjà
utilisé (message sur la sortie d'erreur, rien n'est lancé) ; 2 erreur
d'entrée-sortie (le message nomme le fichier) ; 3 arrêt fatal du moteur (le
texte de la boîte d'erreur sur la sortie d'erreur) ; 128 + n après SIGTERM,
SIGINT ou SIGHUP, qui arrêtent la commande à la clé suivante (fichiers et
journal fermés sur des lignes entières).

Expérience (balsorine-cli experience --aide pour le détail) ; fusion des
tranches d'une expérience (balsorine-cli fusionner --aide) ; étude à grande
échelle (balsorine-cli etude --aide).
)";

// Gives back the exit code as well as printing, so that a check in main is a single return. The
// message goes to standard error and leaves standard output free for results.
int Refuser(const std::string& message) {
  // A refused argument may hold a CR or another control character.
  std::fprintf(stderr, "%s\n", TexteVisible(message).c_str());
  return Refuse;
}

// French text of the errors the argument library reports itself.
std::string TexteErreurArguments(const CLI::ParseError& e, bool experience) {
  // The kind of error is told by its name and the details are cut out of the library's English
  // text. If that wording differs, the code falls back to longer quotations and does not fail.
  const std::string quoi = e.what();
  const std::string nom = e.get_name();
  if (nom == "ArgumentMismatch") {
    // The option is what comes before the first colon: "--graine: ..." gives "--graine". Without a
    // colon, find returns npos and substr keeps the whole text.
    const std::string option = quoi.substr(0, quoi.find(':'));
    // The mode is passed along because an option such as --cles exists in both, with one number in
    // the normal mode and a list in experience. A null result leaves the message at "valeur
    // manquante".
    const char* valeur = ValeurAttendue(option, experience);
    return option + " : valeur manquante" + (valeur ? std::string(" ; donnez ") + valeur : std::string()) + ".";
  }
  if (nom == "ConversionError") {
    // A switch given a value: "Could not convert: --trace = oui".
    const std::string prefixe = "Could not convert: ";
    // rfind from position 0 is a test for "starts with". A text without the prefix is kept whole.
    const std::string v = quoi.rfind(prefixe, 0) == 0 ? quoi.substr(prefixe.size()) : quoi;
    // In "--trace = oui" the separator is found at 7: the name is the first 7 characters and the
    // value starts at 10, after the three characters of " = ".
    const size_t egal = v.find(" = ");
    if (egal != std::string::npos)
      return v.substr(0, egal) + " : cet interrupteur ne prend pas de valeur (reçu « " + v.substr(egal + 3) + " »).";
    return "Valeur refusée pour une option : « " + v + " ».";
  }
  if (nom == "ExtrasError") return "Argument inattendu (" + quoi + ").";
  return "Ligne de commande refusée (" + quoi + ").";
}

// What the parser did not place, but the "--" that ends the options.
std::vector<std::string> Reste(const CLI::App& app) {
  std::vector<std::string> reste;
  // remaining() called this way gives the leftovers of this parser alone, not those of its
  // subcommand, so main asks for the two lists separately.
  for (const std::string& r : app.remaining())
    if (r != "--") reste.push_back(r);
  return reste;
}

// The long names of a command's options, for the suggestion.
std::vector<std::string> NomsOptions(const CLI::App& app) {
  std::vector<std::string> noms;
  // The library keeps long names without their dashes, hence the prefix. The positional "actions"
  // has no long name and adds nothing, and the short -h is never suggested.
  for (const CLI::Option* o : app.get_options())
    for (const std::string& n : o->get_lnames()) noms.push_back("--" + n);
  return noms;
}

// The first argument the parser did not place: an unknown option, with the
// nearest option of the command when one is near.
std::string TexteReste(const std::vector<std::string>& reste, const CLI::App& app, const char* aide) {
  // The list must not be empty: the callers test that first.
  const std::string& r = reste.front();
  if (!r.empty() && r[0] == '-') {
    // The value is cut off so that only names are compared: "--grain=5" is looked up as "--grain".
    // Without an equals sign the whole word is used.
    const std::string nom = r.substr(0, r.find('='));
    if (std::optional<std::string> proche = OptionProche(nom, NomsOptions(app)))
      return nom + " : vouliez-vous dire " + *proche + " ? (option inconnue ; " + aide + ")";
    // The word is quoted whole here, value included, since it may be a text beginning with a dash
    // and not an option at all.
    return "Option inconnue « " + r + " » (" + aide + " ; un texte qui commence par un tiret se donne après --).";
  }
  return "Argument inattendu « " + r + " » (" + aide + ").";
}

}  // namespace

int main(int argc, char** argv) {
  // A file that outgrows the limit on file size (ulimit -f) fails to write
  // and is reported like a full disk, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // These two modes are recognised only as the very first word; after an option, the word goes to
  // the parser below. With nothing behind the mode name, both pointers are equal and the list is
  // empty.
  if (argc >= 2 && std::string(argv[1]) == "fusionner") return LancerFusion(std::vector<std::string>(argv + 2, argv + argc));
  if (argc >= 2 && std::string(argv[1]) == "etude") return LancerEtudeConsole(std::vector<std::string>(argv + 2, argv + argc));

  CLI::App app{"", "balsorine-cli"};
  // Removes the library's built-in help option. Its -h and --help would clash with the flag
  // declared below, and its text would be in English.
  app.set_help_flag();
  // Unknown words are collected and not thrown as an error, which lets TexteReste look for a near
  // option name.
  app.allow_extras();
  // A repeated option keeps its last value: "--graine 1 --graine 2" gives 2. The default applies
  // to options added afterwards and is inherited by subcommands created afterwards, so this must
  // stay ahead of them.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  bool aide = false;
  // The parser writes into these variables by reference, so they must live until it has run.
  // Values stay texts here so that the Lire functions judge them and word the refusals; a default
  // such as "100" goes through the same reading as a typed value.
  std::string cles = "100", ordre = "aleatoires", graine, dossier = ".", evenements;
  Commande commande;
  std::vector<std::string> mots;
  app.add_flag("-h,--aide,--help", aide);
  bool version = false;
  app.add_flag("--version", version);
  // The option pointers are kept for count(), which tells an option that was typed from one left
  // at its default.
  CLI::Option* const oCles = app.add_option("--cles", cles);
  CLI::Option* const oOrdre = app.add_option("--ordre", ordre);
  CLI::Option* const oTrace = app.add_flag("--trace", commande.Reglages.Trace);
  CLI::Option* const oArbres = app.add_flag("--arbres", commande.Reglages.VerifArbres);
  CLI::Option* const oPartition = app.add_flag("--partition", commande.Reglages.VerifPartition);
  CLI::Option* const oDoubles = app.add_flag("--doubles", commande.Reglages.VerifDoubles);
  CLI::Option* const oGraine = app.add_option("--graine", graine);
  CLI::Option* const oDossier = app.add_option("--dossier", dossier);
  CLI::Option* const oSilencieux = app.add_flag("--silencieux", commande.Silencieux);
  CLI::Option* const oEvenements = app.add_option("--evenements", evenements);
  // The options of the normal mode, refused before experience (the first
  // one given in this order is named).
  const CLI::Option* const optionsNormales[] = {oCles,    oOrdre,  oTrace,   oArbres,     oPartition,
                                                oDoubles, oGraine, oDossier, oSilencieux, oEvenements};
  // Takes the free words in their order, including the arguments of actions such as the client and
  // key of suivre; LireActions makes sense of them later.
  app.add_option("actions", mots);

  CLI::App* sousCommande = app.add_subcommand("experience");
  sousCommande->set_help_flag();
  sousCommande->allow_extras();
  bool aideExperience = false;
  Experience x;
  // Without options the grid is one cell: 100 keys, random order, seed 1, insertion only. These
  // are separate from the normal mode's variables because most of them hold lists.
  std::string xCles = "100", xOrdres = "aleatoires", xGraines = "1", xEtapes = "executer", xJobs, xSortie, xGarder;
  sousCommande->add_flag("-h,--aide,--help", aideExperience);
  CLI::Option* oXCles = sousCommande->add_option("--cles", xCles);
  sousCommande->add_option("--ordre", xOrdres);
  sousCommande->add_option("--graines", xGraines);
  CLI::Option* oEtapes = sousCommande->add_option("--etapes", xEtapes);
  CLI::Option* oXArbres = sousCommande->add_flag("--arbres", x.Arbres);
  CLI::Option* oXPartition = sousCommande->add_flag("--partition", x.Partition);
  CLI::Option* oXDoubles = sousCommande->add_flag("--doubles", x.Doubles);
  // A grid of studies.
  bool xEtude = false, xConvergence = false;
  std::string xCapacites, xClients, xEchantillon;
  sousCommande->add_flag("--etude", xEtude);
  CLI::Option* oCapacites = sousCommande->add_option("--capacites", xCapacites);
  CLI::Option* oClients = sousCommande->add_option("--clients", xClients);
  CLI::Option* oEchantillon = sousCommande->add_option("--echantillon", xEchantillon);
  CLI::Option* oConvergence = sousCommande->add_flag("--convergence", xConvergence);
  CLI::Option* oJobs = sousCommande->add_option("--jobs", xJobs);
  CLI::Option* oSortie = sousCommande->add_option("--sortie", xSortie);
  CLI::Option* oGarder = sousCommande->add_option("--garder", xGarder);
  std::string xTranche;
  CLI::Option* oTranche = sousCommande->add_option("--tranche", xTranche);

  // The help, and the options given an empty value, before the parser: it
  // stops at the first error it meets, and takes "--graine= executer" as a
  // seed "executer".
  const Survol survol = SurvolerLigne(std::vector<std::string>(argv + 1, argv + argc));
  if (survol.Aide) {
    // --aide ACTION, ACTION --aide: the help of the first word of the line.
    const char* texte = Aide;
    // The help of experience goes first, then that of the named subject; with neither, texte stays
    // the general help.
    if (survol.Experience) {
      texte = AideExperience();
    } else if (survol.Sujet) {
      if (*survol.Sujet == "fusionner") return LancerFusion({"--aide"});
      if (*survol.Sujet == "etude") {
        std::fputs(AideEtude(), stdout);
        return Fait;
      }
      texte = AideAction(*survol.Sujet);
      // A null text means that the word has no help of its own, and the request is refused instead
      // of showing the general help.
      if (!texte) return Refuser(RefusSujetAide(*survol.Sujet));
    }
    std::fputs(texte, stdout);
    return Fait;
  }
  if (survol.Vide) return Refuser(*survol.Vide);

  try {
    // Everything the library throws while parsing derives from ParseError, so a malformed line
    // ends as a refusal with French text.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return Refuser(TexteErreurArguments(e, survol.Experience));
  }
  // Tested before the leftovers and the values: "--version --inconnue" still prints the version,
  // but a line the parser itself rejects does not get here.
  if (version) {
    std::printf("balsorine-cli %s\n", VersionBalsorine);
    return Fait;
  }

  if (sousCommande->parsed()) {
    if (aideExperience) {
      std::fputs(AideExperience(), stdout);
      return Fait;
    }
    // The subcommand's leftovers are reported before those of the main parser, each with
    // suggestions from its own options and its own help command.
    if (!Reste(*sousCommande).empty()) return Refuser(TexteReste(Reste(*sousCommande), *sousCommande, "balsorine-cli experience --aide"));
    if (!Reste(app).empty()) return Refuser(TexteReste(Reste(app), app, "balsorine-cli --aide"));
    // count() is needed because the values prove nothing: "--cles 100 experience" is refused
    // although 100 is the default.
    for (const CLI::Option* o : optionsNormales)
      if (o->count() > 0)
        return Refuser("L'option " + o->get_name() + " ne s'emploie pas avant experience : donnez les options de l'expérience après le mot experience.");
    if (!mots.empty()) return Refuser("« experience » ne se combine pas avec des actions.");

    if (xEtude) {
      // Options that a study would have to ignore are refused with their reason. When several are
      // given, the first in this table is named.
      const std::pair<const CLI::Option*, const char*> horsEtude[] = {
          {oEtapes, "une étude fait ses insertions, et sa convergence avec --convergence"},
          {oXArbres, "une étude ne fait pas les vérifications des exécutions"},
          {oXPartition, "une étude ne fait pas les vérifications des exécutions"},
          {oXDoubles, "une étude ne fait pas les vérifications des exécutions"},
          {oGarder, "une étude n'écrit aucun fichier de travail"}};
      for (const auto& [o, raison] : horsEtude)
        if (o->count() > 0) return Refuser("L'option " + o->get_name() + " ne s'emploie pas avec --etude : " + raison + ".");
      // Only typed texts are passed on. xCles holds "100" for ordinary grids, and without the
      // count() test a study would receive it as if the user had asked for 100 keys.
      TextesEtudes t;
      if (oCapacites->count() > 0) t.Capacites = xCapacites;
      if (oXCles->count() > 0) t.Cles = xCles;
      if (oClients->count() > 0) t.Clients = xClients;
      if (oEchantillon->count() > 0) t.Echantillon = xEchantillon;
      if (Refus r = LireGrilleEtudes(t, x)) return Refuser(*r);
      x.Convergence = xConvergence;
    } else {
      // The reverse case: options that only make sense for studies are refused in an ordinary
      // grid, not silently dropped.
      for (const CLI::Option* o : {oCapacites, oClients, oEchantillon, oConvergence})
        if (o->count() > 0) return Refuser("L'option " + o->get_name() + " ne s'emploie qu'avec --etude (une grille d'études).");
      if (Refus r = LireListeCles(xCles, x.Cles)) return Refuser(*r);
    }
    if (Refus r = LireListeOrdres(xOrdres, x.Ordres)) return Refuser(*r);
    if (Refus r = LireListeGraines(xGraines, x.Graines)) return Refuser(*r);
    // LireEtapes is handed x.Convergence, which a study has already taken from its own switch.
    if (!x.Etude)
      if (Refus r = LireEtapes(xEtapes, x.Verifier, x.Convergence)) return Refuser(*r);
    if (oJobs->count() > 0) {
      if (Refus r = LireJobs(xJobs, x.Jobs)) return Refuser(*r);
    } else {
      // sysconf returns -1 when the number is unknown, which gives one job. The upper bound is
      // applied before the conversion to int, so the value fits.
      const long coeurs = ::sysconf(_SC_NPROCESSORS_ONLN);
      x.Jobs = coeurs < 1 ? 1 : coeurs > MaxJobs ? MaxJobs : static_cast<int>(coeurs);
    }
    // Counted once every list is read, since the size depends on them, and before --tranche is
    // read: the limit holds for the whole grid even when a slice of it is asked for.
    if (NombreCellules(x) > MaxCellules)
      return Refuser("Grille trop grande : au plus " + std::to_string(MaxCellules) + " cellules.");
    if (oSortie->count() > 0) {
      if (xSortie.empty()) return Refuser("L'option --sortie attend un nom de fichier.");
      // With "-" x.Sortie keeps its initial state, exactly as when the option is absent.
      if (xSortie != "-") x.Sortie = xSortie;  // "-": standard output
    }
    if (oGarder->count() > 0) {
      if (xGarder.empty()) return Refuser("L'option --garder attend un nom de dossier.");
      x.Garder = xGarder;
    }
    if (oTranche->count() > 0) {
      // Read into a local first, so x.EnTranche is set only by an accepted text.
      Tranche t;
      if (Refus r = LireTranche(xTranche, t)) return Refuser(*r);
      x.EnTranche = t;
    }
    // Placed after the last check of this mode: a refused line returns before the services are
    // installed.
    InstallerServicesConsole();
    return LancerExperience(x);
  }

  if (aide) {
    std::fputs(Aide, stdout);
    return Fait;
  }
  if (!Reste(app).empty()) return Refuser(TexteReste(Reste(app), app, "balsorine-cli --aide"));
  // This refusal is not printed as it is: MessageCles builds the message from it and from the text
  // typed.
  if (Refus r = LireNombreCles(cles, commande.Reglages.NbClesGenerees)) return Refuser(MessageCles(*r, cles));
  if (Refus r = LireOrdre(ordre, commande.Reglages.OrdreInsertion)) return Refuser(*r);
  // 0 is a valid seed, so a missing one cannot be marked by a value: commande.Graine is assigned
  // only when the option was given. Testing count() also sends an empty text to LireGraine, where
  // it would otherwise pass for no seed.
  if (!graine.empty() || oGraine->count() > 0) {
    uint32_t s = 0;
    if (Refus r = LireGraine(graine, s)) return Refuser(*r);
    commande.Graine = s;
  }
  // The default is ".", so an empty text can only come from the command line.
  if (dossier.empty()) return Refuser("L'option --dossier attend un nom de dossier.");
  commande.Dossier = dossier;
  if (oEvenements->count() > 0) {
    if (evenements.empty()) return Refuser("L'option --evenements attend un nom de fichier.");
    // Kept as typed and not joined to the working directory; "-" goes through too, and
    // JournalEvenements turns it into standard output.
    commande.Evenements = evenements;
  }
  // The last check: the actions are read as a whole before the first one starts, so a mistake in
  // the last action prevents the earlier ones from running.
  if (Refus r = LireActions(mots, commande.Actions)) return Refuser(*r);
  return ExecuterCommande(commande);
}
