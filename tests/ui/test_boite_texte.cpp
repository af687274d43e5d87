// The text boxes: the files' bytes as text, and the load in slices.
#include <QKeyEvent>
#include <QTextBlock>

#include "commun_ui.h"

using namespace balsorine;
using namespace balsorine::test;

TEST(TexteDeFichier, LignesEtWindows1252) {
  const std::pair<std::string, QString> cas[] = {
      {"", ""},
      {"a\r\nb\r\n", "a\nb"},
      {"a\r\nb", "a\nb"},
      {"a\nb\n", "a\nb"},
      {"a\r\n\r\nb\r\n", "a\n\nb"},
      {"\r\n", ""},
      {"Cl\xE9 ins\xE9r\xE9" "e \x80 \x9C", QString::fromUtf8("Clé insérée € œ")},
      {"a\rb\r\n", "a\rb"},
  };
  for (const auto& [octets, texte] : cas) EXPECT_EQ(TexteDeFichier(octets), texte) << octets;
}

namespace {

std::string GrandFichier(int lignes, QString& attendu) {
  std::string o;
  QStringList l;
  for (int i = 0; i < lignes; ++i) {
    // Some empty lines, one of them on the edge of the first slice.
    const bool vide = i % 97 == 0 || i == BoiteTexte::LignesImmediates - 1;
    o += vide ? std::string() : "ligne " + std::to_string(i) + " cl\xE9";
    o += "\r\n";
    l << (vide ? QString() : QString("ligne %1 clé").arg(i));
  }
  attendu = l.join('\n');
  return o;
}

}  // namespace

TEST(BoiteTexte, GrandFichierChargeParTranches) {
  QString attendu;
  const std::string o = GrandFichier(30000, attendu);
  BoiteTexte b;
  b.resize(600, 300);
  b.show();
  b.setPlainText("avant");
  b.ChargerOctets(o);
  // The first lines at once, the rest while the application is idle.
  EXPECT_TRUE(b.ChargementEnCours());
  EXPECT_EQ(b.blockCount(), BoiteTexte::LignesImmediates);
  EXPECT_EQ(b.document()->findBlockByNumber(1).text(), "ligne 1 clé");
  EXPECT_EQ(b.textCursor().position(), 0);
  while (b.ChargementEnCours()) QCoreApplication::processEvents();
  EXPECT_EQ(b.blockCount(), 30000);
  EXPECT_EQ(b.toPlainText(), attendu);
  EXPECT_EQ(b.textCursor().position(), 0);
}

TEST(BoiteTexte, CompleterViderAjouter) {
  QString attendu;
  const std::string o = GrandFichier(5000, attendu);
  BoiteTexte b;
  b.ChargerOctets(o);
  b.Completer();
  EXPECT_FALSE(b.ChargementEnCours());
  EXPECT_EQ(b.toPlainText(), attendu);

  // Emptying drops what is left of a load.
  b.ChargerOctets(o);
  b.Vider();
  Traiter();
  EXPECT_TRUE(b.toPlainText().isEmpty());

  // Appended lines come after the whole file.
  b.ChargerOctets(o);
  b.AjouterLignes("après");
  EXPECT_EQ(b.toPlainText(), attendu + "\naprès");

  // Selecting everything first takes the whole file in.
  b.ChargerOctets(o);
  QKeyEvent tout(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  QCoreApplication::sendEvent(&b, &tout);
  EXPECT_FALSE(b.ChargementEnCours());
  EXPECT_EQ(b.textCursor().selectedText().size(), attendu.size());

  // Small files, empty lines, an empty file.
  for (const char* petit : {"un\r\ndeux\r\n", "un\r\n\r\n", "\r\n\r\nun", "un\r\ndeux"}) {
    b.ChargerOctets(petit);
    EXPECT_FALSE(b.ChargementEnCours());
    EXPECT_EQ(b.toPlainText(), TexteDeFichier(petit)) << petit;
  }
  b.ChargerOctets("");
  EXPECT_TRUE(b.toPlainText().isEmpty());
}
