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
//   to go to the first, previous and next step, and to play the road.
//
// Everything it draws comes from the events of the road and the state; the
// tab is usable only once an execution run has completed.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "engine/types.h"
#include "ui/chemin_modele.h"

class QComboBox;
class QPainter;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QTreeWidget;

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
  bool entier_ = false;
  TDiagrammeChemin d_;
  int etape_ = 0;
  double pas_ = 130;
  QString phrase_;
  QMenu* menu_;
};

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

class OngletChemin : public QWidget {
 public:
  explicit OngletChemin(QWidget* parent = nullptr);

  // After a completed execution run (clients 1 to 4, the keys of the data
  // file), after a completed convergence (client 5 too); before an
  // execution run: nothing to follow until it completes.
  void ActiverApresExecution();
  void ActiverApresConvergence();
  void Invalider();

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
  QPushButton* BoutonSuivre;
  QToolButton *Premiere, *Precedent, *Suivant;
  QPushButton* Lecture;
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

 private:
  void Activer(bool actif);
  void MontrerServeurs(const TDiagrammeChemin& d);

  int etape_ = 0;
  int clients_ = 0;
};

}  // namespace balsorine
