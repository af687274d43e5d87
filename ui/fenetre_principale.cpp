// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fenetre_principale.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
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

#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/noms_fichiers.h"
#include "runs/convergence.h"
#include "runs/execution.h"
#include "runs/graine.h"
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
#include "ui/dossier_travail.h"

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
    // dropped, so that it is not carried out once the buttons are free. The
    // window is not painted meanwhile: the handler goes on changing it, and
    // it is painted once, as the handler leaves it.
    f_.peintureRetenue_ = false;
    f_.retenirPeinture_ = true;
    QCoreApplication::processEvents();
    f_.retenirPeinture_ = false;
    if (f_.peintureRetenue_)
      QCoreApplication::postEvent(&f_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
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
  if (objet == TabSheet2 && evenement->type() == QEvent::Resize) CadreExecution->setGeometry(TabSheet2->rect());
  // The paint asked for is kept for later: the toolkit paints on the next
  // request of the window, which GardeRun sends.
  if (retenirPeinture_ && objet == this && evenement->type() == QEvent::UpdateRequest) {
    peintureRetenue_ = true;
    return true;
  }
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

bool TForm1::Proteger(const std::function<void()>& travail, const QString& nomRun) {
  try {
    travail();
    return true;
  } catch (const ArretFatal& e) {
    // The window survives the stop: the engine's state is left as the stop
    // found it, so nothing but a new execution may use it.
    controleur_.Arreter();
    MontrerBoutons();
    Chemin1->Invalider();
    const QString arret = QStringLiteral("%1 arrêtée : %2")
                              .arg(nomRun.isEmpty() ? QStringLiteral("Exécution") : nomRun, Texte(e.TexteBoite));
    MontrerMessage(arret);
    PaintBox1->Vider(arret + QStringLiteral(" : pas de partition à montrer."));
    // Above the lines of the run, the stop and what the window still offers.
    const QString graine = EnteteExecution->isVisible() ? EnteteExecution->text().section(QLatin1Char('\n'), 0, 0)
                                                        : QString();
    EnteteExecution->setText((graine.isEmpty() ? QString() : graine + QLatin1Char('\n')) + arret +
                             QStringLiteral(" ; les fichiers restent tels que l'arrêt les a laissés ; seul "
                                            "« Exécuter » est offert, et il repart de zéro."));
    EnteteExecution->show();
    // The lines that led to the stop, in view behind the box.
    RichEdit1->setCursorPosition(RichEdit1->Longueur());
    MontrerErreur(this, e.TexteBoite);
  } catch (const std::exception& e) {
    MontrerErreur(this, std::string_view(e.what()));
  } catch (...) {
    MontrerErreur(this, QStringLiteral("Erreur inattendue."));
  }
  return false;
}

void TForm1::MontrerMessage(const QString& texte) {
  PanneauMessage->setToolTip(texte);
  PanneauMessage->setText(PanneauMessage->fontMetrics().elidedText(texte, Qt::ElideRight,
                                                                   std::max(20, PanneauMessage->width() - 4)));
}

namespace {

// What the user can do when the folder is held by another program.
const char* const ConseilDossierOccupe =
    "\n\nDans cette fenêtre, « Dossier de travail… » (onglet « Options et paramètres ») choisit un autre dossier ; "
    "ou fermez l'autre fenêtre Balsorine de ce dossier, puis cliquez « Exécuter ».";

// The folder as the user knows it: "~" for the home folder.
QString TexteDossier(const std::filesystem::path& dossier) {
  const QString d = QDir::cleanPath(QString::fromStdString(dossier.string()));
  const QString maison = QDir::homePath();
  if (maison != QDir::rootPath() && (d == maison || d.startsWith(maison + QLatin1Char('/'))))
    return QStringLiteral("~") + d.mid(maison.size());
  return d;
}

std::filesystem::path Absolu(const std::filesystem::path& dossier) {
  std::error_code ec;
  std::filesystem::path a = std::filesystem::weakly_canonical(std::filesystem::absolute(dossier, ec), ec);
  return a.empty() ? dossier : a;
}

}  // namespace

void TForm1::MontrerDossier() {
  const QString d = TexteDossier(Etat.Dossier);
  setWindowTitle(QStringLiteral("Distributed Balsorine – %1").arg(d));
  LabelDossier->setText(d);
  LabelDossier->setToolTip(QString::fromStdString(Etat.Dossier.string()));
}

void TForm1::OuvrirDossier(const std::filesystem::path& dossier) {
  const QString autreDossier = QStringLiteral(
      "\n\nChoisissez un dossier où écrire avec « Dossier de travail… » (onglet « Options et paramètres »).");
  const std::optional<std::string> refus = PreparerDossierTravail(dossier);
  Etat.Dossier = Absolu(dossier);
  MontrerDossier();
  if (refus) {
    MontrerMessage(QStringLiteral("Dossier de travail inutilisable"));
    MontrerErreur(this, Texte(*refus) + autreDossier);
    return;
  }
  if (verrou_->Prendre(Etat.Dossier)) {
    MontrerMessage(QString());
    return;
  }
  if (verrou_->Occupe()) {
    MontrerMessage(QStringLiteral("Dossier tenu par un autre programme"));
    MontrerErreur(this, Texte(verrou_->Message()) + QString::fromUtf8(ConseilDossierOccupe));
    return;
  }
  MontrerMessage(QStringLiteral("Dossier de travail inutilisable"));
  MontrerErreur(this, Texte(verrou_->Message()) + autreDossier);
}

void TForm1::DossierTravailClick() {
  if (controleur_.Occupe()) return;
  const std::optional<std::filesystem::path> choix =
      DemanderDossier ? DemanderDossier(this, Etat.Dossier) : std::nullopt;
  if (choix) ChangerDossier(*choix);
}

void TForm1::ChangerDossier(const std::filesystem::path& dossier) {
  if (controleur_.Occupe()) return;
  if (auto refus = PreparerDossierTravail(dossier)) {
    MontrerErreur(this, *refus);
    return;
  }
  const std::filesystem::path absolu = Absolu(dossier);
  if (absolu == Etat.Dossier && verrou_->Tenu()) return;
  // The new folder's lock is taken before the old one is let go: a refused
  // folder leaves the window where it was.
  auto nouveau = std::make_unique<VerrouDossier>();
  if (!nouveau->Prendre(absolu)) {
    MontrerErreur(this, Texte(nouveau->Message()) +
                            (absolu != Etat.Dossier
                                 ? QStringLiteral("\n\nLe dossier de travail reste « %1 ».").arg(TexteDossier(Etat.Dossier))
                                 : QString::fromUtf8(ConseilDossierOccupe)));
    return;
  }
  verrou_ = std::move(nouveau);
  // The engine starts afresh in the new folder: its block file and its
  // images belonged to the old one.
  ReinitialiserEtat();
  Etat.Dossier = absolu;
  InstallerServices(this);
  controleur_.Recommencer();
  MontrerBoutons();
  derniereGraine_.reset();
  for (BoiteTexte* b : {RichEdit1, RichEdit2, RichEdit3, RichEdit4}) b->Vider();
  EnteteExecution->hide();
  Chemin1->Invalider();
  Chart1->Vider(QStringLiteral("Aucune convergence dans ce dossier de travail."));
  PaintBox1->Vider(QStringLiteral("Aucune exécution dans ce dossier de travail."));
  Croissance1->Vider(QStringLiteral("Croissance du fichier : aucune exécution dans ce dossier de travail."));
  MontrerDossier();
  MontrerMessage(QStringLiteral("Dossier de travail : %1").arg(TexteDossier(Etat.Dossier)));
}

bool TForm1::VerrouillerDossier() {
  // A folder held by another process, or whose lock cannot be taken at
  // all: refused with the lock's message.
  if (verrou_->Prendre(Etat.Dossier)) return true;
  MontrerErreur(this, verrou_->Message());
  return false;
}

std::string TForm1::LireFichier(const char* nom) { return LireOctetsFichier(CheminSansCasse(Etat.Dossier, nom), nom); }

void TForm1::Charger(BoiteTexte* boite, const char* nom) { boite->ChargerOctets(LireFichier(nom)); }

void TForm1::AjouterLigne(const std::string& texte) {
  // Kept as the box's bytes: the lines of a short run are shown once, and
  // those of a search not at all (its result file replaces them).
  if (lignesEnAttente_) lignes_.push_back('\n');
  VersCp1252(texte, lignes_);
  lignesEnAttente_ = true;
  // During a run the clock is read every 16 lines: a search reports ten
  // thousand, and they come far faster than their delay.
  if (!controleur_.EnCours() || DelaiLignes <= 0 ||
      ((++lignesSansHorloge_ & 15) == 0 && chronoLignes_.elapsed() >= DelaiLignes))
    ViderLignes(controleur_.EnCours());
}

void TForm1::MontrerPartition(bool runAbouti) {
  if (!runAbouti) {
    PaintBox1->Vider(QStringLiteral("La dernière exécution n'a pas abouti : pas de partition à montrer."));
    return;
  }
  // The block file is read when the picture is first painted or asked for:
  // the servers stay as the run left them until the next execution, which
  // gives the picture anew.
  Croissance1->Recaler();
  PaintBox1->Differer([vue = PaintBox1] {
    try {
      vue->Montrer(LirePartition());
    } catch (const std::exception& e) {
      vue->Vider(QStringLiteral("La partition n'a pas pu être lue : %1").arg(Texte(e.what())));
    }
  });
}

void TForm1::MontrerConvergence(bool runAbouti) {
  if (!runAbouti) {
    Chart1->Vider(QStringLiteral("La dernière convergence n'a pas abouti : pas de courbe à montrer."));
    return;
  }
  Chart1->Montrer(Etat.PointsConvergence, Etat.Compteurs.NbClesInserees);
}

void TForm1::ViderLignes(bool repeindre) {
  if (!lignesEnAttente_) return;
  RichEdit1->AjouterOctets(lignes_);
  lignes_.clear();
  lignesEnAttente_ = false;
  chronoLignes_.restart();
  // Let the box and the window repaint; no input is taken during a run.
  if (repeindre) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------------------
// Services of the runs.

void TForm1::DebutProgression(int n) {
  Panneaux[1]->setText(QString::number(n));
  BarreProgression->setRange(0, n);
  FixerBarre(0);
  pasProgression_ = 0;
  // The first frame comes a frame after the start, not at the first key:
  // a short generation is shown once, at its end.
  chronoProgression_.start();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  sablierProgression_ = true;
}

void TForm1::AvancerProgression() {
  ++pasProgression_;
  // A step is shown, and the window's events taken (input dropped), at
  // most 60 times a second: painting the bar for each of thousands of keys
  // cost more than inserting them. The bar is repainted only when its
  // filled part grows by a pixel. The last step is painted by
  // FinProgression, before its pause.
  const int n = BarreProgression->maximum();
  if (pasProgression_ >= n) {
    FixerBarre(n);
    return;
  }
  // The clock is read every 8 steps: thousands of keys come in a frame.
  if ((pasProgression_ & 7) != 0) return;
  constexpr qint64 Trame = 1'000'000'000 / 60;
  if (chronoProgression_.isValid() && chronoProgression_.nsecsElapsed() < Trame) return;
  chronoProgression_.start();
  const auto pixel = [n, largeur = BarreProgression->contentsRect().width()](int pas) {
    return n > 0 ? static_cast<qint64>(pas) * largeur / n : 0;
  };
  if (pixel(pasProgression_) != pixel(BarreProgression->value())) FixerBarre(pasProgression_);
  QCoreApplication::processEvents();
}

void TForm1::FixerBarre(int valeur) {
  // The bar repaints itself at once when what it shows changes, and with it
  // every part of the window waiting to be painted: the bar is painted
  // with the window instead, when its events are taken.
  BarreProgression->setUpdatesEnabled(false);
  BarreProgression->setValue(valeur);
  BarreProgression->setUpdatesEnabled(true);
}

void TForm1::FinProgression() {
  if (DelaiFinProgression > 0) {
    // The bar as the generation left it, and the window, seen during the
    // pause; without a pause the window is painted once the run returns.
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(DelaiFinProgression));
  }
  FixerBarre(0);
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
  std::optional<uint32_t> graineChamp;
  if (auto refus = LireChampGraine(EditGraine->text().toStdString(), graineChamp)) {
    PageControl1->setCurrentWidget(TabSheet6);
    MontrerErreur(this, *refus);
    EditGraine->selectAll();
    EditGraine->setFocus();
    return;
  }
  if (!VerrouillerDossier()) return;
  AppliquerReglages({.NbClesGenerees = n,
                     .OrdreInsertion = ItemsInsertion->checkedId(),
                     .Trace = CheckBox1->isChecked(),
                     .VerifArbres = CheckBox2->isChecked(),
                     .VerifPartition = CheckBox3->isChecked(),
                     .VerifDoubles = CheckBox4->isChecked()});
  // The seed is drawn here rather than inside the run, so that it can be
  // shown: the field's, else one fixed before (by the tests), else the
  // clock's. The engine's own choice is given back after the run.
  const std::optional<uint32_t> graineFixee = Etat.GraineFixee;
  const uint32_t graine = graineChamp ? *graineChamp : graineFixee ? *graineFixee : GraineHorloge();
  derniereGraine_ = graine;

  controleur_.DebutExecution(Etat.Reglages.Trace);
  MontrerBoutons();
  PageControl1->setCurrentWidget(TabSheet2);
  RichEdit1->Vider();
  FixerContexteAide(RichEdit1, RubriqueExecution);
  RichEdit2->Vider();
  RichEdit3->Vider();
  RichEdit4->Vider();
  EnteteExecution->setText(QStringLiteral("Graine de cette exécution : %1 ; pour la refaire : %2")
                               .arg(QString::number(graine), Texte(CommandeRejeu(graine))));
  EnteteExecution->show();
  MontrerMessage(QStringLiteral("Exécution en cours, graine %1").arg(graine));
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
  FixerGraine(graine);
  const bool abouti = Proteger(
      [this, &croissance] {
        GardeRun run(*this, true);
        TEcouteurTemporaire ecoute(&croissance);
        Executer();
      },
      QStringLiteral("Exécution"));
  FixerGraine(graineFixee);
  if (abouti) MontrerMessage(QStringLiteral("Exécution terminée, graine %1").arg(graine));
  else if (!controleur_.Arrete()) MontrerMessage(QStringLiteral("Exécution en erreur, graine %1").arg(graine));
  if (!controleur_.Arrete()) MontrerPartition(abouti);
  MontrerCroissance(abouti, std::move(croissance.Croissance));
}

void TForm1::MontrerCroissance(bool runAbouti, std::vector<TEtapeCroissance> etapes) {
  if (!runAbouti) {
    Croissance1->Vider(QStringLiteral("Croissance du fichier : la dernière exécution n'a pas abouti."));
    return;
  }
  // The keys of the data file are read once, for the slider and for the
  // key chooser of « Chemin d'une clé », which lists them sorted: when
  // either is first shown, not at the end of every run.
  auto retenues = std::make_shared<std::vector<TEtapeCroissance>>(std::move(etapes));
  const auto remplir = [this, retenues] {
    try {
      Croissance1->Charger(std::move(*retenues), ClesDuFichierDeDonnees());
    } catch (const std::exception& e) {
      Croissance1->Vider(QStringLiteral("Croissance du fichier illisible : %1").arg(Texte(e.what())));
    }
    Chemin1->FixerCles(Croissance1->Modele().ClesDistinctes());
  };
  Croissance1->Differer(remplir);
  Chemin1->DiffererCles(remplir);
}

void TForm1::BitBtn3Click() {
  if (controleur_.Occupe() || controleur_.Arrete()) return;
  Sablier sablier;
  PageControl1->setCurrentWidget(TabSheet2);
  FixerContexteAide(RichEdit1, RubriqueTrace);
  Proteger([this] { Charger(RichEdit1, NomTraceExecution); });
}

void TForm1::BitBtn6Click() {
  if (controleur_.Occupe() || controleur_.Arrete() || !VerrouillerDossier()) return;
  Sablier sablier;
  Croissance1->Arreter();
  PageControl1->setCurrentWidget(TabSheet2);
  FixerContexteAide(RichEdit1, RubriqueVerification);
  const bool abouti = Proteger(
      [this] {
    std::string resultat;
    {
      GardeRun run(*this, true);
      Verifier();
      Etat.Signaler = nullptr;
      resultat = LireFichier(NomTraceRecherche);
      // The result file holds what the run reported: the lines not yet
      // shown are not worth showing before it.
      lignes_.clear();
      lignesEnAttente_ = false;
    }
    RichEdit1->ChargerOctets(std::move(resultat));
      },
      QStringLiteral("Vérification"));
  // The servers are as the execution run left them, but the picture is
  // read again from the file the run has just used.
  if (abouti) MontrerPartition(true);
}

void TForm1::BitBtn7Click() {
  if (controleur_.Occupe() || controleur_.Arrete() || !VerrouillerDossier()) return;
  Sablier sablier;
  Croissance1->Arreter();
  PageControl1->setCurrentWidget(TabSheet2);
  RichEdit1->Vider();
  const bool abouti = Proteger(
      [this] {
        GardeRun run(*this, true);
        Convergence();
      },
      QStringLiteral("Convergence"));
  // A convergence that fails leaves the servers of the execution (a fatal
  // stop has said it leaves nothing sure to draw).
  if (abouti) MontrerPartition(true);
  MontrerConvergence(abouti);
}

void TForm1::BitBtn8Click() {
  if (controleur_.Occupe() || controleur_.Arrete() || !VerrouillerDossier()) return;
  PlacerSur(Form13, this, TForm13::PlaceDansLaFenetre);
  Form13->exec();
  if (Etat.RequeteAnnulee) return;
  Sablier sablier;
  PageControl1->setCurrentWidget(TabSheet2);
  const int client = Form13->Client();
  Proteger(
      [this, client] {
        {
          GardeRun run(*this, false);
          RequeteIntervalle(client, Etat.CleDebut, Etat.CleFin);
        }
        Charger(RichEdit1, NomRequete);
      },
      QStringLiteral("Requête à intervalle"));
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
  if (focus == PageControl1 || focus == PageControl1->tabBar()) {
    // Right after a click on a tab: the topic of the tab shown (its text
    // box's, or the page's own).
    const BoiteTexte* boite = BoiteOnglet(OngletActif());
    aide_.OuvrirRubrique(ContexteAide(boite ? static_cast<const QWidget*>(boite) : PageControl1->currentWidget()), this);
    return;
  }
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
