// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogue_recherche.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace balsorine {

// Lays out the find dialog and passes each request to its owner through SurSuivant. It searches
// nothing itself: the owner reads the text and the options back through the getters, which look at
// the controls at that moment. "Suivant" is enabled while the field holds text.
DialogueRecherche::DialogueRecherche(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FindDialog1"));
  setWindowTitle(QStringLiteral("Rechercher"));
  setModal(false);

  auto* etiquette = new QLabel(QStringLiteral("&Rechercher :"));
  EditTexte = new QLineEdit;
  EditTexte->setObjectName(QStringLiteral("EditTexte"));
  EditTexte->setMinimumWidth(220);
  // The buddy makes the label's shortcut, Alt+R, put the focus in the field.
  etiquette->setBuddy(EditTexte);

  CaseMotEntier = new QCheckBox(QStringLiteral("&Mot entier uniquement"));
  CaseMotEntier->setObjectName(QStringLiteral("CaseMotEntier"));
  CaseCasse = new QCheckBox(QStringLiteral("Respecter la &casse"));
  CaseCasse->setObjectName(QStringLiteral("CaseCasse"));

  // The two radio buttons become children of this box through its layout, and sharing a parent
  // makes them exclusive. VersLeBas can therefore test one of them.
  auto* direction = new QGroupBox(QStringLiteral("Direction"));
  RadioHaut = new QRadioButton(QStringLiteral("Vers le &haut"));
  RadioBas = new QRadioButton(QStringLiteral("Vers le &bas"));
  RadioHaut->setObjectName(QStringLiteral("RadioHaut"));
  RadioBas->setObjectName(QStringLiteral("RadioBas"));
  RadioBas->setChecked(true);
  auto* ld = new QHBoxLayout(direction);
  ld->addWidget(RadioHaut);
  ld->addWidget(RadioBas);

  BoutonSuivant = new QPushButton(QStringLiteral("&Suivant"));
  BoutonSuivant->setObjectName(QStringLiteral("BoutonSuivant"));
  // As the default button it also answers Enter typed in the field.
  BoutonSuivant->setDefault(true);
  BoutonAnnuler = new QPushButton(QStringLiteral("Annuler"));
  BoutonAnnuler->setObjectName(QStringLiteral("BoutonAnnuler"));

  auto* grille = new QGridLayout;
  grille->addWidget(etiquette, 0, 0);
  grille->addWidget(EditTexte, 0, 1);
  auto* cases = new QVBoxLayout;
  cases->addWidget(CaseMotEntier);
  cases->addWidget(CaseCasse);
  cases->addStretch();
  grille->addLayout(cases, 1, 0, 1, 1);
  grille->addWidget(direction, 1, 1);

  auto* boutons = new QVBoxLayout;
  boutons->addWidget(BoutonSuivant);
  boutons->addWidget(BoutonAnnuler);
  boutons->addStretch();

  // The controls were made without a parent; this layout, set on the dialog, gives them one and so
  // an owner.
  auto* l = new QHBoxLayout(this);
  l->addLayout(grille);
  l->addLayout(boutons);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  auto suivant = [this] {
    // SurSuivant is looked up at each click, so it may be set after construction. Calling it while
    // empty would throw.
    if (SurSuivant && !Texte().isEmpty()) SurSuivant();
  };
  connect(BoutonSuivant, &QPushButton::clicked, this, suivant);
  connect(BoutonAnnuler, &QPushButton::clicked, this, &QDialog::close);
  auto actualiser = [this] { BoutonSuivant->setEnabled(!Texte().isEmpty()); };
  connect(EditTexte, &QLineEdit::textChanged, this, actualiser);
  // An empty field has sent no textChanged yet, so the button's first state is set by hand.
  actualiser();
}

QString DialogueRecherche::Texte() const { return EditTexte->text(); }
bool DialogueRecherche::RespecterCasse() const { return CaseCasse->isChecked(); }
bool DialogueRecherche::MotEntier() const { return CaseMotEntier->isChecked(); }
bool DialogueRecherche::VersLeBas() const { return RadioBas->isChecked(); }

void DialogueRecherche::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The last text stays in the field, selected, so that typing replaces it.
  EditTexte->selectAll();
  EditTexte->setFocus();
}

}  // namespace balsorine
