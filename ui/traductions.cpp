// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/traductions.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace balsorine {

QTranslator* InstallerTraductionsQt(QObject* parent) {
  auto* traducteur = new QTranslator(parent);
  // "qtbase_fr" holds the texts of the widgets and of the dialogs; the
  // French locale is named, not taken from the environment.
  if (!traducteur->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(traducteur)) {
    delete traducteur;
    return nullptr;
  }
  return traducteur;
}

}  // namespace balsorine
