// SPDX-License-Identifier: GPL-3.0-or-later
// Timing of the window: its execution, search and convergence runs
// ("&Exécuter", "&Vérifier", "&Convergence") against the same runs without
// the window (as the console front end makes them, their lines written
// out), in pairs whose order alternates; and the loading of the largest
// result files, the traces of a 3000-key execution, into their tab.
//
// The execution uses 3000 keys; the search and the convergence 2500: with
// 3000 keys a client image passes its 2000 nodes and the engine stops. The
// folders are on a memory file system ($XDG_RUNTIME_DIR, else /dev/shm)
// when there is one. The window's pause at the end of the generation is
// left out (it is a fixed second), and with it the paint of the window that
// shows it; with --pause MS the window makes a pause of MS ms, painted
// before it as with the second, and the MS ms are taken off its times.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_fenetre [--series S] [--paires P] [--runs] [--run K] [--pause MS]
//
// A series gives the median of its pairs' ratios; the figures are the
// median of the series with their lowest and highest. With --runs, the
// loadings are not measured; with --run K, only the K-th run (1 execution,
// 2 search, 3 convergence).
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>

#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "cli/services_console.h"
#include "engine/etat.h"
#include "runs/convergence.h"
#include "runs/execution.h"
#include "runs/recherche.h"
#include "ui/boite_texte.h"
#include "ui/fenetre_principale.h"
#include "bench/mediane.h"

using namespace balsorine;

using balsorine::bench::Mediane;

namespace {

// A control of the main window, by its object name.
template <typename T>
T* Controle(TForm1& f, const char* nom) {
  return dynamic_cast<T*>(f.centralWidget()->findChild<QObject*>(QString::fromLatin1(nom)));
}

constexpr uint32_t Graine = 4242;
constexpr int ClesExecution = 3000;
// The window's pause at the end of the generation, in ms (--pause).
int Pause = 0;
constexpr int ClesRecherche = 2500;

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// The folder the working folders go in: a memory file system when one is
// writable, else the temporary folder.
QString Base() {
  std::vector<std::string> candidats;
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) candidats.emplace_back(x);
  candidats.emplace_back("/dev/shm");
  for (const std::string& p : candidats) {
    struct statfs s {};
    if (statfs(p.c_str(), &s) == 0 && s.f_type == 0x01021994 /* tmpfs */ && access(p.c_str(), W_OK) == 0)
      return QString::fromStdString(p);
  }
  return QDir::tempPath();
}

QString Modele() { return Base() + QStringLiteral("/balsorine-fenetre-XXXXXX"); }

// A figure of /proc/self/status, in MB (-1 when it cannot be read).
double Memoire(const char* champ) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char ligne[256];
  double mo = -1;
  const size_t n = std::strlen(champ);
  while (std::fgets(ligne, sizeof ligne, f))
    if (std::strncmp(ligne, champ, n) == 0 && ligne[n] == ':') mo = std::atof(ligne + n + 1) / 1024.0;
  std::fclose(f);
  return mo;
}

// Starts a new peak of the resident memory at the present figure.
bool RemettrePic() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

void Dossier(const QTemporaryDir& d) {
  Etat.Dossier = d.path().toStdString();
  ReinitialiserEtat();
}

enum class TRunMesure { Execution, Recherche, Convergence };

const char* NomRun(TRunMesure r) {
  switch (r) {
    case TRunMesure::Execution: return "Exécution de 3000 clés";
    case TRunMesure::Recherche: return "Recherche de 2500 clés par 4 clients";
    case TRunMesure::Convergence: return "Convergence du client 5 sur 2500 clés";
  }
  return "";
}

int ClesDe(TRunMesure r) { return r == TRunMesure::Execution ? ClesExecution : ClesRecherche; }

// The run as the console front end makes it: its lines go to a file. The
// execution before a search or a convergence is not timed.
double Console(TRunMesure r, std::FILE* sortie) {
  QTemporaryDir d(Modele());
  Dossier(d);
  InstallerServicesConsole();
  Etat.Reglages.NbClesGenerees = ClesDe(r);
  Etat.Reglages.OrdreInsertion = 0;
  FixerGraine(Graine);
  const auto signaler = [sortie](const std::string& l) {
    std::fputs(l.c_str(), sortie);
    std::fputc('\n', sortie);
  };
  if (r != TRunMesure::Execution) Executer();
  Etat.Signaler = signaler;
  QElapsedTimer t;
  t.start();
  if (r == TRunMesure::Execution)
    Executer();
  else if (r == TRunMesure::Recherche)
    Verifier();
  else
    Convergence();
  const double ms = Ms(t);
  Etat.Signaler = nullptr;
  ReinitialiserEtat();
  return ms;
}

struct Temps {
  double handler = 0;  // until the button's handler returns
  double complet = 0;  // and the window has loaded its tabs and painted
};

// The run from its button in a window shown, whose working folder is new.
Temps Cliquer(TForm1& f, TRunMesure r) {
  f.DelaiFinProgression = 0;
  Controle<QLineEdit>(f, "Edit1")->setText(QString::number(ClesDe(r)));
  FixerGraine(Graine);
  if (r != TRunMesure::Execution) {
    f.BitBtn2Click();
    QCoreApplication::processEvents();
  }
  // Only the timed execution makes the pause.
  const double pause = r == TRunMesure::Execution ? Pause : 0;
  f.DelaiFinProgression = static_cast<int>(pause);
  QElapsedTimer t;
  t.start();
  if (r == TRunMesure::Execution)
    f.BitBtn2Click();
  else if (r == TRunMesure::Recherche)
    f.BitBtn6Click();
  else
    f.BitBtn7Click();
  Temps m;
  m.handler = Ms(t) - pause;
  QCoreApplication::processEvents();
  m.complet = Ms(t) - pause;
  return m;
}

// The same run from its button in a new window.
Temps Fenetre(TRunMesure r) {
  QTemporaryDir d(Modele());
  Dossier(d);
  TForm1 f;
  f.show();
  QCoreApplication::processEvents();
  const Temps m = Cliquer(f, r);
  ReinitialiserEtat();
  return m;
}

// A window kept shown across runs: each run in a new working folder, which
// the window takes as « Dossier de travail… » does.
class FenetreMontree {
 public:
  FenetreMontree() {
    f_.show();
    QCoreApplication::processEvents();
  }
  Temps Mesurer(TRunMesure r) {
    auto d = std::make_unique<QTemporaryDir>(Modele());
    f_.ChangerDossier(d->path().toStdString());
    dossier_ = std::move(d);
    QCoreApplication::processEvents();
    const Temps m = Cliquer(f_, r);
    return m;
  }

 private:
  // The folder the window starts in, made the engine's before the window.
  static std::unique_ptr<QTemporaryDir> Premier() {
    auto d = std::make_unique<QTemporaryDir>(Modele());
    Dossier(*d);
    return d;
  }
  std::unique_ptr<QTemporaryDir> dossier_ = Premier();
  TForm1 f_;
};

// The median of the series' medians, "(lowest to highest)".
void Resumer(const char* quoi, const std::vector<double>& series, const char* unite) {
  std::printf("  %-38s %8.3f%s (séries de %.3f à %.3f)\n", quoi, Mediane(series), unite,
              *std::min_element(series.begin(), series.end()), *std::max_element(series.begin(), series.end()));
}

void Mesurer(TRunMesure r, int series, int paires, std::FILE* nul) {
  FenetreMontree montree;
  Console(r, nul);  // warm the caches, and the window kept shown
  Fenetre(r);
  montree.Mesurer(r);
  std::vector<double> sc, sh, sw, rh, rw, sm, rm;
  for (int s = 0; s < series; ++s) {
    std::vector<double> c, h, w, ph, pw, m, pm;
    for (int i = 0; i < paires; ++i) {
      // The order of the three runs turns, so that none always runs first.
      double tc = 0;
      Temps tf, tm;
      for (int k = 0; k < 3; ++k) {
        switch ((i + k) % 3) {
          case 0: tc = Console(r, nul); break;
          case 1: tf = Fenetre(r); break;
          default: tm = montree.Mesurer(r); break;
        }
      }
      c.push_back(tc);
      h.push_back(tf.handler);
      w.push_back(tf.complet);
      m.push_back(tm.complet);
      ph.push_back(tf.handler / tc);
      pw.push_back(tf.complet / tc);
      pm.push_back(tm.complet / tc);
    }
    sc.push_back(Mediane(c));
    sh.push_back(Mediane(h));
    sw.push_back(Mediane(w));
    sm.push_back(Mediane(m));
    rh.push_back(Mediane(ph));
    rw.push_back(Mediane(pw));
    rm.push_back(Mediane(pm));
  }
  std::printf("%s, %d séries de %d paires :\n", NomRun(r), series, paires);
  Resumer("sans fenêtre", sc, " ms");
  Resumer("fenêtre, jusqu'au retour du bouton", sh, " ms");
  Resumer("fenêtre, onglets chargés et peints", sw, " ms");
  Resumer("fenêtre déjà montrée, onglets peints", sm, " ms");
  Resumer("rapport apparié, retour du bouton", rh, " x");
  Resumer("rapport apparié, onglets peints", rw, " x");
  Resumer("rapport apparié, fenêtre déjà montrée", rm, " x");
}

// "&Trace complète" after a traced execution of 3000 keys, and the traced
// search of 2500 keys: the two largest files a box is given.
void Chargements() {
  QTemporaryDir d(Modele());
  Dossier(d);
  TForm1 f;
  f.DelaiFinProgression = 0;
  f.show();
  QCoreApplication::processEvents();
  Controle<QCheckBox>(f, "CheckBox1")->setChecked(true);
  FixerGraine(Graine);
  auto mesurer = [&](const char* quoi, const char* fichier, void (TForm1::*handler)()) {
    const bool pic = RemettrePic();
    const double avant = Memoire("VmRSS");
    QElapsedTimer t;
    t.start();
    (f.*handler)();
    const double charge = Ms(t);
    QCoreApplication::processEvents();
    const double affiche = Ms(t);
    const double crete = Memoire("VmHWM"), apres = Memoire("VmRSS");
    // A text found nowhere: the find goes through the whole file.
    t.restart();
    const qsizetype trouve = Controle<BoiteTexte>(f, "RichEdit1")->Chercher(QStringLiteral("introuvable"), 1, false, true);
    const double recherche = Ms(t);
    std::printf("%s : %s de %.1f Mo, %lld lignes ; tout le fichier dans la boîte %.0f ms, affiché %.0f ms ;"
                " recherche sur tout le texte %.0f ms%s\n",
                quoi, fichier, std::filesystem::file_size(CheminDe(fichier)) / 1e6,
                static_cast<long long>(Controle<BoiteTexte>(f, "RichEdit1")->NombreLignes()), charge, affiche, recherche,
                trouve >= 0 ? " (trouvé ?)" : "");
    if (pic && avant >= 0 && crete >= 0)
      std::printf("  mémoire du processus : %.0f Mo avant, pic %.0f Mo pendant le chargement (+%.0f), %.0f Mo après\n",
                  avant, crete, crete - avant, apres);
  };
  Controle<QLineEdit>(f, "Edit1")->setText(QStringLiteral("3000"));
  f.BitBtn2Click();
  QCoreApplication::processEvents();
  mesurer("« Trace complète » après 3000 clés tracées", "d_fres.pas", &TForm1::BitBtn3Click);
  // With the checks "Arbres" and "Partition" the trace is ten times larger:
  // every split lists the whole partition.
  Controle<QCheckBox>(f, "CheckBox2")->setChecked(true);
  Controle<QCheckBox>(f, "CheckBox3")->setChecked(true);
  f.BitBtn2Click();
  QCoreApplication::processEvents();
  mesurer("« Trace complète » après 3000 clés tracées, Arbres et Partition", "d_fres.pas", &TForm1::BitBtn3Click);
  Controle<QCheckBox>(f, "CheckBox2")->setChecked(false);
  Controle<QCheckBox>(f, "CheckBox3")->setChecked(false);
  Controle<QLineEdit>(f, "Edit1")->setText(QString::number(ClesRecherche));
  f.BitBtn2Click();
  QCoreApplication::processEvents();
  mesurer("« Vérifier » tracé de 2500 clés (run compris)", "d_frech.pas", &TForm1::BitBtn6Click);
  ReinitialiserEtat();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  int series = 10, paires = 5;
  bool chargements = true;
  int seul = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--series") == 0 && i + 1 < argc) {
      series = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--paires") == 0 && i + 1 < argc) {
      paires = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--pause") == 0 && i + 1 < argc) {
      Pause = std::max(0, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--runs") == 0) {
      chargements = false;
    } else if (std::strcmp(argv[i], "--run") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 1 &&
               std::atoi(argv[i + 1]) <= 3) {
      seul = std::atoi(argv[++i]);
      chargements = false;
    } else {
      std::fprintf(stderr, "usage : bench_fenetre [--series S] [--paires P] [--runs] [--run 1..3] [--pause MS]\n");
      return 1;
    }
  }
  std::printf("Dossiers sous %s\n", Base().toLocal8Bit().constData());
  if (Pause > 0) std::printf("Pause de %d ms à la fin de la génération, ôtée des temps de la fenêtre\n", Pause);
  std::FILE* nul = std::fopen("/dev/null", "w");
  const TRunMesure runs[] = {TRunMesure::Execution, TRunMesure::Recherche, TRunMesure::Convergence};
  for (int k = 1; k <= 3; ++k)
    if (seul == 0 || seul == k) Mesurer(runs[k - 1], series, paires, nul);
  std::fclose(nul);
  if (chargements) Chargements();
  return 0;
}
