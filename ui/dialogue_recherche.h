// SPDX-License-Identifier: GPL-3.0-or-later
// The modeless find dialog of the text boxes: the text to find, match
// case, whole word and direction. Each "Suivant" asks its owner for the
// next match (the owner searches the box of the tab active at that moment).
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace balsorine {

class DialogueRecherche : public QDialog {
 public:
  explicit DialogueRecherche(QWidget* parent);

  QString Texte() const;
  bool RespecterCasse() const;
  bool MotEntier() const;
  bool VersLeBas() const;

  // Called by "Suivant" (and Enter in the field).
  std::function<void()> SurSuivant;

  QLineEdit* EditTexte;
  QCheckBox* CaseCasse;
  QCheckBox* CaseMotEntier;
  QRadioButton* RadioHaut;
  QRadioButton* RadioBas;
  QPushButton* BoutonSuivant;
  QPushButton* BoutonAnnuler;

 protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace balsorine
