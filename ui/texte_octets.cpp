// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/texte_octets.h"

#include <QChar>
#include <QString>

#include "engine/codage.h"

namespace balsorine {

// Converts between the toolkit's strings and one-byte text: to bytes by way of UTF-8, back to
// characters by direct look-up in the shared tables, and for a search pattern by scanning those
// tables backwards, which can fail.
std::string EnOctets(const QString& texte) {
  const QByteArray utf8 = texte.toUtf8();
  std::string octets;
  octets.reserve(static_cast<size_t>(utf8.size()));
  VersCp1252(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), octets);
  return octets;
}

QString Caracteres(std::string_view octets) {
  const TablesOctets& t = Tables();
  QString s(static_cast<qsizetype>(octets.size()), Qt::Uninitialized);
  QChar* d = s.data();
  for (size_t i = 0; i < octets.size(); ++i) d[i] = QChar(t.unicode[Octet(octets[i])]);
  return s;
}

bool MotifEnOctets(const QString& texte, bool respecterCasse, std::string& motif) {
  const TablesOctets& t = Tables();
  motif.clear();
  for (const QChar c : texte) {
    const char16_t cle = respecterCasse ? c.unicode() : c.toCaseFolded().unicode();
    int trouve = -1;
    // Without regard to case, the pattern receives t.sansCasse of the matching byte, not the byte
    // itself.
    for (int b = 0; b < 256 && trouve < 0; ++b)
      if ((respecterCasse ? t.unicode[b] : t.plie[b]) == cle) trouve = respecterCasse ? b : t.sansCasse[b];
    // The pattern may already hold the earlier characters.
    if (trouve < 0) return false;
    motif.push_back(static_cast<char>(trouve));
  }
  return true;
}

}  // namespace balsorine
