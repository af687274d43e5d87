// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogue_intervalle.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/etat.h"
#include "runs/intervalle.h"
#include "ui/boites.h"

namespace balsorine {

// Builds the range-query dialog at fixed pixel places and turns its text into the two keys held in
// Etat. Each opening passes through FormActivate, which clears the outcome of the last one.
// Button1Click checks the text and stores the keys, and closing passes through done, where
// FormClose marks the query cancelled unless it was accepted. An event filter on the controls
// sends Enter and Escape to FormKeyDown first.
TForm13::TForm13(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form13"));
  setWindowTitle(QStringLiteral("Requête à intervalle"));
  QFont police = font();
  police.setPixelSize(11);
  police.setBold(false);
  setFont(police);
  setFixedSize(468, 217);
  move(PlaceDansLaFenetre);

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(16, 24, 201, 21);

  Label1 = new QLabel(QStringLiteral("Clé1  -  Clé2"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont gras = police;
  gras.setBold(true);
  Label1->setFont(gras);
  Label1->move(24, 56);
  Label1->adjustSize();

  RadioGroup1 = new QGroupBox(QStringLiteral("C l i e n t  "), this);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup1->setFont(gras);
  RadioGroup1->setGeometry(24, 104, 185, 105);
  ItemsClients = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(QStringLiteral("Client %1").arg(i + 1), RadioGroup1);
    r->setObjectName(QStringLiteral("Client%1").arg(i + 1));
    r->setFont(police);
    r->setGeometry(12, 20 + i * 20, 160, 19);
    // The ids 0 to 3 are what Client() turns into 1 to 4. One button is checked from the start and
    // the group is exclusive, so checkedId() has a button to return.
    ItemsClients->addButton(r, i);
  }
  ItemsClients->button(0)->setChecked(true);

  Button1 = new QPushButton(QStringLiteral("Ok"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(288, 176, 75, 25);
  Button2 = new QPushButton(QStringLiteral("Annuler"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(384, 176, 75, 25);
  // Enter is the dialog's own key (FormKeyDown), whatever has the focus.
  Button1->setAutoDefault(false);
  Button2->setAutoDefault(false);

  setTabOrder(Button1, Button2);
  setTabOrder(Button2, Edit1);
  setTabOrder(Edit1, ItemsClients->button(0));

  connect(Button1, &QPushButton::clicked, this, &TForm13::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm13::Button2Click);

  // A control added without this filter would handle Enter and Escape itself before the dialog
  // could.
  Edit1->installEventFilter(this);
  Button1->installEventFilter(this);
  Button2->installEventFilter(this);
  for (QAbstractButton* b : ItemsClients->buttons()) b->installEventFilter(this);
  installEventFilter(this);
}

int TForm13::Client() const { return ItemsClients->checkedId() + 1; }

void TForm13::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous events come from the window system, as when a minimised window is restored; they
  // must not reset a query under way.
  if (!e->spontaneous()) FormActivate();
}

void TForm13::FormActivate() {
  Edit1->selectAll();
  Edit1->setFocus();
  // The dialog is reused, so an acceptance left from the last opening would hide a cancellation
  // from FormClose.
  RequeteValidee_ = false;
  Etat.RequeteAnnulee = false;
}

void TForm13::Button1Click() {
  std::string debut, fin;
  const std::string texte = Edit1->text().toStdString();
  // The keys are cut into local strings, so a refused text leaves those of Etat untouched; the
  // dialog stays open with the text selected for retyping.
  if (auto refus = DecouperRequete(texte, debut, fin)) {
    MontrerErreur(this, *refus);
    Edit1->selectAll();
    Edit1->setFocus();
    return;
  }
  Etat.CleDebut = debut;
  Etat.CleFin = fin;
  // Must come before accept(), which runs done() and so FormClose.
  RequeteValidee_ = true;
  accept();
}

void TForm13::Button2Click() {
  Etat.RequeteAnnulee = true;
  reject();
}

void TForm13::FormClose() {
  if (!RequeteValidee_) Etat.RequeteAnnulee = true;
}

// Accepting, rejecting and the close box all end here, which makes it the one place to settle the
// outcome.
void TForm13::done(int resultat) {
  FormClose();
  QDialog::done(resultat);
}

bool TForm13::eventFilter(QObject* objet, QEvent* evenement) {
  // The type is tested before the cast, and true keeps the key from the control.
  if (evenement->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(evenement)->key())) return true;
  return QDialog::eventFilter(objet, evenement);
}

bool TForm13::FormKeyDown(int touche) {
  // Return is the main key and Enter the keypad's; both validate even when "Annuler" has the
  // focus.
  if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
    Button1Click();
    return true;
  }
  if (touche == Qt::Key_Escape) {
    Etat.RequeteAnnulee = true;
    reject();
    return true;
  }
  return false;
}

}  // namespace balsorine
