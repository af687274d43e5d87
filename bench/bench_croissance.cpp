// SPDX-License-Identifier: GPL-3.0-or-later
// Timing of the growth slider of the window: the execution run of 3000
// random keys (trace and checks on, then off) with the recorder of the
// growth steps installed against the same run without it, in pairs whose
// order alternates, and the cost of the partition at a line, over every line
// of that run. A listener of every kind that drops them all is timed beside,
// to show what building every event would cost.
//
// The whole "&Exécuter" of the window is timed too, to set the cost of the
// recorder beside what the user waits for.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_croissance [pairs]
//   build/bench/bench_croissance --une sans|avec|tous legere|lourde
// The second form makes one run only, for an instruction count under
// callgrind.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/services_console.h"
#include "engine/etat.h"
#include "engine/evenements.h"
#include "runs/execution.h"
#include "modeles/croissance_modele.h"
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
constexpr int Cles = 3000;

// Every kind asked, every event dropped.
class TMuet : public TEcouteur {
 public:
  void Recevoir(const TEvenement&) override {}
};

enum class TEcoute { Sans, Avec, Tous };

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// One execution run in a fresh folder; the growth steps kept when asked.
double Execution(bool lourde, TEcoute ecoute, std::vector<TEtapeCroissance>* etapes = nullptr,
                 std::vector<std::string>* cles = nullptr) {
  QTemporaryDir d;
  Etat.Dossier = d.path().toStdString();
  ReinitialiserEtat();
  InstallerServicesConsole();
  Etat.Reglages.NbClesGenerees = Cles;
  Etat.Reglages.OrdreInsertion = 0;
  Etat.Reglages.Trace = lourde;
  Etat.Reglages.VerifArbres = Etat.Reglages.VerifPartition = Etat.Reglages.VerifDoubles = lourde;
  FixerGraine(Graine);
  TEnregistreur r;
  r.SeulementCroissance = true;
  r.Croissance.reserve(Cles);  // as the window does
  TMuet muet;
  TEcouteur* e = ecoute == TEcoute::Avec ? &r : ecoute == TEcoute::Tous ? static_cast<TEcouteur*>(&muet) : nullptr;
  QElapsedTimer t;
  t.start();
  {
    TEcouteurTemporaire en_place(e);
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
  if (argc == 4 && std::strcmp(argv[1], "--une") == 0) {
    const TEcoute e = std::strcmp(argv[2], "avec") == 0  ? TEcoute::Avec
                      : std::strcmp(argv[2], "tous") == 0 ? TEcoute::Tous
                                                          : TEcoute::Sans;
    Execution(std::strcmp(argv[3], "lourde") == 0, e);
    return 0;
  }
  QApplication application(argc, argv);
  const int paires = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  std::vector<TEtapeCroissance> etapes;
  std::vector<std::string> cles;
  for (bool lourde : {false, true}) {
    std::vector<double> sans, avec, tous, rapports;
    Execution(lourde, TEcoute::Sans);  // warm the caches
    for (int i = 0; i < paires; ++i) {
      // The order within a pair alternates, so that neither side always
      // runs first.
      double s = 0, a = 0;
      if (i % 2 == 0) {
        s = Execution(lourde, TEcoute::Sans);
        a = Execution(lourde, TEcoute::Avec, &etapes, &cles);
      } else {
        a = Execution(lourde, TEcoute::Avec, &etapes, &cles);
        s = Execution(lourde, TEcoute::Sans);
      }
      sans.push_back(s);
      avec.push_back(a);
      rapports.push_back(a / s);
      tous.push_back(Execution(lourde, TEcoute::Tous));
    }
    std::printf(
        "Exécution de %d clés (%s), %d paires : sans écouteur %.2f ms, avec l'enregistreur %.2f ms, "
        "écart %+.2f ms, rapport apparié %.3f ; écouteur de tous les types %.2f ms\n",
        Cles, lourde ? "trace, arbres, doubles et partition" : "sans trace ni vérification", paires, Mediane(sans),
        Mediane(avec), Mediane(avec) - Mediane(sans), Mediane(rapports), Mediane(tous));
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
