// The picture of the "Présentation" tab, drawn from a real state of the
// simulator: four clients with their images, nine servers 0..8 with their
// tries, buckets and intervals.
//
// The state comes from the engine itself: keys drawn on a fixed seed are
// inserted through their clients, in a folder of its own, until the file
// has nine servers; the engine is then given back a fresh state.
//
// The drawing functions take any such state and any rectangle, so that the
// same code can draw a trie or a whole file elsewhere.
#pragma once

#include <QPixmap>
#include <QRectF>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"

class QPainter;

namespace balsorine {

struct EtatPresente {
  std::array<TArbre, 4> Clients;  // images of clients 1..4
  std::vector<TBloc> Serveurs;    // servers 0..n-1
  int NbClesInserees = 0;         // data lines inserted to reach that state
};

inline constexpr uint32_t GrainePresentation = 2021;
inline constexpr int ServeursPresentation = 9;

// Runs the engine on the seed until the file holds nbServeurs servers.
// Nothing when the engine failed. The engine's state, working folder
// included, is that of a fresh start afterwards.
std::optional<EtatPresente> SimulerPresentation(uint32_t graine = GrainePresentation,
                                                int nbServeurs = ServeursPresentation);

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

inline constexpr int LargeurPresentation = 691;
inline constexpr int HauteurPresentation = 454;

// The picture of the tab (691 x 454); a plain notice when the engine could
// not build the state.
QPixmap ImagePresentation();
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
