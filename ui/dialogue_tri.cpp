// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogue_tri.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace balsorine {

// Shows the progress of a sort that runs in the caller's code. Montrer opens the dialog and
// returns at once, Avancer moves the bar one step for each call, and then either Attendre waits
// for the user or Fermer closes it.
TForm10::TForm10(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form10"));
  QFont police = font();
  police.setPixelSize(11);
  setFont(police);
  setFixedSize(415, 122);
  move(PlaceDansLaFenetre);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(56, 24, 329, 16);
  ProgressBar1->setTextVisible(false);

  Label1 = new QLabel(QStringLiteral("1"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(56, 56);
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->move(352, 56);

  Button1 = new QPushButton(QStringLiteral("Fermer"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(312, 80, 75, 25);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TForm10::FormActivate(int n) {
  setWindowTitle(QStringLiteral("Tri du fichier généré."));
  Label2->setText(QString::number(n));
  // No layout sizes this label, so it is fitted to each new number.
  Label2->adjustSize();
  ProgressBar1->setRange(0, n);
  ProgressBar1->setValue(0);
}

void TForm10::Montrer(int n) {
  FormActivate(n);
  // Set before show(), as Qt does not apply a new modality to a window already visible.
  setWindowModality(Qt::ApplicationModal);
  show();
}

// Steps beyond the n given to Montrer are ignored by the bar.
void TForm10::Avancer() { ProgressBar1->setValue(ProgressBar1->value() + 1); }

void TForm10::Attendre() { exec(); }

void TForm10::Fermer() { reject(); }

}  // namespace balsorine
