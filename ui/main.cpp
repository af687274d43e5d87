// Balsorine: the simulator in its main window.
#include <QApplication>

#include "ui/fenetre_principale.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Balsorine"));

  // The main window first; it creates the range-query dialog, then the sort
  // dialog, both hidden until a run shows them.
  balsorine::TForm1 Form1;
  Form1.show();
  return application.exec();
}
