// SPDX-License-Identifier: GPL-3.0-or-later
// The "Graphiques" tab: the convergence curve of the last convergence run
// (the nodes of client 5's image against the keys read, one point per
// convergence line the run wrote, as the state keeps them), and the
// partition of the key space over the servers after the last execution
// run, read from the block file (or, under the time slider, after a line
// of that run).
//
// Both pictures can be saved as PNG or SVG from their context menu.
#pragma once

#include <QChartView>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "engine/etat.h"
#include "ui/presentation.h"
#include "ui/travail_differe.h"

class QGraphicsSimpleTextItem;
class QLineSeries;
class QMenu;
class QValueAxis;

namespace balsorine {

// One convergence line, as the convergence run keeps it in the state.
using PointConvergence = TPointConvergence;

// A value axis of a chart in the window's style (title, labels and grid in
// the pictures' inks), added to the chart at place.
QValueAxis* AjouterAxe(QChart* graphique, const QString& titre, Qt::Alignment place);

// Saves the picture of a widget as PNG, at twice its size on the screen;
// false when it cannot be written.
bool EnregistrerImage(QWidget* w, const QString& chemin);

// The convergence curve.
class VueConvergence : public QChartView {
 public:
  explicit VueConvergence(QWidget* parent = nullptr);

  // The curve of a run: its convergence lines and the number of data lines
  // it read.
  void Montrer(const std::vector<PointConvergence>& points, int clesLues);
  // No curve; the sentence says why.
  void Vider(const QString& phrase);
  // While the view is hidden, Montrer and Vider are carried out when it is
  // shown, saved, or its curve or sentence asked for: the chart lays out
  // its axes at once, which costs more than the runs it follows.

  QLineSeries* Courbe() const {
    Resoudre();
    return courbe_;
  }
  QString Phrase() const;
  QMenu* MenuImage() const { return menu_; }

  // "Enregistrer l'image en PNG…" or "… en SVG…" ("png", "svg"): asks for
  // a file, then Enregistrer.
  void EnregistrerSous(const QString& format);
  // Writes the picture, as SVG when the name ends in ".svg", else as PNG;
  // an error box when it cannot.
  bool Enregistrer(const QString& chemin);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void PlacerPhrase();
  void MontrerMaintenant(const std::vector<PointConvergence>& points, int clesLues);
  void ViderMaintenant(const QString& phrase);
  // Carries out the pending Montrer or Vider, if any.
  void Resoudre() const;
  void Differer(std::function<void()> travail);

  mutable TravailDiffere enAttente_;
  QLineSeries* courbe_;
  QLineSeries* palier_;  // the image as it stays up to the end of the file
  QValueAxis* axeX_;
  QValueAxis* axeY_;
  QGraphicsSimpleTextItem* phrase_;
  QMenu* menu_;
};

// The partition of the key space.
class VuePartition : public QWidget {
 public:
  explicit VuePartition(QWidget* parent = nullptr);

  // The segments drawn under a title ("Partition de l'espace des clés"
  // when none is given: the partition of the block file).
  void Montrer(std::vector<SegmentPartition> segments, const QString& titre = QString());
  void Vider(const QString& phrase);
  // The picture to come: charger, which calls Montrer or Vider, is called
  // once, when the picture is first painted, saved or asked for; reading
  // the block file after every run is not worth it while the tab is hidden.
  // Montrer and Vider drop it.
  void Differer(std::function<void()> charger);

  const std::vector<SegmentPartition>& Segments() const {
    Resoudre();
    return segments_;
  }
  const QString& Phrase() const {
    Resoudre();
    return phrase_;
  }
  const QString& Titre() const {
    Resoudre();
    return titre_;
  }
  QMenu* MenuImage() const { return menu_; }
  // Where DessinerPartition draws in the widget.
  QRectF ZoneDessin() const;

  void EnregistrerSous(const QString& format);
  bool Enregistrer(const QString& chemin);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  bool event(QEvent* e) override;

 private:
  // Runs the pending charger, if any.
  void Resoudre() const;

  mutable TravailDiffere charger_;
  std::vector<SegmentPartition> segments_;
  int serveurs_ = 0, cles_ = 0, sansCles_ = 0;
  QString phrase_;
  QString titre_;
  QMenu* menu_;
};

}  // namespace balsorine
