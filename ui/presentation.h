// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of the "Présentation" tab, drawn from a real state of the
// simulator (SimulerPresentation): four clients with their images, nine
// servers 0..8 with their tries, buckets and intervals.
//
// The drawing functions take any such state and any rectangle, so that the
// same code can draw a trie or a whole file elsewhere. The partition of the
// key space over the servers is drawn here too, from the intervals of the
// servers (the "Graphiques" tab shows it after an execution run).
#pragma once

#include <QBrush>
#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"
#include "runs/partition.h"
#include "runs/simulation_presentation.h"

class QPainter;

namespace balsorine {

// A trie in compact preorder form, as a tree: digits in circles, leaves as
// boxes with their server number (coloured as the server) or Nil.
void DessinerArbre(QPainter& p, const QRectF& zone, const TArbre& arbre);
// One server: its number, bucket, intervals and trie.
void DessinerServeur(QPainter& p, const QRectF& zone, int numero, const TBloc& bloc);
// One client and its image.
void DessinerClient(QPainter& p, const QRectF& zone, int numero, const TArbre& image);
// The whole picture.
void DessinerPresentation(QPainter& p, const QRectF& zone, const EtatPresente& etat);

// Colour given to a server in every drawing.
QColor CouleurServeur(int numero);

// The partition on a horizontal axis labelled a..z: each interval 1 a
// segment as high and as dark as its bucket is full (0 to 4 keys), with
// its server's number when there is room; the further intervals hatched.
// The scale of the fill on the left, the letters below.
void DessinerPartition(QPainter& p, const QRectF& zone, const std::vector<SegmentPartition>& segments);
// The band of the segments within the zone of DessinerPartition.
QRectF BandePartition(const QRectF& zone);
// The segment drawn under the abscissa x, or -1.
int SegmentSous(const QRectF& zone, const std::vector<SegmentPartition>& segments, double x);
// Colour of a bucket holding that many keys; the ground and the hatching of
// a range kept without keys.
QColor CouleurRemplissage(int nbCles);
extern const QColor FondSansCle;
QBrush HachureSansCle();

inline constexpr int LargeurPresentation = 691;
inline constexpr int HauteurPresentation = 454;

// The picture of the tab (691 x 454); a plain notice when the engine could
// not build the state.
void DessinerImagePresentation(QPainter& p, const std::optional<EtatPresente>& etat);

// The picture as the tab shows it: 691 x 454, centred; narrowed to the
// width of a smaller tab (the drawing is redone at that scale, so that it
// stays sharp), with a vertical scroll bar when the tab is lower.
class VuePresentation : public QWidget {
 public:
  explicit VuePresentation(std::optional<EtatPresente> etat, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  // The scale of the picture at the current width (1 when it fits).
  double Echelle() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  std::optional<EtatPresente> etat_;
  QPixmap cache_;
};

}  // namespace balsorine
