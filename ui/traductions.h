// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts (standard buttons, the file and print dialogs) in French,
// whatever the user's locale: the whole interface of the program is French.
#pragma once

class QObject;
class QTranslator;

namespace balsorine {

// Installs Qt's French translations from the folder of Qt's translations;
// returns the translator installed (owned by parent), or none when the
// translations are not installed (Qt's texts then stay in English).
QTranslator* InstallerTraductionsQt(QObject* parent);

}  // namespace balsorine
