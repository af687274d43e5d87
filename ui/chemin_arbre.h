// SPDX-License-Identifier: GPL-3.0-or-later
// A client's image drawn as a tree in the "Chemin d'une clé" tab: the
// nodes placed by TArbrePlace, the nodes that a correction added, changed
// or removed ringed, the key's leaf pointed at and the road to it from the
// root drawn in the colour of the current step; the title stays in view.
// Leaves are as wide as their server's number; the tree can be shrunk to fit
// its frame.
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "modeles/chemin_modele.h"

namespace balsorine {

// A client's image as a tree.
class VueArbreChemin : public QWidget {
 public:
  explicit VueArbreChemin(QWidget* parent = nullptr);

  void Montrer(TArbrePlace arbre, const QString& titre);
  void Vider(const QString& phrase);
  const TArbrePlace& Arbre() const { return arbre_; }
  const QString& Titre() const { return titre_; }
  bool Enregistrer(const QString& chemin);
  // The centre of a node of Arbre().Noeuds, in the widget (scale applied).
  QPointF Centre(const TNoeudPlace& n) const;
  // Shrinks the tree (never enlarges it) to fit in that size; an empty size
  // gives back the natural size.
  void Ajuster(QSize cadre);
  double Echelle() const { return echelle_; }
  // The colour of a server's leaf (by default that of the presentation).
  std::function<QColor(int serveur)> CouleurFeuille;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // The natural size and the centre of a node before the scale.
  QSizeF TailleNaturelle() const;
  QPointF CentreNaturel(const TNoeudPlace& n) const;
  void Recalculer();

  bool entier_ = false;
  double pasFeuille_ = 24;
  double echelle_ = 1;
  QSize cadre_;
  // The nodes on the road from the root to the key's leaf.
  std::vector<bool> route_;
  TArbrePlace arbre_;
  QString titre_;
};

}  // namespace balsorine
