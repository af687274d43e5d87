// Balsorine: the simulator in its main window.
#include <QApplication>

#include <csignal>

#include "ui/fenetre_principale.h"
#include "ui/fenetre_resultats.h"

int main(int argc, char** argv) {
  // Past a file-size limit a write fails with its error, reported in a box,
  // instead of the signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Balsorine"));

  // The main window first; it creates the range-query dialog, then the sort
  // dialog, both hidden until a run shows them.
  balsorine::TForm1 Form1;
  Form1.show();
  // Each file named on the command line: the results of an experiment, each
  // in a window of its own over the main window.
  for (const QString& a : QApplication::arguments().mid(1))
    if (!a.startsWith(QLatin1Char('-'))) balsorine::OuvrirResultats(&Form1, a);
  return application.exec();
}
