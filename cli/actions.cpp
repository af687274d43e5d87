// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/actions.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "cli/journal_evenements.h"
#include "cli/services_console.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/noms_fichiers.h"
#include "runs/chemin.h"
#include "runs/convergence.h"
#include "runs/execution.h"
#include "runs/intervalle.h"
#include "runs/options.h"
#include "runs/rapport.h"
#include "runs/recherche.h"
#include "runs/verrou.h"

namespace balsorine::console {

namespace fs = std::filesystem;

void PreparerDossier(const fs::path& dossier) {
  std::error_code ec;
  fs::create_directories(dossier, ec);
  if (!ec && !fs::is_directory(dossier, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    const int cause = ec.category() == std::generic_category() || ec.category() == std::system_category() ? ec.value() : 0;
    std::string m = "Erreur d'entrée-sortie : impossible de créer le dossier de travail « " + dossier.string() + " »";
    if (cause != 0) m += " (" + TexteCause(cause) + ")";
    throw ErreurDossier(m + ".");
  }
}

namespace {

constexpr const char* NomsActions[] = {"executer", "verifier", "convergence", "intervalle", "rapport", "suivre"};

// The path a file would be written at: absolute, its folder without links
// or dots, and its own name followed while it is a link (a dangling link
// included, whose target a write would create).
fs::path CheminEcrit(const fs::path& chemin) {
  std::error_code ec;
  fs::path p = fs::absolute(chemin, ec);
  if (ec) p = chemin;
  for (int liens = 0; liens < 40; ++liens) {
    const std::string nom = p.filename().string();
    if (nom.empty() || nom == "." || nom == "..") return fs::weakly_canonical(p, ec);
    const fs::path dossier = fs::weakly_canonical(p.parent_path(), ec);
    p = dossier / nom;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
    const fs::path cible = fs::read_symlink(p, ec);
    if (ec) break;
    p = (cible.is_absolute() ? cible : dossier / cible).lexically_normal();
  }
  return p;
}

bool MemeFichier(const struct stat& a, const fs::path& b) {
  struct stat e {};
  return ::stat(b.c_str(), &e) == 0 && e.st_dev == a.st_dev && e.st_ino == a.st_ino;
}

}  // namespace

Refus JournalSurFichierDeTravail(const fs::path& journal, const fs::path& dossier) {
  if (journal.empty() || journal == "-") return std::nullopt;
  std::error_code ec;
  const fs::path ecrit = CheminEcrit(journal);
  fs::path travail = fs::weakly_canonical(fs::absolute(dossier, ec), ec);
  if (travail.empty()) travail = dossier;
  if (!travail.has_filename()) travail = travail.parent_path();
  struct stat etat {};
  const bool existe = ::stat(journal.c_str(), &etat) == 0;
  auto refus = [&](const std::string& quoi) {
    return "Le journal des événements « " + journal.string() + " » serait écrit sur " + quoi +
           " : donnez-lui un autre nom.";
  };
  if (ecrit == travail || (existe && MemeFichier(etat, travail)))
    return refus("le dossier de travail « " + travail.string() + " »");
  for (const char* nom : FichiersDeTravail) {
    if (ecrit == travail / nom || (existe && MemeFichier(etat, travail / nom)))
      return refus("le fichier « " + std::string(nom) + " » du dossier de travail « " + travail.string() + " »");
  }
  return std::nullopt;
}

namespace {

void ImprimerLigne(const std::string& ligne) {
  std::fwrite(ligne.data(), 1, ligne.size(), stdout);
  std::fputc('\n', stdout);
}

// The hook installed around one run and taken away after it, also when the
// run stops.
class Crochet {
 public:
  explicit Crochet(bool silencieux) {
    if (!silencieux) Etat.Signaler = ImprimerLigne;
  }
  ~Crochet() { Etat.Signaler = nullptr; }
  Crochet(const Crochet&) = delete;
  Crochet& operator=(const Crochet&) = delete;
};

// The event log on standard output has it to itself, but for the phrases
// of suivre, which are asked for by name.
bool Silencieux(const Commande& c) { return c.Silencieux || c.Evenements == "-"; }

void Faire(const Commande& c, const Action& a) {
  switch (a.genre) {
    case Action::Executer: {
      AppliquerReglages(c.Reglages);
      Crochet k(Silencieux(c));
      Executer();
      break;
    }
    case Action::Verifier: {
      Crochet k(Silencieux(c));
      Verifier();
      break;
    }
    case Action::Convergence: {
      Crochet k(Silencieux(c));
      Convergence();
      break;
    }
    case Action::Intervalle:
      // As after the range-query dialog: the keys in the shared strings, and
      // no hook during the query.
      Etat.CleDebut = a.CleDebut;
      Etat.CleFin = a.CleFin;
      Etat.RequeteAnnulee = false;
      RequeteIntervalle(a.Client, Etat.CleDebut, Etat.CleFin);
      break;
    case Action::Rapport:
      RapportClientsServeurs();
      break;
    case Action::Suivre:
      for (const std::string& p : SuivreCle(a.Client, a.CleDebut).Phrases) ImprimerLigne(p);
      break;
  }
}

void Erreur(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
}

}  // namespace

namespace {

// The first stopping signal is noted for the run to see at its next key; a
// second one ends the process at once, as its default would have (a command
// blocked on a full pipe never reaches its next key).
void NoterArret(int s) {
  if (!SignalArret) {
    SignalArret = s;
    return;
  }
  ::signal(s, SIG_DFL);
  ::raise(s);
}

}  // namespace

void ArreterALaCleSuivante(std::initializer_list<int> signaux) {
  struct sigaction a {};
  a.sa_handler = NoterArret;
  a.sa_flags = SA_RESTART;
  sigemptyset(&a.sa_mask);
  for (int s : signaux) sigaction(s, &a, nullptr);
}

int ExecuterCommande(const Commande& c) {
  // Held until the process ends: two processes writing in one folder would
  // truncate each other's files.
  static VerrouDossier verrou;
  if (Refus r = JournalSurFichierDeTravail(c.Evenements, c.Dossier)) {
    Erreur(*r);
    return Refuse;
  }
  ArreterALaCleSuivante({SIGHUP, SIGINT, SIGTERM});
  std::optional<JournalEvenements> journal;
  // The log of a command that fails ends with the line that says why.
  std::string action;  // the action under way, by its name on the command line
  auto echec = [&](const std::string& message) {
    if (journal) journal->Echoue(action, message);
    Erreur(message);
  };
  try {
    PreparerDossier(c.Dossier);
    // A folder held by another process, or whose lock cannot be taken at
    // all, is refused: no run goes without the lock.
    if (!verrou.Prendre(c.Dossier)) {
      Erreur(verrou.Message());
      return Refuse;
    }
    Etat.Dossier = c.Dossier;
    InstallerServicesConsole();
    if (!c.Evenements.empty()) journal.emplace(c.Evenements);
    // Without --graine, the seed is drawn once from the clock, used by every
    // execution of the command and told on standard error, so that the same
    // command with --graine gives the same bytes again.
    if (c.Graine) {
      FixerGraine(*c.Graine);
    } else if (std::any_of(c.Actions.begin(), c.Actions.end(), [](const Action& a) { return a.genre == Action::Executer; })) {
      const uint32_t graine = GraineHorloge();
      FixerGraine(graine);
      std::fprintf(stderr, "Graine : %u\n", graine);
      std::fflush(stderr);
    }
    TEcouteurTemporaire ecoute(journal ? &*journal : nullptr);
    for (const Action& a : c.Actions) {
      InterrompreSiDemande();
      action = NomsActions[a.genre];
      Faire(c, a);
      action.clear();
    }
    InterrompreSiDemande();
    if (journal) journal->Fermer();
  } catch (const Interruption& e) {
    if (journal) journal->Interrompu(action, e.Signal);
    Erreur("Commande interrompue par le signal " + std::to_string(e.Signal) +
           " : les fichiers sont fermés sur des lignes entières.");
    return 128 + e.Signal;
  } catch (const ArretFatal& e) {
    // The log holds the event "arret" already; it is closed as it stands.
    journal.reset();
    Erreur(e.TexteBoite);
    return ArretMoteur;
  } catch (const ErreurES& e) {
    echec(e.what());
    return ErreurEntreeSortie;
  } catch (const ErreurDossier& e) {
    echec(e.what());
    return ErreurEntreeSortie;
  } catch (const std::exception& e) {
    echec(std::string("Erreur : ") + e.what());
    return ErreurEntreeSortie;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "Erreur d'entrée-sortie : échec de l'écriture sur la sortie standard.\n");
    return ErreurEntreeSortie;
  }
  return Fait;
}

}  // namespace balsorine::console
