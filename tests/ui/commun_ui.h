// What the window tests share: the application, the error boxes and the end
// of the program caught instead of shown, a main window in a fresh working
// folder, and event helpers.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/etat.h"
#include "runs/execution.h"
#include "tests_commun.h"
#include "ui/boite_texte.h"
#include "ui/boites.h"
#include "ui/fenetre_principale.h"

namespace balsorine::test {

// Lets the application handle its pending events.
inline void Traiter() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Every error box is recorded instead of shown; the end of the program is
// recorded instead of made.
class CaptureBoites {
 public:
  CaptureBoites() {
    ancienAfficheur_ = RemplacerAfficheurErreur([this](QWidget*, const QString& t) {
      Messages << t;
      if (Reaction) Reaction(t);
    });
    ancienneFin_ = RemplacerTerminaison([this](int code) { Fins.push_back(code); });
  }
  ~CaptureBoites() {
    RemplacerAfficheurErreur(ancienAfficheur_);
    RemplacerTerminaison(ancienneFin_);
  }
  CaptureBoites(const CaptureBoites&) = delete;
  CaptureBoites& operator=(const CaptureBoites&) = delete;

  QStringList Messages;
  std::vector<int> Fins;
  // Called while the box would be shown.
  std::function<void(const QString&)> Reaction;

 private:
  AfficheurErreur ancienAfficheur_;
  Terminaison ancienneFin_;
};

// Calls f at each turn of the event loop (also inside a run's event
// processing and inside modal dialogs) until it returns true.
class Surveillance {
 public:
  explicit Surveillance(std::function<bool()> f) : f_(std::move(f)) {
    QObject::connect(&t_, &QTimer::timeout, [this] {
      if (f_()) t_.stop();
    });
    t_.start(0);
  }

 private:
  std::function<bool()> f_;
  QTimer t_;
};

// The whole text of a box.
inline QString TexteBoite(BoiteTexte* b) { return b->toPlainText(); }

// The main window in a fresh working folder, shown (offscreen), with the
// pause at the end of the key generation removed and a fixed seed.
class FenetreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = std::make_unique<TForm1>();
    // After the window: the presentation picture it draws is simulated from a
    // fresh state.
    FixerGraine(20240611u);
    f->DelaiFinProgression = 0;
    f->AideProgramme().ChangerFichier(QStringLiteral(BALSORINE_AIDE_SOURCE));
    f->show();
    f->activateWindow();
    Traiter();
  }
  void TearDown() override { f.reset(); }

  // "&Exécuter" with a key count, the trace switch and an insertion order.
  void Executer(int n, bool trace = false, int ordre = 0);

  DossierTemporaire dossier;
  CaptureBoites boites;
  std::unique_ptr<TForm1> f;
};

}  // namespace balsorine::test
