// SPDX-License-Identifier: GPL-3.0-or-later
// The time slider of the "Graphiques" tab, under the partition picture:
// after an execution run it runs over the data lines 1..n and the picture
// shows the servers and their ranges after the line chosen; the track
// bears a mark at each line that split a server or made one; the play
// button moves it forward on a timer, the growth as an animation; a line
// of figures gives the line, the servers and the load at that moment.
#pragma once

#include <QSlider>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "modeles/croissance_modele.h"
#include "ui/travail_differe.h"

class QLabel;
class QToolButton;

namespace balsorine {

class VuePartition;

// The slider with the marks of the splits drawn along its track.
class CurseurCroissance : public QSlider {
 public:
  explicit CurseurCroissance(QWidget* parent = nullptr);
  void FixerMarques(std::vector<int> marques);
  const std::vector<int>& Marques() const { return marques_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::vector<int> marques_;
};

class CommandeCroissance : public QWidget {
 public:
  // Shows its moments in vue.
  explicit CommandeCroissance(VuePartition* vue, QWidget* parent = nullptr);

  // After an execution run: its steps and the keys of its lines; the slider
  // at the last line, the picture left as it is (the block file's).
  void Charger(std::vector<TEtapeCroissance> etapes, const std::vector<std::string>& cles);
  // No slider; the sentence says why.
  void Vider(const QString& phrase);
  // The slider to come: remplir, which calls Charger or Vider, is called
  // once, when the slider is first shown or asked for. Reading and sorting
  // the keys of the data file after every run is not worth it while the
  // tab is hidden. Charger and Vider drop it.
  void Differer(std::function<void()> remplir);
  // The slider back at the last line without drawing (the picture shows the
  // block file again), the animation stopped.
  void Recaler();
  // Shows the partition after that line.
  void AllerA(int ligne);
  void Lire();
  void Arreter();

  const ModeleCroissance& Modele() const {
    Resoudre();
    return modele_;
  }
  CurseurCroissance* Curseur() const {
    Resoudre();
    return curseur_;
  }
  QToolButton* BoutonLecture() const {
    Resoudre();
    return lecture_;
  }
  QLabel* Figures() const {
    Resoudre();
    return figures_;
  }
  bool EnLecture() const { return minuterie_.isActive(); }
  // Lines moved at each beat of the animation.
  int Pas() const;
  // The beat of the animation in ms (shortened by the tests).
  int Battement = 40;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Carries out the pending Charger or Vider, if any.
  void Resoudre() const;
  void Montrer(int ligne);
  void EcrireFigures(int ligne);
  void Avancer();
  void MettreBouton();

  VuePartition* vue_;
  mutable TravailDiffere remplir_;
  ModeleCroissance modele_;
  QToolButton* lecture_;
  CurseurCroissance* curseur_;
  QLabel* figures_;
  QTimer minuterie_;
  // The state the play button shows.
  bool boutonMis_ = false, boutonEnLecture_ = false;
};

}  // namespace balsorine
