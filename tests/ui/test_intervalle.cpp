// SPDX-License-Identifier: GPL-3.0-or-later
// The range-query dialog and the "Requête à intervalle" button.
#include <QButtonGroup>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>
#include <filesystem>

#include "commun_ui.h"
#include "engine/noms_fichiers.h"
#include "runs/intervalle.h"
#include "runs/options.h"
#include "ui/dialogue_intervalle.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// Drives the range-query form TForm13 on its own, then through the main window's BitBtn8Click, and
// judges the outcome by the shared global Etat, the captured message boxes and the answer file.
// The fixture puts the marker keys "avant1" and "avant2" in Etat before showing the form, so a
// test can tell keys left alone from keys written. Tests of the form alone set the text and call
// or trigger its buttons. Tests of the window must create a Surveillance before the click, because
// its function fills in and closes the form once it is visible.
class DialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Etat.CleDebut = "avant1";
    Etat.CleFin = "avant2";
    Etat.RequeteAnnulee = false;
    d.show();
    Traiter();
  }
  // Delivers the key press straight to the given widget, whichever one has the focus. sendEvent
  // returns once the event has been handled, so the local event object lives long enough and the
  // effects can be checked at once.
  void Touche(QWidget* w, int touche) {
    QKeyEvent e(QEvent::KeyPress, touche, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }

  DossierTemporaire dossier;
  CaptureBoites boites;
  TForm13 d;
};

}  // namespace

TEST_F(DialogueTest, CommeLeFormulaire) {
  EXPECT_EQ(d.windowTitle(), "Requête à intervalle");
  EXPECT_EQ(d.size(), QSize(468, 217));
  EXPECT_EQ(d.minimumSize(), d.maximumSize());
  EXPECT_EQ(d.pos(), QPoint(304, 169));
  EXPECT_EQ(d.Edit1->geometry(), QRect(16, 24, 201, 21));
  EXPECT_EQ(d.Label1->text(), "Clé1  -  Clé2");
  EXPECT_TRUE(d.Label1->font().bold());
  EXPECT_EQ(d.RadioGroup1->title(), "C l i e n t  ");
  EXPECT_EQ(d.RadioGroup1->geometry(), QRect(24, 104, 185, 105));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.ItemsClients->button(i)->text(), QString("Client %1").arg(i + 1));
  // Button ids start at 0 while Client() counts from 1, so button(2) stands for client 3 in the
  // tests below.
  EXPECT_EQ(d.Client(), 1);
  EXPECT_EQ(d.Button1->text(), "Ok");
  EXPECT_EQ(d.Button1->geometry(), QRect(288, 176, 75, 25));
  EXPECT_EQ(d.Button2->text(), "Annuler");
  EXPECT_EQ(d.Button2->geometry(), QRect(384, 176, 75, 25));
  // Focus order: Ok, Annuler, the field, the clients.
  auto suivant = [](QWidget* w) {
    // Steps at least once, so the starting widget is not its own successor, then skips widgets
    // that Tab does not reach. The loop ends because Qt's focus chain is circular.
    do w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
  };
  EXPECT_EQ(suivant(d.Button1), d.Button2);
  EXPECT_EQ(suivant(d.Button2), d.Edit1);
  EXPECT_EQ(suivant(d.Edit1), d.ItemsClients->button(0));
  EXPECT_TRUE(d.Edit1->text().isEmpty());
}

TEST_F(DialogueTest, TexteAccepte) {
  struct Cas {
    const char* texte;
    const char* debut;
    const char* fin;
  };
  // The first hyphen splits the text: "a-b-c" gives "a" and "b-c". Either side may be empty,
  // spaces are kept ("abc - def" gives "abc " and " def"), and the keys may be in descending
  // order, as in "zzz-aaa".
  const Cas cas[] = {
      {"abc-def", "abc", "def"},     {"a-b-c", "a", "b-c"},     {"-abc", "", "abc"},
      {"abc-", "abc", ""},           {"abc - def", "abc ", " def"},
      {"abcdefghij-k", "abcdefghij", "k"}, {"zzz-aaa", "zzz", "aaa"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    // An accepted text hides the form, so each case after the first has to show it again.
    if (!d.isVisible()) d.show();
    d.Edit1->setText(c.texte);
    d.Button1Click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.RequeteValidee());
    EXPECT_FALSE(Etat.RequeteAnnulee);
    EXPECT_EQ(Etat.CleDebut, c.debut);
    EXPECT_EQ(Etat.CleFin, c.fin);
  }
  EXPECT_TRUE(boites.Messages.isEmpty());
}

TEST_F(DialogueTest, TexteRefuseLeDialogueResteOuvert) {
  const std::pair<const char*, const char*> cas[] = {{"", MessageRequeteVide}, {"abc", MessageSyntaxe},
                                                     {"abc def", MessageSyntaxe}};
  EXPECT_EQ(std::strcmp(MessageRequeteVide, "Entrez un deux clés separées par \"-\""), 0);
  for (const auto& [texte, message] : cas) {
    SCOPED_TRACE(texte);
    boites.Messages.clear();
    d.Edit1->setText(texte);
    // Clears the selection so that the one found after the refusal must come from Button1Click.
    // For the empty text both sides of that check are empty.
    d.Edit1->deselect();
    d.Button1Click();
    EXPECT_EQ(boites.Messages, QStringList(QString::fromUtf8(message)));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.Edit1->selectedText(), d.Edit1->text());
    EXPECT_EQ(Etat.CleDebut, "avant1");
    EXPECT_EQ(Etat.CleFin, "avant2");
  }
}

TEST_F(DialogueTest, EntreeAgitCommeOkQuelQueSoitLeFocus) {
  d.Edit1->setText("b-m");
  // Return is sent to the "Annuler" button on purpose: the range must still be accepted, not
  // cancelled.
  Touche(d.Button2, Qt::Key_Return);
  EXPECT_FALSE(d.isVisible());
  EXPECT_FALSE(Etat.RequeteAnnulee);
  EXPECT_EQ(Etat.CleDebut, "b");
  EXPECT_EQ(Etat.CleFin, "m");

  d.show();
  d.Edit1->setText("sans tiret");
  // Key_Enter is the keypad key, which Qt reports separately from Key_Return.
  Touche(d.Edit1, Qt::Key_Enter);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(boites.Messages, QStringList("Erreur de syntaxe"));
}

TEST_F(DialogueTest, AnnulerEchapEtCaseDeFermeture) {
  const std::function<void()> facons[] = {
      [&] { d.Button2->click(); },
      [&] { Touche(d.Edit1, Qt::Key_Escape); },
      [&] { Touche(d.ItemsClients->button(2), Qt::Key_Escape); },
      [&] { d.close(); },
  };
  for (size_t i = 0; i < std::size(facons); ++i) {
    SCOPED_TRACE(i);
    if (!d.isVisible()) d.show();
    EXPECT_FALSE(Etat.RequeteAnnulee);  // set back by each activation
    // A valid range, so the unchanged marker keys below show that cancelling stores nothing even
    // when the text could be accepted.
    d.Edit1->setText("x-y");
    facons[i]();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(Etat.RequeteAnnulee);
    EXPECT_EQ(Etat.CleDebut, "avant1");
    EXPECT_EQ(Etat.CleFin, "avant2");
  }
}

TEST_F(DialogueTest, LeChampEtLeClientSontGardes) {
  d.Edit1->setText("ab-cd");
  d.ItemsClients->button(2)->setChecked(true);
  d.Button1Click();
  ASSERT_FALSE(d.isVisible());
  d.show();
  Traiter();
  EXPECT_EQ(d.Edit1->text(), "ab-cd");
  // Showing the form again selects the kept text, so typing replaces it. RequeteValidee() also
  // falls back to false, although the previous Ok had been accepted.
  EXPECT_EQ(d.Edit1->selectedText(), "ab-cd");
  EXPECT_EQ(d.Client(), 3);
  EXPECT_FALSE(d.RequeteValidee());
}

// ---------------------------------------------------------------------------
// "Requête à intervalle" in the main window.

TEST_F(FenetreTest, RequeteAnnuleeNeChangeRien) {
  Executer(120);
  ui.PageControl1->setCurrentWidget(ui.TabSheet6);
  ui.RichEdit1->setPlainText("inchangé");
  // The function returns false while the form is hidden and true once it has typed a range and
  // cancelled.
  Surveillance s([&] {
    if (!ui.Form13->isVisible()) return false;
    ui.Form13->Edit1->setText("a-z");
    ui.Form13->Button2->click();
    return true;
  });
  f->BitBtn8Click();
  Traiter();
  EXPECT_TRUE(Etat.RequeteAnnulee);
  EXPECT_EQ(f->OngletActif(), 6);
  EXPECT_EQ(ui.RichEdit1->toPlainText(), "inchangé");
  EXPECT_FALSE(std::filesystem::exists(dossier / NomRequete));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(boites.Messages.isEmpty());
}

namespace {

// Compares the node count first, then nodes 1 to NbNoeuds. Slot 0 and the slots past the count are
// ignored, so leftovers there do not make two trees differ.
bool MemeArbre(const TArbre& a, const TArbre& b) {
  if (a.NbNoeuds != b.NbNoeuds) return false;
  for (int i = 1; i <= a.NbNoeuds; ++i)
    if (a.Noeuds[i].Feuille != b.Noeuds[i].Feuille || a.Noeuds[i].Digit != b.Noeuds[i].Digit ||
        a.Noeuds[i].Adresse != b.Noeuds[i].Adresse)
      return false;
  return true;
}

}  // namespace

TEST_F(FenetreTest, RequetePourLeClientChoisi) {
  // The same execution (same seed, same count) and the query made directly
  // for client 3.
  Etat.Reglages.NbClesGenerees = 300;
  Etat.Reglages.OrdreInsertion = 0;
  // Qualified because the fixture has its own Executer, which would otherwise hide the engine's
  // function.
  balsorine::Executer();
  // A copy taken before the query, which may alter the client's tree in place.
  const TArbre avant3 = Etat.Clients[3];
  RequeteIntervalle(3, "mmm", "ppp");
  std::array<TArbre, 4> attendu{};
  for (int c = 1; c <= 4; ++c) attendu[c - 1] = Etat.Clients[c];
  const std::string reponse = LireOctets(dossier / NomRequete);
  // On this state the lower key makes client 3 correct its image.
  ASSERT_FALSE(MemeArbre(avant3, attendu[2]));
  // The expected bytes are already in memory. Removing the file means that the one found later was
  // written by the window's own query.
  std::filesystem::remove(dossier / NomRequete);

  Executer(300);
  TForm1::FixerContexteAide(ui.RichEdit1, 3);
  ui.PageControl1->setCurrentWidget(ui.TabSheet6);
  Surveillance s([&] {
    if (!ui.Form13->isVisible()) return false;
    ui.Form13->Edit1->setText("mmm-ppp");
    ui.Form13->ItemsClients->button(2)->setChecked(true);
    ui.Form13->Button1->click();
    return true;
  });
  f->BitBtn8Click();
  Traiter();
  EXPECT_EQ(Etat.CleDebut, "mmm");
  EXPECT_EQ(Etat.CleFin, "ppp");
  EXPECT_EQ(f->OngletActif(), 2);
  EXPECT_EQ(TForm1::ContexteAide(ui.RichEdit1), 3);
  ASSERT_TRUE(std::filesystem::exists(dossier / NomRequete));
  EXPECT_EQ(LireOctets(dossier / NomRequete), reponse);
  EXPECT_EQ(TexteBoite(ui.RichEdit1), TexteDeFichier(reponse));
  for (int c = 1; c <= 4; ++c) EXPECT_TRUE(MemeArbre(attendu[c - 1], Etat.Clients[c])) << "client " << c;
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

// A lower key above every stored key: the query ends normally and the
// "Exécution" tab shows its empty answer, with no error box.
TEST_F(FenetreTest, RequeteAuDessusDeLEspaceDesCles) {
  Executer(300);
  // In ASCII "{", "|" and "~" come after "z". In "|a-z" and "|||-zzz" the upper key is also below
  // the lower one, while in "{-~" the bounds are in order.
  for (const char* texte : {"|a-z", "{-~", "|||-zzz"}) {
    SCOPED_TRACE(texte);
    Surveillance s([&] {
      if (!ui.Form13->isVisible()) return false;
      ui.Form13->Edit1->setText(texte);
      ui.Form13->Button1->click();
      return true;
    });
    f->BitBtn8Click();
    Traiter();
    EXPECT_EQ(f->OngletActif(), 2);
    EXPECT_EQ(LireOctets(dossier / NomRequete), "");
    EXPECT_EQ(TexteBoite(ui.RichEdit1), "");
    EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  }
}
