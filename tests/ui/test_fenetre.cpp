// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up, the key-count field, the state table of the
// run buttons, the tabs that load the runs' files, the sort dialog, errors,
// help and resizing.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <filesystem>

#include "commun_ui.h"
#include "engine/noms_fichiers.h"
#include "runs/options.h"
#include "ui/dialogue_tri.h"
#include "ui/graphiques.h"
#include "ui/dialogue_intervalle.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// Expected text of a box: the file's bytes go through TexteDeFichier, the counterpart of what
// TexteBoite reads back from the widget, so compare the two and not raw bytes with a box.
QString TexteFichier(const std::filesystem::path& p) { return TexteDeFichier(LireOctets(p)); }

// Enabled state of the four follow-up buttons. The tests fill it by position, in the order
// Vérifier, Trace, Convergence, Requête: {true, false, true, true} means that Trace alone is off.
// "&Exécuter" is not part of it and is checked apart.
struct EtatBoutons {
  bool verifier, trace, convergence, requete;
  // Member by member comparison, needed by the EXPECT_EQ on whole states.
  bool operator==(const EtatBoutons&) const = default;
};

// GoogleTest finds this operator by argument lookup and prints a failing state with its names;
// without it the message would show the raw bytes of the four flags.
std::ostream& operator<<(std::ostream& o, const EtatBoutons& e) {
  return o << "{Vérifier " << e.verifier << ", Trace " << e.trace << ", Convergence " << e.convergence
           << ", Requête " << e.requete << "}";
}

// The order 6, 3, 7, 8 follows the fields of EtatBoutons, not the numbers of the buttons; swapping
// two of them would still compile, as they are all bool.
EtatBoutons Boutons(const ControlesFenetre& f) {
  return {f.BitBtn6->isEnabled(), f.BitBtn3->isEnabled(), f.BitBtn7->isEnabled(), f.BitBtn8->isEnabled()};
}

}  // namespace

// ---------------------------------------------------------------------------
// Start-up.

TEST_F(FenetreTest, DemarrageCommeLeFormulaire) {
  // The caption, then the working folder.
  EXPECT_EQ(f->windowTitle(), "Distributed Balsorine – " + QString::fromStdString(dossier.Chemin().string()));
  // OngletActif counts from 1, so its result matches the number in the name of the tab page: 1 for
  // TabSheet1, 6 for TabSheet6.
  EXPECT_EQ(f->OngletActif(), 1);
  EXPECT_EQ(ui.PageControl1->currentWidget(), ui.TabSheet1);
  // The parentheses around the braces are needed: the preprocessor would otherwise split the
  // macro's arguments at the commas of the list.
  EXPECT_EQ((EtatBoutons{false, false, false, false}), Boutons(ui));
  EXPECT_TRUE(ui.BitBtn2->isEnabled());
  EXPECT_TRUE(ui.SpeedButton2->isEnabled());
  EXPECT_TRUE(ui.BitBtn1->isEnabled());
  // A click on the help button must leave the keyboard focus where it was.
  EXPECT_EQ(ui.SpeedButton2->focusPolicy(), Qt::NoFocus);

  // The two dialogs exist, hidden.
  ASSERT_NE(ui.Form13, nullptr);
  ASSERT_NE(ui.Form10, nullptr);
  EXPECT_FALSE(ui.Form13->isVisible());
  EXPECT_FALSE(ui.Form10->isVisible());

  // The progress bar over the third panel of the status bar.
  EXPECT_EQ(ui.BarreProgression->parentWidget(), ui.StatusBar1);
  // Both geometries are read as they stand, without mapping, and the top left corner of the bar is
  // the one point tested; its right and lower edges are free.
  EXPECT_TRUE(ui.Panneaux[2]->geometry().contains(ui.BarreProgression->geometry().topLeft()));
  EXPECT_EQ(ui.BarreProgression->minimum(), 0);
  // Start value of the range. An execution replaces it with its own number of keys, as
  // ExecuterCopieLesOptionsEtMontreLesLignes checks with 40.
  EXPECT_EQ(ui.BarreProgression->maximum(), 100);
  EXPECT_EQ(ui.BarreProgression->value(), 0);
  EXPECT_EQ(ui.StatusBar1->height(), 19);
  EXPECT_TRUE(ui.Panneaux[0]->text().isEmpty());
  EXPECT_TRUE(ui.Panneaux[1]->text().isEmpty());

  // The help file is the program's path with ".hlp"; the help contexts.
  EXPECT_EQ(CheminFichierAide(QCoreApplication::applicationFilePath()),
            QCoreApplication::applicationFilePath() + ".hlp");
  // 8 is the topic of the window and of plain controls such as the field and the button below; the
  // four text boxes have a topic of their own.
  EXPECT_EQ(TForm1::ContexteAide(f.get()), 8);
  EXPECT_EQ(TForm1::ContexteAide(ui.RichEdit1), 2);
  EXPECT_EQ(TForm1::ContexteAide(ui.RichEdit2), 5);
  EXPECT_EQ(TForm1::ContexteAide(ui.RichEdit3), 6);
  EXPECT_EQ(TForm1::ContexteAide(ui.RichEdit4), 7);
  EXPECT_EQ(TForm1::ContexteAide(ui.Edit1), 8);
  EXPECT_EQ(TForm1::ContexteAide(ui.BitBtn2), 8);

  // Nothing of the engine was touched: a fresh state in the working folder.
  EXPECT_EQ(Etat.Dossier, dossier.Chemin());
  // This is the number of the last server, counted from 0, so 0 stands for a file with one server.
  EXPECT_EQ(Etat.DernierServeur, 0);
  // Opening the window must leave no file in the working folder; the tests on refused input count
  // on this too.
  EXPECT_TRUE(std::filesystem::is_empty(dossier.Chemin()));
}

// The captions and hints are compared character for character, with accents, ampersands and
// doubled or trailing blanks, so a change of wording in the window has to be made here as well.
TEST_F(FenetreTest, ControlesNommesAvecLeursTextes) {
  struct Bouton {
    const char* nom;
    const char* texte;
    const char* conseil;
  };
  // nom is the Qt object name that findChild looks for, texte the caption with its "&" for the
  // keyboard shortcut, conseil the tooltip, empty where the button has none.
  const Bouton boutons[] = {
      {"BitBtn2", "&Exécuter", "Générer un fichier aléatoire de (Client, Clé) et les insérer"},
      {"BitBtn6", "&Vérifier", "Rechercher toutes les clés par tous les clients"},
      {"BitBtn3", "&Trace complète", "Montrer le mécanisme de construction"},
      {"BitBtn7", "Convergence", "Ajouter un nouveau client et inserer toutes les clés du fichier."},
      {"BitBtn8", "Requête à intervalle", "Toutes les clés entre deuc clés données."},
      {"BitBtn1", "Quitter", ""},
  };
  for (const Bouton& b : boutons) {
    SCOPED_TRACE(b.nom);
    auto* w = f->findChild<QPushButton*>(b.nom);
    // ASSERT and not EXPECT: the next lines dereference the pointer, so a missing button has to
    // end the test here.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->text(), QString::fromUtf8(b.texte));
    EXPECT_EQ(w->toolTip(), QString::fromUtf8(b.conseil));
    EXPECT_FALSE(w->icon().isNull());
  }
  EXPECT_EQ(ui.SpeedButton2->toolTip(), "Aide");

  const QStringList onglets = {"Présentation", "Exécution", "Données", "Clients / Serveurs", "Notes techniques",
                               "Options et paramètres", "Graphiques", "Chemin d'une clé"};
  ASSERT_EQ(ui.PageControl1->count(), 8);
  // Index and page name differ by one: index 0 holds TabSheet1 and index 7 holds TabSheet8. The
  // other tests reach the pages by these names.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(ui.PageControl1->tabText(i), onglets[i]);
    EXPECT_EQ(ui.PageControl1->widget(i)->objectName(), QString("TabSheet%1").arg(i + 1));
  }
  EXPECT_EQ(ui.Panel1->text(), "Distributed Balsorine  ( QXV*)");
  EXPECT_EQ(ui.Edit1->text(), "100");
  EXPECT_EQ(ui.Label1->text(), "Nombre de clés :");
  EXPECT_EQ(ui.CheckBox1->text(), "Trace");
  EXPECT_FALSE(ui.CheckBox1->isChecked());
  EXPECT_EQ(ui.RadioGroup1->title(), "Insertions ");
  // The ids of the radio buttons are the insertion orders given to Executer: 0 random, 1
  // ascending, 2 descending.
  EXPECT_EQ(ui.ItemsInsertion->button(0)->text(), "aléatoires");
  EXPECT_EQ(ui.ItemsInsertion->button(1)->text(), "triées croissant");
  EXPECT_EQ(ui.ItemsInsertion->button(2)->text(), "triées décroissant");
  EXPECT_EQ(ui.ItemsInsertion->checkedId(), 0);
  EXPECT_EQ(ui.GroupBox1->title(), "Vérifications");
  EXPECT_EQ(ui.CheckBox2->text(), "Arbres");
  EXPECT_EQ(ui.CheckBox3->text(), "Partition");
  EXPECT_EQ(ui.CheckBox4->text(), "Doubles");
  EXPECT_EQ(ui.StaticText1->text(), "Capacité de la case  du fichier  :  4");
  EXPECT_EQ(ui.StaticText3->text(), "Nombre de clients  :  4");
  EXPECT_EQ(ui.StaticText2->text(), "Nombre Maximal de noeuds  : 2000");

  QStringList menu;
  // A separator has no text of its own, so it is written as "-" to keep its place in the compared
  // list.
  for (QAction* a : ui.PopupMenu1->actions()) menu << (a->isSeparator() ? QString("-") : a->text());
  EXPECT_EQ(menu, QStringList({"Copier", "-", "Chercher", "-", "Imprimer", "-", "Aide"}));
}

TEST_F(FenetreTest, LaFenetreSeRedimensionneEtLesDialoguesNon) {
  EXPECT_EQ(ui.PageControl1->geometry(), QRect(32, 80, 689, 337));
  f->resize(1000, 620);
  Traiter();
  // The tab control keeps 32 pixels on the left, 30 on the right, 80 above, and 13 between itself
  // and the status bar of 19. At 1000 by 620 that gives a width of 938 and a height of 508.
  EXPECT_EQ(ui.PageControl1->geometry(), QRect(32, 80, 1000 - 32 - 30, 620 - 19 - 80 - 13));
  EXPECT_EQ(ui.StatusBar1->width(), 1000);
  EXPECT_EQ(ui.ControlBar1->width(), 1000);
  // In Qt a widget whose minimum and maximum sizes are equal cannot be resized, which is how the
  // two dialogs stay fixed.
  EXPECT_EQ(ui.Form13->minimumSize(), ui.Form13->maximumSize());
  EXPECT_EQ(ui.Form13->size(), QSize(468, 217));
  EXPECT_EQ(ui.Form10->minimumSize(), ui.Form10->maximumSize());
  EXPECT_EQ(ui.Form10->size(), QSize(415, 122));
}

// ---------------------------------------------------------------------------
// The key-count field.

TEST_F(FenetreTest, NombreDeClesRefuse) {
  struct Cas {
    const char* texte;
    const char* message;
  };
  // The first three texts are not whole numbers, the last three are whole but out of range. 0 and
  // 3001 lie one step outside the bounds 1 and 3000 that NombreDeClesAccepte takes.
  const Cas cas[] = {
      {"abc", MessagePasEntier}, {"", MessagePasEntier},        {"12a", MessagePasEntier},
      {"0", MessageHorsIntervalle}, {"-5", MessageHorsIntervalle}, {"3001", MessageHorsIntervalle},
  };
  // Known values are set before the refusals so that a change can be seen: a tab other than the
  // one an execution shows, an old text in the box, and below a key count that no case contains.
  ui.PageControl1->setCurrentWidget(ui.TabSheet6);
  ui.RichEdit1->setPlainText("ancien");
  Etat.Reglages.NbClesGenerees = 77;
  // The box is ticked while the engine's Trace is still false. Trace staying false afterwards
  // shows that a refused count stops the handler before it copies the options.
  ui.CheckBox1->setChecked(true);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    boites.Messages.clear();
    ui.Edit1->setText(c.texte);
    // Drops any selection first, so that the one found after the call was made by the handler,
    // which selects the refused text for retyping.
    ui.Edit1->deselect();
    f->BitBtn2Click();
    Traiter();
    EXPECT_EQ(boites.Messages, QStringList(QString::fromUtf8(c.message)));
    EXPECT_EQ(ui.Edit1->selectedText(), ui.Edit1->text());
    EXPECT_TRUE(ui.Edit1->hasFocus());
    // Nothing else changed.
    EXPECT_EQ(Etat.Reglages.NbClesGenerees, 77);
    EXPECT_FALSE(Etat.Reglages.Trace);
    EXPECT_EQ(f->OngletActif(), 6);
    EXPECT_EQ((EtatBoutons{false, false, false, false}), Boutons(ui));
    EXPECT_EQ(ui.RichEdit1->toPlainText(), "ancien");
    EXPECT_TRUE(std::filesystem::is_empty(dossier.Chemin()));
  }
}

TEST_F(FenetreTest, NombreDeClesAccepte) {
  // The two bounds, and a leading blank that is skipped: " 100" gives 100, whereas "12a" is
  // refused in the test above.
  const std::pair<const char*, int> cas[] = {{"1", 1}, {"3000", 3000}, {" 100", 100}};
  for (const auto& [texte, n] : cas) {
    SCOPED_TRACE(texte);
    ui.Edit1->setText(texte);
    f->BitBtn2Click();
    Traiter();
    EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
    EXPECT_EQ(Etat.Reglages.NbClesGenerees, n);
    // The rounds share one folder, so the order 1, 3000, 100 also shows that the data file is
    // written anew: after 3000 lines, the last round must find 100 and not 3100.
    EXPECT_EQ(LireLignes(dossier / NomDonnees).size(), static_cast<size_t>(n));
    EXPECT_EQ(ui.Panneaux[1]->text(), QString::number(n));
  }
}

// ---------------------------------------------------------------------------
// "&Exécuter" and the state table of the run buttons.

TEST_F(FenetreTest, ExecuterCopieLesOptionsEtMontreLesLignes) {
  // Boxes ticked before the run and checked in Etat.Reglages after it: the execution is what
  // carries the options from the controls to the engine.
  ui.CheckBox2->setChecked(true);
  ui.CheckBox3->setChecked(true);
  ui.CheckBox4->setChecked(true);
  // Leftover texts in the three file boxes; an execution has to empty them, since they would
  // describe the former run.
  ui.RichEdit2->setPlainText("données d'avant");
  ui.RichEdit3->setPlainText("rapport d'avant");
  ui.RichEdit4->setPlainText("notes d'avant");
  // 4 is the topic set when the full trace is shown. Starting from it proves that the execution
  // puts topic 2 back on the box.
  TForm1::FixerContexteAide(ui.RichEdit1, 4);
  Executer(40, true, 0);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  EXPECT_EQ(Etat.Reglages.NbClesGenerees, 40);
  EXPECT_EQ(Etat.Reglages.OrdreInsertion, 0);
  EXPECT_TRUE(Etat.Reglages.Trace);
  EXPECT_TRUE(Etat.Reglages.VerifArbres);
  EXPECT_TRUE(Etat.Reglages.VerifPartition);
  EXPECT_TRUE(Etat.Reglages.VerifDoubles);
  EXPECT_FALSE(Etat.Signaler);
  // No override cursor may be left on Qt's stack, otherwise the hourglass would stay after the
  // run.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  EXPECT_EQ(f->OngletActif(), 2);
  EXPECT_EQ(TForm1::ContexteAide(ui.RichEdit1), 2);
  EXPECT_TRUE(ui.RichEdit2->toPlainText().isEmpty());
  EXPECT_TRUE(ui.RichEdit3->toPlainText().isEmpty());
  EXPECT_TRUE(ui.RichEdit4->toPlainText().isEmpty());

  // One line per key (client, three blanks, key), then the end.
  const QStringList lignes = ui.RichEdit1->toPlainText().split('\n');
  const auto donnees = LireLignes(dossier / NomDonnees);
  // 40 keys and the closing line. This has to be an ASSERT, because the loop below indexes the
  // lines.
  ASSERT_EQ(lignes.size(), 41);
  for (int i = 0; i < 40; ++i) {
    const std::string& d = donnees[static_cast<size_t>(i)];
    // A data line is the client's digit, a blank and the key. Two more blanks after the digit make
    // the three of the display: "3 abc" is shown as "3   abc". Taking one character assumes client
    // numbers of one digit.
    EXPECT_EQ(lignes[i], QString::fromStdString(d.substr(0, 1) + "  " + d.substr(1)));
  }
  EXPECT_EQ(lignes.last(), "Fin avec succès");
  // After the run the bar goes back to 0 but keeps the run's maximum.
  EXPECT_EQ(ui.BarreProgression->value(), 0);
  EXPECT_EQ(ui.BarreProgression->maximum(), 40);
}

TEST_F(FenetreTest, TableDesEtatsDesBoutons) {
  // The states seen while the key generation runs, and after the run.
  EtatBoutons pendant{};
  bool vu = false;
  // Runs an execution and takes a picture of the buttons from inside it: the callback answers
  // false until RunEnCours() holds, then stores the states in pendant.
  auto executer = [&](bool trace) {
    // Reset for each round; otherwise a picture left by an earlier round would hide that this one
    // was not caught.
    vu = false;
    Surveillance s([&] {
      if (!f->RunEnCours()) return false;
      pendant = Boutons(ui);
      vu = true;
      return true;
    });
    Executer(30, trace);
    EXPECT_TRUE(vu);
  };

  // Fresh window, no trace: the four buttons are off during the run, and its success turns on all
  // but Trace.
  executer(false);
  EXPECT_EQ((EtatBoutons{false, false, false, false}), pendant);
  EXPECT_EQ((EtatBoutons{true, false, true, true}), Boutons(ui));

  // Second run, with the trace: Vérifier and Convergence keep the state the first run gave them,
  // Trace follows the option from the start, and Requête goes off until the run has succeeded.
  executer(true);
  EXPECT_EQ((EtatBoutons{true, true, true, false}), pendant);
  EXPECT_EQ((EtatBoutons{true, true, true, true}), Boutons(ui));

  // The search run, the range query and "&Trace complète" change nothing.
  f->BitBtn6Click();
  Traiter();
  EXPECT_EQ((EtatBoutons{true, true, true, true}), Boutons(ui));
  f->BitBtn3Click();
  Traiter();
  EXPECT_EQ((EtatBoutons{true, true, true, true}), Boutons(ui));

  // The trace is turned off again: its button is off already during the run, though the former run
  // had left it on.
  executer(false);
  EXPECT_EQ((EtatBoutons{true, false, true, false}), pendant);
  EXPECT_EQ((EtatBoutons{true, false, true, true}), Boutons(ui));

  // Convergence: "&Trace complète" follows Trace, "Convergence" keeps its state.
  f->BitBtn7Click();
  Traiter();
  EXPECT_EQ((EtatBoutons{true, false, true, true}), Boutons(ui));
  // Trace is set straight in the engine's settings, and the two buttons are disabled by hand, so
  // that finding them enabled afterwards is the work of the convergence.
  Etat.Reglages.Trace = true;
  ui.BitBtn3->setEnabled(false);
  ui.BitBtn8->setEnabled(false);
  f->BitBtn7Click();
  Traiter();
  EXPECT_EQ((EtatBoutons{true, true, true, true}), Boutons(ui));
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

TEST_F(FenetreTest, ExecutionEchoueeLaisseLaRequeteDesactivee) {
  // The key file cannot be created: a folder has its name.
  std::filesystem::create_directory(dossier / NomDonnees);
  Executer(20, true);
  // The size is asserted first because the next line reads element 0.
  ASSERT_EQ(boites.Messages.size(), 1);
  EXPECT_TRUE(boites.Messages[0].contains("d_fdon1.pas")) << boites.Messages[0].toStdString();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Trace is on although the run failed, since it follows the option at the start of the run; the
  // other three wait for a success that a fresh window has not had.
  EXPECT_EQ((EtatBoutons{false, true, false, false}), Boutons(ui));
  EXPECT_FALSE(Etat.Signaler);
  EXPECT_FALSE(f->RunEnCours());
}

TEST_F(FenetreTest, UnClicPendantLaGenerationNeLanceRien) {
  Executer(20);
  ASSERT_TRUE(ui.BitBtn6->isEnabled());
  ASSERT_TRUE(ui.BitBtn7->isEnabled());
  // Taken away so that finding it at the end proves that it was built after the second run.
  std::filesystem::remove(dossier / NomRapport);

  bool clique = false;
  Surveillance s([&] {
    if (!f->RunEnCours()) return false;
    // Vérifier and Convergence are still enabled here from the first execution, so these clicks do
    // reach the window, which has to ignore them during a run. Trace and Requête are disabled at
    // this point, and Qt drops a click on a disabled button.
    ui.BitBtn6->click();
    ui.BitBtn7->click();
    ui.BitBtn8->click();
    ui.BitBtn3->click();
    ui.BitBtn2->click();
    ui.PageControl1->setCurrentWidget(ui.TabSheet4);
    clique = true;
    return true;
  });
  Executer(60);
  // Without this check the test could pass with no click made during the run.
  ASSERT_TRUE(clique);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  // No search, no convergence, no second execution, no report inside the run.
  EXPECT_FALSE(std::filesystem::exists(dossier / NomTraceRecherche));
  EXPECT_EQ(Etat.TypeExecution, 0);
  // Together with the one closing line below, 60 lines show that the inner click on "&Exécuter"
  // did not start another execution; type 0 above shows that no convergence took place, as that
  // one leaves 2.
  EXPECT_EQ(LireLignes(dossier / NomDonnees).size(), 60u);
  EXPECT_EQ(ui.RichEdit1->toPlainText().count("Fin avec succès"), 1);
  // The tab shown during the run is loaded once the run has returned.
  EXPECT_EQ(f->OngletActif(), 4);
  // The report is loaded once events are processed after the run, so the checks below have to
  // follow this call.
  Traiter();
  EXPECT_TRUE(std::filesystem::exists(dossier / NomRapport));
  EXPECT_EQ(TexteBoite(ui.RichEdit3), TexteFichier(dossier / NomRapport));
}

TEST_F(FenetreTest, InsertionsTrieesMontrentLeDialogueDeTri) {
  // What the sort dialog showed while it was open, copied out for checks after the run. It is
  // filled by position below, so the order of the fields matters.
  struct Vu {
    QString titre, label1, label2;
    int valeur = -1, maximum = -1;
    bool vu = false;
    bool modal = false;
    bool avantLesInsertions = false;
  } vu;
  Surveillance s([&] {
    if (!ui.Form10->isVisible()) return false;
    // Copied before the click, while the dialog is still up. The last value holds if the execution
    // trace does not exist yet, which in this fresh folder means that sorting comes before the
    // insertions.
    vu = {ui.Form10->windowTitle(),
          ui.Form10->Label1->text(),
          ui.Form10->Label2->text(),
          ui.Form10->ProgressBar1->value(),
          ui.Form10->ProgressBar1->maximum(),
          true,
          ui.Form10->isModal() && QApplication::activeModalWidget() == ui.Form10,
          !std::filesystem::exists(dossier / NomTraceExecution)};
    // The modal dialog waits for this button; without the click the execution would not go on.
    ui.Form10->Button1->click();
    return true;
  });
  Executer(900, false, 1);
  ASSERT_TRUE(vu.vu);
  EXPECT_EQ(vu.titre, "Tri du fichier généré.");
  EXPECT_EQ(vu.label1, "1");
  EXPECT_EQ(vu.label2, "900");
  EXPECT_EQ(vu.valeur, 900);  // one step per merged line
  EXPECT_EQ(vu.maximum, 900);
  EXPECT_TRUE(vu.modal);
  EXPECT_TRUE(vu.avantLesInsertions);
  EXPECT_FALSE(ui.Form10->isVisible());
  // Over the main window, at the place of its layout relative to it.
  EXPECT_EQ(ui.Form10->pos() - f->frameGeometry().topLeft(), TForm10::PlaceDansLaFenetre);

  // The keys were inserted in ascending order.
  std::vector<std::string> cles;
  // Turns "3 abc" into "abc 3", so that is_sorted compares the key first and then the client:
  // equal keys have to stand in client order.
  for (const std::string& l : LireLignes(dossier / NomDonnees)) cles.push_back(l.substr(2) + " " + l.substr(0, 1));
  // Guards the order check, which an empty or shortened file could pass as well.
  EXPECT_EQ(cles.size(), 900u);
  EXPECT_TRUE(std::is_sorted(cles.begin(), cles.end()));
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

TEST_F(FenetreTest, TriEnEchecFermeLeDialogueEtArreteLeRun) {
  // The merge result cannot be created: a folder has its name.
  std::filesystem::create_directory(dossier / NomResultatTri);
  // No Surveillance clicks the dialog's button here: on a failed merge the dialog has to close by
  // itself, or this call would wait for a click.
  Executer(100, false, 2);
  ASSERT_EQ(boites.Messages.size(), 1);
  EXPECT_TRUE(boites.Messages[0].contains("res.pas")) << boites.Messages[0].toStdString();
  EXPECT_EQ(ui.Form10->windowTitle(), "Tri du fichier généré.");  // it was activated
  EXPECT_FALSE(ui.Form10->isVisible());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // The run stopped in the sort, before any insertion, in a window without an earlier success, so
  // no follow-up run is offered.
  EXPECT_EQ((EtatBoutons{false, false, false, false}), Boutons(ui));
  EXPECT_FALSE(std::filesystem::exists(dossier / NomTraceExecution));
  EXPECT_FALSE(f->RunEnCours());
}

TEST_F(FenetreTest, InsertionsAleatoiresSansDialogueDeTri) {
  // Shown wrongly, the modal dialog is closed at once, so that the test fails
  // instead of waiting for a click.
  bool montre = false;
  Surveillance s([&] {
    if (!ui.Form10->isVisible()) return false;
    montre = true;
    ui.Form10->Button1->click();
    return true;
  });
  // Order 0 needs no sort, so the execution has to return without a click from outside.
  Executer(50, false, 0);
  EXPECT_FALSE(montre);
  EXPECT_FALSE(ui.Form10->isVisible());
}

// ---------------------------------------------------------------------------
// The follow-up runs and the tabs.

TEST_F(FenetreTest, TraceCompleteEtVerifierMontrentLeursFichiers) {
  Executer(80, true);
  // Leaves the execution tab first, so that the check of the active tab proves that the handler
  // switches to it.
  ui.PageControl1->setCurrentWidget(ui.TabSheet6);
  f->BitBtn3Click();
  EXPECT_EQ(f->OngletActif(), 2);
  EXPECT_EQ(TForm1::ContexteAide(ui.RichEdit1), 4);
  EXPECT_EQ(TexteBoite(ui.RichEdit1), TexteFichier(dossier / NomTraceExecution));

  // The search run of a fresh folder ends with its own result file shown.
  ASSERT_FALSE(std::filesystem::exists(dossier / NomTraceRecherche));
  ui.PageControl1->setCurrentWidget(ui.TabSheet1);
  f->BitBtn6Click();
  EXPECT_EQ(f->OngletActif(), 2);
  // The same box serves three contents, and its help topic follows them: 2 for the lines of an
  // execution, 3 for the search, 4 for the full trace.
  EXPECT_EQ(TForm1::ContexteAide(ui.RichEdit1), 3);
  ASSERT_TRUE(std::filesystem::exists(dossier / NomTraceRecherche));
  EXPECT_EQ(TexteBoite(ui.RichEdit1), TexteFichier(dossier / NomTraceRecherche));
  EXPECT_FALSE(Etat.Signaler);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // Convergence: the box is cleared and gets the run's lines; its help
  // context stays.
  f->BitBtn7Click();
  EXPECT_EQ(TForm1::ContexteAide(ui.RichEdit1), 3);
  const QStringList lignes = ui.RichEdit1->toPlainText().split('\n');
  // 80 keys inserted by the new client, then the closing line.
  EXPECT_EQ(lignes.size(), 81);
  EXPECT_EQ(lignes.last(), "Fin avec succès");
  EXPECT_EQ(Etat.TypeExecution, 2);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

TEST_F(FenetreTest, DonneesEtNotesChargentLesFichiersDuDernierRun) {
  Executer(70);
  ui.PageControl1->setCurrentWidget(ui.TabSheet3);
  EXPECT_EQ(TexteBoite(ui.RichEdit2), TexteFichier(dossier / NomDonnees));
  // 70 lines have 69 separators: the box holds no empty line after the last one.
  EXPECT_EQ(ui.RichEdit2->toPlainText().count('\n'), 69);
  EXPECT_TRUE(ui.RichEdit2->hasFocus());

  ui.PageControl1->setCurrentWidget(ui.TabSheet5);
  EXPECT_EQ(TexteBoite(ui.RichEdit4), TexteFichier(dossier / NomNotes));
  EXPECT_TRUE(ui.RichEdit4->toPlainText().contains("Chargement des serveurs : "));
  EXPECT_FALSE(ui.RichEdit4->hasFocus());

  // After a search run, the notes are the search's.
  f->BitBtn6Click();
  // The search has moved the window to the execution tab, so this is a real change of tab and
  // loads the notes again; selecting the tab already shown would send no signal.
  ui.PageControl1->setCurrentWidget(ui.TabSheet5);
  EXPECT_TRUE(TexteBoite(ui.RichEdit4).contains(">>> Statistiques client 4"));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

TEST_F(FenetreTest, ClientsServeursMontreDeuxFoisLeMemeRapportReconstruit) {
  Executer(60);
  ui.PageControl1->setCurrentWidget(ui.TabSheet4);
  const QString premier = TexteBoite(ui.RichEdit3);
  EXPECT_TRUE(premier.startsWith("Scalable Distributed Balsorine\n"));
  EXPECT_TRUE(premier.contains("\nLes clients\n"));
  EXPECT_TRUE(ui.RichEdit3->hasFocus());

  // With the file gone, the second showing cannot reread it and has to build the report again from
  // the state in memory; the same text must come out.
  std::filesystem::remove(dossier / NomRapport);
  // The detour is needed: QTabWidget signals a change of tab, not the selection of the current
  // one.
  ui.PageControl1->setCurrentWidget(ui.TabSheet1);
  ui.PageControl1->setCurrentWidget(ui.TabSheet4);
  ASSERT_TRUE(std::filesystem::exists(dossier / NomRapport));
  EXPECT_EQ(TexteBoite(ui.RichEdit3), premier);
  EXPECT_EQ(premier, TexteFichier(dossier / NomRapport));
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

TEST_F(FenetreTest, FichierAbsentSignaleEtBoiteInchangee) {
  struct Cas {
    QWidget* onglet;
    BoiteTexte* boite;
    const char* fichier;
  };
  // No run has taken place, so none of these files exists in the fresh folder.
  const Cas cas[] = {{ui.TabSheet3, ui.RichEdit2, "d_fdon1.pas"},
                     {ui.TabSheet4, ui.RichEdit3, "d_fres.pas"},
                     {ui.TabSheet5, ui.RichEdit4, "d_notes.pas"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fichier);
    boites.Messages.clear();
    // A text to lose: when loading fails, the box must keep what it showed.
    c.boite->setPlainText("contenu d'avant");
    ui.PageControl1->setCurrentWidget(ui.TabSheet1);
    ui.PageControl1->setCurrentWidget(c.onglet);
    ASSERT_EQ(boites.Messages.size(), 1);
    EXPECT_TRUE(boites.Messages[0].contains(c.fichier)) << boites.Messages[0].toStdString();
    EXPECT_EQ(c.boite->toPlainText(), "contenu d'avant");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(dossier / NomRapport));
}

// ---------------------------------------------------------------------------
// Errors inside the runs.

TEST_F(FenetreTest, ErreurEntreeSortieDansUnRun) {
  Executer(30);
  ui.RichEdit1->setPlainText("avant");
  // The search reads its keys from this file, so it fails inside the run with an input error and
  // not before it starts.
  std::filesystem::remove(dossier / NomDonnees);
  f->BitBtn6Click();
  Traiter();
  ASSERT_EQ(boites.Messages.size(), 1);
  EXPECT_TRUE(boites.Messages[0].contains("d_fdon1.pas")) << boites.Messages[0].toStdString();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(Etat.Signaler);
  EXPECT_FALSE(f->RunEnCours());
  // An input error leaves the buttons as the last execution set them. A fatal stop, tested in
  // ArretFatalGardeLaFenetreEtSesFichiers, takes all four away.
  EXPECT_EQ((EtatBoutons{true, false, true, true}), Boutons(ui));
  // The window goes on: the next execution works.
  boites.Messages.clear();
  Executer(10);
  EXPECT_TRUE(boites.Messages.isEmpty());
}

TEST_F(FenetreTest, ArretFatalGardeLaFenetreEtSesFichiers) {
  Executer(30);
  // Client 1's image gets a path of eleven digits: the walk overflows its
  // stack at the first key of the search.
  TImage& a = Etat.Clients[1];
  for (int i = 1; i <= 11; ++i) a.Noeuds.Fixer(i, NoeudDigit('a'));
  for (int i = 12; i <= 22; ++i) a.Noeuds.Fixer(i, NoeudFeuille(0));
  // The count has to cover the nodes written above: 11 digits and 11 leaves.
  a.NbNoeuds = 22;
  f->BitBtn6Click();
  Traiter();
  EXPECT_EQ(boites.Messages, QStringList("Pile saturé"));
  // The window stays, the hourglass gone, the hook taken back.
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(Etat.Signaler);
  // The status line names the run and the stop.
  auto* message = f->findChild<QLabel*>("PanneauMessage");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->toolTip(), "Vérification arrêtée : Pile saturé");
  auto* entete = f->findChild<QLabel*>("EnteteExecution");
  EXPECT_TRUE(entete->text().contains("Vérification arrêtée : Pile saturé")) << entete->text().toStdString();
  EXPECT_TRUE(entete->text().startsWith("Graine de cette exécution : ")) << entete->text().toStdString();
  EXPECT_TRUE(ui.PaintBox1->Phrase().startsWith("Vérification arrêtée : Pile saturé")) << ui.PaintBox1->Phrase().toStdString();
  // Only "&Exécuter" is offered; the follow-up runs do nothing when called.
  EXPECT_EQ((EtatBoutons{false, false, false, false}), Boutons(ui));
  EXPECT_TRUE(ui.BitBtn2->isEnabled());
  // Contents right after the stop, kept to show that the refused calls below do not write the
  // search file again and that the data tab shows the file unchanged.
  const std::string recherche = LireOctets(dossier / NomTraceRecherche);
  const std::string donnees = LireOctets(dossier / NomDonnees);
  boites.Messages.clear();
  // The handlers are called directly, since a click on a disabled button would not reach them:
  // they have to refuse by themselves after a fatal stop.
  f->BitBtn6Click();
  f->BitBtn7Click();
  f->BitBtn3Click();
  Traiter();
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  EXPECT_EQ(LireOctets(dossier / NomTraceRecherche), recherche);
  // The file tabs show the files as the run left them.
  ui.PageControl1->setCurrentWidget(ui.TabSheet3);
  Traiter();
  EXPECT_EQ(TexteBoite(ui.RichEdit2), TexteDeFichier(donnees));
  ui.PageControl1->setCurrentWidget(ui.TabSheet5);
  Traiter();
  EXPECT_EQ(TexteBoite(ui.RichEdit4), TexteDeFichier(LireOctets(dossier / NomNotes)));
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();

  // "&Exécuter" starts anew, and its completion gives the follow-up runs
  // back.
  Executer(30);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  EXPECT_EQ((EtatBoutons{true, false, true, true}), Boutons(ui));
  // This search walks client 1's image again. It succeeds because the execution has replaced the
  // altered nodes; with them it would overflow the stack once more.
  f->BitBtn6Click();
  Traiter();
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  EXPECT_TRUE(TexteBoite(ui.RichEdit1).contains("Les clients"));
}

// ---------------------------------------------------------------------------
// Text tools, help and closing.

TEST_F(FenetreTest, CopierImprimerAideSurLesOngletsSansBoite) {
  QClipboard* pressePapier = QGuiApplication::clipboard();
  // A known text on the clipboard shows whether a copy took place.
  pressePapier->setText("inchangé");
  ui.RichEdit1->setPlainText("bonjour le monde");
  for (QWidget* onglet : {ui.TabSheet1, ui.TabSheet6}) {
    ui.PageControl1->setCurrentWidget(onglet);
    // Something is selected in a box of another tab, so that copying from the wrong box would be
    // seen.
    ui.RichEdit1->selectAll();
    f->Copier1Click();
    f->Imprimer1Click();
    f->Aide1Click();
    EXPECT_EQ(pressePapier->text(), "inchangé");
    EXPECT_TRUE(boites.Messages.isEmpty());
    // -1 means that no help page is shown.
    EXPECT_EQ(f->AideProgramme().PageAffichee(), -1);
  }
  ui.PageControl1->setCurrentWidget(ui.TabSheet2);
  // Start 8 and length 8: "bonjour " takes positions 0 to 7, and the eight characters from there
  // are "le monde".
  ui.RichEdit1->setSelection(8, 8);
  f->Copier1Click();
  EXPECT_EQ(pressePapier->text(), "le monde");
}

TEST_F(FenetreTest, ImprimerSansImprimanteLeDit) {
  // The message can be expected only where no default printer exists, so the test is skipped
  // elsewhere.
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "une imprimante par défaut est installée";
  ui.PageControl1->setCurrentWidget(ui.TabSheet2);
  ui.RichEdit1->setPlainText("à imprimer");
  f->Imprimer1Click();
  ASSERT_EQ(boites.Messages.size(), 1);
  EXPECT_TRUE(boites.Messages[0].contains("imprimante")) << boites.Messages[0].toStdString();
  EXPECT_TRUE(boites.Messages[0].contains("« Exécution »")) << boites.Messages[0].toStdString();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FenetreTest, AideParOngletEtParControle) {
  Aide& aide = f->AideProgramme();
  // "Aide" of the context menu: the topic of the tab's box.
  const std::pair<QWidget*, int> onglets[] = {{ui.TabSheet2, 2}, {ui.TabSheet3, 5}, {ui.TabSheet4, 6}, {ui.TabSheet5, 7}};
  for (const auto& [onglet, rubrique] : onglets) {
    ui.PageControl1->blockSignals(true);  // no file to load here
    ui.PageControl1->setCurrentWidget(onglet);
    // Signals have to be let through again at once, or later changes of tab would go unnoticed by
    // the window.
    ui.PageControl1->blockSignals(false);
    f->Aide1Click();
    EXPECT_EQ(aide.PageAffichee(), rubrique);
  }
  // Gives the execution box the topic it has after a search: the help must follow the box's
  // present topic, not a number tied to the tab.
  TForm1::FixerContexteAide(ui.RichEdit1, 3);
  ui.PageControl1->setCurrentWidget(ui.TabSheet2);
  f->Aide1Click();
  EXPECT_EQ(aide.PageAffichee(), 3);

  // F1: the focused control's topic.
  f->activateWindow();
  // The window has to be active before setFocus can give a control the real keyboard focus, and
  // activation needs its events processed.
  Traiter();
  ui.RichEdit1->setFocus();
  f->AideContextuelle();
  EXPECT_EQ(aide.PageAffichee(), 3);
  ui.PageControl1->setCurrentWidget(ui.TabSheet6);
  f->activateWindow();
  Traiter();
  ui.Edit1->setFocus();
  f->AideContextuelle();
  EXPECT_EQ(aide.PageAffichee(), 8);
  // Right after a click on a tab the focus is on the tab bar: the topic of
  // the tab shown.
  const struct {
    // TabSheet2 expects 3 because its box still has the topic set above; tabs without a text box
    // have a topic of their own.
    QWidget* onglet;
    int rubrique;
  } ongletsF1[] = {{ui.TabSheet2, 3}, {ui.TabSheet5, RubriqueNotes}, {ui.TabSheet7, RubriqueGraphiques},
                 {ui.TabSheet1, RubriquePresentation}, {ui.TabSheet6, RubriqueFenetre}};
  for (const auto& o : ongletsF1) {
    ui.PageControl1->blockSignals(true);
    ui.PageControl1->setCurrentWidget(o.onglet);
    ui.PageControl1->blockSignals(false);
    ui.PageControl1->tabBar()->setFocus();
    f->AideContextuelle();
    EXPECT_EQ(aide.PageAffichee(), o.rubrique) << o.onglet->objectName().toStdString();
  }

  // The help button opens page 0, whatever tab or control is current.
  f->SpeedButton2Click();
  EXPECT_EQ(aide.PageAffichee(), 0);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();

  // Closing the window closes the help window.
  f->close();
  EXPECT_EQ(aide.PageAffichee(), -1);
}

// No events are processed between the calls and the check: outside a run a line is in the box as
// soon as the call returns. The newline stands between the lines, none after the last.
TEST_F(FenetreTest, AjouterLigneHorsRunEstImmediat) {
  f->AjouterLigne("première");
  f->AjouterLigne("Clé insérée");
  EXPECT_EQ(ui.RichEdit1->toPlainText(), "première\nClé insérée");
}
