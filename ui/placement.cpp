// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace balsorine {

namespace {

// Falls back to the primary screen, then to a null rectangle, which callers detect with isValid().
QRect ZoneEcran(const QWidget* w) {
  const QScreen* ecran = w->screen();
  if (!ecran) ecran = QGuiApplication::primaryScreen();
  return ecran ? ecran->availableGeometry() : QRect();
}

// The frame of a window, also before it was first shown (the window
// system's frame is then unknown: the client area stands for it).
QRect Cadre(const QWidget* w) {
  const QRect cadre = w->frameGeometry();
  return cadre.isValid() ? cadre : QRect(w->pos(), w->size());
}

void Deplacer(QWidget* dialogue, const QRect& cadre) {
  const QRect ecran = ZoneEcran(dialogue);
  // For a window, move() places the frame rather than the client area, so the frame's corner is
  // passed as it is.
  dialogue->move((ecran.isValid() ? DansEcran(cadre, ecran) : cadre).topLeft());
}

}  // namespace

// Left and top are corrected last so that they win: a frame 500 wide on a screen from 0 to 399
// first moves to -100, then back to 0.
QRect DansEcran(QRect cadre, const QRect& ecran) {
  if (cadre.right() > ecran.right()) cadre.moveRight(ecran.right());
  if (cadre.bottom() > ecran.bottom()) cadre.moveBottom(ecran.bottom());
  if (cadre.left() < ecran.left()) cadre.moveLeft(ecran.left());
  if (cadre.top() < ecran.top()) cadre.moveTop(ecran.top());
  return cadre;
}

void PlacerSur(QWidget* dialogue, const QWidget* fenetre, QPoint decalage) {
  QRect cadre = Cadre(dialogue);
  cadre.moveTopLeft(Cadre(fenetre).topLeft() + decalage);
  Deplacer(dialogue, cadre);
}

void PlacerHorsDe(QWidget* dialogue, const QRect& zone) {
  QRect cadre = Cadre(dialogue);
  if (!cadre.intersects(zone)) return;
  constexpr int Ecart = 8;
  const QRect ecran = ZoneEcran(dialogue);
  // With an area ending at 500 and a dialog 100 high, 608 is needed; a screen ending at 600 sends
  // the dialog above. With no known screen it goes below.
  if (!ecran.isValid() || zone.bottom() + Ecart + cadre.height() <= ecran.bottom())
    cadre.moveTop(zone.bottom() + Ecart);
  else
    cadre.moveBottom(zone.top() - Ecart);
  Deplacer(dialogue, cadre);
}

}  // namespace balsorine
