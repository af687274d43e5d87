// SPDX-License-Identifier: GPL-3.0-or-later
// Balsorine: the simulator in its main window.
#include <QApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "balsorine/version.h"

#include "ui/dossier_travail.h"
#include "ui/fenetre_principale.h"
#include "ui/fenetre_resultats.h"
#include "ui/traductions.h"

namespace {

// Is there a screen for the toolkit's default platform? Without one the
// toolkit would abort with a message in English.
bool EcranDisponible() {
#if defined(__unix__) && !defined(__APPLE__)
  const auto donne = [](const char* nom) {
    const char* v = std::getenv(nom);
    return v && *v;
  };
  return donne("DISPLAY") || donne("WAYLAND_DISPLAY") || donne("QT_QPA_PLATFORM");
#else
  return true;
#endif
}

// While the toolkit starts: its messages about the screen are in English,
// and the last one ends the program. They are kept back, and a screen that
// does not answer is said in French.
void MessagesDuDemarrage(QtMsgType type, const QMessageLogContext& contexte, const QString& texte) {
  if (type == QtFatalMsg) {
    const char* ecran = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "balsorine : la fenêtre ne peut pas s'ouvrir : l'écran (DISPLAY=%s) ne répond pas ou aucun greffon "
                 "d'affichage de Qt ne convient.\n"
                 "La console balsorine-cli fait les mêmes exécutions sans écran (balsorine-cli --aide).\n",
                 ecran && *ecran ? ecran : "");
    std::_Exit(1);
  }
  const bool ecran = contexte.category && std::strncmp(contexte.category, "qt.qpa", 6) == 0;
  if (!ecran) std::fprintf(stderr, "%s\n", texte.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  // The options of the program are answered before the toolkit starts, so
  // that they need no screen.
  const balsorine::ArgumentsFenetre arguments =
      balsorine::LireArgumentsFenetre(std::vector<std::string>(argv + 1, argv + argc));
  if (arguments.Aide) {
    std::fputs(balsorine::TexteAideFenetre().c_str(), stdout);
    return 0;
  }
  if (arguments.Version) {
    std::printf("balsorine %s\n", balsorine::VersionBalsorine);
    return 0;
  }
  if (arguments.Refus) {
    std::fprintf(stderr, "balsorine : %s\nbalsorine --aide donne l'utilisation.\n", arguments.Refus->c_str());
    return 1;
  }
  if (!EcranDisponible()) {
    std::fputs("balsorine : aucun écran (ni DISPLAY ni WAYLAND_DISPLAY) : la fenêtre ne peut pas s'ouvrir.\n"
               "La console balsorine-cli fait les mêmes exécutions sans écran (balsorine-cli --aide).\n",
               stderr);
    return 1;
  }
  // Past a file-size limit a write fails with its error, reported in a box,
  // instead of the signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  qInstallMessageHandler(MessagesDuDemarrage);
  QApplication application(argc, argv);
  qInstallMessageHandler(nullptr);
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
  // The working folder, its lock taken now: a folder that another window
  // holds is told at once, over the shown window.
  std::error_code ec;
  std::filesystem::path courant = std::filesystem::current_path(ec);
  if (ec) courant = ".";
  const QString maison = QDir::homePath();
  const std::filesystem::path dossier = balsorine::DossierDeDepart(
      arguments.Dossier, courant, maison == QDir::rootPath() ? std::filesystem::path() : std::filesystem::path(maison.toStdString()));
  Form1.OuvrirDossier(dossier);
  // Each file named on the command line (the toolkit's options taken out):
  // the results of an experiment, each in a window of its own over the main
  // window.
  std::vector<std::string> restants;
  for (const QString& a : QApplication::arguments().mid(1)) restants.push_back(a.toStdString());
  for (const std::string& f : balsorine::LireArgumentsFenetre(restants).Fichiers)
    balsorine::OuvrirResultats(&Form1, QString::fromStdString(f));
  return application.exec();
}
