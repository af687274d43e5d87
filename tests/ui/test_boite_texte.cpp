// SPDX-License-Identifier: GPL-3.0-or-later
// The text boxes: the files' bytes as text, positions, finding, the caret
// and the selection by keys and mouse, editing, appending, scrolling,
// painting, printing, and a file of millions of lines.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>

#include <fstream>
#include <regex>

#include "commun_ui.h"
#include "ui/barre_defilement.h"

using namespace balsorine;
using namespace balsorine::test;

TEST(BoiteTexte, FichierLignesEtWindows1252) {
  const std::pair<std::string, QString> cas[] = {
      {"", ""},
      {"a\r\nb\r\n", "a\nb"},
      {"a\r\nb", "a\nb"},
      {"a\nb\n", "a\nb"},
      {"a\r\n\r\nb\r\n", "a\n\nb"},
      {"\r\n", ""},
      {"Cl\xE9 ins\xE9r\xE9" "e \x80 \x9C", QString::fromUtf8("Clé insérée € œ")},
      {"a\rb\r\n", "a\rb"},
  };
  BoiteTexte b;
  for (const auto& [octets, texte] : cas) {
    b.ChargerOctets(octets);
    EXPECT_EQ(b.toPlainText(), texte) << octets;
  }
}

namespace {

std::string GrandFichier(int lignes, QString& attendu) {
  std::string o;
  QStringList l;
  for (int i = 0; i < lignes; ++i) {
    // Some empty lines, the first and the last among them.
    const bool vide = i % 97 == 0 || i == lignes - 1;
    o += vide ? std::string() : "ligne " + std::to_string(i) + " cl\xE9";
    o += "\r\n";
    l << (vide ? QString() : QString("ligne %1 clé").arg(i));
  }
  attendu = l.join('\n');
  return o;
}

// A key pressed in a widget: its text is that of the key unless given.
void Touche(QWidget* w, int touche, Qt::KeyboardModifiers mod = Qt::NoModifier, const QString& texte = {}) {
  QKeyEvent appui(QEvent::KeyPress, touche, mod, texte);
  QCoreApplication::sendEvent(w, &appui);
  QKeyEvent relache(QEvent::KeyRelease, touche, mod, texte);
  QCoreApplication::sendEvent(w, &relache);
}

void Taper(QWidget* w, const QString& texte) {
  for (QChar c : texte) Touche(w, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

void Souris(BoiteTexte& b, QEvent::Type type, const QPoint& p, Qt::MouseButton bouton = Qt::LeftButton,
            Qt::KeyboardModifiers mod = Qt::NoModifier) {
  const Qt::MouseButtons boutons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(bouton);
  QMouseEvent e(type, QPointF(p), b.viewport()->mapToGlobal(QPointF(p)), bouton, boutons, mod);
  QCoreApplication::sendEvent(b.viewport(), &e);
}

// The middle of the cell of a position in the viewport.
QPoint Centre(const BoiteTexte& b, qsizetype position) {
  const QPointF p = b.PointDe(position);
  return QPoint(qRound(p.x() + b.LargeurCaractere() / 2), qRound(p.y() + b.HauteurLigne() / 2.0));
}

// A shown box of a given size, its font that of the window.
class BoiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFont police(QStringLiteral("DejaVu Sans Mono"));
    police.setStyleHint(QFont::Monospace);
    police.setPixelSize(12);
    b.setFont(police);
    b.resize(400, 200);
    b.show();
    b.activateWindow();
    b.setFocus();
    Traiter();
  }
  BoiteTexte b;
};

}  // namespace

TEST_F(BoiteTest, GrandFichierChargeEnEntier) {
  QString attendu;
  const std::string o = GrandFichier(30000, attendu);
  b.setPlainText("avant");
  b.setCursorPosition(3);
  b.ChargerOctets(o);
  // The whole file at once, the caret at the start, the view at the top.
  EXPECT_EQ(b.NombreLignes(), 30000);
  EXPECT_EQ(b.Ligne(0), "");
  EXPECT_EQ(b.Ligne(1), "ligne 1 clé");
  EXPECT_EQ(b.Ligne(29999), "");
  EXPECT_EQ(b.toPlainText(), attendu);
  EXPECT_EQ(b.Longueur(), attendu.size());
  EXPECT_EQ(b.cursorPosition(), 0);
  EXPECT_FALSE(b.hasSelectedText());
  EXPECT_EQ(b.PremiereLigneVisible(), 0);
}

TEST_F(BoiteTest, ViderAjouterToutSelectionner) {
  QString attendu;
  const std::string o = GrandFichier(5000, attendu);
  b.ChargerOctets(o);
  b.Vider();
  EXPECT_TRUE(b.toPlainText().isEmpty());
  EXPECT_EQ(b.NombreLignes(), 1);
  EXPECT_EQ(b.cursorPosition(), 0);

  // Appended lines come after the whole file.
  b.ChargerOctets(o);
  b.AjouterLignes("après");
  EXPECT_EQ(b.toPlainText(), attendu + "\naprès");

  // Selecting everything takes the whole file.
  b.ChargerOctets(o);
  Touche(&b, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(b.selectionStart(), 0);
  EXPECT_EQ(b.selectedText(), attendu);

  // Small files, empty lines, an empty file.
  for (const char* petit : {"un\r\ndeux\r\n", "un\r\n\r\n", "\r\n\r\nun", "un\r\ndeux", "un\ndeux\r\n", "\r\n"}) {
    b.ChargerOctets(petit);
    EXPECT_EQ(b.toPlainText(), TexteDeFichier(petit)) << petit;
    EXPECT_EQ(b.NombreLignes(), TexteDeFichier(petit).count('\n') + 1) << petit;
  }
  b.ChargerOctets("");
  EXPECT_TRUE(b.toPlainText().isEmpty());
}

TEST_F(BoiteTest, PositionsLignesEtFinsDeLigne) {
  // Each line end counts as one character.
  b.ChargerOctets("ab\r\n\r\ncd\xE9\r\nf");
  EXPECT_EQ(b.Longueur(), 9);
  struct Cas {
    qsizetype position, ligne;
  };
  const Cas cas[] = {{0, 0}, {2, 0}, {3, 1}, {4, 2}, {7, 2}, {8, 3}, {9, 3}};
  for (const Cas& c : cas) EXPECT_EQ(b.LigneDe(c.position), c.ligne) << c.position;
  EXPECT_EQ(b.DebutLigne(2), 4);
  b.setSelection(4, 3);
  EXPECT_EQ(b.selectedText(), "cdé");
  b.setSelection(1, 4);
  EXPECT_EQ(b.selectedText(), "b\n\nc");
  EXPECT_EQ(b.TexteEntre(7, 100), "\nf");
  // A selection past the end stops there.
  b.setSelection(8, 50);
  EXPECT_EQ(b.selectionEnd(), 9);
  EXPECT_EQ(b.anchorPosition(), 8);
  EXPECT_EQ(b.cursorPosition(), 9);
}

TEST_F(BoiteTest, Chercher) {
  struct Cas {
    const char* texte;
    const char* cherche;
    qsizetype depuis;
    bool casse, mot, bas;
    qsizetype attendu;
  };
  const Cas cas[] = {
      // Forward: the first match at the position or after.
      {"xx abc yy abc", "abc", 0, false, false, true, 3},
      {"xx abc yy abc", "abc", 3, false, false, true, 3},
      {"xx abc yy abc", "abc", 4, false, false, true, 10},
      {"xx abc yy abc", "abc", 11, false, false, true, -1},
      {"xx abc yy abc", "abd", 0, false, false, true, -1},
      {"abc", "abc", 0, false, false, true, 0},
      {"ab", "abc", 0, false, false, true, -1},
      {"abc", "", 0, false, false, true, -1},
      {"aaaa", "aa", 1, false, false, true, 1},
      // Case.
      {"x Abc abc", "abc", 0, false, false, true, 2},
      {"x Abc abc", "abc", 0, true, false, true, 6},
      {"x ABC", "abc", 0, false, false, true, 2},
      {"Clé CLÉ", "CLÉ", 0, true, false, true, 4},
      {"Clé CLÉ", "clé", 1, false, false, true, 4},
      {"œuvre ŒUVRE", "ŒUVRE", 0, false, false, true, 0},
      {"œuvre ŒUVRE", "ŒUVRE", 0, true, false, true, 6},
      // Whole words: no letter or digit just before or after.
      {"x abcd abc", "abc", 0, false, true, true, 7},
      {"x abcd abc", "abc", 0, false, false, true, 2},
      {"x ABC abcd", "abc", 0, true, true, true, -1},
      {"abc1 abc_ (abc)", "abc", 0, false, true, true, 5},
      {"abc1 xabc (abc)", "abc", 0, false, true, true, 11},
      {"éabc abc", "abc", 0, false, true, true, 5},
      // Over lines, a line end being one character.
      {"x\nserveur 12\n", "Serveur", 0, false, false, true, 2},
      {"un\r\ndeux\r\ntrois", "trois", 0, false, false, true, 8},
      {"ab\ncd", "b\nc", 0, false, false, true, 1},
      // A character that no byte of the box gives is never found.
      {"a?b", "a中b", 0, false, false, true, -1},
      // Backward: the last match that begins before the position.
      {"abc x abc x abc", "abc", 12, false, false, false, 6},
      {"abc x abc x abc", "abc", 6, false, false, false, 0},
      {"abc x abc x abc", "abc", 0, false, false, false, -1},
      {"abc x abc x abc", "abc", 15, false, false, false, 12},
      {"abc x abc x abc", "abc", 13, false, false, false, 12},
      {"abc x Abc x abcd", "abc", 16, true, true, false, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.texte) + " / " + c.cherche + " from " + std::to_string(c.depuis));
    if (std::string(c.texte).find('\r') != std::string::npos)
      b.ChargerOctets(c.texte);
    else
      b.setPlainText(QString::fromUtf8(c.texte));
    EXPECT_EQ(b.Chercher(QString::fromUtf8(c.cherche), c.depuis, c.casse, c.mot, c.bas), c.attendu);
  }
}

TEST_F(BoiteTest, ClavierDeplaceEtEtend) {
  struct Cas {
    const char* nom;
    qsizetype ancre, curseur;  // before
    std::vector<std::pair<int, Qt::KeyboardModifiers>> touches;
    qsizetype ancreApres, curseurApres;
  };
  using M = Qt::KeyboardModifiers;
  const M rien = Qt::NoModifier, maj = Qt::ShiftModifier, ctrl = Qt::ControlModifier, ctrlMaj = ctrl | maj;
  // Lines: "un deux" 0..7, "trois" 8..13, "" 14, "quatre cinq" 15..26.
  const Cas cas[] = {
      {"droite", 0, 0, {{Qt::Key_Right, rien}}, 1, 1},
      {"droite en fin de ligne", 7, 7, {{Qt::Key_Right, rien}}, 8, 8},
      {"gauche au début", 0, 0, {{Qt::Key_Left, rien}}, 0, 0},
      {"droite au bout", 26, 26, {{Qt::Key_Right, rien}}, 26, 26},
      {"maj droite deux fois", 1, 1, {{Qt::Key_Right, maj}, {Qt::Key_Right, maj}}, 1, 3},
      {"droite réduit la sélection à sa fin", 5, 2, {{Qt::Key_Right, rien}}, 5, 5},
      {"gauche réduit la sélection à son début", 2, 5, {{Qt::Key_Left, rien}}, 2, 2},
      {"bas garde la colonne", 5, 5, {{Qt::Key_Down, rien}}, 13, 13},
      {"bas puis bas puis bas", 5, 5, {{Qt::Key_Down, rien}, {Qt::Key_Down, rien}, {Qt::Key_Down, rien}}, 20, 20},
      {"haut au bout de ligne", 20, 20, {{Qt::Key_Up, rien}}, 14, 14},
      {"haut sur la première ligne", 4, 4, {{Qt::Key_Up, rien}}, 0, 0},
      {"bas sur la dernière ligne", 16, 16, {{Qt::Key_Down, rien}}, 26, 26},
      {"maj bas", 3, 3, {{Qt::Key_Down, maj}}, 3, 11},
      {"début de ligne", 11, 11, {{Qt::Key_Home, rien}}, 8, 8},
      {"fin de ligne", 9, 9, {{Qt::Key_End, rien}}, 13, 13},
      {"maj fin", 9, 9, {{Qt::Key_End, maj}}, 9, 13},
      {"début du texte", 20, 20, {{Qt::Key_Home, ctrl}}, 0, 0},
      {"fin du texte", 2, 2, {{Qt::Key_End, ctrl}}, 26, 26},
      {"ctrl maj fin", 2, 2, {{Qt::Key_End, ctrlMaj}}, 2, 26},
      {"mot suivant", 0, 0, {{Qt::Key_Right, ctrl}}, 3, 3},
      {"mot suivant passe la fin de ligne", 3, 3, {{Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}}, 8, 8},
      {"mot précédent", 20, 20, {{Qt::Key_Left, ctrl}}, 15, 15},
      {"mot précédent depuis le milieu", 24, 24, {{Qt::Key_Left, ctrl}}, 22, 22},
      // The text is shorter than a page: to the last or first line, the
      // column kept; once there, to the end or the start.
      {"page suivante", 2, 2, {{Qt::Key_PageDown, rien}}, 17, 17},
      {"page suivante sur la dernière ligne", 17, 17, {{Qt::Key_PageDown, rien}}, 26, 26},
      {"page précédente", 20, 20, {{Qt::Key_PageUp, rien}}, 5, 5},
      {"page précédente sur la première ligne", 5, 5, {{Qt::Key_PageUp, rien}}, 0, 0},
      {"maj page suivante", 1, 1, {{Qt::Key_PageDown, maj}}, 1, 16},
      {"ctrl A", 4, 4, {{Qt::Key_A, ctrl}}, 0, 26},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    b.setPlainText("un deux\ntrois\n\nquatre cinq");
    b.setSelection(c.ancre, c.curseur - c.ancre);
    for (const auto& [touche, mod] : c.touches) Touche(&b, touche, mod);
    EXPECT_EQ(b.anchorPosition(), c.ancreApres);
    EXPECT_EQ(b.cursorPosition(), c.curseurApres);
  }
}

TEST_F(BoiteTest, PagesDUnLongTexte) {
  QStringList l;
  for (int i = 0; i < 1000; ++i) l << QString("ligne %1").arg(i);
  b.setPlainText(l.join('\n'));
  const int page = b.verticalScrollBar()->pageStep();
  ASSERT_GT(page, 3);
  Touche(&b, Qt::Key_PageDown);
  EXPECT_EQ(b.LigneDe(b.cursorPosition()), page);
  EXPECT_EQ(b.PremiereLigneVisible(), page);
  Touche(&b, Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_EQ(b.LigneDe(b.cursorPosition()), 2 * page);
  EXPECT_EQ(b.anchorPosition(), b.DebutLigne(page));
  Touche(&b, Qt::Key_PageUp);
  EXPECT_EQ(b.LigneDe(b.cursorPosition()), page);
  // The caret kept in view; Ctrl+Down scrolls without moving it.
  Touche(&b, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(b.PremiereLigneVisible(), 1000 - page);
  const qsizetype caret = b.cursorPosition();
  Touche(&b, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(b.PremiereLigneVisible(), 1000 - page - 1);
  EXPECT_EQ(b.cursorPosition(), caret);
  Touche(&b, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(b.PremiereLigneVisible(), 0);
}

TEST_F(BoiteTest, Edition) {
  struct Cas {
    const char* nom;
    qsizetype ancre, curseur;
    std::function<void(BoiteTexte&)> action;
    const char* texte;  // after
    qsizetype curseurApres;
  };
  auto touche = [](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return [k, m](BoiteTexte& x) { Touche(&x, k, m); };
  };
  const Cas cas[] = {
      {"taper", 3, 3, [](BoiteTexte& x) { Taper(&x, "é!"); }, "un é!deux\ntrois", 5},
      {"taper remplace la sélection", 0, 2, [](BoiteTexte& x) { Taper(&x, "Un"); }, "Un deux\ntrois", 2},
      {"hors de la page de code", 0, 0, [](BoiteTexte& x) { Taper(&x, "中"); }, "?un deux\ntrois", 1},
      {"entrée coupe la ligne", 2, 2, touche(Qt::Key_Return), "un\n deux\ntrois", 3},
      {"retour arrière joint deux lignes", 8, 8, touche(Qt::Key_Backspace), "un deuxtrois", 7},
      {"suppr joint deux lignes", 7, 7, touche(Qt::Key_Delete), "un deuxtrois", 7},
      {"suppr d'une sélection sur deux lignes", 5, 10, touche(Qt::Key_Delete), "un deois", 5},
      {"retour arrière au début", 0, 0, touche(Qt::Key_Backspace), "un deux\ntrois", 0},
      {"suppr à la fin", 13, 13, touche(Qt::Key_Delete), "un deux\ntrois", 13},
      {"ctrl retour arrière", 7, 7, touche(Qt::Key_Backspace, Qt::ControlModifier), "un \ntrois", 3},
      {"couper", 3, 8, touche(Qt::Key_X, Qt::ControlModifier), "un trois", 3},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    b.setPlainText("un deux\ntrois");
    b.setSelection(c.ancre, c.curseur - c.ancre);
    c.action(b);
    EXPECT_EQ(b.toPlainText(), QString::fromUtf8(c.texte));
    EXPECT_EQ(b.cursorPosition(), c.curseurApres);
    EXPECT_FALSE(b.hasSelectedText());
    // The lines follow the edit.
    const QStringList lignes = b.toPlainText().split('\n');
    ASSERT_EQ(b.NombreLignes(), lignes.size());
    for (int i = 0; i < lignes.size(); ++i) EXPECT_EQ(b.Ligne(i), lignes[i]);
  }

  // Read-only: the moves work, the text stays.
  b.setPlainText("un deux\ntrois");
  b.setReadOnly(true);
  Taper(&b, "xy");
  Touche(&b, Qt::Key_Return);
  Touche(&b, Qt::Key_Delete);
  Touche(&b, Qt::Key_Right);
  EXPECT_EQ(b.toPlainText(), "un deux\ntrois");
  EXPECT_EQ(b.cursorPosition(), 1);
}

TEST_F(BoiteTest, EditionDansUnGrandTexte) {
  QString attendu;
  b.ChargerOctets(GrandFichier(20000, attendu));
  const qsizetype debut = b.DebutLigne(10000);
  b.setCursorPosition(debut);
  Touche(&b, Qt::Key_Return);
  Taper(&b, "ajout");
  EXPECT_EQ(b.NombreLignes(), 20001);
  EXPECT_EQ(b.Ligne(10000), "");
  EXPECT_EQ(b.Ligne(10001), "ajoutligne 10000 clé");
  EXPECT_EQ(b.Ligne(19999), "ligne 19998 clé");
  EXPECT_EQ(b.Chercher("ligne 19998", 0, true, false), b.DebutLigne(19999));
  attendu.insert(static_cast<qsizetype>(debut), QStringLiteral("\najout"));
  EXPECT_EQ(b.toPlainText(), attendu);
}

TEST_F(BoiteTest, PressePapier) {
  QClipboard* pp = QGuiApplication::clipboard();
  b.ChargerOctets("Cl\xE9 un\r\ndeux\r\n");
  pp->setText("inchangé");
  // No selection, nothing copied.
  Touche(&b, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(pp->text(), "inchangé");
  b.setSelection(0, 8);
  Touche(&b, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(pp->text(), "Clé un\nd");
  b.setSelection(4, 2);
  b.copy();
  EXPECT_EQ(pp->text(), "un");
  // Pasting: CR LF from elsewhere is one line end.
  pp->setText("A\r\nB");
  b.setCursorPosition(0);
  Touche(&b, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(b.toPlainText(), "A\nBClé un\ndeux");
  EXPECT_EQ(b.cursorPosition(), 3);
}

TEST_F(BoiteTest, Souris) {
  b.setPlainText("un deux trois\nquatre\ncinq six");
  // A click puts the caret at the nearest character boundary.
  Souris(b, QEvent::MouseButtonPress, Centre(b, 4) + QPoint(1, 0));
  Souris(b, QEvent::MouseButtonRelease, Centre(b, 4) + QPoint(1, 0));
  EXPECT_EQ(b.cursorPosition(), 5);
  EXPECT_FALSE(b.hasSelectedText());
  // Past the end of a line: its end; below the text: the last line.
  Souris(b, QEvent::MouseButtonPress, Centre(b, 18) + QPoint(100, 0));
  Souris(b, QEvent::MouseButtonRelease, Centre(b, 18) + QPoint(100, 0));
  EXPECT_EQ(b.cursorPosition(), 20);
  Souris(b, QEvent::MouseButtonPress, QPoint(1, 190));
  Souris(b, QEvent::MouseButtonRelease, QPoint(1, 190));
  EXPECT_EQ(b.cursorPosition(), 21);
  // A drag selects.
  const QPoint a = Centre(b, 3) - QPoint(qRound(b.LargeurCaractere() / 2) - 1, 0);
  Souris(b, QEvent::MouseButtonPress, a);
  Souris(b, QEvent::MouseMove, Centre(b, 16));
  Souris(b, QEvent::MouseMove, Centre(b, 17) - QPoint(qRound(b.LargeurCaractere() / 2) - 1, 0));
  Souris(b, QEvent::MouseButtonRelease, Centre(b, 17));
  EXPECT_EQ(b.anchorPosition(), 3);
  EXPECT_EQ(b.cursorPosition(), 17);
  EXPECT_EQ(b.selectedText(), "deux trois\nqua");
  // Shift and a click extend from the anchor.
  Souris(b, QEvent::MouseButtonPress, Centre(b, 1) - QPoint(qRound(b.LargeurCaractere() / 2) - 1, 0),
         Qt::LeftButton, Qt::ShiftModifier);
  Souris(b, QEvent::MouseButtonRelease, Centre(b, 1), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(b.anchorPosition(), 3);
  EXPECT_EQ(b.cursorPosition(), 1);
  // A double click selects the word, a third click the line.
  const QPoint mot = Centre(b, 9);
  Souris(b, QEvent::MouseButtonPress, mot);
  Souris(b, QEvent::MouseButtonRelease, mot);
  Souris(b, QEvent::MouseButtonDblClick, mot);
  Souris(b, QEvent::MouseButtonRelease, mot);
  EXPECT_EQ(b.selectedText(), "trois");
  Souris(b, QEvent::MouseButtonPress, mot);
  Souris(b, QEvent::MouseButtonRelease, mot);
  EXPECT_EQ(b.selectedText(), "un deux trois\n");
}

TEST_F(BoiteTest, AjouterLignes) {
  // In an empty box the lines are the first ones.
  b.AjouterLignes("première");
  b.AjouterLignes("deux\ntrois");
  EXPECT_EQ(b.toPlainText(), "première\ndeux\ntrois");
  EXPECT_EQ(b.NombreLignes(), 3);
  b.AjouterLignes("");
  EXPECT_EQ(b.toPlainText(), "première\ndeux\ntrois\n");

  // A caret at the end and the view at the bottom follow the lines.
  b.Vider();
  for (int i = 0; i < 200; ++i) b.AjouterLignes(QString("ligne %1").arg(i));
  EXPECT_EQ(b.cursorPosition(), b.Longueur());
  EXPECT_EQ(b.PremiereLigneVisible(), b.verticalScrollBar()->maximum());
  EXPECT_GT(b.PremiereLigneVisible(), 150);

  // Elsewhere, they stay.
  b.setCursorPosition(5);
  const qsizetype vue = b.PremiereLigneVisible();
  b.AjouterLignes("encore");
  EXPECT_EQ(b.cursorPosition(), 5);
  EXPECT_EQ(b.PremiereLigneVisible(), vue);
  EXPECT_EQ(b.Ligne(b.NombreLignes() - 1), "encore");
}

TEST_F(BoiteTest, DefilementVersLaSelection) {
  QStringList l;
  for (int i = 0; i < 5000; ++i) l << QString("ligne %1").arg(i);
  l[3000] += QString(300, 'x') + "fin";
  b.setPlainText(l.join('\n'));
  // The vertical scroll bar is always there; the horizontal one when a line
  // is wider than the view.
  EXPECT_TRUE(b.verticalScrollBar()->isVisible());
  EXPECT_GT(b.horizontalScrollBar()->maximum(), 0);
  const int pleines = b.verticalScrollBar()->pageStep();

  // A selection far away comes into the middle of the view.
  b.setSelection(b.DebutLigne(4000), 5);
  EXPECT_LE(b.PremiereLigneVisible(), 4000);
  EXPECT_GT(b.PremiereLigneVisible() + pleines, 4000);
  EXPECT_NEAR(static_cast<double>(b.PremiereLigneVisible()), 4000.0 - pleines / 2, 1.0);

  // At the end of the long line: scrolled sideways, the match in view.
  const qsizetype fin = b.Chercher("fin", 0, true, false);
  ASSERT_EQ(fin, b.DebutLigne(3000) + 310);
  b.setSelection(fin, 3);
  EXPECT_GT(b.horizontalScrollBar()->value(), 0);
  for (qsizetype p : {fin, fin + 3}) {
    const QPointF x = b.PointDe(p);
    EXPECT_GE(x.x(), 0);
    EXPECT_LE(x.x(), b.viewport()->width());
    EXPECT_GE(x.y(), 0);
    EXPECT_LE(x.y() + b.HauteurLigne(), b.viewport()->height());
  }
  Touche(&b, Qt::Key_Home);
  EXPECT_EQ(b.horizontalScrollBar()->value(), 0);
}

TEST_F(BoiteTest, PeintureSelectionEtCaret) {
  b.setPlainText("aaaa bbbb\ncccc");
  b.setFocus();
  b.setSelection(5, 4);
  Traiter();
  const QImage image = b.viewport()->grab().toImage();
  const QColor fond = b.palette().color(QPalette::Active, QPalette::Highlight);
  const QColor base = b.palette().color(QPalette::Active, QPalette::Base);
  auto couleur = [&](qsizetype position) {
    const QPointF p = b.PointDe(position);
    // A point of the cell that glyphs do not cover: its top edge.
    return image.pixelColor(qRound(p.x() + b.LargeurCaractere() / 2), qRound(p.y()) + 1);
  };
  EXPECT_EQ(couleur(6), fond);
  EXPECT_EQ(couleur(8), fond);
  EXPECT_EQ(couleur(2), base);
  EXPECT_EQ(couleur(11), base);
  // The caret, at the end of the selection, while the box has the focus.
  bool caret = false;
  const QPointF c = b.PointDe(9);
  for (int y = qRound(c.y()); y < qRound(c.y()) + b.HauteurLigne(); ++y)
    caret |= image.pixelColor(qRound(c.x()), y) == b.palette().color(QPalette::Active, QPalette::Text);
  ASSERT_TRUE(b.hasFocus());
  EXPECT_TRUE(caret);
  // A selected line end shows as a selected cell.
  b.setSelection(7, 5);
  const QImage fin = b.viewport()->grab().toImage();
  const QPointF apres = b.PointDe(9);
  EXPECT_EQ(fin.pixelColor(qRound(apres.x() + b.LargeurCaractere() / 2), qRound(apres.y()) + 1), fond);
}

// The box's scroll bars, painted band by band, have the pixels of a plain
// scroll bar in every state the box gives them: empty, at the top, in the
// middle, at the end, disabled; tall, short and wide; under a style sheet
// as in the window.
TEST(BarreDefilement, LesPixelsDUneBarreOrdinaire) {
  struct Cas {
    Qt::Orientation sens;
    QSize taille;
    int maximum, valeur, page;
    bool actif;
  };
  const Cas cas[] = {
      {Qt::Vertical, {14, 285}, 0, 0, 20, true},          {Qt::Vertical, {14, 285}, 2980, 2980, 20, true},
      {Qt::Vertical, {14, 285}, 2980, 1490, 20, true},    {Qt::Vertical, {14, 285}, 2980, 0, 20, false},
      {Qt::Vertical, {14, 37}, 10, 3, 5, true},           {Qt::Vertical, {14, 1000}, 100000, 77777, 60, true},
      {Qt::Vertical, {14, 129}, 40, 20, 10, true},        {Qt::Horizontal, {671, 14}, 300, 120, 671, true},
      {Qt::Horizontal, {200, 14}, 0, 0, 200, true},
  };
  for (const char* feuille : {"", "QTabBar::tab { padding: 4px; }"}) {
    QWidget parent;
    parent.setStyleSheet(QString::fromLatin1(feuille));
    for (const Cas& c : cas) {
      SCOPED_TRACE(::testing::Message() << feuille << " " << c.taille.width() << "x" << c.taille.height() << " "
                                        << c.maximum << " " << c.valeur << (c.actif ? "" : " inactive"));
      QScrollBar ordinaire(c.sens, &parent);
      BarreDefilement bandes(c.sens, &parent);
      QImage images[2];
      int k = 0;
      for (QScrollBar* b : {&ordinaire, static_cast<QScrollBar*>(&bandes)}) {
        b->resize(c.taille);
        b->setRange(0, c.maximum);
        b->setPageStep(c.page);
        b->setValue(c.valeur);
        b->setEnabled(c.actif);
        // Over an opaque background, as in the window, at the screen's
        // pixel ratio.
        QImage& i = images[k++];
        i = QImage(c.taille * b->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        i.setDevicePixelRatio(b->devicePixelRatio());
        i.fill(QColor(0x30, 0x60, 0x90));
        b->render(&i);
      }
      ASSERT_TRUE(bandes.PeintureEnBandes());
      EXPECT_TRUE(images[0] == images[1]);
    }
  }
}

// The lines painted from their bytes' glyphs have the pixels of the same
// lines painted as text: every byte of the code page (the soft hyphen's
// line is painted as text), sequences that a font could join, a selection
// across lines, scrolled sideways.
TEST_F(BoiteTest, GlyphesCommeLeTexte) {
  std::string o;
  for (int l = 0; l < 8; ++l) {
    for (int c = 0; c < 32; ++c) o += static_cast<char>(l * 32 + c == '\n' || l * 32 + c == '\r' ? ' ' : l * 32 + c);
    o += "\r\n";
  }
  o += "ffi fl ff -- -> <= == != ... www ||| __ a\tb\r\n";
  o += "La cl\xE9 mqp existe dans le serveur 432 ; \x80 \x9C \xC6\r\n";
  b.ChargerOctets(o);
  b.resize(420, 260);
  Traiter();
  for (int cas = 0; cas < 3; ++cas) {
    SCOPED_TRACE(cas);
    if (cas == 1) b.setSelection(40, 70);
    if (cas == 2) b.horizontalScrollBar()->setValue(17);
    b.PeindreCommeTexte(false);
    const QImage glyphes = b.viewport()->grab().toImage();
    b.PeindreCommeTexte(true);
    const QImage texte = b.viewport()->grab().toImage();
    EXPECT_TRUE(glyphes == texte);
  }
}

TEST_F(BoiteTest, RaccourcisDeLaFenetreLaisses) {
  // The keys the box handles are its own; F1 and the accelerators go to
  // the window.
  struct Cas {
    int touche;
    Qt::KeyboardModifiers mod;
    const char* texte;
    bool gardee, gardeeEnLectureSeule;
  };
  const Cas cas[] = {
      {Qt::Key_C, Qt::ControlModifier, "\x03", true, true},
      {Qt::Key_A, Qt::ControlModifier, "\x01", true, true},
      {Qt::Key_Right, Qt::NoModifier, "", true, true},
      {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, "", true, true},
      {Qt::Key_X, Qt::NoModifier, "x", true, false},
      {Qt::Key_F1, Qt::NoModifier, "", false, false},
      {Qt::Key_E, Qt::AltModifier, "e", false, false},
      {Qt::Key_Q, Qt::AltModifier, "q", false, false},
  };
  for (bool lectureSeule : {false, true}) {
    b.setReadOnly(lectureSeule);
    for (const Cas& c : cas) {
      QKeyEvent e(QEvent::ShortcutOverride, c.touche, c.mod, QString::fromLatin1(c.texte));
      e.ignore();
      QCoreApplication::sendEvent(&b, &e);
      EXPECT_EQ(e.isAccepted(), lectureSeule ? c.gardeeEnLectureSeule : c.gardee) << c.touche << " " << lectureSeule;
    }
  }
}

TEST_F(BoiteTest, MenuContextuelDemande) {
  b.setContextMenuPolicy(Qt::CustomContextMenu);
  std::vector<QPoint> demandes;
  QObject::connect(&b, &QWidget::customContextMenuRequested, [&](const QPoint& p) { demandes.push_back(p); });
  const QPoint p(20, 30);
  QContextMenuEvent e(QContextMenuEvent::Mouse, p, b.viewport()->mapToGlobal(p));
  QCoreApplication::sendEvent(b.viewport(), &e);
  ASSERT_EQ(demandes.size(), 1u);
  EXPECT_EQ(demandes[0], p);  // in the viewport, as the window maps it
}

TEST_F(BoiteTest, ImpressionPaginee) {
  DossierTemporaire dossier;
  // Pages as the printer says; the PDF holds as many.
  auto imprimer = [&](const QString& texte, int& pagesPdf) {
    b.setPlainText(texte);
    QPrinter imprimante(QPrinter::HighResolution);
    imprimante.setOutputFormat(QPrinter::PdfFormat);
    const std::string chemin = (dossier / "sortie.pdf").string();
    imprimante.setOutputFileName(QString::fromStdString(chemin));
    imprimante.setDocName(QStringLiteral("Exécution"));
    const int pages = b.print(&imprimante);
    std::ifstream f(chemin, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::regex page("/Type\\s*/Page[^s]");
    pagesPdf = static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
    return pages;
  };
  int pdf = 0;
  EXPECT_EQ(imprimer("", pdf), 1);
  EXPECT_EQ(pdf, 1);
  QStringList l;
  for (int i = 0; i < 400; ++i) l << QString("ligne %1").arg(i);
  const int pages = imprimer(l.join('\n'), pdf);
  EXPECT_GE(pages, 3);
  EXPECT_EQ(pdf, pages);
  // Twice the lines, about twice the pages.
  const int double_ = imprimer(l.join('\n') + '\n' + l.join('\n'), pdf);
  EXPECT_GE(double_, 2 * pages - 1);
  EXPECT_LE(double_, 2 * pages);
  EXPECT_EQ(pdf, double_);
  // A long line goes on over the next printed lines: more pages.
  for (QString& ligne : l) ligne += QString(200, 'x');
  EXPECT_GT(imprimer(l.join('\n'), pdf), 2 * pages);
}

TEST_F(BoiteTest, FichierDeMillionsDeLignes) {
  // A trace of two million lines: loaded whole, the end reached and found.
  std::string o;
  o.reserve(40'000'000);
  for (int i = 0; i < 2'000'000; ++i) {
    o += "Insertion de la cl\xE9 ";
    o += std::to_string(i);
    o += "\r\n";
  }
  o += "Fin avec succ\xE8s\r\n";
  b.ChargerOctets(std::move(o));
  EXPECT_EQ(b.NombreLignes(), 2'000'001);
  Touche(&b, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(b.LigneDe(b.cursorPosition()), 2'000'000);
  EXPECT_EQ(b.Ligne(2'000'000), "Fin avec succès");
  const qsizetype fin = b.Chercher("SUCCÈS", 0, false, true);
  EXPECT_EQ(fin, b.DebutLigne(2'000'000) + 9);
  EXPECT_EQ(b.Chercher("clé 1999999", b.Longueur(), true, true, false), b.DebutLigne(1'999'999) + 16);
  b.setSelection(fin, 6);
  EXPECT_EQ(b.selectedText(), "succès");
  EXPECT_GT(b.PremiereLigneVisible(), 1'999'000);
}
