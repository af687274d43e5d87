// SPDX-License-Identifier: GPL-3.0-or-later
// The message chart of the "Chemin d'une clé" tab: one lane per party of
// the road (TDiagrammeChemin), one row per step, the current step in
// colour and the steps to come in grey (a saved picture shows every step in
// full colour); "Enregistrer l'image en PNG/SVG…" in its context menu. The
// current step's label is never cut. The lane titles stay at the top of the part in view.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

#include "modeles/chemin_modele.h"

class QMenu;
class QPainter;
class QPointF;

namespace balsorine {

// The message chart.
class VueDiagrammeChemin : public QWidget {
 public:
  explicit VueDiagrammeChemin(QWidget* parent = nullptr);

  void Montrer(TDiagrammeChemin d);
  void Vider(const QString& phrase);
  // 1..steps; the steps after it are drawn in grey.
  void FixerEtape(int etape);

  const TDiagrammeChemin& Diagramme() const { return d_; }
  int Etape() const { return etape_; }
  const QString& Phrase() const { return phrase_; }
  QMenu* MenuImage() const { return menu_; }
  // The colour of lane i: a server lane's colour is never that of the
  // server lane beside it. CouleurServeur gives a server's lane colour, or
  // the presentation's colour of a server without a lane.
  QColor CouleurCouloir(int i) const;
  QColor CouleurServeurChemin(int serveur) const;
  // Where lane i and step n are drawn.
  double XCouloir(int i) const;
  double YEtape(int n) const;

  // A click on a step's row; the keys Left, Right, Home and End ask for
  // the step before, after, the first and the last.
  std::function<void(int)> SurEtape;
  // The folder the file dialog starts in.
  QString Dossier;

  // Saves the whole picture (the lane titles at its top, not where the
  // frame has scrolled), as SVG when the name ends in ".svg", else as PNG.
  bool Enregistrer(const QString& chemin);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // The top of the part in view: the lane titles stay there.
  double Haut() const;
  void PeindreEtapes(QPainter& p);
  void LibelleEntier(QPainter& p, QPointF centre, const QString& libelle) const;
  bool entier_ = false;
  TDiagrammeChemin d_;
  int etape_ = 0;
  double pas_ = 130;
  QString phrase_;
  QMenu* menu_;
};

}  // namespace balsorine
