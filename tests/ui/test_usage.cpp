// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a person uses it: input during a run, the refused key
// count seen whatever the tab, the keyboard, where the dialogs open, the
// last lines before a fatal stop, and every tab at the smallest size.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "commun_ui.h"
#include "runs/services.h"
#include "engine/types.h"
#include "ui/dialogue_recherche.h"
#include "ui/dialogue_tri.h"
#include "ui/graphiques.h"
#include "ui/dialogue_intervalle.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// A click of the left button on a widget, queued as the window system
// would queue it.
void PosterClic(QWidget* w, QEvent::Type type = QEvent::MouseButtonPress) {
  const QPointF centre = QRectF(w->rect()).center();
  const QPointF global = w->mapToGlobal(centre);
  auto clic = [&](QEvent::Type t, Qt::MouseButtons boutons) {
    QCoreApplication::postEvent(w, new QMouseEvent(t, centre, global, Qt::LeftButton, boutons, Qt::NoModifier));
  };
  clic(type, Qt::LeftButton);
  clic(QEvent::MouseButtonRelease, Qt::NoButton);
}

void PosterTouche(QWidget* w, int touche) {
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, touche, Qt::NoModifier));
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, touche, Qt::NoModifier));
}

// Counts the paintings of a widget.
class CompteurPeintures : public QObject {
 public:
  explicit CompteurPeintures(QWidget* w) { w->installEventFilter(this); }
  int N = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++N;
    return false;
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Input during a run.

// The window's services, with input queued at the end of the execution
// run, once the follow-up buttons are enabled and before the run returns,
// as a person's clicks queue while the keys are inserted.
class ServicesAvecEntrees : public ServicesFenetre {
 public:
  ServicesAvecEntrees(TForm1& f, std::function<void()> poster) : f_(f), poster_(std::move(poster)) {
    InstallerServices(this);
  }
  ~ServicesAvecEntrees() override { InstallerServices(&f_); }
  void DebutProgression(int n) override { f_.DebutProgression(n); }
  void AvancerProgression() override { f_.AvancerProgression(); }
  void FinProgression() override { f_.FinProgression(); }
  void DebutTri(int n) override { f_.DebutTri(n); }
  void AvancerTri() override { f_.AvancerTri(); }
  void FinTri(bool fait) override { f_.FinTri(fait); }
  void ActiverApresExecution() override {
    f_.ActiverApresExecution();
    poster_();
  }
  void ActiverApresConvergence() override { f_.ActiverApresConvergence(); }

 private:
  TForm1& f_;
  std::function<void()> poster_;
};

TEST_F(FenetreTest, EntreesPendantUnRunAbandonnees) {
  // The lines of the insertion are shown at the end of the run only: no
  // event is handled between the posting and the return of the run.
  f->DelaiLignes = 1'000'000;
  ui.PageControl1->setCurrentWidget(ui.TabSheet6);
  Traiter();
  int runs = 0, peinturesPendant = 0, postes = 0;
  bool avant = false, dialogue = false;
  CompteurPeintures peintures(ui.BarreProgression);
  Surveillance s([&] {
    const bool enCours = f->RunEnCours();
    if (enCours && !avant) ++runs;
    avant = enCours;
    if (enCours) peinturesPendant = peintures.N;
    if (ui.Form13->isVisible()) {
      dialogue = true;
      ui.Form13->Button2->click();
    }
    return false;
  });
  const auto poster = [&] {
    ++postes;
    PosterClic(ui.BitBtn2, QEvent::MouseButtonDblClick);  // a double click on "&Exécuter"
    PosterClic(ui.BitBtn2);
    PosterClic(ui.BitBtn8);  // "Requête à intervalle", greyed when clicked
    PosterClic(ui.BitBtn7);
    PosterClic(ui.CheckBox1);
    PosterTouche(ui.Edit1, Qt::Key_Return);
    PosterTouche(ui.Edit1, Qt::Key_5);
  };
  {
    ServicesAvecEntrees services(*f, poster);
    Executer(30);
  }
  for (int i = 0; i < 5; ++i) Traiter();
  ASSERT_EQ(postes, 1);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(dialogue);
  EXPECT_FALSE(ui.CheckBox1->isChecked());
  EXPECT_EQ(ui.Edit1->text(), "30");
  EXPECT_EQ(ui.PageControl1->currentWidget(), ui.TabSheet2);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  EXPECT_GT(peinturesPendant, 0);  // the window repainted during the run
  EXPECT_FALSE(f->RunEnCours());

  // Input that comes once the run has returned is carried out.
  PosterClic(ui.CheckBox1);
  Traiter();
  EXPECT_TRUE(ui.CheckBox1->isChecked());
}

// The end of a run takes the input left without painting the window,
// which the handler goes on changing: the window is painted once the
// handler has returned, as it leaves it, and paints afterwards as before.
TEST_F(FenetreTest, FenetrePeinteUneFoisLeRunRevenu) {
  f->DelaiLignes = 1'000'000;
  f->DelaiFinProgression = 0;
  ui.PageControl1->setCurrentWidget(ui.TabSheet2);
  Traiter();
  CompteurPeintures boite(ui.RichEdit1->viewport()), panneau(ui.Panneaux[1]);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const int avantBoite = boite.N, avantPanneau = panneau.N;
    ui.Edit1->setText(QString::number(40 + run));
    f->BitBtn2Click();
    EXPECT_EQ(boite.N, avantBoite) << "painted before the handler returned";
    Traiter();
    EXPECT_GT(boite.N, avantBoite);
    EXPECT_GT(panneau.N, avantPanneau);
    EXPECT_EQ(ui.Panneaux[1]->text(), QString::number(40 + run));
    const int apres = panneau.N;
    ui.Panneaux[1]->update();
    Traiter();
    EXPECT_GT(panneau.N, apres) << "the window no longer paints";
  }
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

// A new header above the « Exécution » box lays out that page alone: the
// tab bar is not painted again, and the header and the box still fill the
// page, the box under the header, at every size of the window.
TEST_F(FenetreTest, EnteteNouvelleSansRepeindreLesOnglets) {
  f->DelaiFinProgression = 0;
  ui.PageControl1->setCurrentWidget(ui.TabSheet2);
  Executer(20);
  Traiter();
  auto* entete = f->centralWidget()->findChild<QLabel*>(QStringLiteral("EnteteExecution"));
  auto* graine = f->centralWidget()->findChild<QLineEdit*>(QStringLiteral("EditGraine"));
  ASSERT_TRUE(entete && graine);
  CompteurPeintures barre(ui.PageControl1->tabBar()), boite(ui.RichEdit1->viewport());
  graine->setText(QStringLiteral("98765"));
  Executer(20);
  Traiter();
  ASSERT_TRUE(entete->text().contains(QStringLiteral("98765")));
  EXPECT_EQ(barre.N, 0);
  EXPECT_GT(boite.N, 0);
  for (const QSize taille : {QSize(640, 480), QSize(1000, 700)}) {
    f->resize(taille);
    Traiter();
    const QRect page(ui.TabSheet2->mapTo(f.get(), QPoint()), ui.TabSheet2->size());
    const QRect haut(entete->mapTo(f.get(), QPoint()), entete->size());
    const QRect bas(ui.RichEdit1->mapTo(f.get(), QPoint()), ui.RichEdit1->size());
    EXPECT_EQ(haut.topLeft(), page.topLeft());
    EXPECT_EQ(haut.width(), page.width());
    EXPECT_GT(bas.top(), haut.bottom());
    EXPECT_EQ(bas.bottomRight(), page.bottomRight());
  }
}

// The tab bar, which keeps its layout when another tab is shown, places and
// paints its tabs as a plain tab widget's bar with the same style sheet
// does, at every tab shown, at two sizes of the window.
TEST_F(FenetreTest, OngletsPlacesCommeUneBarreOrdinaire) {
  for (const QSize taille : {QSize(751, 449), QSize(640, 480)}) {
    f->resize(taille);
    Traiter();
    // In the same window, for the same palette and font.
    QTabWidget ordinaire(f->centralWidget());
    ordinaire.tabBar()->setAttribute(Qt::WA_Hover);
    ordinaire.setStyleSheet(ui.PageControl1->styleSheet());
    for (int i = 0; i < ui.PageControl1->count(); ++i) ordinaire.addTab(new QWidget, ui.PageControl1->tabText(i));
    ordinaire.resize(ui.PageControl1->size());
    ordinaire.show();
    for (int i : {1, 7, 0, 6, 2, 1}) {
      SCOPED_TRACE(::testing::Message() << taille.width() << " tab " << i);
      ui.PageControl1->setCurrentIndex(i);
      ordinaire.setCurrentIndex(i);
      Traiter();
      QTabBar* barre = ui.PageControl1->tabBar();
      ASSERT_EQ(barre->geometry(), ordinaire.tabBar()->geometry());
      for (int k = 0; k < barre->count(); ++k) EXPECT_EQ(barre->tabRect(k), ordinaire.tabBar()->tabRect(k)) << k;
      EXPECT_EQ(barre->sizeHint(), ordinaire.tabBar()->sizeHint());
      EXPECT_EQ(barre->objectName(), ordinaire.tabBar()->objectName());
      EXPECT_TRUE(barre->grab().toImage() == ordinaire.tabBar()->grab().toImage());
    }
  }
}

// The header's height, worked out once per text and width, is the one a
// plain selectable label gives in the same layout, for a line, for texts
// wrapped on two and three lines and for a stop's two paragraphs, at three
// sizes of the window; the box starts where it would.
TEST_F(FenetreTest, EnteteALaHauteurDUnLibelleOrdinaire) {
  f->DelaiFinProgression = 0;
  Executer(20);
  Traiter();
  auto* entete = f->centralWidget()->findChild<QLabel*>(QStringLiteral("EnteteExecution"));
  ASSERT_TRUE(entete && entete->isVisible());
  const QString graine = entete->text();
  const QString textes[] = {
      graine,
      graine + QStringLiteral(" ; puis encore quelques mots pour passer à la ligne suivante, et d'autres encore"),
      graine + QLatin1Char(' ') + graine + QLatin1Char(' ') + graine,
      graine + QStringLiteral("\nExécution arrêtée : Débordement ; les fichiers restent tels que l'arrêt les a laissés."),
  };
  for (const QSize taille : {QSize(640, 480), QSize(751, 449), QSize(1000, 700)}) {
    f->resize(taille);
    for (const QString& texte : textes) {
      SCOPED_TRACE(::testing::Message() << taille.width() << " " << texte.toStdString());
      entete->setText(texte);
      Traiter();
      QWidget cadre;
      cadre.setStyleSheet(ui.PageControl1->styleSheet());
      cadre.setFont(entete->font());
      auto* libelle = new QLabel(texte);
      libelle->setWordWrap(true);
      libelle->setTextInteractionFlags(Qt::TextSelectableByMouse);
      libelle->setContentsMargins(4, 2, 4, 2);
      auto* boite = new BoiteTexte;
      boite->setFont(ui.RichEdit1->font());
      auto* l = new QVBoxLayout(&cadre);
      l->setContentsMargins(0, 0, 0, 0);
      l->addWidget(libelle);
      l->addWidget(boite);
      cadre.resize(ui.TabSheet2->size());
      l->activate();
      EXPECT_EQ(entete->geometry(), libelle->geometry());
      EXPECT_EQ(ui.RichEdit1->geometry(), boite->geometry());
    }
  }
}

// The progress of a generation: every step is counted, the bar shows the
// last one when the run ends, and it is painted only when its filled part
// grows by a pixel, at most 60 times a second (the first time a frame after
// the start); the last step and the window are painted before the pause,
// and without a pause once the run has returned.
class ServicesProgression : public ServicesFenetre {
 public:
  ServicesProgression(TForm1& f, QProgressBar* barre, const int& peinturesBarre, const int& peinturesBoite)
      : f_(f), barre_(barre), peinturesBarre_(peinturesBarre), peinturesBoite_(peinturesBoite) {
    InstallerServices(this);
  }
  ~ServicesProgression() override { InstallerServices(&f_); }
  void DebutProgression(int n) override {
    f_.DebutProgression(n);
    chrono.start();
  }
  void AvancerProgression() override {
    ++Pas;
    // A slow generation, to see its frames.
    if (Lenteur > 0) QThread::usleep(static_cast<unsigned long>(Lenteur));
    f_.AvancerProgression();
  }
  void FinProgression() override {
    Duree = chrono.elapsed();
    ValeurFinale = barre_->value();
    Maximum = barre_->maximum();
    PeinturesGeneration = peinturesBarre_;
    const int boite = peinturesBoite_;
    f_.FinProgression();
    BoitePeinteFin = peinturesBoite_ > boite;
  }
  void DebutTri(int n) override { f_.DebutTri(n); }
  void AvancerTri() override { f_.AvancerTri(); }
  void FinTri(bool fait) override { f_.FinTri(fait); }
  void ActiverApresExecution() override { f_.ActiverApresExecution(); }
  void ActiverApresConvergence() override { f_.ActiverApresConvergence(); }
  int Pas = 0, ValeurFinale = -1, Maximum = -1;
  int PeinturesGeneration = -1;
  bool BoitePeinteFin = false;
  int Lenteur = 0;  // µs per step
  qint64 Duree = 0;

 private:
  TForm1& f_;
  QProgressBar* barre_;
  const int& peinturesBarre_;
  const int& peinturesBoite_;
  QElapsedTimer chrono;
};

TEST_F(FenetreTest, ProgressionPeinteAuPixelEtSoixanteFoisParSeconde) {
  ui.PageControl1->setCurrentWidget(ui.TabSheet2);
  Traiter();
  struct Cas {
    int cles, pause, lenteur;
  };
  for (const Cas& c : {Cas{30, 0, 0}, Cas{30, 5, 0}, Cas{3000, 0, 0}, Cas{3000, 5, 0}, Cas{3000, 0, 40}}) {
    SCOPED_TRACE(std::to_string(c.cles) + " clés, pause de " + std::to_string(c.pause) + " ms, " +
                 std::to_string(c.lenteur) + " µs par pas");
    f->DelaiFinProgression = c.pause;
    CompteurPeintures barre(ui.BarreProgression), boite(ui.RichEdit1->viewport());
    ServicesProgression services(*f, ui.BarreProgression, barre.N, boite.N);
    services.Lenteur = c.lenteur;
    Executer(c.cles);
    EXPECT_EQ(services.Pas, c.cles);
    EXPECT_EQ(services.Maximum, c.cles);
    EXPECT_EQ(services.ValeurFinale, c.cles) << "the last step is shown before the pause";
    EXPECT_EQ(ui.BarreProgression->value(), 0);
    // A paint for each pixel of the bar at most, and for each sixtieth of
    // a second of the generation after its first.
    const int pixels = ui.BarreProgression->contentsRect().width();
    EXPECT_LE(services.PeinturesGeneration, std::min<qint64>(pixels, services.Duree * 60 / 1000)) << services.Duree;
    if (c.lenteur > 0) {
      EXPECT_GT(services.PeinturesGeneration, 2) << services.Duree;
    }
    // The window, its emptied box here, is painted for the pause, else
    // once the run has returned.
    EXPECT_EQ(services.BoitePeinteFin, c.pause > 0);
    EXPECT_GT(boite.N, 0);
    EXPECT_GT(barre.N, services.PeinturesGeneration);
    EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  }
}

// ---------------------------------------------------------------------------
// The key count.

TEST_F(FenetreTest, NombreRefuseSurUnAutreOngletMontreLeChamp) {
  for (QWidget* onglet : {ui.TabSheet1, ui.TabSheet2, ui.TabSheet7, ui.TabSheet6}) {
    ui.PageControl1->setCurrentWidget(onglet);
    Traiter();
    for (const char* texte : {"abc", "3001"}) {
      ui.Edit1->setText(texte);
      QWidget* vu = nullptr;
      boites.Reaction = [&](const QString&) { vu = ui.PageControl1->currentWidget(); };
      f->BitBtn2Click();
      Traiter();
      EXPECT_EQ(vu, ui.TabSheet6) << texte;  // the field is seen with the message
      EXPECT_EQ(ui.PageControl1->currentWidget(), ui.TabSheet6);
      EXPECT_TRUE(ui.Edit1->hasFocus()) << texte;
      EXPECT_EQ(ui.Edit1->selectedText(), texte);
    }
  }
  EXPECT_EQ(boites.Messages.size(), 8) << boites.Messages.join("\n").toStdString();
  EXPECT_FALSE(ui.BitBtn6->isEnabled());  // nothing ran
}

// ---------------------------------------------------------------------------
// The keyboard.

TEST_F(FenetreTest, ClavierChercherSuivantEtEntree) {
  ui.PageControl1->setCurrentWidget(ui.TabSheet2);
  ui.RichEdit1->setPlainText("un deux un trois un");
  ui.RichEdit1->setFocus();
  Traiter();

  // F3 with nothing to find opens the dialog; Ctrl+F opens it too.
  QTest::keyClick(ui.RichEdit1, Qt::Key_F3);
  EXPECT_TRUE(ui.FindDialog1->isVisible());
  ui.FindDialog1->close();
  f->activateWindow();
  ui.RichEdit1->setFocus();
  Traiter();
  QTest::keyClick(ui.RichEdit1, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(ui.FindDialog1->isVisible());

  // F3 in the main window finds the next match each time.
  ui.FindDialog1->EditTexte->setText("un");
  f->activateWindow();
  ui.RichEdit1->setFocus();
  Traiter();
  for (int attendu : {0, 8, 17}) {
    QTest::keyClick(ui.RichEdit1, Qt::Key_F3);
    EXPECT_EQ(ui.RichEdit1->selectionStart(), attendu);
  }
  EXPECT_TRUE(boites.Messages.isEmpty());

  // Enter in the key count starts "&Exécuter"; a refused count is refused.
  ui.PageControl1->setCurrentWidget(ui.TabSheet6);
  ui.Edit1->setText("25");
  ui.Edit1->setFocus();
  QTest::keyClick(ui.Edit1, Qt::Key_Return);
  Traiter();
  EXPECT_EQ(ui.Panneaux[1]->text(), "25");
  EXPECT_TRUE(ui.BitBtn6->isEnabled());
  EXPECT_TRUE(boites.Messages.isEmpty());
  ui.PageControl1->setCurrentWidget(ui.TabSheet6);
  ui.Edit1->setText("0");
  ui.Edit1->setFocus();
  QTest::keyClick(ui.Edit1, Qt::Key_Enter);
  EXPECT_EQ(boites.Messages, QStringList("Donner une valeur dans l'intervalle [1, 3000]"));
}

// ---------------------------------------------------------------------------
// Find from the caret.

TEST_F(FenetreTest, ChercherDepuisLeCaret) {
  struct Cas {
    const char* texte;
    int caret;
    int selection;  // characters selected from the caret, 0: none
    int attendu;    // -1: not found
  };
  const Cas cas[] = {
      {"abc x abc", 0, 0, 0},   // a match at the very start
      {"abc x abc", 6, 0, 6},   // a match at the caret
      {"abc x abc", 7, 0, -1},  // after the caret: none
      {"abc x abc", 0, 3, 6},   // the selected match is passed over
      {"abc x abc", 0, 1, 6},   // a selection from the match start too
      {"xabc", 1, 0, 1},
  };
  ui.PageControl1->setCurrentWidget(ui.TabSheet2);
  ui.FindDialog1->EditTexte->setText("abc");
  for (const Cas& c : cas) {
    boites.Messages.clear();
    ui.RichEdit1->setPlainText(c.texte);
    ui.RichEdit1->setCursorPosition(c.caret);
    if (c.selection) ui.RichEdit1->setSelection(c.caret, c.selection);
    f->FindDialog1Find();
    if (c.attendu < 0) {
      EXPECT_EQ(boites.Messages.size(), 1) << c.texte << " " << c.caret;
    } else {
      EXPECT_TRUE(boites.Messages.isEmpty()) << c.texte << " " << c.caret;
      EXPECT_EQ(ui.RichEdit1->selectionStart(), c.attendu) << c.texte << " " << c.caret;
      EXPECT_EQ(ui.RichEdit1->selectedText(), "abc");
    }
  }
}

// ---------------------------------------------------------------------------
// Where the dialogs open.

TEST_F(FenetreTest, DialoguesSurLaFenetre) {
  const QRect ecran = f->screen()->availableGeometry();
  struct Cas {
    QPoint fenetre;
    bool entier;  // the dialogs fit on the screen at their place
  };
  const Cas cas[] = {{ecran.topLeft(), true},
                     {ecran.topLeft() + QPoint(10, 20), true},
                     {ecran.bottomRight() - QPoint(60, 60), false}};
  for (const Cas& c : cas) {
    f->move(c.fenetre);
    Traiter();
    const QPoint origine = f->frameGeometry().topLeft();

    QRect requete, tri;
    Surveillance s([&] {
      if (ui.Form13->isVisible()) {
        requete = ui.Form13->frameGeometry();
        ui.Form13->Button2->click();
      }
      if (ui.Form10->isVisible()) {
        tri = ui.Form10->frameGeometry();
        ui.Form10->Button1->click();
      }
      return false;
    });
    f->BitBtn8Click();
    Executer(20, false, 1);
    ASSERT_TRUE(requete.isValid());
    ASSERT_TRUE(tri.isValid());
    EXPECT_TRUE(ecran.contains(requete)) << c.fenetre.x();
    EXPECT_TRUE(ecran.contains(tri)) << c.fenetre.x();
    if (c.entier) {
      EXPECT_EQ(requete.topLeft() - origine, TForm13::PlaceDansLaFenetre);
      EXPECT_EQ(tri.topLeft() - origine, TForm10::PlaceDansLaFenetre);
    } else {
      // Over the window all the same.
      EXPECT_TRUE(requete.intersects(f->frameGeometry()));
      EXPECT_TRUE(tri.intersects(f->frameGeometry()));
    }
  }
}

TEST_F(FenetreTest, RechercheLaisseVoirLaCorrespondance) {
  ui.PageControl1->setCurrentWidget(ui.TabSheet2);
  QString texte;
  for (int i = 0; i < 40; ++i) texte += QStringLiteral("ligne %1\n").arg(i);
  texte += QStringLiteral("cible");
  ui.RichEdit1->setPlainText(texte);
  ui.FindDialog1->EditTexte->setText("cible");
  for (int ligne : {0, 5, 12}) {
    ui.RichEdit1->setCursorPosition(0);
    f->Chercher1Click();
    Traiter();
    // The dialog over the place where the match will be shown.
    f->FindDialog1Find();
    const QRect correspondance(ui.RichEdit1->viewport()->mapToGlobal(ui.RichEdit1->PointDe(ui.RichEdit1->selectionStart()).toPoint()),
                               QSize(40, ui.RichEdit1->HauteurLigne()));
    QRect cadre = ui.FindDialog1->frameGeometry();
    cadre.moveCenter(correspondance.center() + QPoint(0, ligne));
    ui.FindDialog1->move(cadre.topLeft());
    Traiter();
    ui.RichEdit1->setCursorPosition(0);
    f->FindDialog1Find();
    Traiter();
    EXPECT_FALSE(ui.FindDialog1->frameGeometry().intersects(correspondance)) << ligne;
    EXPECT_TRUE(f->screen()->availableGeometry().contains(ui.FindDialog1->frameGeometry())) << ligne;
    EXPECT_EQ(ui.RichEdit1->selectedText(), "cible");
  }
}

// ---------------------------------------------------------------------------
// A fatal stop.

TEST_F(FenetreTest, ArretFatalMontreLesDernieresLignes) {
  Executer(300);
  // The user reads the start of the lines; the search then stops fatally.
  ui.RichEdit1->setCursorPosition(0);
  Traiter();
  TImage& a = Etat.Clients[1];
  for (int i = 1; i <= 11; ++i) a.Noeuds.Fixer(i, NoeudDigit('a'));
  for (int i = 12; i <= 22; ++i) a.Noeuds.Fixer(i, NoeudFeuille(0));
  a.NbNoeuds = 22;
  bool derniereVue = false;
  qsizetype lignes = 0;
  boites.Reaction = [&](const QString&) {
    BoiteTexte* b = ui.RichEdit1;
    lignes = b->NombreLignes();
    const qsizetype visibles = b->viewport()->height() / b->HauteurLigne();
    derniereVue = b->PremiereLigneVisible() + visibles >= lignes;
  };
  f->BitBtn6Click();
  Traiter();
  EXPECT_EQ(boites.Messages, QStringList("Pile saturé"));
  EXPECT_GT(lignes, 300);
  EXPECT_TRUE(derniereVue);
}

// ---------------------------------------------------------------------------
// The smallest size.

TEST_F(FenetreTest, OngletsEntiersALaPlusPetiteTaille) {
  f->resize(f->minimumSize());
  Traiter();
  ASSERT_EQ(f->size(), QSize(751, 300));
  for (int i = 0; i < ui.PageControl1->count(); ++i) {
    QWidget* onglet = ui.PageControl1->widget(i);
    ui.PageControl1->setCurrentIndex(i);
    Traiter();
    const auto cadres = onglet->findChildren<QScrollArea*>(Qt::FindDirectChildrenOnly);
    if (cadres.isEmpty()) continue;  // a text box: it scrolls its own text
    QScrollArea* cadre = cadres.front();
    QWidget* contenu = cadre->widget();
    // Every control lies whole in the content, which scrolls where it does
    // not fit.
    for (QWidget* w : contenu->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!w->isVisibleTo(contenu)) continue;
      EXPECT_TRUE(contenu->rect().contains(w->geometry())) << w->objectName().toStdString();
    }
    const int debord = contenu->height() - cadre->viewport()->height();
    EXPECT_EQ(cadre->verticalScrollBar()->maximum(), std::max(0, debord)) << onglet->objectName().toStdString();
    EXPECT_LE(contenu->width(), cadre->viewport()->width() + cadre->horizontalScrollBar()->maximum());
  }
  // The options need more height than the tab has at this size, and so do
  // the two charts.
  for (QWidget* onglet : {ui.TabSheet6, ui.TabSheet7}) {
    auto* cadre = onglet->findChild<QScrollArea*>();
    EXPECT_GT(cadre->verticalScrollBar()->maximum(), 0) << onglet->objectName().toStdString();
  }
  EXPECT_GE(ui.Chart1->height(), 150);
  EXPECT_GE(ui.PaintBox1->height(), ui.PaintBox1->minimumSizeHint().height());
  EXPECT_GE(ui.StaticText2->parentWidget()->height(), ui.StaticText2->geometry().bottom());
}

// On a screen narrower than the window the tool bar keeps the buttons that
// fit; the others are offered, enabled as they are, in the menu of « ».
TEST_F(FenetreTest, BarreOutilsEtroiteOffreLesBoutonsCoupes) {
  const std::vector<QAbstractButton*> boutons = {ui.BitBtn2, ui.BitBtn6, ui.BitBtn3, ui.BitBtn7,
                                                 ui.BitBtn8, ui.SpeedButton2, ui.BitBtn1};
  auto* suite = ui.ControlBar1->findChild<QToolButton*>("SuiteBarreOutils");
  ASSERT_NE(suite, nullptr);
  for (const int largeur : {751, 640, 560}) {
    SCOPED_TRACE(largeur);
    f->setMinimumSize(480, 300);
    f->resize(largeur, 480);
    Traiter();
    const QRect barre = ui.ControlBar1->rect();
    ASSERT_EQ(barre.width(), largeur);
    EXPECT_EQ(suite->isVisible(), largeur < 751);
    if (suite->isVisible()) {
      EXPECT_TRUE(barre.contains(suite->geometry()));
    }
    emit suite->menu()->aboutToShow();
    const QList<QAction*> offerts = suite->menu()->actions();
    int caches = 0;
    for (QAbstractButton* b : boutons) {
      SCOPED_TRACE(b->objectName().toStdString());
      if (b->isVisible()) {
        EXPECT_TRUE(barre.contains(b->geometry()));
        if (suite->isVisible()) {
          EXPECT_LT(b->geometry().right(), suite->x());
        }
        continue;
      }
      const QString texte = b->text().isEmpty() ? b->toolTip() : b->text();
      ASSERT_LT(caches, offerts.size());
      EXPECT_EQ(offerts[caches]->text(), texte);
      EXPECT_EQ(offerts[caches]->isEnabled(), b->isEnabled());
      ++caches;
    }
    EXPECT_EQ(caches, offerts.size());
    // At 640 pixels the run buttons stay; help and « Quitter » are offered.
    if (largeur == 640) {
      ASSERT_EQ(caches, 2);
      offerts[0]->trigger();
      EXPECT_EQ(f->AideProgramme().PageAffichee(), 0);
    }
  }
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

TEST_F(FenetreTest, AideDesOngletsQuiDessinent) {
  EXPECT_EQ(TForm1::ContexteAide(ui.Image1), 9);
  EXPECT_EQ(TForm1::ContexteAide(ui.Chart1), 10);
  EXPECT_EQ(TForm1::ContexteAide(ui.PaintBox1), 10);
  EXPECT_EQ(TForm1::ContexteAide(ui.Edit1), 8);
}
