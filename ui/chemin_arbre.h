// A client's image drawn as a tree in the "Chemin d'une clé" tab: the
// nodes placed by TArbrePlace, the nodes that a correction added, changed
// or removed ringed, the key's leaf pointed at; the title stays in view.
#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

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
  // The centre of a node of Arbre().Noeuds.
  QPointF Centre(const TNoeudPlace& n) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool entier_ = false;
  TArbrePlace arbre_;
  QString titre_;
};

}  // namespace balsorine
