// The sort dialog: shown modally by the execution run when the keys are to
// be inserted in order. Its activation sorts "d_fdon1.pas" in place, the
// bar advancing once per merged line; the user then closes it with
// "Fermer" (or the close box).
#pragma once

#include <QDialog>

#include <exception>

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

  // Shows the dialog modally; returns when the user has closed it. An error
  // of the sort closes the dialog at once and is thrown from here.
  void Montrer();

  QProgressBar* ProgressBar1;
  QLabel* Label1;
  QLabel* Label2;
  QPushButton* Button1;

  void FormActivate();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  std::exception_ptr erreur_;
};

}  // namespace balsorine
