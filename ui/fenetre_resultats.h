// SPDX-License-Identifier: GPL-3.0-or-later
// The window of the results of an experiment: for a CSV written by
// "balsorine-cli experience", one chart per measure against the number of
// keys, one curve per order (the mean over the seeds; the load also with
// the band from the least to the greatest value), and the cells that
// stopped, grouped by their stop.
//
// The same window draws the results of studies ("balsorine-cli etude"):
// the four charts of the study model (load, messages per key, corrections
// per thousand keys, image size against the keys inserted, one curve per
// capacity, logarithmic axes where the model says), and the convergence of
// a new client when the studies ran one.
//
// Each chart is saved as PNG (at twice its size on the screen) or as SVG
// (at its size) from its context menu.
#pragma once

#include <QChartView>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "modeles/resultats_etude.h"
#include "modeles/resultats_experience.h"

class QGridLayout;
class QLabel;
class QMenu;
class QToolButton;
class QTreeWidget;

namespace balsorine {

class GraphiqueResultats : public QChartView {
 public:
  // nom: the start of the file names offered when saving.
  GraphiqueResultats(const QString& titre, const QString& axeY, const QString& nom, QWidget* parent = nullptr);

  QMenu* MenuImage() const { return menu_; }
  const QString& Nom() const { return nom_; }

  // Asks for a file, then saves in that format ("png" or "svg").
  void EnregistrerSous(const QString& format);
  // Writes the picture, as SVG when the name ends in ".svg", else as PNG;
  // an error box naming the file when it cannot.
  bool Enregistrer(const QString& chemin);

  // Where the file dialog starts.
  QString Dossier;

 private:
  QString nom_;
  QMenu* menu_;
};

// Writes the picture of a widget as SVG, at its size; false when it cannot
// be written.
bool EnregistrerSvg(QWidget* w, const QString& chemin, const QString& titre);

// The context menu of a picture that is saved as PNG or SVG: its two
// actions call enregistrerSous with "png" or "svg".
QMenu* MenuPngSvg(QWidget* w, const std::function<void(const QString& format)>& enregistrerSous);
// Asks for the file to write in that format, offering nom.format in the
// folder; the extension added when the name lacks it; empty when cancelled.
QString DemanderFichierImage(QWidget* parent, const QString& dossier, const QString& nom, const QString& format);
// Writes the picture, as SVG when the name ends in ".svg", else as PNG; an
// error box naming the file when it cannot.
bool EnregistrerPngOuSvg(QWidget* w, const QString& chemin, const QString& titre);

class FenetreResultats : public QWidget {
  Q_OBJECT

 public:
  FenetreResultats(ResultatsExperience resultats, const QString& chemin, QWidget* parent = nullptr);
  FenetreResultats(ResultatsEtude etude, const QString& chemin, QWidget* parent = nullptr);

  // Which results the window shows.
  SorteResultats Sorte() const { return sorte_; }
  const ResultatsExperience& Resultats() const { return resultats_; }
  const ResultatsEtude& Etude() const { return etude_; }
  // The charts, in the window's order: for an experiment load, servers,
  // multicasts, corrections, and the convergence when the grid had one;
  // for studies those of the model.
  const std::vector<GraphiqueResultats*>& Graphiques() const { return graphiques_; }
  QLabel* Resume() const { return resume_; }
  // An experiment's stopped cells (none for studies).
  QLabel* TitreArrets() const { return titreArrets_; }
  QTreeWidget* Arrets() const { return arrets_; }
  // Studies: the new client's convergence, a row per curve that has one;
  // nullptr when no study ran one.
  QTreeWidget* Convergence() const { return convergence_; }

 private:
  void Preparer(const QString& titre);
  void Finir();
  GraphiqueResultats* Ajouter(const QString& titre, const QString& axeY, const QString& nom);
  void RemplirArrets();
  void DessinerEtude();

  SorteResultats sorte_;
  ResultatsExperience resultats_;
  ResultatsEtude etude_;
  QString chemin_;
  std::vector<GraphiqueResultats*> graphiques_;
  QGridLayout* grille_ = nullptr;
  QLabel* resume_ = nullptr;
  QLabel* titreArrets_ = nullptr;
  QTreeWidget* arrets_ = nullptr;
  QTreeWidget* convergence_ = nullptr;
};

// Reads the CSV, an experiment's or a study's (told by its header), and
// opens its window (Qt::Window, deleted on close); an error box naming the
// file, and the line when the content is malformed, and no window when it
// cannot.
FenetreResultats* OuvrirResultats(QWidget* parent, const QString& chemin);
// "Ouvrir des résultats d'expérience…": asks for a CSV, then opens it.
void DemanderResultats(QWidget* parent);
// That button on a tab, in the lower right corner of a widget of the tab
// (beside the title of its horizontal axis), so that it takes no room of
// its own; it is not part of that widget's picture. The window of the tab
// then also opens the CSV files dropped on it.
QToolButton* AjouterBoutonResultats(QWidget* onglet, QWidget* sous);
// Files dropped on the window w open as results, each in its window over
// w's window.
void AccepterDepotsResultats(QWidget* w);

}  // namespace balsorine
