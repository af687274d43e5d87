// SPDX-License-Identifier: GPL-3.0-or-later
// The range-query dialog: two keys typed as "key1-key2" and the client of
// the query. Created hidden at start-up and reused, so the field and the
// client keep what the user left in them.
//
// Accepted: Etat.CleDebut and Etat.CleFin hold the two keys, and
// Etat.RequeteAnnulee is false. "Annuler", Escape and the close box leave
// Etat.RequeteAnnulee set and the keys of the last accepted query.
#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace balsorine {

// The range-query dialog.
class TForm13 : public QDialog {
 public:
  explicit TForm13(QWidget* parent = nullptr);

  // Its place over the main window (frame to frame), and on the screen
  // when it has no window to open over.
  static constexpr QPoint PlaceDansLaFenetre{304, 169};

  // The chosen client, 1 to 4.
  int Client() const;
  bool RequeteValidee() const { return RequeteValidee_; }

  QLineEdit* Edit1;  // the two keys, "key1-key2"
  QLabel* Label1;  // "Clé1  -  Clé2"
  QGroupBox* RadioGroup1;  // the client of the query
  QButtonGroup* ItemsClients;
  QPushButton* Button1;  // "Ok"
  QPushButton* Button2;  // "Annuler"

  void FormActivate();
  void Button1Click();
  void Button2Click();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int resultat) override;
  // The dialog sees each key before the focused control.
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void FormClose();
  // Enter acts as "Ok", Escape cancels; true when the key was taken.
  bool FormKeyDown(int touche);
  bool RequeteValidee_ = false;
};

}  // namespace balsorine
