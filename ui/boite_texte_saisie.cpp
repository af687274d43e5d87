// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/boite_texte.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>

namespace balsorine {

// ---------------------------------------------------------------------------
// Keys.

namespace {

using Mouvement = ModeleTexte::Mouvement;

// One row of the table below. Both standard keys lead to the same model move, and which of them
// matched tells keyPressEvent whether to extend the selection or just move the caret.
struct ToucheMouvement {
  QKeySequence::StandardKey deplacer, etendre;
  Mouvement mouvement;
};

// The keys of the moves: the first that matches wins.
constexpr ToucheMouvement Mouvements[] = {
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Mouvement::CaractereSuivant},
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Mouvement::CaracterePrecedent},
    {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Mouvement::MotSuivant},
    {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Mouvement::MotPrecedent},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Mouvement::LigneSuivante},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Mouvement::LignePrecedente},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Mouvement::PageSuivante},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Mouvement::PagePrecedente},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Mouvement::DebutDeLigne},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Mouvement::FinDeLigne},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Mouvement::DebutDuTexte},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Mouvement::FinDuTexte},
    {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, Mouvement::DebutDeLigne},
    {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, Mouvement::FinDeLigne},
};

// Keys handled outside the move table. The list only serves ToucheTraitee: a standard key given a
// new branch in keyPressEvent needs an entry here too, or a window shortcut with the same sequence
// takes it first.
constexpr QKeySequence::StandardKey AutresTouches[] = {
    QKeySequence::SelectAll,         QKeySequence::Copy,           QKeySequence::Cut,
    QKeySequence::Paste,             QKeySequence::Delete,         QKeySequence::Backspace,
    QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord, QKeySequence::InsertParagraphSeparator,
    QKeySequence::InsertLineSeparator,
};

// Text that a key types: printable characters, no Ctrl or Alt (but AltGr).
bool TexteTape(const QKeyEvent* e) {
  // Keys such as Shift or the arrows carry no text and stop here.
  const QString t = e->text();
  if (t.isEmpty()) return false;
  const Qt::KeyboardModifiers mod = e->modifiers();
  const bool ctrl = mod & Qt::ControlModifier, alt = mod & Qt::AltModifier;
  // Ctrl and Alt held together pass because Windows reports AltGr that way. Ctrl+A is refused,
  // while a Ctrl+Alt combination that yields a printable sign is accepted.
  if ((ctrl || alt || (mod & Qt::MetaModifier)) && !(ctrl && alt)) return false;
  // One unprintable character refuses the whole text. This keeps out Enter ("\r"), Tab and Escape,
  // whose text is a control character.
  return std::all_of(t.begin(), t.end(), [](QChar c) { return c.isPrint(); });
}

}  // namespace

// Answers, without acting, whether keyPressEvent has a use for the key. Its tests mirror the
// branches there, so the two must change together.
bool BoiteTexte::ToucheTraitee(const QKeyEvent* e) const {
  for (const ToucheMouvement& t : Mouvements)
    if (e->matches(t.deplacer) || e->matches(t.etendre)) return true;
  for (QKeySequence::StandardKey k : AutresTouches)
    if (e->matches(k)) return true;
  // The modifiers must be exactly Ctrl: Ctrl+Shift+Up is not claimed by this line.
  if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && e->modifiers() == Qt::ControlModifier) return true;
  // A read-only box leaves printable keys unclaimed, so a window shortcut made of a single letter
  // still works while it has the focus.
  return !lectureSeule_ && TexteTape(e);
}

// Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes the key
// come back as an ordinary key press, which then reaches keyPressEvent.
bool BoiteTexte::event(QEvent* e) {
  // The keys the box handles are not taken by the window's shortcuts (F1
  // and the accelerators are not among them).
  if (e->type() == QEvent::ShortcutOverride && ToucheTraitee(static_cast<QKeyEvent*>(e))) {
    e->accept();
    return true;
  }
  return QAbstractScrollArea::event(e);
}

// The order of the tests matters: caret moves, then the commands and the scrolling, then the
// read-only stop, then the keys that edit. A new key that changes the text directly belongs after
// the lectureSeule_ branch.
void BoiteTexte::keyPressEvent(QKeyEvent* e) {
  for (const ToucheMouvement& t : Mouvements) {
    const bool etendre = e->matches(t.etendre);
    if (!etendre && !e->matches(t.deplacer)) continue;
    const Mouvement m = t.mouvement;
    const bool vertical = m == Mouvement::LigneSuivante || m == Mouvement::LignePrecedente ||
                          m == Mouvement::PageSuivante || m == Mouvement::PagePrecedente;
    qsizetype cible;
    // With a selection, a plain left or right step only collapses it to that side. For a selection
    // from 3 to 8 with the caret at 8, Left goes to 3, not to 7.
    if (!etendre && hasSelectedText() && m == Mouvement::CaractereSuivant)
      cible = selectionEnd();
    else if (!etendre && hasSelectedText() && m == Mouvement::CaracterePrecedent)
      cible = selectionStart();
    else
      cible = Deplace(curseur_, m);
    // A page moves the view with the caret.
    if (m == Mouvement::PageSuivante || m == Mouvement::PagePrecedente) {
      QScrollBar* v = verticalScrollBar();
      v->setValue(v->value() + static_cast<int>(LigneDe(cible) - LigneDe(curseur_)));
    }
    PlacerCurseur(cible, etendre, vertical);
    return;
  }
  if (e->matches(QKeySequence::SelectAll)) {
    selectAll();
  } else if (e->matches(QKeySequence::Copy)) {
    copy();
  } else if (e->matches(QKeySequence::Cut)) {
    cut();
  } else if (e->matches(QKeySequence::Paste)) {
    paste();
  } else if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && e->modifiers() == Qt::ControlModifier) {
    QScrollBar* v = verticalScrollBar();
    // Scrolls by one line and leaves the caret and the selection where they are.
    v->setValue(v->value() + (e->key() == Qt::Key_Up ? -1 : 1));
  } else if (lectureSeule_) {
    // The read-only stop: the event goes on to the parent widget, and no editing branch below is
    // reached.
    e->ignore();
  } else if (e->matches(QKeySequence::Delete) || e->matches(QKeySequence::DeleteEndOfWord)) {
    // A selection is removed whole, whichever of the two keys was pressed. Without one, Delete
    // removes the position after the caret and the word key goes as far as MotSuivant would; at
    // the end of the text nothing changes.
    if (hasSelectedText())
      Remplacer(selectionStart(), selectionEnd(), {});
    else if (curseur_ < Longueur())
      Remplacer(curseur_, e->matches(QKeySequence::Delete) ? curseur_ + 1 : Deplace(curseur_, Mouvement::MotSuivant), {});
  } else if (e->matches(QKeySequence::Backspace) || e->matches(QKeySequence::DeleteStartOfWord) ||
             (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~Qt::ShiftModifier))) {
    // The raw key test in the condition also makes Shift+Backspace erase backwards. At position 0
    // without a selection nothing happens, so the start never becomes negative.
    if (hasSelectedText())
      Remplacer(selectionStart(), selectionEnd(), {});
    else if (curseur_ > 0)
      Remplacer(e->matches(QKeySequence::DeleteStartOfWord) ? Deplace(curseur_, Mouvement::MotPrecedent) : curseur_ - 1,
                curseur_, {});
  } else if (e->matches(QKeySequence::InsertParagraphSeparator) || e->matches(QKeySequence::InsertLineSeparator)) {
    // Both separators give the same "\n". They need this branch because the text of the Enter key
    // is "\r", which TexteTape refuses.
    Inserer(QStringLiteral("\n"));
  } else if (TexteTape(e)) {
    Inserer(e->text());
  } else {
    e->ignore();
  }
}

void BoiteTexte::inputMethodEvent(QInputMethodEvent* e) {
  // Only committed text is inserted; text still being composed is not shown in the box.
  if (!lectureSeule_ && !e->commitString().isEmpty()) Inserer(e->commitString());
  e->accept();
}

// The input method sees only the caret's line: the surrounding text is that line, and the
// positions are offsets in it. With a line starting at 40 and the caret at 47, the cursor position
// is 7.
QVariant BoiteTexte::inputMethodQuery(Qt::InputMethodQuery requete) const {
  const qsizetype l = LigneDe(curseur_);
  switch (requete) {
    case Qt::ImEnabled: return !lectureSeule_;
    case Qt::ImCursorRectangle: {
      const QPointF c = PointDe(curseur_);
      // Shifted by the viewport's place, since the input method expects coordinates of the whole
      // widget.
      return QRectF(c, QSizeF(1, hauteurLigne_)).toRect().translated(viewport()->pos());
    }
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: return static_cast<int>(curseur_ - DebutLigne(l));
    case Qt::ImAnchorPosition:
      // An anchor on another line is brought to the nearer end of this one. For a line from 40 to
      // 60, an anchor at 12 gives 0 and one at 75 gives 20.
      return static_cast<int>(std::clamp(ancre_, DebutLigne(l), FinLigne(l)) - DebutLigne(l));
    case Qt::ImSurroundingText: return Ligne(l);
    case Qt::ImCurrentSelection:
      // Clipped to the line in the same way: a selection from 12 to 47 gives the text from 40 to
      // 47.
      return TexteEntre(std::max(selectionStart(), DebutLigne(l)), std::min(selectionEnd(), FinLigne(l)));
    default: return QAbstractScrollArea::inputMethodQuery(requete);
  }
}

// ---------------------------------------------------------------------------
// The mouse.

void BoiteTexte::mousePressEvent(QMouseEvent* e) {
  const QPoint point = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    // A third click soon after a double click selects the line.
    if (depuisDoubleClic_.isValid() && depuisDoubleClic_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (point - pointDoubleClic_).manhattanLength() <= QGuiApplication::styleHints()->startDragDistance()) {
      // Spent at once, so that a fourth click counts as a plain press. glisse_ is still false
      // here, so the release will not publish and this branch does it itself.
      depuisDoubleClic_.invalidate();
      SelectionnerLigne(PositionEn(point));
      PublierSelection();
      return;
    }
    PlacerCurseur(PositionEn(point), e->modifiers() & Qt::ShiftModifier);
    glisse_ = true;
    souris_ = point;
  } else if (e->button() == Qt::MiddleButton && !lectureSeule_ && QGuiApplication::clipboard()->supportsSelection()) {
    // Read before the caret moves, because the selection offered by the clipboard may be this
    // box's own.
    const QString t = QGuiApplication::clipboard()->text(QClipboard::Selection);
    setCursorPosition(PositionEn(point));
    if (!t.isEmpty()) Inserer(t);
  } else {
    QAbstractScrollArea::mousePressEvent(e);
  }
}

// Moves the caret but not ancre_, so the selection stretches from the place of the press to the
// pointer.
void BoiteTexte::SuivreSouris(const QPoint& point) {
  souris_ = point;
  curseur_ = PositionEn(point);
  colonneVoulue_ = -1;
  if (viewport()->rect().contains(point)) {
    defilementSouris_.stop();
    RendreVisible(false);
  } else if (!defilementSouris_.isActive()) {
    // Outside the viewport a 50 ms timer takes over, as a still mouse sends no events. It is not
    // restarted while active, or steady movement would keep putting off its next tick.
    defilementSouris_.start(50, this);
  }
  RelancerClignotement();
  viewport()->update();
}

void BoiteTexte::mouseMoveEvent(QMouseEvent* e) {
  if (glisse_ && (e->buttons() & Qt::LeftButton))
    SuivreSouris(e->position().toPoint());
  else
    QAbstractScrollArea::mouseMoveEvent(e);
}

void BoiteTexte::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && glisse_) {
    // The selection is published once, when the drag ends, and not at each move.
    glisse_ = false;
    defilementSouris_.stop();
    PublierSelection();
  } else {
    QAbstractScrollArea::mouseReleaseEvent(e);
  }
}

void BoiteTexte::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseDoubleClickEvent(e);
    return;
  }
  // Qt sends this event in place of the second press. With glisse_ false, the release that follows
  // neither ends a drag nor publishes again.
  glisse_ = false;
  pointDoubleClic_ = e->position().toPoint();
  // Starts the delay within which mousePressEvent takes a press near this point as the third
  // click.
  depuisDoubleClic_.start();
  SelectionnerMot(PositionEn(pointDoubleClic_));
  PublierSelection();
}

}  // namespace balsorine
