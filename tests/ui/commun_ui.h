// SPDX-License-Identifier: GPL-3.0-or-later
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
// the form): the window keeps them to itself. One line per control: its
// class, its name, where it lies (Centre: below the client area; Fenetre: a
// child of the window itself; or below a control listed before it).
#define BALSORINE_CONTROLES_FENETRE(X)          \
  X(QWidget, ControlBar1, Centre)               \
  X(QPushButton, BitBtn2, Centre)               \
  X(QPushButton, BitBtn6, Centre)               \
  X(QPushButton, BitBtn3, Centre)               \
  X(QPushButton, BitBtn7, Centre)               \
  X(QPushButton, BitBtn8, Centre)               \
  X(QPushButton, BitBtn1, Centre)               \
  X(QToolButton, SpeedButton2, Centre)          \
  X(QLabel, Panel1, Centre)                     \
  X(QTabWidget, PageControl1, Centre)           \
  X(QWidget, TabSheet1, Centre)                 \
  X(QWidget, TabSheet2, Centre)                 \
  X(QWidget, TabSheet3, Centre)                 \
  X(QWidget, TabSheet4, Centre)                 \
  X(QWidget, TabSheet5, Centre)                 \
  X(QWidget, TabSheet6, Centre)                 \
  X(QWidget, TabSheet7, Centre)                 \
  X(QWidget, TabSheet8, Centre)                 \
  X(QScrollArea, CadreImage1, Centre)           \
  X(VuePresentation, Image1, Centre)            \
  X(BoiteTexte, RichEdit1, Centre)              \
  X(BoiteTexte, RichEdit2, Centre)              \
  X(BoiteTexte, RichEdit3, Centre)              \
  X(BoiteTexte, RichEdit4, Centre)              \
  X(QLabel, Label1, Centre)                     \
  X(QLineEdit, Edit1, Centre)                   \
  X(QCheckBox, CheckBox1, Centre)               \
  X(QCheckBox, CheckBox2, Centre)               \
  X(QCheckBox, CheckBox3, Centre)               \
  X(QCheckBox, CheckBox4, Centre)               \
  X(QGroupBox, RadioGroup1, Centre)             \
  X(QGroupBox, GroupBox1, Centre)               \
  X(QButtonGroup, ItemsInsertion, Fenetre)      \
  X(QLabel, StaticText1, Centre)                \
  X(QLabel, StaticText2, Centre)                \
  X(QLabel, StaticText3, Centre)                \
  X(QSplitter, Splitter1, Centre)               \
  X(VueConvergence, Chart1, Centre)             \
  X(VuePartition, PaintBox1, Centre)            \
  X(CommandeCroissance, Croissance1, Centre)    \
  X(QStatusBar, StatusBar1, Fenetre)            \
  X(QProgressBar, BarreProgression, StatusBar1) \
  X(DialogueRecherche, FindDialog1, Fenetre)    \
  X(QMenu, PopupMenu1, Fenetre)                 \
  X(QAction, Copier1, PopupMenu1)               \
  X(QAction, Chercher1, PopupMenu1)             \
  X(QAction, Imprimer1, PopupMenu1)             \
  X(QAction, Aide1, PopupMenu1)                 \
  X(TForm13, Form13, Fenetre)                   \
  X(TForm10, Form10, Fenetre)

struct ControlesFenetre {
  ControlesFenetre() = default;
  explicit ControlesFenetre(TForm1& f);

#define BALSORINE_DECLARER_CONTROLE(Type, nom, racine) Type* nom = nullptr;
  BALSORINE_CONTROLES_FENETRE(BALSORINE_DECLARER_CONTROLE)
#undef BALSORINE_DECLARER_CONTROLE
  // The key's road, named "OngletChemin"; the status bar's three panels.
  OngletChemin* Chemin1 = nullptr;
  QLabel* Panneaux[3] = {};
};

// The main window in a fresh working folder, shown (offscreen), with the
// pause at the end of the key generation cut to a millisecond (the window
// is still painted, and its events taken, before it) and a fixed seed.
class FenetreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = std::make_unique<TForm1>();
    // After the window: the presentation picture it draws is simulated from a
    // fresh state.
    FixerGraine(20240611u);
    ui = ControlesFenetre(*f);
    f->DelaiFinProgression = 1;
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
