// Timing of the window: the search run of 3000 keys from "&Vérifier"
// against the same run without the window (as the console front end makes
// it), and the loading of the largest result file into its tab.
//
//   QT_QPA_PLATFORM=offscreen build/ui/bench_fenetre
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>

#include "cli/services_console.h"
#include "engine/etat.h"
#include "runs/execution.h"
#include "runs/recherche.h"
#include "ui/fenetre_principale.h"

using namespace balsorine;

namespace {

// Times a search run made with and without the window, then one load of a result file into the
// window, and prints the milliseconds. Each timed function works in a temporary folder of its own,
// makes the first run before its clock starts, and resets the shared Etat before it returns.
// FixerGraine gets the same seed ahead of each first run, so both ways are timed on like work.
constexpr uint32_t Graine = 4242;

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void Dossier(const QTemporaryDir& d) {
  // The caller keeps the QTemporaryDir alive through its runs, since its destructor removes the
  // folder.
  Etat.Dossier = d.path().toStdString();
  ReinitialiserEtat();
}

// The search run as the console front end makes it: its lines go to a file.
double RechercheConsole(std::FILE* sortie) {
  QTemporaryDir d;
  Dossier(d);
  InstallerServicesConsole();
  Etat.NbClesGenerees = 3000;
  Etat.OrdreInsertion = 0;
  FixerGraine(Graine);
  Executer();
  // Set after Executer, so that sortie gets only what Verifier reports; cleared below, because the
  // lambda holds a FILE pointer that main closes.
  Etat.Signaler = [sortie](const std::string& l) {
    std::fputs(l.c_str(), sortie);
    std::fputc('\n', sortie);
  };
  QElapsedTimer t;
  t.start();
  Verifier();
  const double ms = Ms(t);
  Etat.Signaler = nullptr;
  ReinitialiserEtat();
  return ms;
}

double RechercheFenetre() {
  QTemporaryDir d;
  Dossier(d);
  // Declared after d, so the window is destroyed before the folder is removed.
  TForm1 f;
  f.DelaiFinProgression = 0;
  f.show();
  QCoreApplication::processEvents();
  f.Edit1->setText(QStringLiteral("3000"));
  FixerGraine(Graine);
  f.BitBtn2Click();
  QCoreApplication::processEvents();
  QElapsedTimer t;
  t.start();
  f.BitBtn6Click();
  // Inside the timed span, so the events that the click left pending count in the window's time.
  QCoreApplication::processEvents();
  const double ms = Ms(t);
  std::printf("  lignes dans « Exécution » après le run : %d\n", f.RichEdit1->blockCount());
  ReinitialiserEtat();
  return ms;
}

void Chargement() {
  QTemporaryDir d;
  Dossier(d);
  TForm1 f;
  f.DelaiFinProgression = 0;
  f.show();
  QCoreApplication::processEvents();
  f.Edit1->setText(QStringLiteral("3000"));
  f.CheckBox1->setChecked(true);
  FixerGraine(Graine);
  f.BitBtn2Click();
  QCoreApplication::processEvents();
  // Read before the clock starts; file_size throws when the file is missing.
  const auto taille = std::filesystem::file_size(CheminDe("d_fres.pas"));
  QElapsedTimer t;
  t.start();
  f.BitBtn3Click();
  QCoreApplication::processEvents();
  std::printf("Chargement de d_fres.pas (trace de 3000 clés, %.1f Mo, %d lignes) : %.0f ms\n", taille / 1e6,
              f.RichEdit1->blockCount(), Ms(t));
  ReinitialiserEtat();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::FILE* nul = std::fopen("/dev/null", "w");
  // Start above any real time, so the first run replaces them.
  double console = 1e300, fenetre = 1e300;
  for (int i = 0; i < 3; ++i) {
    console = std::min(console, RechercheConsole(nul));
    fenetre = std::min(fenetre, RechercheFenetre());
  }
  std::fclose(nul);
  std::printf("Recherche de 3000 clés par 4 clients (meilleur de 3) : sans fenêtre %.0f ms, fenêtre %.0f ms,"
              " rapport %.2f\n",
              console, fenetre, fenetre / console);
  Chargement();
  return 0;
}
