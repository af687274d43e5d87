#include "cli/experience.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/actions.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_texte.h"
#include "runs/convergence.h"
#include "runs/execution.h"
#include "runs/recherche.h"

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
  try {
    PreparerDossier(dossier);
    Etat.Dossier = dossier;
    Reglages r;
    r.NbCles = c.Cles;
    r.Ordre = c.Ordre;
    r.Arbres = x.Arbres;
    r.Partition = x.Partition;
    r.Doubles = x.Doubles;
    AppliquerReglages(r);
    FixerGraine(c.Graine);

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

// ---- the grid

namespace {

volatile sig_atomic_t interruption = 0;
void Interrompre(int) { interruption = 1; }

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

std::string MessageCreation(const std::string& quoi, const fs::path& p, int cause) {
  std::string m = "Erreur d'entrée-sortie : impossible de créer " + quoi + " « " + p.string() + " »";
  if (cause) m += " (" + TexteCause(cause) + ")";
  return m + ".";
}

}  // namespace

int LancerExperience(const Experience& x) {
  const std::vector<Cellule> cellules = Grille(x);
  const size_t total = cellules.size();

  // Where the rows go, and where the cells work.
  std::FILE* sortie = stdout;
  if (x.Sortie) {
    errno = 0;
    sortie = std::fopen(x.Sortie->c_str(), "wb");
    if (!sortie) {
      std::fprintf(stderr, "%s\n", MessageCreation("le fichier", *x.Sortie, errno).c_str());
      return ErreurEntreeSortie;
    }
  }
  fs::path base;
  if (x.Garder) {
    try {
      PreparerDossier(*x.Garder);
    } catch (const ErreurDossier& e) {
      std::fprintf(stderr, "%s\n", e.what());
      if (sortie != stdout) std::fclose(sortie);
      return ErreurEntreeSortie;
    }
    base = *x.Garder;
  } else {
    std::error_code ec;
    std::string modele = (fs::temp_directory_path(ec) / "balsorine-experience-XXXXXX").string();
    errno = 0;
    if (ec || !::mkdtemp(modele.data())) {
      std::fprintf(stderr, "%s\n", MessageCreation("le dossier temporaire", modele, ec ? ec.value() : errno).c_str());
      if (sortie != stdout) std::fclose(sortie);
      return ErreurEntreeSortie;
    }
    base = modele;
  }
  const bool temporaire = !x.Garder;

  struct sigaction action {}, ancienneInt{}, ancienneTerm{};
  action.sa_handler = Interrompre;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &ancienneInt);
  sigaction(SIGTERM, &action, &ancienneTerm);

  std::fputs(EnteteCsv(x).c_str(), sortie);
  const bool barreSurTerminal = ::isatty(STDERR_FILENO);
  const bool sortieSurTerminal = sortie == stdout && ::isatty(STDOUT_FILENO);
  Barre barre(total, barreSurTerminal);
  barre.Dessiner(0);

  std::vector<std::optional<std::string>> lignes(total);
  std::vector<EnCours> actifs;
  size_t suivante = 0, ecrites = 0, faites = 0;
  const size_t jobs = static_cast<size_t>(x.Jobs);

  auto terminer = [&](size_t i, const std::string& ligne) {
    lignes[i] = ligne;
    ++faites;
    if (temporaire) {
      std::error_code ec;
      fs::remove_all(base / NomCellule(cellules[i]), ec);
    }
  };

  std::fflush(sortie);
  while (faites < total && !interruption) {
    // Start cells while there is room.
    while (actifs.size() < jobs && suivante < total && !interruption) {
      const size_t i = suivante;
      int tube[2];
      if (::pipe2(tube, O_CLOEXEC) != 0) {
        if (!actifs.empty()) break;
        terminer(i, LigneEchec(x, cellules[i], "impossible de lancer la cellule (" + TexteCause(errno) + ")"));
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
        terminer(i, LigneEchec(x, cellules[i], "impossible de lancer la cellule (" + TexteCause(e) + ")"));
        ++suivante;
        continue;
      }
      if (pid == 0) {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        ::close(tube[0]);
        for (const EnCours& a : actifs) ::close(a.fd);
        const std::string l = LigneCellule(x, cellules[i], base / NomCellule(cellules[i]));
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
    const int n = ::poll(attente.data(), attente.size(), barreSurTerminal ? 500 : -1);
    if (n < 0 && errno != EINTR) break;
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
      terminer(a.indice, complete ? a.recu : LigneEchec(x, cellules[a.indice], TexteFinProcessus(st)));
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
      std::fflush(sortie);
    }
    barre.Dessiner(faites);
  }

  int statut = Fait;
  if (interruption) {
    for (const EnCours& a : actifs) ::kill(a.pid, SIGTERM);
    for (const EnCours& a : actifs) {
      ::close(a.fd);
      int st = 0;
      while (::waitpid(a.pid, &st, 0) < 0 && errno == EINTR) {
      }
      if (temporaire) {
        std::error_code ec;
        fs::remove_all(base / NomCellule(cellules[a.indice]), ec);
      }
    }
    barre.Effacer();
    std::fprintf(stderr, "Expérience interrompue : %zu cellules sur %zu faites.\n", faites, total);
    statut = 128 + SIGINT;
  } else {
    barre.Finir(faites);
  }
  sigaction(SIGINT, &ancienneInt, nullptr);
  sigaction(SIGTERM, &ancienneTerm, nullptr);

  if (temporaire) {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  const bool echecEcriture = std::fflush(sortie) != 0 || std::ferror(sortie) || (sortie != stdout && std::fclose(sortie) != 0);
  if (echecEcriture && statut == Fait) {
    if (x.Sortie)
      std::fprintf(stderr, "Erreur d'entrée-sortie : échec de l'écriture sur le fichier « %s ».\n", x.Sortie->c_str());
    else
      std::fprintf(stderr, "Erreur d'entrée-sortie : échec de l'écriture sur la sortie standard.\n");
    statut = ErreurEntreeSortie;
  }
  return statut;
}

}  // namespace balsorine::console
