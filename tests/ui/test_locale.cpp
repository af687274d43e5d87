// SPDX-License-Identifier: GPL-3.0-or-later
// The window under the French locale of its users: the files its runs
// write are the bytes the console writes with the same seed (reals with a
// point, whatever the C library's locale), and the numbers of its own texts
// are French whatever the locale.
#include <sys/wait.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include <QLocale>
#include <QPushButton>

#include "commun_ui.h"
#include "engine/fichier_texte.h"
#include "ui/nombres.h"

using namespace balsorine;
using namespace balsorine::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* Francaise = "fr_FR.UTF-8";

std::string Quoter(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The French locale in effect for the whole process, as QApplication sets
// it from LANG and LC_ALL; the system's own when it has one, else one built
// with localedef in a folder of the test. Undone at the end.
class LocaleFrancaise {
 public:
  explicit LocaleFrancaise(const fs::path& dossier) {
    const char* avant = std::setlocale(LC_ALL, nullptr);
    ancienne_ = avant ? avant : "C";
    if (std::setlocale(LC_ALL, Francaise)) return;
    const fs::path locales = dossier / "locales";
    fs::create_directories(locales);
    const std::string cmd = "localedef -i fr_FR -f UTF-8 " + Quoter((locales / Francaise).string()) +
                            " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 && !fs::exists(locales / Francaise / "LC_NUMERIC")) return;
    ::setenv("LOCPATH", locales.c_str(), 1);
    locpath_ = true;
    std::setlocale(LC_ALL, Francaise);
  }
  ~LocaleFrancaise() {
    std::setlocale(LC_ALL, ancienne_.c_str());
    if (locpath_) ::unsetenv("LOCPATH");
  }
  // Is the locale in effect, with its decimal comma?
  bool Active() const { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; }

 private:
  std::string ancienne_;
  bool locpath_ = false;
};

using Fichiers = std::map<std::string, std::string>;

Fichiers Lire(const fs::path& dossier, std::initializer_list<const char*> noms) {
  Fichiers f;
  for (const char* n : noms) f[n] = LireOctets(dossier / n);
  return f;
}

// The first line that differs, for a readable report.
std::string PremiereDifference(const std::string& fenetre, const std::string& console) {
  const QStringList a = TexteDeFichier(fenetre).split('\n'), b = TexteDeFichier(console).split('\n');
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const QString la = i < a.size() ? a[i] : QStringLiteral("(fin)"), lb = i < b.size() ? b[i] : QStringLiteral("(fin)");
    if (la != lb)
      return "\n  ligne " + std::to_string(i + 1) + "\n  fenêtre : " + la.toStdString() + "\n  console : " + lb.toStdString();
  }
  return std::string();
}

// Runs the console with the actions in a folder of its own, under the same
// locale.
void Console(const fs::path& dossier, const std::string& actions) {
  const std::string cmd = std::string("LC_ALL=") + Francaise + " LANG=" + Francaise + " " + Quoter(BALSORINE_CLI) +
                          " --graine 20240611 --cles 300 --silencieux --dossier " + Quoter(dossier.string()) + " " +
                          actions + " >/dev/null 2>&1 </dev/null";
  const int st = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
}

}  // namespace

TEST_F(FenetreTest, SousLaLocaleFrancaiseLesMemesOctetsQueLaConsole) {
  LocaleFrancaise locale(dossier.Chemin());
  if (!locale.Active()) GTEST_SKIP() << "aucune locale fr_FR.UTF-8 ne peut être faite ici";

  // The window's three runs, its files taken after each.
  Executer(300);
  ASSERT_TRUE(ui.BitBtn6->isEnabled()) << boites.Messages.join("\n").toStdString();
  const Fichiers execution = Lire(dossier.Chemin(), {"d_fdon1.pas", "d_fres.pas", "d_notes.pas", "fichier.pas"});
  f->BitBtn6Click();
  Traiter();
  const Fichiers recherche = Lire(dossier.Chemin(), {"d_frech.pas", "d_notes.pas"});
  f->BitBtn7Click();
  Traiter();
  const Fichiers convergence = Lire(dossier.Chemin(), {"d_fres.pas", "d_notes.pas", "fichier.pas"});
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  // The notes hold reals: a loading and an average.
  EXPECT_NE(execution.at("d_notes.pas").find("Chargement des serveurs : "), std::string::npos);

  const fs::path console = dossier.Chemin() / "console";
  struct Cas {
    const char* actions;
    const Fichiers* fenetre;
  };
  const Cas cas[] = {{"executer", &execution},
                     {"executer verifier", &recherche},
                     {"executer verifier convergence", &convergence}};
  int i = 0;
  for (const Cas& c : cas) {
    const fs::path d = console / std::to_string(++i);
    Console(d, c.actions);
    Fichiers attendus;
    for (const auto& [nom, octets] : *c.fenetre) attendus[nom] = LireOctets(d / nom);
    for (const auto& [nom, octets] : *c.fenetre)
      EXPECT_TRUE(octets == attendus.at(nom)) << c.actions << " : " << nom << PremiereDifference(octets, attendus.at(nom));
  }
}

// The numbers of the interface's own texts are French whatever the
// locale: a decimal comma, no thousands separator, the file's rounding.
TEST(NombresInterface, FrancaisQuelleQueSoitLaLocale) {
  const QLocale avant;
  for (const QLocale& l : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                           QLocale(QLocale::French, QLocale::France)}) {
    QLocale::setDefault(l);
    SCOPED_TRACE(l.name().toStdString());
    const struct {
      double v;
      const char* texte;
    } cas[] = {{69.444, "69,44"}, {70.7751, "70,78"}, {1500, "1500,00"}, {0, "0,00"}, {100.0 / 3, "33,33"}};
    for (const auto& c : cas) {
      EXPECT_EQ(TexteReel(c.v), c.texte) << c.v;
      // The same figure as the files write, but for the comma.
      EXPECT_EQ(TexteReel(c.v).replace(',', '.').toStdString(), Reel(c.v, 0));
    }
    EXPECT_EQ(TextePourcentage(69.444), QStringLiteral("69,44\u00a0%"));
    EXPECT_EQ(LocaleInterface().toString(1500.0, 'f', 0), "1500");
    EXPECT_EQ(LocaleInterface().toString(2.5, 'f', 1), "2,5");
  }
  QLocale::setDefault(avant);
}
