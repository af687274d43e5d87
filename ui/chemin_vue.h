// SPDX-License-Identifier: GPL-3.0-or-later
// The tab "Chemin d'une clé": a client (1 to 4; 5 after a convergence) and
// a key, typed or picked among the keys of the data file; "Suivre" searches
// the key for that client as a search run does (its image corrected, no
// server changed) and shows the road:
//
// - the message chart of TDiagrammeChemin, the current step in colour, the
//   steps to come in grey; "Enregistrer l'image en PNG/SVG…" in its
//   context menu;
// - the client's image before and after, as trees, the nodes that the
//   correction added or changed marked;
// - the servers of the chart with their intervals and bucket;
// - the sentence of the current step (those of the console), and buttons
//   to go to the first, previous and next step, and to play the road; the
//   keys Left, Right, Home and End do the same from the chart, the step
//   buttons, and the key field while it holds the key followed;
// - « Ajuster », which shrinks the two trees to fit their frames.
//
// The key chooser lists the keys of the data file sorted, once each; typing
// in it offers the keys that contain the text typed.
//
// Everything it draws comes from the events of the road and the state; the
// tab is usable only once an execution run has completed.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "engine/types.h"
#include "ui/chemin_arbre.h"
#include "ui/chemin_diagramme.h"
#include "ui/travail_differe.h"
#include "modeles/chemin_modele.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QTreeWidget;

namespace balsorine {

// The keys of the data file for the chooser, as a list model: each becomes
// a text only when the list or the completion shows it.
class ModeleClesFichier : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void Fixer(std::vector<std::string> cles);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<std::string> cles_;
};

class OngletChemin : public QWidget {
 public:
  explicit OngletChemin(QWidget* parent = nullptr);

  // After a completed execution run (clients 1 to 4, the keys of the data
  // file), after a completed convergence (client 5 too); before an
  // execution run: nothing to follow until it completes.
  void ActiverApresExecution();
  void ActiverApresConvergence();
  void Invalider();
  // The keys of the data file for the chooser, ascending, each once (the
  // window reads them once for this and the time slider); none when the
  // file could not be read: they can still be typed.
  void FixerCles(const std::vector<std::string>& cles);
  // The keys to come: remplir, which calls FixerCles, is called once, when
  // the tab is first shown after the run. FixerCles and Invalider drop it.
  void DiffererCles(std::function<void()> remplir);

  // Follows the key typed for the client chosen. Errors (a key that is not
  // made of letters, a block file that cannot be read) go to the
  // protection, which shows them; by default in an error box.
  void Suivre();
  void AllerA(int etape);
  void Precedente() { AllerA(etape_ - 1); }
  void SuivanteEtape() { AllerA(etape_ + 1); }
  void Lire();  // play, or pause when playing

  // Runs the work of Suivre; true when it completed.
  std::function<bool(const std::function<void()>&)> Proteger;

  QComboBox* Clients;
  QComboBox* Cle;
  ModeleClesFichier* ClesFichier;  // the list of Cle: the keys of the data file
  QPushButton* BoutonSuivre;
  QToolButton *Premiere, *Precedent, *Suivant;
  QPushButton* Lecture;
  QToolButton* Ajuster;
  QLabel* NumeroEtape;
  QLabel* Phrase;
  QScrollArea* CadreDiagramme;
  VueDiagrammeChemin* Diagramme;
  QScrollArea *CadreAvant, *CadreApres;
  VueArbreChemin *ImageAvant, *ImageApres;
  QTreeWidget* Serveurs;
  QTimer Minuterie;

  int Etape() const { return etape_; }
  int NbEtapes() const { return static_cast<int>(Diagramme->Diagramme().Etapes.size()); }

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  void showEvent(QShowEvent* e) override;

 private:
  void Activer(bool actif);
  void AjusterImages();
  void MontrerServeurs(const TDiagrammeChemin& d);

  TravailDiffere remplirCles_;
  int etape_ = 0;
  int clients_ = 0;
  // The key of the road shown, as typed.
  QString cleSuivie_;
};

}  // namespace balsorine
