// SPDX-License-Identifier: GPL-3.0-or-later
// Find-next in the text boxes.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "commun_ui.h"
#include "ui/dialogue_recherche.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// Drives find-next on the main window's text boxes and checks the selection it leaves or the
// message it raises. Each test loads a text, a caret and a search word through one helper, runs
// the find handler or clicks the dialog's button, then reads the selection back. A search starts
// from the present caret or selection, so successive calls build on one another. A failed search
// shows in the captured messages and leaves the selection where it was.
class RechercheTest : public FenetreTest {
 protected:
  // Text of the "Exécution" box (its tab has no loading handler), caret at
  // a position.
  void Preparer(const QString& texte, int caret, const QString& cherche) {
    // The find works on the box of the current tab, so this one has to be in front first.
    ui.PageControl1->setCurrentWidget(ui.TabSheet2);
    ui.RichEdit1->setPlainText(texte);
    // Set after the text, because replacing the text moves the caret.
    ui.RichEdit1->setCursorPosition(caret);
    ui.FindDialog1->EditTexte->setText(cherche);
  }
  qsizetype Debut() const { return ui.RichEdit1->selectionStart(); }
  QString Choisi() const { return ui.RichEdit1->selectedText(); }
  static QString Absent(const QString& t) {
    return QStringLiteral("Impossible de trouver \"") + t + QStringLiteral("\" dans la suite du texte.");
  }
};

}  // namespace

TEST_F(RechercheTest, TroisOccurrencesPuisLeMessage) {
  Preparer("xx abc yy abc zz abc", 0, "abc");
  for (int attendu : {3, 10, 17}) {
    f->FindDialog1Find();
    EXPECT_EQ(Debut(), attendu);
    EXPECT_EQ(Choisi(), "abc");
  }
  EXPECT_TRUE(boites.Messages.isEmpty());
  f->FindDialog1Find();
  EXPECT_EQ(boites.Messages, QStringList(Absent("abc")));
  EXPECT_EQ(Debut(), 17);  // nothing else changed
  EXPECT_EQ(Choisi(), "abc");
}

TEST_F(RechercheTest, OccurrenceSelectionneePassee) {
  // Three occurrences, the first one selected: that one is passed over.
  Preparer("ab abc abc abc", 3, "abc");
  // With a bare caret at 3, the word starting there would itself be a match; selected, it is
  // skipped and the search lands on 7.
  ui.RichEdit1->setSelection(3, 3);
  f->FindDialog1Find();
  EXPECT_EQ(Debut(), 7);
  f->FindDialog1Find();
  EXPECT_EQ(Debut(), 11);
  f->FindDialog1Find();
  EXPECT_EQ(boites.Messages, QStringList(Absent("abc")));
  EXPECT_EQ(Debut(), 11);
}

TEST_F(RechercheTest, CasseEtMotEntier) {
  struct Cas {
    const char* texte;
    const char* cherche;
    bool casse, mot;
    int attendu;  // -1: not found
  };
  // In "x abcd abc" the whole-word option skips the start of "abcd" at 2 and gives 7. In the last
  // case the line break counts as one position, so "serveur" starts at 2.
  const Cas cas[] = {
      {"x Abc abc", "abc", false, false, 2}, {"x Abc abc", "abc", true, false, 6},
      {"x abcd abc", "abc", false, true, 7}, {"x abcd abc", "abc", false, false, 2},
      {"x ABC abcd", "abc", true, true, -1}, {"x\nserveur 12\n", "Serveur", false, false, 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.texte) + " / " + c.cherche);
    // The message of the not-found case would otherwise still be there for the next one.
    boites.Messages.clear();
    Preparer(c.texte, 0, c.cherche);
    ui.FindDialog1->CaseCasse->setChecked(c.casse);
    ui.FindDialog1->CaseMotEntier->setChecked(c.mot);
    f->FindDialog1Find();
    if (c.attendu < 0) {
      EXPECT_EQ(boites.Messages, QStringList(Absent(c.cherche)));
    } else {
      EXPECT_TRUE(boites.Messages.isEmpty());
      EXPECT_EQ(Debut(), c.attendu);
    }
  }
}

TEST_F(RechercheTest, VersLeHautRemonteLesOccurrences) {
  // The occurrence at 12 starts at the caret, not before it, so going up gives 6, then 0.
  Preparer("abc x abc x abc", 12, "abc");
  ui.FindDialog1->RadioHaut->setChecked(true);
  for (int attendu : {6, 0}) {
    f->FindDialog1Find();
    EXPECT_EQ(Debut(), attendu);
  }
  f->FindDialog1Find();
  EXPECT_EQ(boites.Messages, QStringList(Absent("abc")));
}

TEST_F(RechercheTest, RienSurPresentationEtOptions) {
  Preparer("abc abc", 0, "abc");
  for (QWidget* onglet : {ui.TabSheet1, ui.TabSheet6}) {
    ui.PageControl1->setCurrentWidget(onglet);
    f->FindDialog1Find();
    EXPECT_TRUE(boites.Messages.isEmpty());
    EXPECT_EQ(Debut(), 0);
  }
}

TEST_F(RechercheTest, LeDialogueResteOuvertEtCherchePourLOngletActif) {
  Preparer("un deux un", 0, "un");
  f->Chercher1Click();
  EXPECT_TRUE(ui.FindDialog1->isVisible());
  EXPECT_FALSE(ui.FindDialog1->isModal());
  EXPECT_TRUE(ui.FindDialog1->RadioBas->isChecked());
  ui.FindDialog1->EditTexte->setText("un");
  ui.FindDialog1->BoutonSuivant->click();
  EXPECT_EQ(Debut(), 0);
  ui.FindDialog1->BoutonSuivant->click();
  EXPECT_EQ(Debut(), 8);
  EXPECT_TRUE(ui.FindDialog1->isVisible());
  // Another tab: the find works on its box.
  ui.PageControl1->blockSignals(true);
  // With its signals blocked, the tab widget changes page without running the slots connected to
  // that change.
  ui.PageControl1->setCurrentWidget(ui.TabSheet5);
  ui.PageControl1->blockSignals(false);
  ui.RichEdit4->setPlainText("aucun rapport ici");
  ui.FindDialog1->BoutonSuivant->click();
  // Whole word is off: the match is the "un" inside "aucun".
  EXPECT_EQ(ui.RichEdit4->selectionStart(), 3);
  EXPECT_EQ(Debut(), 8);
}
