// SPDX-License-Identifier: GPL-3.0-or-later
// The text box of a tab: it shows a file of the runs, or the lines a run
// reports, and lets the user select, copy, find, print and edit the text
// (nothing is ever saved).
//
// The box is the view of a ModeleTexte, which keeps the text once, as the
// files hold it. Only the lines in view are turned into characters and
// painted, in a monospace font with one line height, so that a position
// maps to a line and a column by arithmetic.
//
// Positions are those of the text (each line end one character). Text
// given to the box (lines, pasted or typed text) is stored in Windows-1252
// as the files are; a character outside that code page becomes '?', as it
// would in a file. The caret and the anchor always lie within the text.
// Edits keep no undo history.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPoint>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "modeles/texte_modele.h"
#include "ui/texte_octets.h"

class QPainter;
class QPrinter;

namespace balsorine {

class BoiteTexte : public QAbstractScrollArea {
 public:
  explicit BoiteTexte(QWidget* parent = nullptr);

  // The content.
  //
  // Replaces the content with a file's bytes (Windows-1252, CR LF or LF):
  // one line of the box per line of the file; the last line end opens no
  // line. The caret goes to the start.
  void ChargerOctets(std::string octets);
  // Appends the lines ('\n' between them) after the last line; in an empty
  // box they are the first lines. A caret at the end and a view at the
  // bottom follow the new lines.
  void AjouterLignes(const QString& lignes);
  // The same lines as Windows-1252 bytes.
  void AjouterOctets(std::string_view octets);
  // Empties the box.
  void Vider();
  // Replaces the content with a text whose lines are separated by '\n'.
  void setPlainText(const QString& texte);
  QString toPlainText() const;
  // The characters from debut to fin (line ends as '\n').
  QString TexteEntre(qsizetype debut, qsizetype fin) const;
  QString Ligne(qsizetype ligne) const;
  // Number of characters, line ends included; number of lines (at least 1).
  qsizetype Longueur() const { return texte_.Longueur(); }
  qsizetype NombreLignes() const { return texte_.NombreLignes(); }
  // The line of a position, the position where a line starts.
  qsizetype LigneDe(qsizetype position) const { return texte_.LigneDe(position); }
  qsizetype DebutLigne(qsizetype ligne) const { return texte_.DebutLigne(ligne); }

  // The caret and the selection: the selection runs from the anchor to the
  // caret.
  qsizetype cursorPosition() const { return curseur_; }
  qsizetype anchorPosition() const { return ancre_; }
  qsizetype selectionStart() const { return std::min(ancre_, curseur_); }
  qsizetype selectionEnd() const { return std::max(ancre_, curseur_); }
  bool hasSelectedText() const { return ancre_ != curseur_; }
  QString selectedText() const { return TexteEntre(selectionStart(), selectionEnd()); }
  // Puts the caret at a position, no selection.
  void setCursorPosition(qsizetype position);
  // Selects longueur characters from debut (the caret at the end of the
  // selection) and scrolls them into view.
  void setSelection(qsizetype debut, qsizetype longueur);
  void selectAll();
  // The selection to the clipboard (nothing when none).
  void copy() const;
  void cut();
  void paste();
  bool isReadOnly() const { return lectureSeule_; }
  void setReadOnly(bool lectureSeule);

  // Finds a text: forward, the first match that begins at depuis or after;
  // backward, the last match that begins before depuis. Matching without
  // regard to case folds the characters; a whole word has no letter or
  // digit just before or after it. Returns the position of the match, or -1.
  qsizetype Chercher(const QString& texte, qsizetype depuis, bool respecterCasse, bool motEntier,
                     bool versLaFin = true) const;

  // Prints the whole text, in the box's font at the size it has on screen,
  // page after page within margins of 15 mm (long lines go on over the next
  // printed lines), each page with the printer's document name and its
  // number at the foot. Returns the number of pages, 0 when the printer
  // could not be opened.
  int print(QPrinter* imprimante) const;

  // The first line in view; the height of a line and the width of a
  // character, in pixels.
  qsizetype PremiereLigneVisible() const;
  int HauteurLigne() const { return hauteurLigne_; }
  double LargeurCaractere() const { return largeurCar_; }
  // Where a position is painted in the viewport (top left of its cell), and
  // the position of a point of the viewport.
  QPointF PointDe(qsizetype position) const;
  qsizetype PositionEn(const QPoint& point) const;

  static constexpr int MargeGauche = 4;
  static constexpr int MargeHaut = 2;

  // The lines are painted from the glyphs of their bytes, looked up once
  // per font, without shaping them as text; a line with a byte that the
  // font lacks or that text hides (the soft hyphen) is painted as text, and
  // so is every line at a pixel ratio other than 1. With true, every line
  // is painted as text: the plain path, for the tests.
  void PeindreCommeTexte(bool oui) {
    commeTexte_ = oui;
    viewport()->update();
  }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery requete) const override;

 private:
  using Mouvement = ModeleTexte::Mouvement;

  // After the whole text changed: the caret at the start, the view at the
  // top.
  void ApresChargement();
  // Replaces the characters from debut to fin by the bytes; the caret
  // ends after them.
  void Remplacer(qsizetype debut, qsizetype fin, std::string_view octets);
  void Inserer(const QString& texte);
  qsizetype FinLigne(qsizetype ligne) const { return texte_.FinLigne(ligne); }
  qsizetype Deplace(qsizetype depuis, Mouvement m);
  // Caret to a position, the anchor kept (etendre) or brought along.
  void PlacerCurseur(qsizetype position, bool etendre, bool garderColonne = false);
  void SelectionnerMot(qsizetype position);
  void SelectionnerLigne(qsizetype position);
  void RendreVisible(bool centrer);
  void MettreAJourMetriques();
  // Paints a line's characters from its bytes at the base point.
  void PeindreLigne(QPainter& p, const QPointF& base, const char* octets, qsizetype n, QString& morceau);
  void MettreAJourDefilement();
  int LignesPleines() const;
  void RelancerClignotement();
  bool ToucheTraitee(const QKeyEvent* e) const;
  void SuivreSouris(const QPoint& point);
  // The selection for the middle-button paste of X11.
  void PublierSelection() const;

  ModeleTexte texte_;
  qsizetype curseur_ = 0;
  qsizetype ancre_ = 0;
  ModeleTexte::Position colonneVoulue_ = -1;  // kept by up and down moves
  bool lectureSeule_ = false;

  int hauteurLigne_ = 1;
  double largeurCar_ = 1;
  double ascendante_ = 0;
  // The font painted, the glyph of each byte (0: not in the font) and its
  // advance.
  QRawFont police_;
  std::array<quint32, 256> glyphes_{};
  std::array<double, 256> avances_{};
  bool commeTexte_ = false;

  bool caretVisible_ = false;
  QBasicTimer clignotement_;
  bool glisse_ = false;  // selecting with the mouse
  QPoint souris_;
  QBasicTimer defilementSouris_;
  QElapsedTimer depuisDoubleClic_;
  QPoint pointDoubleClic_;
};

}  // namespace balsorine
