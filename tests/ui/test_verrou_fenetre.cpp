// SPDX-License-Identifier: GPL-3.0-or-later
// The window and the lock of its working folder: a folder that another
// process holds is refused with an error box and nothing is run or written;
// once taken, the window keeps the folder until it is closed.
#include <QPushButton>
#include <QTabWidget>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "commun_ui.h"
#include "engine/noms_fichiers.h"
#include "runs/verrou.h"

using namespace balsorine;
using namespace balsorine::test;
namespace fs = std::filesystem;

namespace {

// Another process that tries to lock a folder and, when it could, holds it
// until it is let go.
class Detenteur {
 public:
  explicit Detenteur(const fs::path& dossier) {
    const std::string chemin = dossier.string();
    int etat[2], fin[2];
    if (::pipe(etat) != 0 || ::pipe(fin) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(etat[0]);
      ::close(fin[1]);
      const int fd = ::open(chemin.c_str(), O_RDONLY | O_DIRECTORY);
      const char tenu = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
      (void)!::write(etat[1], &tenu, 1);
      char c;
      while (::read(fin[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(etat[1]);
    ::close(fin[0]);
    char c = '0';
    tenu_ = ::read(etat[0], &c, 1) == 1 && c == '1';
    ::close(etat[0]);
    fin_ = fin[1];
  }
  ~Detenteur() { Lacher(); }
  Detenteur(const Detenteur&) = delete;
  Detenteur& operator=(const Detenteur&) = delete;

  bool Tenu() const { return tenu_; }
  void Lacher() {
    if (fin_ >= 0) ::close(fin_);
    fin_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int fin_ = -1;
  bool tenu_ = false;
};

std::set<std::string> Noms(const fs::path& d) {
  std::set<std::string> n;
  for (const auto& e : fs::directory_iterator(d)) n.insert(e.path().filename().string());
  return n;
}

class VerrouFenetre : public FenetreTest {};

}  // namespace

TEST_F(VerrouFenetre, DossierTenuAilleursRefuseSansRienEcrire) {
  const QString nomme = QStringLiteral("« %1 »").arg(QString::fromStdString(fs::canonical(dossier.Chemin()).string()));
  struct Cas {
    const char* nom;
    std::function<void()> geste;
  };
  const Cas cas[] = {
      {"Exécuter", [this] { Executer(30); }},
      {"Clients/serveurs", [this] { ui.PageControl1->setCurrentWidget(ui.TabSheet4); }},
  };
  Detenteur autre(dossier.Chemin());
  ASSERT_TRUE(autre.Tenu());
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    boites.Messages.clear();
    ui.PageControl1->setCurrentWidget(ui.TabSheet1);
    ui.RichEdit1->setPlainText("avant");
    c.geste();
    Traiter();
    ASSERT_EQ(boites.Messages.size(), 1);
    EXPECT_TRUE(boites.Messages[0].contains(nomme)) << boites.Messages[0].toStdString();
    EXPECT_TRUE(boites.Messages[0].contains(QStringLiteral("déjà utilisé"))) << boites.Messages[0].toStdString();
    // No run: nothing written, the boxes and the buttons as they were.
    EXPECT_EQ(Noms(dossier.Chemin()), std::set<std::string>{});
    EXPECT_EQ(ui.RichEdit1->toPlainText(), "avant");
    EXPECT_FALSE(ui.BitBtn6->isEnabled());
    EXPECT_FALSE(f->RunEnCours());
  }

  // The other process gone, the same click runs.
  autre.Lacher();
  boites.Messages.clear();
  Executer(30);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  EXPECT_TRUE(fs::exists(dossier / NomDonnees));
  EXPECT_TRUE(ui.BitBtn6->isEnabled());
}

TEST_F(VerrouFenetre, LaFenetreGardeSonDossierJusquASaFermeture) {
  {
    Detenteur avant(dossier.Chemin());  // nothing is held before the first run
    EXPECT_TRUE(avant.Tenu());
  }
  Executer(30);
  ASSERT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  // Between the runs and after them, the folder stays the window's.
  EXPECT_FALSE(Detenteur(dossier.Chemin()).Tenu());
  f->BitBtn6Click();
  Traiter();
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  EXPECT_FALSE(Detenteur(dossier.Chemin()).Tenu());
  f.reset();
  EXPECT_TRUE(Detenteur(dossier.Chemin()).Tenu());
}
