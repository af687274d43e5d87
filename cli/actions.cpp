#include "cli/actions.h"

#include <cstdio>
#include <system_error>

#include "cli/journal_evenements.h"
#include "cli/services_console.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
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

void Faire(const Commande& c, const Action& a) {
  switch (a.genre) {
    case Action::Executer: {
      AppliquerReglages(c.Reglages);
      Crochet k(c.Silencieux);
      Executer();
      break;
    }
    case Action::Verifier: {
      Crochet k(c.Silencieux);
      Verifier();
      break;
    }
    case Action::Convergence: {
      Crochet k(c.Silencieux);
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

int ExecuterCommande(const Commande& c) {
  // Held until the process ends: two processes writing in one folder would
  // truncate each other's files.
  static VerrouDossier verrou;
  try {
    PreparerDossier(c.Dossier);
    // A folder where the lock file cannot be made (read-only, a system
    // folder) is one where the runs can make no file either: they go on, and
    // the first file they make reports the cause and names the file.
    if (!verrou.Prendre(c.Dossier) && verrou.Occupe()) {
      Erreur(verrou.Message());
      return Refuse;
    }
    Etat.Dossier = c.Dossier;
    InstallerServicesConsole();
    if (c.Graine) FixerGraine(*c.Graine);
    std::optional<JournalEvenements> journal;
    if (!c.Evenements.empty()) journal.emplace(c.Evenements);
    TEcouteurTemporaire ecoute(journal ? &*journal : nullptr);
    for (const Action& a : c.Actions) Faire(c, a);
    if (journal) journal->Fermer();
  } catch (const ArretFatal& e) {
    Erreur(e.TexteBoite);
    return ArretMoteur;
  } catch (const ErreurES& e) {
    Erreur(e.what());
    return ErreurEntreeSortie;
  } catch (const ErreurDossier& e) {
    Erreur(e.what());
    return ErreurEntreeSortie;
  } catch (const std::exception& e) {
    Erreur(std::string("Erreur : ") + e.what());
    return ErreurEntreeSortie;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "Erreur d'entrée-sortie : échec de l'écriture sur la sortie standard.\n");
    return ErreurEntreeSortie;
  }
  return Fait;
}

}  // namespace balsorine::console
