// Balsorine: the simulator in its main window.
#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "balsorine/version.h"

#include "ui/fenetre_principale.h"
#include "ui/fenetre_resultats.h"
#include "ui/traductions.h"

int main(int argc, char** argv) {
  // Answered before the toolkit starts, so that it needs no screen.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("balsorine %s\n", balsorine::VersionBalsorine);
    return 0;
  }
  // Past a file-size limit a write fails with its error, reported in a box,
  // instead of the signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Balsorine"));
  QApplication::setApplicationVersion(QString::fromLatin1(balsorine::VersionBalsorine));
  // The desktop entry of the installed program, for the window's icon and
  // grouping under Wayland.
  QGuiApplication::setDesktopFileName(QStringLiteral("balsorine"));
  balsorine::InstallerTraductionsQt(&application);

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
