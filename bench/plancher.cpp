// SPDX-License-Identifier: GPL-3.0-or-later
// How far each heavy run of the console is from the time the machine needs
// to write the bytes the run leaves behind.
//
//   build/bench/plancher [--series S] [--paires N] [--cli CHEMIN] [--avant CHEMIN] [--run K] [--evenements]
//
// For each run (seed 777, 3000 keys, --silencieux), in a folder on a memory
// file system ($XDG_RUNTIME_DIR, else /dev/shm): the console program runs
// as a process of its own; then its floor writes files of the same names
// and sizes with no formatting, every file in pieces of the program's own
// write size (64 KiB: its text buffers and its held block writes), with the
// sort's renaming for the sorted runs. Program and floor alternate; a series
// gives the medians over its pairs, and the figures are the median of the
// series with their lowest and highest. With --avant, another build of the
// program runs in each pair too, for before/after figures side by side, the
// two builds going first in turn. With --run, only the K-th run of the table
// (1 to 4) is measured.
//
// With --evenements, each run is measured with its event log (--evenements
// to a file on the same file system) against the same run without it, the
// two going first in turn; with --avant, the other build's pair too.
#include <fcntl.h>
#include <spawn.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/fichier_texte.h"
#include "engine/noms_fichiers.h"
#include "bench/mediane.h"

#ifndef BALSORINE_CLI
#define BALSORINE_CLI "balsorine-cli"
#endif

namespace fs = std::filesystem;

extern char** environ;

using balsorine::bench::Mediane;
using balsorine::bench::Resume;
using balsorine::bench::Resumer;

namespace {

using Horloge = std::chrono::steady_clock;

struct Run {
  const char* nom;
  std::vector<std::string> options;
  bool trie;    // the data file is sorted: run files, then res.pas renamed
  int statut;   // the program's exit status: 3 for a run that ends on its fatal stop
};

const Run Runs[] = {
    {"aléatoire, --trace --arbres --partition", {"--trace", "--arbres", "--partition"}, false, 0},
    {"aléatoire, sans interrupteur", {}, false, 0},
    {"croissant, sans interrupteur (tri compris)", {"--ordre", "croissant"}, true, 0},
    {"décroissant, sans interrupteur (tri compris, finit sur son arrêt fatal)", {"--ordre", "decroissant"}, true, 3},
};
constexpr int NbRuns = static_cast<int>(std::size(Runs));

// The program's write size: its text buffers, and its held block records
// sent a few at a time, are both about 64 KiB.
constexpr size_t Morceau = balsorine::TailleTamponEcriture;

[[noreturn]] void Echec(const std::string& m) {
  std::fprintf(stderr, "plancher : %s\n", m.c_str());
  std::exit(1);
}

// A folder on a memory file system, or the temporary folder when none.
fs::path DossierDeBase(bool& enMemoire) {
  std::vector<fs::path> candidats;
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) candidats.emplace_back(x);
  candidats.emplace_back("/dev/shm");
  for (const fs::path& p : candidats) {
    struct statfs s {};
    if (statfs(p.c_str(), &s) == 0 && s.f_type == 0x01021994 /* tmpfs */ && access(p.c_str(), W_OK) == 0) {
      enMemoire = true;
      return p;
    }
  }
  enMemoire = false;
  return fs::temp_directory_path();
}

double Secondes(Horloge::duration d) { return std::chrono::duration<double>(d).count(); }

// One run of the console program; its time, start to exit.
// With a log path, the run writes its event log there.
double Programme(const std::string& cli, const Run& r, const fs::path& dossier, const fs::path& journal = {}) {
  std::vector<std::string> args = {cli, "--graine", "777", "--cles", "3000", "--silencieux", "--dossier", dossier.string()};
  args.insert(args.end(), r.options.begin(), r.options.end());
  if (!journal.empty()) {
    args.emplace_back("--evenements");
    args.push_back(journal.string());
  }
  args.emplace_back("executer");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The fatal stop's message of the descending run is not shown each time.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto t0 = Horloge::now();
  pid_t pid = 0;
  const int lance = posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (lance != 0) Echec("lancement de " + cli + " impossible");
  int statut = 0;
  if (waitpid(pid, &statut, 0) != pid) Echec("attente de " + cli + " impossible");
  const auto t1 = Horloge::now();
  if (!WIFEXITED(statut) || WEXITSTATUS(statut) != r.statut)
    Echec(cli + " a fini autrement qu'attendu sur « " + std::string(r.nom) + " »");
  return Secondes(t1 - t0);
}

struct Fichier {
  std::string nom;
  size_t taille;
};

// The files a run leaves, but the run files of the sort: the floor writes
// those in their place in the order of the run.
std::vector<Fichier> FichiersDe(const fs::path& dossier) {
  std::vector<Fichier> f;
  for (const auto& e : fs::directory_iterator(dossier))
    if (e.is_regular_file()) f.push_back({e.path().filename().string(), static_cast<size_t>(e.file_size())});
  std::sort(f.begin(), f.end(), [](const Fichier& a, const Fichier& b) { return a.nom < b.nom; });
  return f;
}

void Ecrire(const fs::path& chemin, size_t taille, size_t morceau, const std::vector<char>& octets) {
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Echec("création de " + chemin.string() + " impossible");
  for (size_t fait = 0; fait < taille;) {
    const size_t n = std::min(morceau, taille - fait);
    if (::write(fd, octets.data(), n) != static_cast<ssize_t>(n)) Echec("écriture de " + chemin.string() + " impossible");
    fait += n;
  }
  if (::close(fd) != 0) Echec("fermeture de " + chemin.string() + " impossible");
}

// The bare writes of the same files, in the program's write size: the data
// file first, the sort's run files and merged file, the text files of the
// run, the block file.
double Plancher(const Run& r, const fs::path& dossier, const std::vector<Fichier>& fichiers) {
  static const std::vector<char> octets(Morceau, 'x');
  auto taille = [&](const std::string& nom) {
    for (const Fichier& f : fichiers)
      if (f.nom == nom) return f.taille;
    Echec("le fichier " + nom + " manque après le run « " + std::string(r.nom) + " »");
  };
  const auto t0 = Horloge::now();
  Ecrire(dossier / balsorine::NomDonnees, taille("d_fdon1.pas"), Morceau, octets);
  if (r.trie) {
    for (const Fichier& f : fichiers)
      if (f.nom.rfind("Fichier", 0) == 0) Ecrire(dossier / f.nom, f.taille, Morceau, octets);
    Ecrire(dossier / balsorine::NomResultatTri, taille("d_fdon1.pas"), Morceau, octets);
    fs::remove(dossier / balsorine::NomDonnees);
    fs::rename(dossier / balsorine::NomResultatTri, dossier / balsorine::NomDonnees);
  }
  Ecrire(dossier / balsorine::NomTraceExecution, taille("d_fres.pas"), Morceau, octets);
  Ecrire(dossier / balsorine::NomNotes, taille("d_notes.pas"), Morceau, octets);
  Ecrire(dossier / balsorine::NomFichierBlocs, taille("fichier.pas"), Morceau, octets);
  return Secondes(Horloge::now() - t0);
}

void Afficher(const char* quoi, const std::vector<double>& temps, const std::vector<double>& rapports) {
  const Resume t = Resumer(temps), r = Resumer(rapports);
  std::printf("  %-9s %8.4f s   %5.2f x le plancher (séries de %.2f à %.2f)\n", quoi, t.mediane, r.mediane, r.bas, r.haut);
}

// One build's run with its event log and without, in pairs that take turns
// at going first; per series the medians of the times and of the pairs'
// ratios.
struct MesureJournal {
  std::vector<double> sans, avec, rapports;
};

void PaireJournal(const std::string& cli, const Run& r, const fs::path& dossier, const fs::path& journal, int i,
                  std::vector<double>& sans, std::vector<double>& avec, std::vector<double>& rapports) {
  if (i % 2 == 0) sans.push_back(Programme(cli, r, dossier));
  avec.push_back(Programme(cli, r, dossier, journal));
  if (i % 2 == 1) sans.push_back(Programme(cli, r, dossier));
  rapports.push_back(avec.back() / sans.back());
}

void AfficherJournal(const char* quoi, const MesureJournal& m) {
  const Resume r = Resumer(m.rapports);
  std::printf("  %-9s sans %8.4f s, avec %8.4f s   avec / sans %5.2f (séries de %.2f à %.2f)\n", quoi,
              Resumer(m.sans).mediane, Resumer(m.avec).mediane, r.mediane, r.bas, r.haut);
}

void MesurerJournal(const std::string& cli, const std::string& avant, const Run& r, const fs::path& dossier,
                    const fs::path& journal, int series, int paires) {
  Programme(cli, r, dossier, journal);  // warm-up
  if (!avant.empty()) Programme(avant, r, dossier, journal);
  MesureJournal p, a;
  for (int s = 0; s < series; ++s) {
    std::vector<double> ps, pa, pr, as, aa, ar;
    for (int i = 0; i < paires; ++i) {
      // The two builds take turns too.
      if (!avant.empty() && i % 4 < 2) PaireJournal(avant, r, dossier, journal, i, as, aa, ar);
      PaireJournal(cli, r, dossier, journal, i, ps, pa, pr);
      if (!avant.empty() && i % 4 >= 2) PaireJournal(avant, r, dossier, journal, i, as, aa, ar);
    }
    p.sans.push_back(Mediane(ps));
    p.avec.push_back(Mediane(pa));
    p.rapports.push_back(Mediane(pr));
    if (!avant.empty()) {
      a.sans.push_back(Mediane(as));
      a.avec.push_back(Mediane(aa));
      a.rapports.push_back(Mediane(ar));
    }
  }
  std::printf("\n%s, journal des événements : %.1f Mo\n", r.nom, static_cast<double>(fs::file_size(journal)) / 1e6);
  if (!avant.empty()) AfficherJournal("avant", a);
  AfficherJournal("programme", p);
}

}  // namespace

int main(int argc, char** argv) {
  int paires = 11, series = 10;
  std::string cli = BALSORINE_CLI, avant;
  int seul = 0;
  bool journal = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--paires" && i + 1 < argc)
      paires = std::max(1, std::atoi(argv[++i]));
    else if (a == "--series" && i + 1 < argc)
      series = std::max(1, std::atoi(argv[++i]));
    else if (a == "--cli" && i + 1 < argc)
      cli = argv[++i];
    else if (a == "--avant" && i + 1 < argc)
      avant = argv[++i];
    else if (a == "--run" && i + 1 < argc && std::atoi(argv[i + 1]) >= 1 && std::atoi(argv[i + 1]) <= NbRuns)
      seul = std::atoi(argv[++i]);
    else if (a == "--evenements")
      journal = true;
    else
      Echec("usage : plancher [--series S] [--paires N] [--cli CHEMIN] [--avant CHEMIN] [--run 1.." +
            std::to_string(NbRuns) + "] [--evenements]");
  }
  bool enMemoire = false;
  const fs::path base = DossierDeBase(enMemoire) / ("balsorine-plancher-" + std::to_string(getpid()));
  std::printf("Dossier : %s%s ; %d séries de %d paires, médianes.\n", base.c_str(),
              enMemoire ? " (mémoire)" : " (disque : aucun système de fichiers en mémoire)", series, paires);
  for (const Run& r : Runs) {
    if (seul != 0 && &r - Runs != seul - 1) continue;
    const fs::path dossier = base / std::to_string(&r - Runs);
    fs::create_directories(dossier);
    if (journal) {
      MesurerJournal(cli, avant, r, dossier, base / (std::to_string(&r - Runs) + ".jsonl"), series, paires);
      fs::remove_all(dossier);
      continue;
    }
    Programme(cli, r, dossier);  // warm-up; gives the files and their sizes
    if (!avant.empty()) Programme(avant, r, dossier);
    const std::vector<Fichier> fichiers = FichiersDe(dossier);
    size_t total = 0;
    for (const Fichier& f : fichiers) total += f.taille;
    // Per series: the medians of its pairs.
    std::vector<double> sp, sf, sa, srp, sra, sap;
    for (int s = 0; s < series; ++s) {
      std::vector<double> tp, tf, ta, rp, ra, ap;
      for (int i = 0; i < paires; ++i) {
        // The two builds take turns at going first: with one order only, the
        // second of two runs in a row was measured up to a fifth slower than
        // the same build going first.
        if (!avant.empty() && i % 2 == 0) ta.push_back(Programme(avant, r, dossier));
        tp.push_back(Programme(cli, r, dossier));
        if (!avant.empty() && i % 2 == 1) ta.push_back(Programme(avant, r, dossier));
        tf.push_back(Plancher(r, dossier, fichiers));
        rp.push_back(tp.back() / tf.back());
        if (!avant.empty()) {
          ra.push_back(ta.back() / tf.back());
          ap.push_back(tp.back() / ta.back());
        }
      }
      sp.push_back(Mediane(tp));
      sf.push_back(Mediane(tf));
      srp.push_back(Mediane(rp));
      if (!avant.empty()) {
        sa.push_back(Mediane(ta));
        sra.push_back(Mediane(ra));
        sap.push_back(Mediane(ap));
      }
    }
    std::printf("\n%s : %.1f Mo écrits\n", r.nom, static_cast<double>(total) / 1e6);
    std::printf("  plancher  %8.4f s\n", Resumer(sf).mediane);
    if (!avant.empty()) Afficher("avant", sa, sra);
    Afficher("programme", sp, srp);
    if (!avant.empty()) {
      const Resume a = Resumer(sap);
      std::printf("  programme / avant, par paire : %.2f (séries de %.2f à %.2f)\n", a.mediane, a.bas, a.haut);
    }
    fs::remove_all(dossier);
  }
  fs::remove_all(base);
  return 0;
}
