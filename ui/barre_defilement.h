// SPDX-License-Identifier: GPL-3.0-or-later
// The scroll bars of the text boxes: painted by the style as a plain scroll
// bar is, pixel for pixel, but in bands of a few dozen lines.
//
// The raster paint engine hands every fill of more than about a hundred
// lines to a thread pool and waits for it. For a bar 14 pixels wide that
// hand-off costs several times the fill itself (about 0.6 ms against 0.1 ms
// per paint, more on a busy machine), and the bar of a text box is
// repainted whenever its text grows: at the end of every run. Each band is
// painted alone in an image of its own, no higher than the engine paints
// on its own thread, then set in place.
//
// Under the mouse, while a button is held, on a transient bar or at a
// fractional device pixel ratio, the bar is painted as a plain one: only
// the plain paint knows which part is hovered or pressed, and only whole
// device pixels give the same pixels band by band.
#pragma once

#include <QImage>
#include <QScrollBar>

namespace balsorine {

class BarreDefilement : public QScrollBar {
 public:
  explicit BarreDefilement(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The height of a band, in device pixels.
  static constexpr int LignesBande = 64;
  // Is the next paint made in bands?
  bool PeintureEnBandes() const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage bande_;
};

}  // namespace balsorine
