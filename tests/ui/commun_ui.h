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
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/etat.h"
#include "runs/execution.h"
#include "tests_commun.h"
#include "ui/boite_texte.h"
#include "ui/boites.h"
#include "ui/fenetre_principale.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace balsorine {
class CommandeCroissance;
class DialogueRecherche;
class OngletChemin;
class TForm10;
class TForm13;
class VueConvergence;
class VuePartition;
class VuePresentation;
}  // namespace balsorine

namespace balsorine::test {

// Lets the application handle its pending events.
inline void Traiter() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Every error box is recorded instead of shown.
class CaptureBoites {
 public:
  CaptureBoites() {
    ancienAfficheur_ = RemplacerAfficheurErreur([this](QWidget*, const QString& t) {
      Messages << t;
      if (Reaction) Reaction(t);
    });
  }
  ~CaptureBoites() { RemplacerAfficheurErreur(ancienAfficheur_); }
  CaptureBoites(const CaptureBoites&) = delete;
  CaptureBoites& operator=(const CaptureBoites&) = delete;

  QStringList Messages;
  // Called while the box would be shown.
  std::function<void(const QString&)> Reaction;

 private:
  AfficheurErreur ancienAfficheur_;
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

// The text of a file of the runs (Windows-1252 bytes, CR LF line ends) as
// a box is to show it: one line per file line, no final line end.
QString TexteDeFichier(std::string_view octets);

// The controls of a main window, found by their object names (the names of
// the form): the window keeps them to itself.
struct ControlesFenetre {
  ControlesFenetre() = default;
  explicit ControlesFenetre(TForm1& f);

  QWidget* ControlBar1 = nullptr;
  QPushButton *BitBtn2 = nullptr, *BitBtn6 = nullptr, *BitBtn3 = nullptr, *BitBtn7 = nullptr, *BitBtn8 = nullptr,
              *BitBtn1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QLabel* Panel1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr,
          *TabSheet5 = nullptr, *TabSheet6 = nullptr, *TabSheet7 = nullptr, *TabSheet8 = nullptr;
  QScrollArea* CadreImage1 = nullptr;
  VuePresentation* Image1 = nullptr;
  BoiteTexte *RichEdit1 = nullptr, *RichEdit2 = nullptr, *RichEdit3 = nullptr, *RichEdit4 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr;
  QGroupBox *RadioGroup1 = nullptr, *GroupBox1 = nullptr;
  QButtonGroup* ItemsInsertion = nullptr;
  QLabel *StaticText1 = nullptr, *StaticText2 = nullptr, *StaticText3 = nullptr;
  QSplitter* Splitter1 = nullptr;
  VueConvergence* Chart1 = nullptr;
  VuePartition* PaintBox1 = nullptr;
  CommandeCroissance* Croissance1 = nullptr;
  OngletChemin* Chemin1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* Panneaux[3] = {};
  QProgressBar* BarreProgression = nullptr;
  DialogueRecherche* FindDialog1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction *Copier1 = nullptr, *Chercher1 = nullptr, *Imprimer1 = nullptr, *Aide1 = nullptr;
  TForm13* Form13 = nullptr;
  TForm10* Form10 = nullptr;
};

// The main window in a fresh working folder, shown (offscreen), with the
// pause at the end of the key generation removed and a fixed seed.
class FenetreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = std::make_unique<TForm1>();
    // After the window: the presentation picture it draws is simulated from a
    // fresh state.
    FixerGraine(20240611u);
    ui = ControlesFenetre(*f);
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
  ControlesFenetre ui;
};

}  // namespace balsorine::test
