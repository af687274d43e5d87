// SPDX-License-Identifier: GPL-3.0-or-later
// Where the dialogs open on the screen.
//
// The range-query and sort dialogs open over the main window, at the place
// their layout gives them relative to it (as if the window started at the
// origin of the screen); a dialog is kept whole on the window's screen.
// The find dialog moves off the match it has just selected, so that the
// user sees it.
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace balsorine {

// Moves the dialog's frame to the window's frame top left + decalage, then
// into the available area of the window's screen.
void PlacerSur(QWidget* dialogue, const QWidget* fenetre, QPoint decalage);

// When the dialog's frame covers the area (screen coordinates), moves it
// just below the area, or just above when there is no room below; kept
// within the available area of its screen.
void PlacerHorsDe(QWidget* dialogue, const QRect& zone);

// The frame that lies within the available area (the top left first when
// the frame is larger than the area).
QRect DansEcran(QRect cadre, const QRect& ecran);

}  // namespace balsorine
