// SPDX-License-Identifier: GPL-3.0-or-later
// The sort dialog: shown modally by the execution run when the keys are to
// be inserted in order, while the run sorts "d_fdon1.pas", the bar
// advancing once per merged line; the user then closes it with "Fermer" (or
// the close box).
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace balsorine {

// The sort dialog.
class TForm10 : public QDialog {
 public:
  explicit TForm10(QWidget* parent = nullptr);

  // Its place over the main window (frame to frame), and on the screen
  // when it has no window to open over.
  static constexpr QPoint PlaceDansLaFenetre{200, 108};

  // Before the sort: activated for n lines (FormActivate) and shown
  // modally.
  void Montrer(int n);
  // After each merged line.
  void Avancer();
  // The sort done: returns when the user has closed the dialog.
  void Attendre();
  // The sort failed: the dialog closes at once.
  void Fermer();

  QProgressBar* ProgressBar1;
  QLabel* Label1;
  QLabel* Label2;
  QPushButton* Button1;

  void FormActivate(int n);
};

}  // namespace balsorine
