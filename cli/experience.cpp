// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/experience.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/actions.h"
#include "cli/barre_progression.h"
#include "cli/empreinte.h"
#include "cli/sortie_csv.h"
#include "engine/erreurs.h"

namespace balsorine::console {

namespace fs = std::filesystem;

// ---- the temporary folders

namespace {

// A folder of a memory file system that this process may create files in.
bool MemoireInscriptible(const char* dossier) {
  if (!dossier || !*dossier) return false;
  struct statfs s {};
  if (::statfs(dossier, &s) != 0) return false;
  if (s.f_type != TMPFS_MAGIC && s.f_type != RAMFS_MAGIC) return false;
  std::error_code ec;
  return fs::is_directory(dossier, ec) && ::access(dossier, W_OK | X_OK) == 0;
}

}  // namespace

fs::path DossierDesTemporaires() {
  // The user's choice first; then memory, since most of a cell's time is the
  // kernel writing and removing its block file; then the usual place.
  if (const char* t = std::getenv("TMPDIR"); t && *t) return t;
  for (const char* m : {static_cast<const char*>(std::getenv("XDG_RUNTIME_DIR")), "/dev/shm"})
    if (MemoireInscriptible(m)) return m;
  return "/tmp";
}

// ---- the grid

namespace {

// The signals that end a grid: the cells are stopped, the temporary folders
// removed, and the status is 128 + the signal's number.
constexpr int SignauxArret[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};
volatile sig_atomic_t signalRecu = 0;
void NoterSignal(int s) { signalRecu = s; }

// Catches the stopping signals for the time of the grid, and keeps them
// blocked but while waiting for the cells, so that none is missed between a
// check and the wait.
class Signaux {
 public:
  Signaux() {
    signalRecu = 0;
    sigset_t arret;
    sigemptyset(&arret);
    for (int s : SignauxArret) sigaddset(&arret, s);
    sigprocmask(SIG_BLOCK, &arret, &masque_);
    struct sigaction a {};
    a.sa_handler = NoterSignal;
    sigemptyset(&a.sa_mask);
    for (size_t i = 0; i < std::size(SignauxArret); ++i) sigaction(SignauxArret[i], &a, &anciennes_[i]);
    attente_ = masque_;
    for (int s : SignauxArret) sigdelset(&attente_, s);
  }
  ~Signaux() {
    // Unblocked first, so that a pending signal is noted, not fatal.
    sigprocmask(SIG_SETMASK, &masque_, nullptr);
    for (size_t i = 0; i < std::size(SignauxArret); ++i) sigaction(SignauxArret[i], &anciennes_[i], nullptr);
  }
  // The mask to wait with: the stopping signals let through.
  const sigset_t* Attente() const { return &attente_; }
  // A stopping signal still pending, taken and noted. ppoll lets a pending
  // signal through only when no descriptor is ready: with cells ending all
  // the time, one is always ready, and the signal would wait for ever.
  static void PrendreEnAttente() {
    if (signalRecu) return;
    sigset_t enAttente;
    if (sigpending(&enAttente) != 0) return;
    for (int s : SignauxArret) {
      if (!sigismember(&enAttente, s)) continue;
      sigset_t un;
      sigemptyset(&un);
      sigaddset(&un, s);
      const timespec zero{0, 0};
      if (sigtimedwait(&un, nullptr, &zero) == s) {
        signalRecu = s;
        return;
      }
    }
  }
  // In a cell's process: the defaults back, then the mask of before.
  void PourUneCellule() const {
    for (int s : SignauxArret) ::signal(s, SIG_DFL);
    sigprocmask(SIG_SETMASK, &masque_, nullptr);
  }

 private:
  sigset_t masque_, attente_;
  struct sigaction anciennes_[std::size(SignauxArret)];
};

// A worker: a child process that runs the cells it is given, one after the
// other, each from a fresh state of the engine (a study alone, then it
// ends). Over a socket of its own, the parent sends a cell's index (8
// bytes), and the worker answers with the length of the cell's rows (8
// bytes) and the rows. One fork per worker, not per cell: the parent's time
// goes to reading the rows, and a worker's memory stays mapped from one
// cell to the next.
struct Ouvrier {
  pid_t pid;
  int fd;
  std::optional<size_t> indice;  // the cell it runs
  std::string recu;
};

std::string TexteFinProcessus(int st) {
  if (WIFSIGNALED(st)) return "processus de la cellule arrêté par le signal " + std::to_string(WTERMSIG(st));
  return "processus de la cellule terminé sans résultat (code " + std::to_string(WIFEXITED(st) ? WEXITSTATUS(st) : -1) + ")";
}

bool EcrireTout(int fd, const std::string& t) {
  size_t fait = 0;
  while (fait < t.size()) {
    const ssize_t n = ::write(fd, t.data() + fait, t.size() - fait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    fait += static_cast<size_t>(n);
  }
  return true;
}

bool LireTout(int fd, void* p, size_t n) {
  auto* o = static_cast<char*>(p);
  while (n > 0) {
    const ssize_t lu = ::read(fd, o, n);
    if (lu < 0 && errno == EINTR) continue;
    if (lu <= 0) return false;
    o += lu;
    n -= static_cast<size_t>(lu);
  }
  return true;
}

int Attendre(pid_t pid) {
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return st;
}

}  // namespace

int LancerExperience(const Experience& x) {
  // Every setting is checked before anything is created or replaced.
  if (Refus r = ValeurRepetee(x)) {
    std::fprintf(stderr, "%s\n", r->c_str());
    return Refuse;
  }
  const std::vector<Cellule> grille = Grille(x);
  std::vector<size_t> positions;  // of the cells to run, in grid order
  for (size_t p = 0; p < grille.size(); ++p)
    if (!x.EnTranche || p % x.EnTranche->Nombre == x.EnTranche->Numero - 1) positions.push_back(p);
  const size_t total = positions.size();

  const Signaux signaux;

  // Where the cells work (a study takes no folder).
  fs::path base;
  if (x.Etude) {
  } else if (x.Garder) {
    try {
      PreparerDossier(*x.Garder);
    } catch (const ErreurDossier& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return ErreurEntreeSortie;
    }
    base = *x.Garder;
  } else {
    const fs::path parent = DossierDesTemporaires();
    std::string modele = (parent / "balsorine-experience-XXXXXX").string();
    if (!::mkdtemp(modele.data())) {
      std::fprintf(stderr, "Erreur d'entrée-sortie : impossible de créer un dossier temporaire dans « %s » (%s).\n",
                   parent.c_str(), TexteCause(errno).c_str());
      return ErreurEntreeSortie;
    }
    base = modele;
  }
  const bool temporaire = !x.Garder && !x.Etude;
  auto nettoyer = [&] {
    if (temporaire) {
      std::error_code ec;
      fs::remove_all(base, ec);
    }
  };

  // Where the rows go: the target is replaced only once the grid is done.
  SortieCsv fichier;
  std::FILE* sortie = stdout;
  if (x.Sortie) {
    std::string erreur;
    if (!fichier.Ouvrir(*x.Sortie, erreur)) {
      std::fprintf(stderr, "%s\n", erreur.c_str());
      nettoyer();
      return ErreurEntreeSortie;
    }
    sortie = fichier.Flux();
  }

  // A slice's rows are kept until the end: its first line carries their
  // digest.
  std::string ligneTranche, lignesTranche;
  Empreinte empreinte;
  if (x.EnTranche)
    ligneTranche = "# balsorine-cli experience --tranche " + std::to_string(x.EnTranche->Numero) + "/" +
                   std::to_string(x.EnTranche->Nombre) + " " + DescriptionGrille(x);
  else
    std::fputs(EnteteCsv(x).c_str(), sortie);
  const bool barreSurTerminal = ::isatty(STDERR_FILENO);
  const bool sortieSurTerminal = sortie == stdout && ::isatty(STDOUT_FILENO);
  BarreProgression barre(static_cast<int64_t>(total), "cellules", barreSurTerminal);
  barre.Dessiner(0);

  std::vector<std::optional<std::string>> lignes(total);
  std::vector<Ouvrier> ouvriers;
  std::vector<pid_t> finis;  // workers with nothing left to do, waited for at the end
  size_t suivante = 0, ecrites = 0, faites = 0;
  const size_t jobs = static_cast<size_t>(x.Jobs);
  const auto dossierCellule = [&](size_t i) { return base / NomCellule(grille[positions[i]]); };

  // A cell that gave its row has removed its temporary folder itself; one
  // whose process died, or never started, may have left it.
  // A slice's rows start with their cell's position.
  const auto prefixe = [&](size_t i) { return x.EnTranche ? std::to_string(positions[i]) + "," : std::string(); };
  auto terminer = [&](size_t i, std::string lignesCellule, bool dossierRetire) {
    lignes[i] = std::move(lignesCellule);
    ++faites;
    if (temporaire && !dossierRetire) {
      std::error_code ec;
      fs::remove_all(dossierCellule(i), ec);
    }
  };

  // In a worker: the cells it is given, until its socket closes.
  auto travailler = [&](int fd) {
    for (;;) {
      uint64_t i = 0;
      if (!LireTout(fd, &i, sizeof i) || i >= total) ::_exit(0);
      const std::string l = LignesCellule(x, grille[positions[i]], dossierCellule(i), prefixe(i));
      // The cell removes its own folder, in parallel with the others,
      // before it gives its row: the parent only reads the rows.
      if (temporaire) {
        std::error_code ec;
        fs::remove_all(dossierCellule(i), ec);
      }
      const uint64_t n = l.size();
      std::string message(reinterpret_cast<const char*>(&n), sizeof n);
      message += l;
      if (!EcrireTout(fd, message)) ::_exit(1);
      // A study may take gigabytes: its memory goes back to the system
      // with its process, and the next study starts in a new one.
      if (x.Etude) ::_exit(0);
    }
  };
  // Sends a cell to a worker; false when its socket is closed (the worker
  // has died: no SIGPIPE, which would read as the reader of the rows gone).
  auto donner = [](Ouvrier& o, size_t i) {
    const uint64_t v = i;
    ssize_t n;
    while ((n = ::send(o.fd, &v, sizeof v, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    if (n != static_cast<ssize_t>(sizeof v)) return false;
    o.indice = i;
    return true;
  };
  auto retirer = [&](size_t k) {
    ::close(ouvriers[k].fd);
    finis.push_back(ouvriers[k].pid);
    ouvriers.erase(ouvriers.begin() + static_cast<std::ptrdiff_t>(k));
  };

  int echecAttente = 0;
  std::fflush(sortie);
  while (faites < total && !signalRecu) {
    // Work for the idle workers; the ones with none left end.
    for (size_t k = ouvriers.size(); k-- > 0;) {
      Ouvrier& o = ouvriers[k];
      if (o.indice) continue;
      if (suivante < total && donner(o, suivante))
        ++suivante;
      else
        retirer(k);
    }
    // New workers while there is room.
    while (ouvriers.size() < jobs && suivante < total) {
      const size_t i = suivante;
      int paire[2];
      if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire) != 0) {
        if (!ouvriers.empty()) break;
        terminer(i, prefixe(i) + LigneEchec(x, grille[positions[i]], "impossible de lancer la cellule (" + TexteCause(errno) + ")"),
                 false);
        ++suivante;
        continue;
      }
      std::fflush(nullptr);
      const pid_t pid = ::fork();
      if (pid < 0) {
        const int e = errno;
        ::close(paire[0]);
        ::close(paire[1]);
        if (!ouvriers.empty()) break;
        terminer(i, prefixe(i) + LigneEchec(x, grille[positions[i]], "impossible de lancer la cellule (" + TexteCause(e) + ")"),
                 false);
        ++suivante;
        continue;
      }
      if (pid == 0) {
        signaux.PourUneCellule();
        ::close(paire[0]);
        for (const Ouvrier& o : ouvriers) ::close(o.fd);
        travailler(paire[1]);
      }
      ::close(paire[1]);
      ouvriers.push_back({pid, paire[0], std::nullopt, {}});
      if (donner(ouvriers.back(), i))
        ++suivante;
      else
        retirer(ouvriers.size() - 1);
    }
    if (ouvriers.empty()) continue;

    std::vector<pollfd> attente;
    for (const Ouvrier& o : ouvriers) attente.push_back({o.fd, POLLIN, 0});
    const timespec demi{0, 500'000'000};
    const int n = ::ppoll(attente.data(), attente.size(), barreSurTerminal ? &demi : nullptr, signaux.Attente());
    Signaux::PrendreEnAttente();
    if (signalRecu) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      echecAttente = errno;
      break;
    }
    for (size_t k = attente.size(); k-- > 0;) {
      if (!(attente[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Ouvrier& o = ouvriers[k];
      char b[4096];
      const ssize_t lu = ::read(o.fd, b, sizeof b);
      if (lu < 0 && errno == EINTR) continue;
      if (lu > 0) {
        o.recu.append(b, static_cast<size_t>(lu));
        uint64_t longueur = 0;
        if (o.recu.size() >= sizeof longueur) std::memcpy(&longueur, o.recu.data(), sizeof longueur);
        if (o.indice && o.recu.size() >= sizeof longueur && o.recu.size() - sizeof longueur == longueur) {
          terminer(*o.indice, o.recu.substr(sizeof longueur), true);
          o.indice.reset();
          o.recu.clear();
          if (x.Etude) retirer(k);  // a worker of one study
        }
        continue;
      }
      // End of the worker's socket: its process has died, in a cell or
      // between two.
      ::close(o.fd);
      const int st = Attendre(o.pid);
      if (o.indice)
        terminer(*o.indice, prefixe(*o.indice) + LigneEchec(x, grille[positions[*o.indice]], TexteFinProcessus(st)), false);
      ouvriers.erase(ouvriers.begin() + static_cast<std::ptrdiff_t>(k));
    }

    // Rows in grid order, as soon as every row before them is there.
    if (ecrites < total && lignes[ecrites]) {
      if (sortieSurTerminal) barre.Effacer();
      while (ecrites < total && lignes[ecrites]) {
        if (x.EnTranche) {
          empreinte.Ajouter(*lignes[ecrites]);
          lignesTranche += *lignes[ecrites];
        } else {
          std::fputs(lignes[ecrites]->c_str(), sortie);
        }
        lignes[ecrites].reset();
        ++ecrites;
      }
      errno = 0;
      // A reader gone (| head): the signal is blocked here, the write says so.
      if (std::fflush(sortie) != 0 && errno == EPIPE) signalRecu = SIGPIPE;
    }
    // The workers that have ended, no longer waited for at the end.
    std::erase_if(finis, [](pid_t p) {
      int st = 0;
      return ::waitpid(p, &st, WNOHANG) == p;
    });
    barre.Dessiner(faites);
  }

  // A signal that came while the last cells ended still stops the grid.
  Signaux::PrendreEnAttente();
  if (signalRecu || echecAttente) {
    const int s = signalRecu;
    // SIGKILL: a cell has nothing to tidy (its folder is removed here), and
    // one that was paused (SIGSTOP) ends too instead of holding the wait.
    for (const Ouvrier& o : ouvriers) ::kill(o.pid, SIGKILL);
    for (const pid_t p : finis) ::kill(p, SIGKILL);
    for (const Ouvrier& o : ouvriers) {
      ::close(o.fd);
      Attendre(o.pid);
    }
    for (const pid_t p : finis) Attendre(p);
    nettoyer();
    fichier.Abandonner();
    barre.Effacer();
    if (!s) {
      std::fprintf(stderr, "Erreur d'entrée-sortie : impossible d'attendre les cellules (%s).\n", TexteCause(echecAttente).c_str());
      return ErreurEntreeSortie;
    }
    // With its reader gone, a pipeline ends quietly, as the usual tools do.
    if (s != SIGPIPE)
      std::fprintf(stderr, "Expérience interrompue (signal %d) : %zu cellules sur %zu faites%s.\n", s, faites, total,
                   x.Sortie ? " ; le fichier de résultats n'est pas modifié" : "");
    return 128 + s;
  }
  // The workers left have nothing more to do: their sockets closed, they end.
  for (const Ouvrier& o : ouvriers) {
    ::close(o.fd);
    finis.push_back(o.pid);
  }
  for (const pid_t p : finis) Attendre(p);
  barre.Finir(faites);
  nettoyer();
  if (x.EnTranche) {
    ligneTranche += std::string(MarqueEmpreinte) + empreinte.Hexadecimal() + "\nposition," + EnteteCsv(x);
    std::fputs(ligneTranche.c_str(), sortie);
    std::fwrite(lignesTranche.data(), 1, lignesTranche.size(), sortie);
  }

  return TerminerResultats(fichier, x.Sortie.has_value()) ? Fait : ErreurEntreeSortie;
}

}  // namespace balsorine::console
