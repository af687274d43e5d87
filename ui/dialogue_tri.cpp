#include "ui/dialogue_tri.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

#include "engine/etat.h"
#include "tri/tri.h"

namespace balsorine {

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

void TForm10::FormActivate() {
  setWindowTitle(QStringLiteral("Tri du fichier généré."));
  Label2->setText(QString::number(Etat.Reglages.NbClesGenerees));
  Label2->adjustSize();
  ProgressBar1->setRange(0, Etat.Reglages.NbClesGenerees);
  ProgressBar1->setValue(0);
  TrierFichier([this] { ProgressBar1->setValue(ProgressBar1->value() + 1); });
}

void TForm10::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  try {
    FormActivate();
  } catch (...) {
    // No exception may cross the toolkit's event dispatch: keep it for
    // Montrer, and close the dialog as soon as its loop runs.
    erreur_ = std::current_exception();
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
  }
}

void TForm10::Montrer() {
  erreur_ = nullptr;
  exec();
  if (erreur_) std::rethrow_exception(std::exchange(erreur_, nullptr));
}

}  // namespace balsorine
