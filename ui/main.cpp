// Balsorine: the simulator in its main window.
#include <QApplication>

#include <csignal>

#include "ui/fenetre_principale.h"
#include "ui/traductions.h"

int main(int argc, char** argv) {
  // Past a file-size limit a write fails with its error, reported in a box,
  // instead of the signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Balsorine"));
  balsorine::InstallerTraductionsQt(&application);

  // The main window first; it creates the range-query dialog, then the sort
  // dialog, both hidden until a run shows them.
  balsorine::TForm1 Form1;
  Form1.show();
  return application.exec();
}
