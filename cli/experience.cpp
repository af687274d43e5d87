#include "cli/experience.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "cli/actions.h"
#include "cli/services_console.h"
#include "cli/sortie_csv.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_texte.h"
#include "runs/convergence.h"
#include "runs/execution.h"
#include "runs/recherche.h"
#include "runs/verrou.h"

namespace balsorine::console {

namespace fs = std::filesystem;

// ---- one cell

namespace {

constexpr int NbColonnesExecution = 16;  // cles .. noeuds_client4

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
  return NbColonnesExecution + (x.Verifier ? 4 : 0) + (x.Convergence ? 3 : 0) + 1;
}

std::string Entier(long long v) { return std::to_string(v); }
// A real as the statistics block writes it: 2 decimals (here with no padding).
std::string Decimal(double v) { return Reel(v, 0); }

}  // namespace

std::vector<Cellule> Grille(const Experience& x) {
  std::vector<Cellule> g;
  g.reserve(x.Cles.size() * x.Ordres.size() * x.Graines.size());
  for (int n : x.Cles)
    for (int o : x.Ordres)
      for (uint32_t s : x.Graines) g.push_back({n, o, s});
  return g;
}

std::string EnteteCsv(const Experience& x) {
  std::string h =
      "cles,ordre,graine,serveurs,chargement,multicast,impasses,nils,algo_a,algo_b,transformations,"
      "noeuds_transferes,noeuds_client1,noeuds_client2,noeuds_client3,noeuds_client4";
  if (x.Verifier) h += ",acces_moyen_client1,acces_moyen_client2,acces_moyen_client3,acces_moyen_client4";
  if (x.Convergence) h += ",conv_transformations,conv_derniere_cle,conv_noeuds";
  return h + ",statut\n";
}

std::string NomCellule(const Cellule& c) {
  return "cles" + std::to_string(c.Cles) + "_" + NomsOrdres[c.Ordre] + "_graine" + std::to_string(c.Graine);
}

std::string LigneCellule(const Experience& x, const Cellule& c, const fs::path& dossier) {
  std::vector<std::string> champs{Entier(c.Cles), NomsOrdres[c.Ordre], Entier(c.Graine)};
  std::string statut = "ok";
  // A kept cell folder may be in use by another program at the same time.
  VerrouDossier verrou;
  try {
    PreparerDossier(dossier);
    if (!verrou.Prendre(dossier) && verrou.Occupe()) throw std::runtime_error(verrou.Message());
    Etat.Dossier = dossier;
    Reglages r;
    r.NbCles = c.Cles;
    r.Ordre = c.Ordre;
    r.Arbres = x.Arbres;
    r.Partition = x.Partition;
    r.Doubles = x.Doubles;
    AppliquerReglages(r);
    FixerGraine(c.Graine);
    // Each cell starts from a fresh state (ReinitialiserEtat below), which
    // has no services.
    InstallerServicesConsole();

    Executer();
    champs.push_back(Entier(Etat.DernierServeur + 1));
    champs.push_back(Decimal(Etat.Chargement));
    for (int32_t v : {Etat.NbMulticast, Etat.NbImpasses, Etat.NbNils, Etat.NbAlgoA, Etat.NbAlgoB,
                      Etat.NbTransformations, Etat.NbNoeudsTransferes})
      champs.push_back(Entier(v));
    for (int k = 1; k <= NbClientsExecution; ++k) champs.push_back(Entier(Etat.Clients[k].NbNoeuds));

    if (x.Verifier) {
      Verifier();
      for (int k = 1; k <= NbClientsExecution; ++k) champs.push_back(Decimal(Etat.MoyennesAcces[k]));
    }

    if (x.Convergence) {
      Convergence();
      champs.push_back(Entier(Etat.NbTransformations));
      champs.push_back(Entier(Etat.DerniereLigneConvergence));
      champs.push_back(Entier(Etat.Clients[5].NbNoeuds));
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
  if (auto n = PremierRepete(x.Cles)) return "Nombre de clés répété dans --cles : « " + std::to_string(*n) + " »" + suite;
  if (auto o = PremierRepete(x.Ordres)) return "Ordre répété dans --ordre : « " + std::string(NomsOrdres[*o]) + " »" + suite;
  if (auto g = PremierRepete(x.Graines)) return "Graine répétée dans --graines : « " + std::to_string(*g) + " »" + suite;
  return std::nullopt;
}

std::string DescriptionGrille(const Experience& x) {
  std::vector<std::string> cles, ordres;
  for (int n : x.Cles) cles.push_back(std::to_string(n));
  for (int o : x.Ordres) ordres.push_back(NomsOrdres[o]);
  std::string d = "--cles " + Joindre(cles) + " --ordre " + Joindre(ordres) + " --graines " + TexteGraines(x.Graines) +
                  " --etapes executer" + (x.Verifier ? ",verifier" : "") + (x.Convergence ? ",convergence" : "");
  if (x.Arbres) d += " --arbres";
  if (x.Partition) d += " --partition";
  if (x.Doubles) d += " --doubles";
  return d;
}

Refus LireDescriptionGrille(std::string_view texte, Experience& x) {
  std::vector<std::string_view> mots;
  for (size_t d = 0; d <= texte.size();) {
    size_t f = texte.find(' ', d);
    if (f == std::string_view::npos) f = texte.size();
    mots.push_back(texte.substr(d, f - d));
    d = f + 1;
  }
  Experience r;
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
  if (r.Cles.size() * r.Ordres.size() * r.Graines.size() > MaxCellules) return "grille trop grande";
  x.Cles = r.Cles;
  x.Ordres = r.Ordres;
  x.Graines = r.Graines;
  x.Verifier = r.Verifier;
  x.Convergence = r.Convergence;
  x.Arbres = r.Arbres;
  x.Partition = r.Partition;
  x.Doubles = r.Doubles;
  return std::nullopt;
}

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
  // In a cell's process: the defaults back, then the mask of before.
  void PourUneCellule() const {
    for (int s : SignauxArret) ::signal(s, SIG_DFL);
    sigprocmask(SIG_SETMASK, &masque_, nullptr);
  }

 private:
  sigset_t masque_, attente_;
  struct sigaction anciennes_[std::size(SignauxArret)];
};

struct EnCours {
  pid_t pid;
  int fd;
  size_t indice;
  std::string recu;
};

std::string Duree(double secondes) {
  long s = static_cast<long>(secondes + 0.5);
  char b[32];
  if (s >= 3600)
    std::snprintf(b, sizeof b, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(b, sizeof b, "%ld:%02ld", s / 60, s % 60);
  return b;
}

// The progress bar on standard error, drawn only on a terminal.
class Barre {
 public:
  Barre(size_t total, bool active) : total_(total), active_(active), debut_(std::chrono::steady_clock::now()) {}

  void Dessiner(size_t faites) {
    if (!active_) return;
    const double ecoule = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut_).count();
    constexpr size_t largeur = 30;
    const size_t plein = total_ ? faites * largeur / total_ : largeur;
    std::string t = "\r\033[K[";
    t.append(plein, '#');
    t.append(largeur - plein, '.');
    t += "] " + std::to_string(faites) + "/" + std::to_string(total_) + " cellules, écoulé " + Duree(ecoule);
    if (faites > 0 && faites < total_)
      t += ", reste ~" + Duree(ecoule / double(faites) * double(total_ - faites));
    std::fputs(t.c_str(), stderr);
    std::fflush(stderr);
    visible_ = true;
  }
  void Effacer() {
    if (!active_ || !visible_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    visible_ = false;
  }
  void Finir(size_t faites) {
    if (!active_) return;
    Dessiner(faites);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    visible_ = false;
  }

 private:
  size_t total_;
  bool active_;
  std::chrono::steady_clock::time_point debut_;
  bool visible_ = false;
};

// The row of a cell whose process ended without giving one.
std::string LigneEchec(const Experience& x, const Cellule& c, const std::string& statut) {
  std::string l = Entier(c.Cles) + "," + NomsOrdres[c.Ordre] + "," + Entier(c.Graine);
  for (size_t i = 3; i + 1 < NbColonnes(x); ++i) l += ',';
  return l + "," + ChampCsv(statut) + "\n";
}

std::string TexteFinProcessus(int st) {
  if (WIFSIGNALED(st)) return "processus de la cellule arrêté par le signal " + std::to_string(WTERMSIG(st));
  return "processus de la cellule terminé sans résultat (code " + std::to_string(WIFEXITED(st) ? WEXITSTATUS(st) : -1) + ")";
}

void EcrireTout(int fd, const std::string& t) {
  size_t fait = 0;
  while (fait < t.size()) {
    const ssize_t n = ::write(fd, t.data() + fait, t.size() - fait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    fait += static_cast<size_t>(n);
  }
}

void Attendre(pid_t pid) {
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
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

  // Where the cells work.
  fs::path base;
  if (x.Garder) {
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
  const bool temporaire = !x.Garder;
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

  std::string entete = EnteteCsv(x);
  if (x.EnTranche)
    entete = "# balsorine-cli experience --tranche " + std::to_string(x.EnTranche->Numero) + "/" +
             std::to_string(x.EnTranche->Nombre) + " " + DescriptionGrille(x) + "\nposition," + entete;
  std::fputs(entete.c_str(), sortie);
  const bool barreSurTerminal = ::isatty(STDERR_FILENO);
  const bool sortieSurTerminal = sortie == stdout && ::isatty(STDOUT_FILENO);
  Barre barre(total, barreSurTerminal);
  barre.Dessiner(0);

  std::vector<std::optional<std::string>> lignes(total);
  std::vector<EnCours> actifs;
  size_t suivante = 0, ecrites = 0, faites = 0;
  const size_t jobs = static_cast<size_t>(x.Jobs);
  const auto dossierCellule = [&](size_t i) { return base / NomCellule(grille[positions[i]]); };

  auto terminer = [&](size_t i, const std::string& ligne) {
    lignes[i] = x.EnTranche ? std::to_string(positions[i]) + "," + ligne : ligne;
    ++faites;
    if (temporaire) {
      std::error_code ec;
      fs::remove_all(dossierCellule(i), ec);
    }
  };

  int echecAttente = 0;
  std::fflush(sortie);
  while (faites < total && !signalRecu) {
    // Start cells while there is room.
    while (actifs.size() < jobs && suivante < total) {
      const size_t i = suivante;
      const Cellule& c = grille[positions[i]];
      int tube[2];
      if (::pipe2(tube, O_CLOEXEC) != 0) {
        if (!actifs.empty()) break;
        terminer(i, LigneEchec(x, c, "impossible de lancer la cellule (" + TexteCause(errno) + ")"));
        ++suivante;
        continue;
      }
      std::fflush(nullptr);
      const pid_t pid = ::fork();
      if (pid < 0) {
        const int e = errno;
        ::close(tube[0]);
        ::close(tube[1]);
        if (!actifs.empty()) break;
        terminer(i, LigneEchec(x, c, "impossible de lancer la cellule (" + TexteCause(e) + ")"));
        ++suivante;
        continue;
      }
      if (pid == 0) {
        signaux.PourUneCellule();
        ::close(tube[0]);
        for (const EnCours& a : actifs) ::close(a.fd);
        const std::string l = LigneCellule(x, c, dossierCellule(i));
        EcrireTout(tube[1], l);
        ::_exit(0);
      }
      ::close(tube[1]);
      actifs.push_back({pid, tube[0], i, {}});
      ++suivante;
    }
    if (actifs.empty()) continue;

    std::vector<pollfd> attente;
    for (const EnCours& a : actifs) attente.push_back({a.fd, POLLIN, 0});
    const timespec demi{0, 500'000'000};
    const int n = ::ppoll(attente.data(), attente.size(), barreSurTerminal ? &demi : nullptr, signaux.Attente());
    if (n < 0) {
      if (errno == EINTR) continue;
      echecAttente = errno;
      break;
    }
    for (size_t k = attente.size(); k-- > 0;) {
      if (!(attente[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      EnCours& a = actifs[k];
      char b[4096];
      const ssize_t lu = ::read(a.fd, b, sizeof b);
      if (lu < 0 && errno == EINTR) continue;
      if (lu > 0) {
        a.recu.append(b, static_cast<size_t>(lu));
        continue;
      }
      // End of the cell's pipe: its process has given its row or died.
      ::close(a.fd);
      int st = 0;
      while (::waitpid(a.pid, &st, 0) < 0 && errno == EINTR) {
      }
      const bool complete = WIFEXITED(st) && WEXITSTATUS(st) == 0 && !a.recu.empty() && a.recu.back() == '\n';
      terminer(a.indice, complete ? a.recu : LigneEchec(x, grille[positions[a.indice]], TexteFinProcessus(st)));
      actifs.erase(actifs.begin() + static_cast<std::ptrdiff_t>(k));
    }

    // Rows in grid order, as soon as every row before them is there.
    if (ecrites < total && lignes[ecrites]) {
      if (sortieSurTerminal) barre.Effacer();
      while (ecrites < total && lignes[ecrites]) {
        std::fputs(lignes[ecrites]->c_str(), sortie);
        lignes[ecrites].reset();
        ++ecrites;
      }
      errno = 0;
      // A reader gone (| head): the signal is blocked here, the write says so.
      if (std::fflush(sortie) != 0 && errno == EPIPE) signalRecu = SIGPIPE;
    }
    barre.Dessiner(faites);
  }

  if (signalRecu || echecAttente) {
    const int s = signalRecu;
    for (const EnCours& a : actifs) ::kill(a.pid, SIGTERM);
    for (const EnCours& a : actifs) {
      ::close(a.fd);
      Attendre(a.pid);
    }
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
  barre.Finir(faites);
  nettoyer();

  if (x.Sortie) {
    std::string erreur;
    if (!fichier.Valider(erreur)) {
      std::fprintf(stderr, "%s\n", erreur.c_str());
      return ErreurEntreeSortie;
    }
    return Fait;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "Erreur d'entrée-sortie : échec de l'écriture sur la sortie standard.\n");
    return ErreurEntreeSortie;
  }
  return Fait;
}

}  // namespace balsorine::console
