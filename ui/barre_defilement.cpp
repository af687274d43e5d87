// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/barre_defilement.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace balsorine {

BarreDefilement::BarreDefilement(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

bool BarreDefilement::PeintureEnBandes() const {
  const qreal dpr = devicePixelRatioF();
  return !underMouse() && QGuiApplication::mouseButtons() == Qt::NoButton && dpr >= 1 && std::floor(dpr) == dpr &&
         !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
}

void BarreDefilement::paintEvent(QPaintEvent* e) {
  if (!PeintureEnBandes()) {
    QScrollBar::paintEvent(e);
    return;
  }
  // The options of the plain paint with no part hovered or pressed.
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  opt.subControls = QStyle::SC_All;
  opt.activeSubControls = QStyle::SC_None;

  const int dpr = static_cast<int>(devicePixelRatioF());
  const int hauteur = std::max(1, LignesBande / dpr);
  if (bande_.size() != QSize(width(), hauteur) * dpr) {
    bande_ = QImage(QSize(width(), hauteur) * dpr, QImage::Format_ARGB32_Premultiplied);
    bande_.setDevicePixelRatio(dpr);
  }
  QPainter p(this);
  const QRect zone = e->rect() & rect();
  for (int y = zone.top() / hauteur * hauteur; y <= zone.bottom(); y += hauteur) {
    // The style fills the whole bar before it draws over it: the band's
    // pixels end opaque, as they would in place.
    bande_.fill(Qt::transparent);
    QPainter b(&bande_);
    b.translate(0, -y);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &b, this);
    b.end();
    p.drawImage(QPoint(0, y), bande_, QRect(QPoint(0, 0), QSize(width(), std::min(hauteur, height() - y)) * dpr));
  }
}

}  // namespace balsorine
