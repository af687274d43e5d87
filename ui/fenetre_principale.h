// SPDX-License-Identifier: GPL-3.0-or-later
// The main window, TForm1: the options of a run, one button per run, seven
// tabs (the presentation picture, the output of the last run, the key data
// file, the clients and servers report, the statistics notes, the options,
// and the charts of the last runs) and a status bar with the progress of
// the key generation.
//
// It also serves the runs (ServicesFenetre): the progress display, the sort
// dialog, the enabling of the follow-up buttons, and the line sink
// AjouterLigne that it installs as Etat.Signaler around a run.
//
// Only one run at a time: while a run is under way (the key generation lets
// the window process its events) the mouse and key input meant for the
// window is dropped, not kept for later, and the window still repaints; the
// run buttons and the tabs that load or rebuild a file are ignored besides,
// and a tab shown meanwhile by a handler is loaded once the run has
// returned.
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/evenements.h"
#include "runs/services.h"
#include "runs/verrou.h"
#include "ui/aide.h"
#include "modeles/controleur_runs.h"

class QAbstractButton;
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

class BoiteTexte;
class DialogueRecherche;
class TForm10;
class VuePresentation;
class TForm13;
class VueConvergence;
class VuePartition;
class OngletChemin;
class CommandeCroissance;

// The tabs of the main window, numbered from 1 as TForm1::OngletActif gives
// them.
inline constexpr int OngletPresentation = 1;
inline constexpr int OngletExecution = 2;
inline constexpr int OngletDonnees = 3;
inline constexpr int OngletClientsServeurs = 4;
inline constexpr int OngletNotes = 5;
inline constexpr int OngletOptions = 6;
inline constexpr int OngletGraphiques = 7;
inline constexpr int OngletCheminCle = 8;

// The main window of the simulator.
class TForm1 : public QMainWindow, public ServicesFenetre {
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Handlers.
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn6Click();
  void BitBtn7Click();
  void BitBtn8Click();
  void SpeedButton2Click();
  void TabSheet3Show();
  void TabSheet4Show();
  void TabSheet5Show();
  void Copier1Click();
  void Chercher1Click();
  void Imprimer1Click();
  void Aide1Click();
  void FindDialog1Find();

  // The line sink of the runs: appends a line to the "Exécution" box.
  // During a run the lines are gathered and sent to the box in batches.
  void AjouterLigne(const std::string& texte);

  // ServicesFenetre.
  void DebutProgression(int n) override;
  void AvancerProgression() override;
  void FinProgression() override;
  void DebutTri(int n) override;
  void AvancerTri() override;
  void FinTri(bool fait) override;
  void ActiverApresExecution() override;
  void ActiverApresConvergence() override;

  // The tab shown, numbered as the tabs below.
  int OngletActif() const;
  // The text box of a tab 2..5, else none.
  BoiteTexte* BoiteOnglet(int onglet) const;
  // The help topic of a control: its own context, else its parent's, else
  // the window's.
  static int ContexteAide(const QWidget* w);
  static void FixerContexteAide(QWidget* w, int contexte);
  // F1: the topic of the focused control.
  void AideContextuelle();
  Aide& AideProgramme() { return aide_; }

  bool RunEnCours() const { return controleur_.EnCours(); }

  // The working folder: it becomes the folder of every run and is shown in
  // the title; its lock is taken now. A folder that it cannot make, or that
  // another program holds, is told at once in a box that says what the user
  // can do; a held folder stays the working folder, and its lock is tried
  // again at the next run.
  void OuvrirDossier(const std::filesystem::path& dossier);
  // « Dossier de travail… »: another folder, chosen in a dialog. It is taken
  // only when its lock can be had (else a box, and the folder held stays);
  // the engine then starts afresh there, as at start-up.
  void DossierTravailClick();
  void ChangerDossier(const std::filesystem::path& dossier);
  // The folder dialog, replaceable by the tests: the chosen folder, none when
  // cancelled.
  std::function<std::optional<std::filesystem::path>(QWidget* parent, const std::filesystem::path& depart)>
      DemanderDossier;
  // The seed of the last execution run, once one has started.
  std::optional<uint32_t> DerniereGraine() const { return derniereGraine_; }

  // The pause of FinProgression, 1000 ms (shortened by the tests and the
  // benchmarks).
  int DelaiFinProgression = 1000;
  // Longest time the lines of a run wait before they are shown.
  int DelaiLignes = 100;

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  class GardeRun;

  // The controls, under the names of the form (their object names too); a
  // comment says what each opaque name stands for.
  QWidget* ControlBar1;  // the tool bar of the run buttons
  QPushButton* BitBtn2;  // "&Exécuter"
  QPushButton* BitBtn6;  // "&Vérifier"
  QPushButton* BitBtn3;  // "&Trace complète"
  QPushButton* BitBtn7;  // "Convergence"
  QPushButton* BitBtn8;  // "Requête à intervalle"
  QToolButton* SpeedButton2;  // help
  QPushButton* BitBtn1;  // "Quitter"
  QToolButton* SuiteBarre;  // "»": the buttons that the bar has no room for
  QLabel* Panel1;  // the blue title banner
  QTabWidget* PageControl1;  // the tabs
  // The pages: "Présentation", "Exécution", "Données", "Clients / Serveurs",
  // "Notes techniques", "Options et paramètres", "Graphiques".
  QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5, *TabSheet6, *TabSheet7;
  QScrollArea* CadreImage1;
  VuePresentation* Image1;  // the presentation picture
  // The text boxes of "Exécution", "Données", "Clients / Serveurs" and
  // "Notes techniques".
  BoiteTexte *RichEdit1, *RichEdit2, *RichEdit3, *RichEdit4;
  QLabel* Label1;  // "Nombre de clés :"
  QLineEdit* Edit1;  // the key count
  QCheckBox* CheckBox1;  // "Trace"
  QGroupBox* RadioGroup1;  // "Insertions ": the insertion order
  QButtonGroup* ItemsInsertion;  // the items of RadioGroup1, ids 0..2
  QGroupBox* GroupBox1;  // "Vérifications"
  QCheckBox *CheckBox2, *CheckBox3, *CheckBox4;  // "Arbres", "Partition", "Doubles"
  // The fixed limits shown: bucket capacity, clients, trie nodes.
  QLabel *StaticText1, *StaticText2, *StaticText3;
  // The seed of the next execution run (empty: the clock), and the working
  // folder with the button that changes it.
  QLabel* LabelGraine;
  QLineEdit* EditGraine;
  QPushButton* BoutonDossier;
  QLabel* LabelDossier;
  // Above the "Exécution" box: the seed of the execution shown and the
  // console command that replays it.
  QLabel* EnteteExecution;
  QWidget* CadreExecution;  // the frame of the header and the box, the whole page
  // Right of the third status panel: what became of the last run (its seed,
  // or which run stopped and why).
  QLabel* PanneauMessage;
  // "Graphiques": the convergence curve above the partition.
  QSplitter* Splitter1;
  VueConvergence* Chart1;  // the convergence curve of client 5
  VuePartition* PaintBox1;  // the partition of the key space
  // "Chemin d'une clé": the road of one key for one client.
  QWidget* TabSheet8;
  OngletChemin* Chemin1;
  CommandeCroissance* Croissance1;  // the time slider under the partition
  QStatusBar* StatusBar1;
  QLabel* Panneaux[3];  // the three panels; the second shows the key count
  QProgressBar* BarreProgression;
  DialogueRecherche* FindDialog1;  // the find dialog
  QMenu* PopupMenu1;  // the context menu of the text boxes
  QAction *Copier1, *Chercher1, *Imprimer1, *Aide1;
  TForm13* Form13;  // the range-query dialog
  TForm10* Form10;  // the sort dialog



  void CreerBarreOutils();
  // The buttons of the tool bar, left to right.
  QList<QAbstractButton*> BoutonsBarre() const;
  void CreerBandeau();
  void CreerOnglets();
  BoiteTexte* CreerBoite(QWidget* onglet, const char* nom, int contexte);
  static QWidget* CadreDefilant(QWidget* onglet, const char* nom, QSize minimum);
  void CreerOptions();
  void CreerGraphiques();
  void CreerChemin();
  void CreerBarreEtat();
  void CreerMenuContextuel();
  void CreerRecherche();
  void CreerRaccourcis();
  void FormCreate();
  void FormClose();
  void FormDestroy();
  void Disposer();

  void PageControl1Change(int index);
  // Runs the work of a handler; an error is shown in an error box and ends
  // the work. A fatal stop of the engine is shown in its box, then the
  // window stays open in the stopped state: the files as the run left them,
  // only "&Exécuter" and the file tabs offered, the status line naming the
  // run (nomRun, a feminine noun: « Convergence ») and the stop. True when the work
  // completed.
  bool Proteger(const std::function<void()>& travail, const QString& nomRun = QString());
  // The status line's message, whole in its tooltip.
  void MontrerMessage(const QString& texte);
  // The title and the options tab after the working folder.
  void MontrerDossier();
  // Replaces the content of a box with a file of the working folder; on
  // failure the box keeps its content.
  void Charger(BoiteTexte* boite, const char* nom);
  // The bytes of a file of the working folder (see CheminSansCasse).
  static std::string LireFichier(const char* nom);
  // The follow-up buttons as the controller has them.
  void MontrerBoutons();
  void ViderLignes(bool repeindre);
  // The progress bar's value, painted with the rest of the window.
  void FixerBarre(int valeur);
  // The pictures of "Graphiques" after a run: the partition read from the
  // block file (when the picture is first painted or asked for), the curve
  // from the convergence lines of "d_notes.pas"; a sentence instead when
  // the run did not complete or the file cannot be read.
  void MontrerPartition(bool runAbouti);
  void MontrerConvergence(bool runAbouti);
  // The time slider after an execution run: its growth steps and the keys
  // of its data file, read once when « Graphiques » or « Chemin d'une clé »
  // first shows them (the key chooser lists them too); a sentence when the
  // run did not complete.
  void MontrerCroissance(bool runAbouti, std::vector<TEtapeCroissance> etapes);
  // Before a run: the lock of the working folder, taken at the first run and
  // kept for the window's life. False, after an error box naming the folder,
  // when another process holds it.
  bool VerrouillerDossier();
  // The input dropped while a run is under way, and the objects it is
  // dropped for.
  static bool EntreeUtilisateur(QEvent::Type type);
  bool DansLaFenetre(const QObject* objet) const;
  // Moves the find dialog off the match just selected in a box.
  void DegagerRecherche(BoiteTexte* boite, qsizetype debut, qsizetype longueur);

  Aide aide_;
  std::unique_ptr<VerrouDossier> verrou_;
  std::optional<uint32_t> derniereGraine_;
  ControleurRuns controleur_;
  bool sablierProgression_ = false;
  // While a run's end takes the input left: the window's paint requests
  // held back, and whether one came.
  bool retenirPeinture_ = false;
  bool peintureRetenue_ = false;
  // The steps of the progress made, and the time since the bar was last
  // brought up to them.
  int pasProgression_ = 0;
  QElapsedTimer chronoProgression_;
  // The lines not yet shown, as Windows-1252 bytes, '\n' between them.
  std::string lignes_;
  bool lignesEnAttente_ = false;
  unsigned lignesSansHorloge_ = 0;
  QElapsedTimer chronoLignes_;
};

}  // namespace balsorine
