#include "ui/fenetre_principale.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <QtMath>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/noms_fichiers.h"
#include "runs/convergence.h"
#include "runs/execution.h"
#include "runs/intervalle.h"
#include "runs/options.h"
#include "runs/rapport.h"
#include "runs/recherche.h"
#include "ui/boite_texte.h"
#include "ui/boites.h"
#include "ui/chemin_vue.h"
#include "ui/croissance_vue.h"
#include "ui/dialogue_recherche.h"
#include "ui/dialogue_tri.h"
#include "ui/fenetre_resultats.h"
#include "ui/graphiques.h"
#include "ui/images.h"
#include "ui/placement.h"
#include "ui/presentation.h"
#include "ui/dialogue_intervalle.h"

namespace balsorine {

namespace {

const char* const ProprieteContexte = "ContexteAide";

// The hourglass over the work of a handler; the former cursor comes back
// when the work ends, also by an error.
class Sablier {
 public:
  Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Sablier() { QApplication::restoreOverrideCursor(); }
  Sablier(const Sablier&) = delete;
  Sablier& operator=(const Sablier&) = delete;
};

}  // namespace

// One run under way: the other runs are ignored, the line sink is installed
// as Etat.Signaler when asked, and everything is put back when it returns,
// also by an error.
class TForm1::GardeRun {
 public:
  GardeRun(TForm1& f, bool signaler) : f_(f) {
    f_.controleur_.CommencerRun();
    // Mouse and key input meant for the window is dropped until the run
    // returns (the sort dialog and the other windows still take theirs).
    QCoreApplication::instance()->installEventFilter(&f_);
    f_.chronoLignes_.start();
    if (signaler) Etat.Signaler = [&f](const std::string& ligne) { f.AjouterLigne(ligne); };
  }
  ~GardeRun() {
    Etat.Signaler = nullptr;
    f_.ViderLignes(false);
    // The input that came while the run held the window is taken now and
    // dropped, so that it is not carried out once the buttons are free.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&f_);
    const bool ongletDiffere = f_.controleur_.FinirRun();
    if (f_.sablierProgression_) {
      // A generation stopped before its end of progress: no hourglass left.
      f_.sablierProgression_ = false;
      QApplication::restoreOverrideCursor();
    }
    if (ongletDiffere) {
      // A tab shown during the run is loaded once the handler has returned.
      QMetaObject::invokeMethod(
          &f_, [p = &f_] { p->PageControl1Change(p->PageControl1->currentIndex()); }, Qt::QueuedConnection);
    }
  }
  GardeRun(const GardeRun&) = delete;
  GardeRun& operator=(const GardeRun&) = delete;

 private:
  TForm1& f_;
};

bool TForm1::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == centralWidget() && evenement->type() == QEvent::Resize) Disposer();
  if (controleur_.EnCours() && EntreeUtilisateur(evenement->type()) && DansLaFenetre(objet)) {
    // A shortcut overridden is one the toolkit does not try.
    if (evenement->type() == QEvent::ShortcutOverride) evenement->accept();
    return true;
  }
  return QMainWindow::eventFilter(objet, evenement);
}

// Input of the user that would act on the window; moves of the mouse only
// hover, they stay.
bool TForm1::EntreeUtilisateur(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

// Is the object this window, one of its controls or of their actions and
// shortcuts (not a dialog of its own, which is a window apart)?
bool TForm1::DansLaFenetre(const QObject* objet) const {
  for (; objet; objet = objet->parent()) {
    if (objet->isWidgetType()) return static_cast<const QWidget*>(objet)->window() == this;
  }
  return false;
}


// ---------------------------------------------------------------------------
// Errors, files and the line sink.

bool TForm1::Proteger(const std::function<void()>& travail) {
  try {
    travail();
    return true;
  } catch (const ArretFatal& e) {
    controleur_.Arreter();
    // The lines that led to the stop, in view behind the box.
    RichEdit1->setCursorPosition(RichEdit1->Longueur());
    MontrerErreur(this, e.TexteBoite);
    TerminerProgramme(1);
  } catch (const std::exception& e) {
    MontrerErreur(this, std::string_view(e.what()));
  } catch (...) {
    MontrerErreur(this, QStringLiteral("Erreur inattendue."));
  }
  return false;
}

bool TForm1::VerrouillerDossier() {
  // A lock file that cannot be made (a folder that cannot be written): the
  // run goes on, and the first file it makes reports the cause in its box.
  if (verrou_.Prendre(Etat.Dossier) || !verrou_.Occupe()) return true;
  MontrerErreur(this, verrou_.Message());
  return false;
}

std::string TForm1::LireFichier(const char* nom) { return LireOctetsFichier(CheminSansCasse(Etat.Dossier, nom), nom); }

void TForm1::Charger(BoiteTexte* boite, const char* nom) { boite->ChargerOctets(LireFichier(nom)); }

void TForm1::AjouterLigne(const std::string& texte) {
  lignes_.append(Texte(texte));
  if (!controleur_.EnCours() || chronoLignes_.elapsed() >= DelaiLignes) ViderLignes(controleur_.EnCours());
}

void TForm1::MontrerPartition(bool runAbouti) {
  if (!runAbouti) {
    PaintBox1->Vider(QStringLiteral("La dernière exécution n'a pas abouti : pas de partition à montrer."));
    return;
  }
  try {
    PaintBox1->Montrer(LirePartition());
    Croissance1->Recaler();
  } catch (const std::exception& e) {
    PaintBox1->Vider(QStringLiteral("La partition n'a pas pu être lue : %1").arg(Texte(e.what())));
  }
}

void TForm1::MontrerConvergence(bool runAbouti) {
  if (!runAbouti) {
    Chart1->Vider(QStringLiteral("La dernière convergence n'a pas abouti : pas de courbe à montrer."));
    return;
  }
  Chart1->Montrer(Etat.PointsConvergence, Etat.Compteurs.NbClesInserees);
}

void TForm1::ViderLignes(bool repeindre) {
  if (lignes_.isEmpty()) return;
  RichEdit1->AjouterLignes(lignes_.join(QLatin1Char('\n')));
  lignes_.clear();
  chronoLignes_.restart();
  // Let the box and the window repaint; no input is taken during a run.
  if (repeindre) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------------------
// Services of the runs.

void TForm1::DebutProgression(int n) {
  Panneaux[1]->setText(QString::number(n));
  BarreProgression->setRange(0, n);
  BarreProgression->setValue(0);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  sablierProgression_ = true;
}

void TForm1::AvancerProgression() {
  BarreProgression->setValue(BarreProgression->value() + 1);
  QCoreApplication::processEvents();
}

void TForm1::FinProgression() {
  if (DelaiFinProgression > 0) QThread::msleep(static_cast<unsigned long>(DelaiFinProgression));
  BarreProgression->setValue(0);
  if (sablierProgression_) {
    sablierProgression_ = false;
    QApplication::restoreOverrideCursor();
  }
}

void TForm1::DebutTri(int n) {
  PlacerSur(Form10, this, TForm10::PlaceDansLaFenetre);
  Form10->Montrer(n);
}

void TForm1::AvancerTri() { Form10->Avancer(); }

void TForm1::FinTri(bool fait) {
  if (fait) {
    Form10->Attendre();
  } else {
    Form10->Fermer();
  }
}

void TForm1::MontrerBoutons() {
  const BoutonsSuivants& b = controleur_.Boutons();
  BitBtn6->setEnabled(b.Verifier);
  BitBtn3->setEnabled(b.Trace);
  BitBtn7->setEnabled(b.Convergence);
  BitBtn8->setEnabled(b.Requete);
}

void TForm1::ActiverApresExecution() {
  controleur_.ApresExecution(Etat.Reglages.Trace);
  MontrerBoutons();
  Chemin1->ActiverApresExecution();
}

void TForm1::ActiverApresConvergence() {
  controleur_.ApresConvergence(Etat.Reglages.Trace);
  MontrerBoutons();
  Chemin1->ActiverApresConvergence();
}

// ---------------------------------------------------------------------------
// The runs.

void TForm1::BitBtn2Click() {
  if (controleur_.Occupe()) return;
  int n = 0;
  if (auto refus = LireNombreCles(Edit1->text().toStdString(), n)) {
    // The field must be seen to be corrected, whatever tab was shown.
    PageControl1->setCurrentWidget(TabSheet6);
    MontrerErreur(this, *refus);
    Edit1->selectAll();
    Edit1->setFocus();
    return;
  }
  if (!VerrouillerDossier()) return;
  AppliquerReglages({.NbClesGenerees = n,
                     .OrdreInsertion = ItemsInsertion->checkedId(),
                     .Trace = CheckBox1->isChecked(),
                     .VerifArbres = CheckBox2->isChecked(),
                     .VerifPartition = CheckBox3->isChecked(),
                     .VerifDoubles = CheckBox4->isChecked()});

  controleur_.DebutExecution(Etat.Reglages.Trace);
  MontrerBoutons();
  PageControl1->setCurrentWidget(TabSheet2);
  RichEdit1->Vider();
  FixerContexteAide(RichEdit1, RubriqueExecution);
  RichEdit2->Vider();
  RichEdit3->Vider();
  RichEdit4->Vider();
  // The road shown and the curve of a convergence belong to the file they
  // followed.
  Chemin1->Invalider();
  Chart1->Vider(QStringLiteral("Aucune convergence n'a encore suivi cette exécution."));
  Croissance1->Vider(QStringLiteral("Croissance du fichier : exécution en cours."));

  // The splits and new servers of the run, for the time slider; any
  // listener already set still hears every event.
  TEnregistreur croissance(Etat.Evenements.Ecouteur);
  croissance.SeulementCroissance = true;
  // A data line makes one server at most: room for every step at once.
  croissance.Croissance.reserve(static_cast<size_t>(n));
  const bool abouti = Proteger([this, &croissance] {
    GardeRun run(*this, true);
    TEcouteurTemporaire ecoute(&croissance);
    Executer();
  });
  if (controleur_.Arrete()) return;
  MontrerPartition(abouti);
  MontrerCroissance(abouti, std::move(croissance.Croissance));
}

void TForm1::MontrerCroissance(bool runAbouti, std::vector<TEtapeCroissance> etapes) {
  if (!runAbouti) {
    Croissance1->Vider(QStringLiteral("Croissance du fichier : la dernière exécution n'a pas abouti."));
    return;
  }
  try {
    Croissance1->Charger(std::move(etapes), ClesDuFichierDeDonnees());
  } catch (const std::exception& e) {
    Croissance1->Vider(QStringLiteral("Croissance du fichier illisible : %1").arg(Texte(e.what())));
  }
}

void TForm1::BitBtn3Click() {
  if (controleur_.Occupe()) return;
  Sablier sablier;
  PageControl1->setCurrentWidget(TabSheet2);
  FixerContexteAide(RichEdit1, RubriqueTrace);
  Proteger([this] { Charger(RichEdit1, NomTraceExecution); });
}

void TForm1::BitBtn6Click() {
  if (controleur_.Occupe() || !VerrouillerDossier()) return;
  Sablier sablier;
  Croissance1->Arreter();
  PageControl1->setCurrentWidget(TabSheet2);
  FixerContexteAide(RichEdit1, RubriqueVerification);
  const bool abouti = Proteger([this] {
    std::string resultat;
    {
      GardeRun run(*this, true);
      Verifier();
      Etat.Signaler = nullptr;
      resultat = LireFichier(NomTraceRecherche);
      // The result file holds what the run reported: the lines not yet
      // shown are not worth showing before it.
      lignes_.clear();
    }
    RichEdit1->ChargerOctets(std::move(resultat));
  });
  // The servers are as the execution run left them, but the picture is
  // read again from the file the run has just used.
  if (abouti) MontrerPartition(true);
}

void TForm1::BitBtn7Click() {
  if (controleur_.Occupe() || !VerrouillerDossier()) return;
  Sablier sablier;
  Croissance1->Arreter();
  PageControl1->setCurrentWidget(TabSheet2);
  RichEdit1->Vider();
  const bool abouti = Proteger([this] {
    GardeRun run(*this, true);
    Convergence();
  });
  if (controleur_.Arrete()) return;
  if (abouti) MontrerPartition(true);
  MontrerConvergence(abouti);
}

void TForm1::BitBtn8Click() {
  if (controleur_.Occupe() || !VerrouillerDossier()) return;
  PlacerSur(Form13, this, TForm13::PlaceDansLaFenetre);
  Form13->exec();
  if (Etat.RequeteAnnulee) return;
  Sablier sablier;
  PageControl1->setCurrentWidget(TabSheet2);
  const int client = Form13->Client();
  Proteger([this, client] {
    {
      GardeRun run(*this, false);
      RequeteIntervalle(client, Etat.CleDebut, Etat.CleFin);
    }
    Charger(RichEdit1, NomRequete);
  });
}

void TForm1::SpeedButton2Click() { aide_.OuvrirSommaire(this); }

// ---------------------------------------------------------------------------
// The tabs.

void TForm1::PageControl1Change(int index) {
  QWidget* page = PageControl1->widget(index);
  if (page != TabSheet3 && page != TabSheet4 && page != TabSheet5) return;
  if (!controleur_.OngletMontre()) return;
  if (page == TabSheet3) TabSheet3Show();
  if (page == TabSheet4) TabSheet4Show();
  if (page == TabSheet5) TabSheet5Show();
}

void TForm1::TabSheet3Show() {
  Sablier sablier;
  if (Proteger([this] { Charger(RichEdit2, NomDonnees); })) RichEdit2->setFocus();
}

void TForm1::TabSheet4Show() {
  // The report is written anew in the working folder, as by a run.
  if (!VerrouillerDossier()) return;
  Sablier sablier;
  if (Proteger([this] {
        RapportClientsServeurs();
        Charger(RichEdit3, "cl_serv.pas");
      }))
    RichEdit3->setFocus();
}

void TForm1::TabSheet5Show() {
  Sablier sablier;
  QCoreApplication::processEvents();
  Proteger([this] { Charger(RichEdit4, NomNotes); });
  // The box does not take the focus (the toolkit gives it to the shown
  // page when the focus was on the page left).
  if (RichEdit4->hasFocus()) PageControl1->tabBar()->setFocus();
}

// ---------------------------------------------------------------------------
// The text tools.

int TForm1::OngletActif() const { return PageControl1->currentIndex() + 1; }

// "Présentation", "Options et paramètres" and "Graphiques" have no text box:
// copy, print, help and find-next do nothing there.
BoiteTexte* TForm1::BoiteOnglet(int onglet) const {
  switch (onglet) {
    case OngletExecution: return RichEdit1;
    case OngletDonnees: return RichEdit2;
    case OngletClientsServeurs: return RichEdit3;
    case OngletNotes: return RichEdit4;
    default: return nullptr;
  }
}

void TForm1::Copier1Click() {
  if (BoiteTexte* boite = BoiteOnglet(OngletActif())) boite->copy();
}

void TForm1::Chercher1Click() {
  FindDialog1->show();
  FindDialog1->raise();
  FindDialog1->activateWindow();
}

void TForm1::Imprimer1Click() {
  BoiteTexte* boite = BoiteOnglet(OngletActif());
  if (!boite) return;
  const QString titre = PageControl1->tabText(PageControl1->currentIndex());
  const QPrinterInfo imprimante = QPrinterInfo::defaultPrinter();
  if (imprimante.isNull()) {
    MontrerErreur(this, QStringLiteral("Aucune imprimante par défaut n'est installée : le texte de l'onglet "
                                       "« %1 » ne peut pas être imprimé.")
                            .arg(titre));
    return;
  }
  Sablier sablier;
  QPrinter printer(imprimante, QPrinter::HighResolution);
  printer.setDocName(titre);
  boite->print(&printer);
  if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
    MontrerErreur(this, QStringLiteral("L'impression de « %1 » sur l'imprimante « %2 » a échoué.")
                            .arg(titre, imprimante.printerName()));
}

void TForm1::Aide1Click() {
  if (BoiteTexte* boite = BoiteOnglet(OngletActif())) aide_.OuvrirRubrique(ContexteAide(boite), this);
}

void TForm1::FindDialog1Find() {
  BoiteTexte* boite = BoiteOnglet(OngletActif());
  if (!boite) return;
  const QString cherche = FindDialog1->Texte();

  // Down: from the character after the selection start, so that the match
  // selected is passed over; with no selection, from the caret itself. Up:
  // the last match that begins before the selection start.
  const qsizetype debut = boite->selectionStart();
  const bool versLeBas = FindDialog1->VersLeBas();
  const qsizetype depuis = versLeBas && boite->hasSelectedText() ? debut + 1 : debut;
  const qsizetype trouve =
      boite->Chercher(cherche, depuis, FindDialog1->RespecterCasse(), FindDialog1->MotEntier(), versLeBas);

  if (trouve >= 0) {
    boite->setFocus();
    boite->setSelection(trouve, cherche.size());
    DegagerRecherche(boite, trouve, cherche.size());
  } else {
    MontrerErreur(this, QStringLiteral("Impossible de trouver ") + QLatin1Char('"') + cherche + QLatin1Char('"') +
                            QStringLiteral(" dans la suite du texte."));
  }
}

void TForm1::DegagerRecherche(BoiteTexte* boite, qsizetype debut, qsizetype longueur) {
  if (!FindDialog1->isVisible()) return;
  // The match's cells, from its first character to the end of its line.
  const QPointF haut = boite->PointDe(debut);
  const QPointF fin = boite->PointDe(std::min(debut + longueur, boite->Longueur()));
  const int droite = fin.y() == haut.y() ? qCeil(fin.x()) : boite->viewport()->width();
  const QRect local(QPoint(qFloor(haut.x()), qFloor(haut.y())),
                    QPoint(std::max(droite, qFloor(haut.x()) + 1), qFloor(haut.y()) + boite->HauteurLigne()));
  const QRect choix(boite->viewport()->mapToGlobal(local.topLeft()), local.size());
  PlacerHorsDe(FindDialog1, choix);
}

// ---------------------------------------------------------------------------
// Help and closing.

int TForm1::ContexteAide(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    const int c = w->property(ProprieteContexte).toInt();
    if (c != 0) return c;
  }
  return RubriqueFenetre;
}

void TForm1::FixerContexteAide(QWidget* w, int contexte) { w->setProperty(ProprieteContexte, contexte); }

void TForm1::AideContextuelle() {
  const QWidget* focus = QApplication::focusWidget();
  aide_.OuvrirRubrique(ContexteAide(focus && isAncestorOf(focus) ? focus : this), this);
}

void TForm1::closeEvent(QCloseEvent* e) {
  // A run under way keeps the window open until it returns.
  if (controleur_.EnCours()) {
    e->ignore();
    return;
  }
  FormClose();
  e->accept();
}

void TForm1::FormClose() {
  aide_.Quitter();
  FindDialog1->close();
}

}  // namespace balsorine
