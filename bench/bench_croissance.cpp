// Timing of the growth slider of the window: the execution run of 3000
// random keys (trace and checks on, then off) with the recorder of the
// growth steps installed against the same run without it, alternated, and the
// cost of the partition at a line, over every line of that run.
//
// The whole "&Exécuter" of the window is timed too, to set the cost of the
// recorder beside what the user waits for.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_croissance
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/services_console.h"
#include "engine/etat.h"
#include "engine/evenements.h"
#include "runs/execution.h"
#include "ui/croissance_modele.h"
#include "ui/fenetre_principale.h"

using namespace balsorine;

namespace {

// A control of the main window, by its object name.
template <typename T>
T* Controle(TForm1& f, const char* nom) {
  return dynamic_cast<T*>(f.centralWidget()->findChild<QObject*>(QString::fromLatin1(nom)));
}

constexpr uint32_t Graine = 4242;
constexpr int Cles = 3000;
constexpr int Tours = 7;

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

double Mediane(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One execution run in a fresh folder; the growth steps kept when asked.
double Execution(bool lourde, bool enregistrer, std::vector<TEtapeCroissance>* etapes, std::vector<std::string>* cles) {
  QTemporaryDir d;
  Etat.Dossier = d.path().toStdString();
  ReinitialiserEtat();
  InstallerServicesConsole();
  Etat.NbClesGenerees = Cles;
  Etat.OrdreInsertion = 0;
  Etat.Trace = lourde;
  Etat.VerifArbres = Etat.VerifPartition = Etat.VerifDoubles = lourde;
  FixerGraine(Graine);
  TEnregistreur r;
  r.SeulementCroissance = true;
  QElapsedTimer t;
  t.start();
  if (enregistrer) {
    TEcouteurTemporaire ecoute(&r);
    Executer();
  } else {
    Executer();
  }
  const double ms = Ms(t);
  if (etapes) *etapes = r.Croissance;
  if (cles) *cles = ClesDuFichierDeDonnees();
  ReinitialiserEtat();
  return ms;
}

// "&Exécuter" of the window with 3000 keys, which records the growth steps,
// until the slider is ready and the window painted.
double ExecutionFenetre() {
  QTemporaryDir d;
  Etat.Dossier = d.path().toStdString();
  ReinitialiserEtat();
  TForm1 f;
  f.DelaiFinProgression = 0;
  f.show();
  QCoreApplication::processEvents();
  Controle<QLineEdit>(f, "Edit1")->setText(QString::number(Cles));
  FixerGraine(Graine);
  QElapsedTimer t;
  t.start();
  f.BitBtn2Click();
  QCoreApplication::processEvents();
  const double ms = Ms(t);
  ReinitialiserEtat();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::vector<TEtapeCroissance> etapes;
  std::vector<std::string> cles;
  for (bool lourde : {true, false}) {
    std::vector<double> sans, avec;
    Execution(lourde, false, nullptr, nullptr);  // warm the caches
    for (int i = 0; i < Tours; ++i) {
      sans.push_back(Execution(lourde, false, nullptr, nullptr));
      avec.push_back(Execution(lourde, true, &etapes, &cles));
    }
    std::printf("Exécution de %d clés (%s) : sans enregistreur %.1f ms, avec %.1f ms (médianes de %d), rapport %.3f\n",
                Cles, lourde ? "trace et vérifications" : "sans trace ni vérification", Mediane(sans), Mediane(avec),
                Tours, Mediane(avec) / Mediane(sans));
  }
  std::printf("Étapes de croissance enregistrées : %zu\n", etapes.size());

  std::vector<double> fenetre;
  for (int i = 0; i < 3; ++i) fenetre.push_back(ExecutionFenetre());
  std::printf("« Exécuter » de la fenêtre, %d clés, sans trace : %.1f ms (médiane de 3)\n", Cles, Mediane(fenetre));

  ModeleCroissance m;
  QElapsedTimer t;
  t.start();
  m.Charger(etapes, cles);
  const double charger = Ms(t);
  double pire = 0, total = 0;
  size_t segments = 0;
  for (int ligne = 1; ligne <= m.NbLignes(); ++ligne) {
    t.restart();
    segments += m.Segments(ligne).size();
    const double ms = Ms(t);
    total += ms;
    pire = std::max(pire, ms);
  }
  std::printf("Modèle chargé en %.2f ms ; partition à une ligne : %.3f ms en moyenne, %.3f ms au pire (%zu segments)\n",
              charger, total / m.NbLignes(), pire, segments);
  return 0;
}
