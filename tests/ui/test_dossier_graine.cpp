// SPDX-License-Identifier: GPL-3.0-or-later
// The window's working folder and its seed field: where it works at start,
// the folder chosen later (its lock taken there, a held folder refused),
// and the seed of each execution, shown and replayed by the console.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "commun_ui.h"
#include "engine/noms_fichiers.h"
#include "runs/graine.h"
#include "runs/verrou.h"
#include "ui/dialogue_recherche.h"
#include "ui/dialogue_tri.h"
#include "ui/dossier_travail.h"

using namespace balsorine;
using namespace balsorine::test;
namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::set<std::string> Noms(const fs::path& d) {
  std::set<std::string> n;
  for (const auto& e : fs::directory_iterator(d)) n.insert(e.path().filename().string());
  return n;
}

class DossierGraine : public FenetreTest {
 protected:
  QLineEdit* Graine() { return f->findChild<QLineEdit*>("EditGraine"); }
  QLabel* Entete() { return f->findChild<QLabel*>("EnteteExecution"); }
  QLabel* Message() { return f->findChild<QLabel*>("PanneauMessage"); }
};

}  // namespace

TEST(ArgumentsFenetre, LigneDeCommande) {
  struct Cas {
    std::vector<std::string> mots;
    bool aide, version;
    const char* dossier;  // nullptr: none
    std::vector<std::string> fichiers;
    bool refus;
  };
  const Cas cas[] = {
      {{}, false, false, nullptr, {}, false},
      {{"--help"}, true, false, nullptr, {}, false},
      {{"-h"}, true, false, nullptr, {}, false},
      {{"r.csv", "--aide"}, true, false, nullptr, {"r.csv"}, false},
      {{"--version"}, false, true, nullptr, {}, false},
      {{"--dossier", "d", "a.csv", "b.csv"}, false, false, "d", {"a.csv", "b.csv"}, false},
      {{"--dossier=e"}, false, false, "e", {}, false},
      {{"--dossier"}, false, false, nullptr, {}, true},
      {{"--dossier="}, false, false, nullptr, {}, true},
      // The toolkit's options stay its own; after "--" everything is a file.
      {{"-style", "--", "--help", "-x.csv"}, false, false, nullptr, {"--help", "-x.csv"}, false},
  };
  for (const Cas& c : cas) {
    const ArgumentsFenetre a = LireArgumentsFenetre(c.mots);
    SCOPED_TRACE(::testing::PrintToString(c.mots));
    EXPECT_EQ(a.Aide, c.aide);
    EXPECT_EQ(a.Version, c.version);
    EXPECT_EQ(a.Dossier.has_value(), c.dossier != nullptr);
    if (c.dossier && a.Dossier) {
      EXPECT_EQ(a.Dossier->string(), c.dossier);
    }
    EXPECT_EQ(a.Fichiers, c.fichiers);
    EXPECT_EQ(a.Refus.has_value(), c.refus);
  }
}

// What the program answers with no screen at all, as a process: French,
// never the toolkit's English abort.
TEST(ArgumentsFenetre, SansEcranEnFrancais) {
  DossierTemporaire d;
  struct Cas {
    const char* arguments;
    int statut;
    const char* sortie;   // found in standard output
    const char* erreurs;  // found in standard error
  };
  const Cas cas[] = {
      {"--help", 0, "Utilisation : balsorine [--dossier DOSSIER]", ""},
      {"-h", 0, "--dossier DOSSIER", ""},
      {"--version", 0, "balsorine ", ""},
      {"", 1, "", "aucun écran"},
      {"--dossier", 1, "", "L'option --dossier attend un nom de dossier."},
      // A screen named that does not answer: French too, not the toolkit's
      // English abort.
      {"DISPLAY=:9876", 1, "", "l'écran (DISPLAY=:9876) ne répond pas"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.arguments);
    const fs::path sortie = d.Chemin() / "sortie", erreurs = d.Chemin() / "erreurs";
    const std::string arguments = c.arguments;
    const bool ecran = arguments.starts_with("DISPLAY=");
    const std::string cmd = "cd " + Quote(d.Chemin().string()) +
                            " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANG=C LC_ALL=C " +
                            (ecran ? arguments + " " + Quote(BALSORINE_FENETRE) : Quote(BALSORINE_FENETRE) + " " + arguments) +
                            " >" + Quote(sortie.string()) + " 2>" + Quote(erreurs.string()) + " </dev/null";
    const int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st)) << cmd;
    EXPECT_EQ(WEXITSTATUS(st), c.statut);
    const std::string o = LireOctets(sortie), e = LireOctets(erreurs);
    EXPECT_NE(o.find(c.sortie), std::string::npos) << o;
    EXPECT_NE(e.find(c.erreurs), std::string::npos) << e;
    if (c.statut == 0) {
      EXPECT_EQ(e, "");
    }
    // Nothing is written in the folder it was started in.
    EXPECT_EQ(Noms(d.Chemin()), (std::set<std::string>{"erreurs", "sortie"}));
  }
}

TEST(ArgumentsFenetre, DossierDeDepart) {
  DossierTemporaire d;
  const fs::path maison = d.Chemin() / "maison";
  fs::create_directories(maison / "projet");
  // The home folder itself, reached by another path, counts as home.
  fs::create_directory_symlink(maison, d.Chemin() / "lien");
  EXPECT_EQ(DossierDeDepart(std::nullopt, maison, maison), maison / "Balsorine");
  EXPECT_EQ(DossierDeDepart(std::nullopt, d.Chemin() / "lien", maison), maison / "Balsorine");
  EXPECT_EQ(DossierDeDepart(std::nullopt, "/", maison), maison / "Balsorine");
  EXPECT_EQ(DossierDeDepart(std::nullopt, maison / "projet", maison), maison / "projet");
  EXPECT_EQ(DossierDeDepart(fs::path("ailleurs"), maison, maison), fs::path("ailleurs"));
  EXPECT_EQ(DossierDeDepart(std::nullopt, maison, fs::path()), maison);
  // Made when missing; a file in its place is refused, naming it.
  EXPECT_FALSE(PreparerDossierTravail(maison / "Balsorine"));
  EXPECT_TRUE(fs::is_directory(maison / "Balsorine"));
  { std::ofstream(maison / "fichier") << "x"; }
  const auto refus = PreparerDossierTravail(maison / "fichier");
  ASSERT_TRUE(refus);
  EXPECT_NE(refus->find((maison / "fichier").string()), std::string::npos) << *refus;
}

// The seed shown after a window's execution makes, through the console
// command shown with it, the same files byte for byte.
TEST_F(DossierGraine, LaGraineMontreeRejoueLExecutionALaConsole) {
  ASSERT_NE(Graine(), nullptr);
  ASSERT_NE(Entete(), nullptr);
  EXPECT_FALSE(Entete()->isVisible());
  struct Cas {
    const char* champ;
    int ordre;
    bool trace;
  };
  const Cas cas[] = {{"3141592653", 2, true}, {"", 0, false}};
  int i = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.champ);
    // Without a seed in the field the window draws one (here the tests'
    // fixed seed stands for the clock) and shows it all the same.
    if (!*c.champ) FixerGraine(std::nullopt);
    Graine()->setText(c.champ);
    Surveillance fermerTri([this] {
      if (!ui.Form10->isVisible()) return false;
      ui.Form10->Button1->click();
      return true;
    });
    Executer(250, c.trace, c.ordre);
    ASSERT_TRUE(ui.BitBtn6->isEnabled()) << boites.Messages.join("\n").toStdString();
    ASSERT_TRUE(f->DerniereGraine());
    const uint32_t graine = *f->DerniereGraine();
    if (*c.champ) {
      EXPECT_EQ(graine, 3141592653u);
    }
    const QString g = QString::number(graine);
    EXPECT_TRUE(Entete()->isVisible());
    EXPECT_TRUE(Entete()->text().contains("Graine de cette exécution : " + g + " ")) << Entete()->text().toStdString();
    EXPECT_TRUE(Message()->toolTip().contains("graine " + g)) << Message()->toolTip().toStdString();
    const QString commande = Entete()->text().section(QStringLiteral("pour la refaire : "), 1);
    ASSERT_TRUE(commande.startsWith("balsorine-cli --graine " + g + " ")) << commande.toStdString();
    // The seed is the window's, never written in the files.
    for (const char* nom : {NomDonnees, NomTraceExecution, NomNotes})
      EXPECT_EQ(LireOctets(dossier / nom).find(g.toStdString()), std::string::npos) << nom;

    const fs::path console = dossier.Chemin() / ("console" + std::to_string(++i));
    const std::string cmd = Quote(BALSORINE_CLI) + commande.mid(QStringLiteral("balsorine-cli").size()).toStdString() +
                            " --silencieux --dossier " + Quote(console.string()) + " >/dev/null 2>&1 </dev/null";
    const int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
    for (const char* nom : {NomDonnees, NomTraceExecution, NomNotes, NomFichierBlocs})
      EXPECT_TRUE(LireOctets(dossier / nom) == LireOctets(console / nom)) << nom << " : " << cmd;
  }
}

TEST_F(DossierGraine, GraineRefuseeRienNeTourne) {
  Graine()->setText("douze");
  ui.PageControl1->setCurrentWidget(ui.TabSheet2);
  Executer(30);
  EXPECT_EQ(boites.Messages, QStringList(MessageGraine));
  EXPECT_EQ(ui.PageControl1->currentWidget(), ui.TabSheet6);
  EXPECT_TRUE(Graine()->hasFocus());
  EXPECT_EQ(Graine()->selectedText(), "douze");
  EXPECT_FALSE(fs::exists(dossier / NomDonnees));
  EXPECT_FALSE(f->DerniereGraine());
}

// A folder that another program holds is told at start, with what the
// window can do; once let go, the window works there.
TEST_F(DossierGraine, DossierOccupeAuDepartDitQuoiFaire) {
  const fs::path d = dossier.Chemin() / "pris";
  fs::create_directory(d);
  auto autre = std::make_unique<VerrouDossier>();
  ASSERT_TRUE(autre->Prendre(d)) << autre->Message();
  f->OuvrirDossier(d);
  ASSERT_EQ(boites.Messages.size(), 1);
  const QString m = boites.Messages[0];
  EXPECT_TRUE(m.contains("« " + QString::fromStdString(fs::canonical(d).string()) + " »")) << m.toStdString();
  EXPECT_TRUE(m.contains("déjà utilisé")) << m.toStdString();
  EXPECT_TRUE(m.contains("« Dossier de travail… »")) << m.toStdString();
  EXPECT_TRUE(m.contains("fermez l'autre fenêtre")) << m.toStdString();
  EXPECT_EQ(Etat.Dossier, fs::canonical(d));
  EXPECT_TRUE(f->windowTitle().endsWith(QString::fromStdString(fs::canonical(d).string())));
  // The other program gone, the next run takes the folder and works in it.
  autre.reset();
  boites.Messages.clear();
  Executer(20);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  EXPECT_TRUE(fs::exists(d / NomDonnees));
  VerrouDossier sonde;
  EXPECT_FALSE(sonde.Prendre(d));
}

// A folder that cannot be made or locked is told at start too, once, with
// the way out.
TEST_F(DossierGraine, DossierInutilisableAuDepart) {
  { std::ofstream(dossier / "fichier") << "x"; }
  const fs::path sousUnFichier = dossier / "fichier" / "Balsorine";
  const fs::path lecture = dossier.Chemin() / "lecture";
  fs::create_directory(lecture);
  fs::permissions(lecture, fs::perms::owner_read | fs::perms::owner_exec);
  struct Cas {
    fs::path chemin;
    const char* message;
  } cas[] = {{sousUnFichier, "ne peut pas être créé"}, {lecture, "ne peut pas être verrouillé"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.chemin.string());
    // Root writes everywhere: a folder without writing is no obstacle.
    if (c.chemin == lecture && ::geteuid() == 0) continue;
    boites.Messages.clear();
    f->OuvrirDossier(c.chemin);
    ASSERT_EQ(boites.Messages.size(), 1) << boites.Messages.join("\n").toStdString();
    EXPECT_TRUE(boites.Messages[0].contains(c.message)) << boites.Messages[0].toStdString();
    EXPECT_TRUE(boites.Messages[0].contains("« Dossier de travail… »")) << boites.Messages[0].toStdString();
    EXPECT_EQ(Message()->toolTip(), "Dossier de travail inutilisable");
  }
  fs::permissions(lecture, fs::perms::owner_all);
}

TEST_F(DossierGraine, DossierDeTravailChoisi) {
  f->OuvrirDossier(dossier.Chemin());
  ASSERT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  Executer(30);
  ASSERT_TRUE(ui.BitBtn6->isEnabled());
  const std::set<std::string> avant = Noms(dossier.Chemin());

  // A folder that another program holds: refused with the lock's message,
  // the window stays where it was, its runs still offered.
  const fs::path pris = dossier.Chemin() / "pris";
  fs::create_directory(pris);
  VerrouDossier autre;
  ASSERT_TRUE(autre.Prendre(pris));
  int demandes = 0;
  fs::path choix = pris;
  f->DemanderDossier = [&](QWidget*, const fs::path& depart) -> std::optional<fs::path> {
    ++demandes;
    EXPECT_EQ(depart, Etat.Dossier);
    if (choix.empty()) return std::nullopt;
    return choix;
  };
  auto* bouton = f->findChild<QPushButton*>("BoutonDossier");
  ASSERT_NE(bouton, nullptr);
  EXPECT_EQ(bouton->text(), "Dossier de travail…");
  bouton->click();
  Traiter();
  EXPECT_EQ(demandes, 1);
  ASSERT_EQ(boites.Messages.size(), 1);
  EXPECT_TRUE(boites.Messages[0].contains("déjà utilisé")) << boites.Messages[0].toStdString();
  EXPECT_TRUE(boites.Messages[0].contains("reste")) << boites.Messages[0].toStdString();
  EXPECT_EQ(Etat.Dossier, fs::canonical(dossier.Chemin()));
  EXPECT_TRUE(ui.BitBtn6->isEnabled());
  EXPECT_TRUE(Noms(pris).empty());  // nothing written in the refused folder
  {
    VerrouDossier sonde;  // the old folder is still the window's
    EXPECT_FALSE(sonde.Prendre(dossier.Chemin()));
  }

  // Cancelled: nothing changes.
  boites.Messages.clear();
  choix.clear();
  bouton->click();
  Traiter();
  EXPECT_TRUE(boites.Messages.isEmpty());
  EXPECT_EQ(Etat.Dossier, fs::canonical(dossier.Chemin()));

  // A new folder, made when missing: the engine starts afresh there, as at
  // start-up, and the old folder is let go untouched.
  choix = dossier.Chemin() / "nouveau" / "sous";
  bouton->click();
  Traiter();
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  EXPECT_EQ(Etat.Dossier, fs::canonical(choix));
  EXPECT_TRUE(f->windowTitle().endsWith(QString::fromStdString(fs::canonical(choix).string())));
  EXPECT_EQ(f->findChild<QLabel*>("LabelDossier")->text(), QString::fromStdString(fs::canonical(choix).string()));
  EXPECT_FALSE(ui.BitBtn6->isEnabled());
  EXPECT_FALSE(ui.BitBtn7->isEnabled());
  EXPECT_FALSE(ui.BitBtn8->isEnabled());
  EXPECT_TRUE(ui.RichEdit1->toPlainText().isEmpty());
  {
    VerrouDossier sonde;
    EXPECT_TRUE(sonde.Prendre(dossier.Chemin()));
  }
  {
    VerrouDossier sonde;
    EXPECT_FALSE(sonde.Prendre(choix));
  }
  Executer(30);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  EXPECT_TRUE(fs::exists(choix / NomDonnees));
  EXPECT_TRUE(ui.BitBtn6->isEnabled());
  auto sans = [](std::set<std::string> n) {
    n.erase("pris");
    n.erase("nouveau");
    return n;
  };
  EXPECT_EQ(sans(Noms(dossier.Chemin())), sans(avant));
}

// Ctrl+F on a tab without text opens nothing and says why.
TEST_F(DossierGraine, ChercherSurUnOngletSansTexte) {
  for (QWidget* onglet : {ui.TabSheet1, ui.TabSheet6, ui.TabSheet7, ui.TabSheet8}) {
    ui.PageControl1->setCurrentWidget(onglet);
    f->activateWindow();
    Traiter();
    QTest::keyClick(f.get(), Qt::Key_F, Qt::ControlModifier);
    Traiter();
    EXPECT_FALSE(ui.FindDialog1->isVisible()) << onglet->objectName().toStdString();
    EXPECT_TRUE(Message()->toolTip().startsWith("Rien à chercher dans l'onglet « ")) << Message()->toolTip().toStdString();
  }
  ui.PageControl1->setCurrentWidget(ui.TabSheet2);
  f->activateWindow();
  Traiter();
  QTest::keyClick(f.get(), Qt::Key_F, Qt::ControlModifier);
  Traiter();
  EXPECT_TRUE(ui.FindDialog1->isVisible());
  ui.FindDialog1->close();
}

// An execution that stops fatally (the intervals of a server overflow), then
// a new one: it starts anew, and its files are those of the console.
TEST_F(DossierGraine, ApresUnArretUneExecutionRepartDeZero) {
  Surveillance fermerTri([this] {
    if (ui.Form10->isVisible()) ui.Form10->Button1->click();
    return false;
  });
  Graine()->setText("1");
  Executer(1200, false, 2);
  ASSERT_EQ(boites.Messages, QStringList("max d'intervalles dépassé!!!"));
  EXPECT_EQ(Message()->toolTip(), "Exécution arrêtée : max d'intervalles dépassé!!!");
  EXPECT_FALSE(ui.BitBtn6->isEnabled());
  EXPECT_FALSE(ui.BitBtn7->isEnabled());
  EXPECT_TRUE(ui.BitBtn2->isEnabled());
  // The data file is there, as the stopped run left it.
  ui.PageControl1->setCurrentWidget(ui.TabSheet3);
  Traiter();
  EXPECT_EQ(TexteBoite(ui.RichEdit2), TexteDeFichier(LireOctets(dossier / NomDonnees)));

  boites.Messages.clear();
  Graine()->setText("5");
  Executer(300, true, 0);
  ASSERT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  EXPECT_TRUE(ui.BitBtn6->isEnabled());
  const fs::path console = dossier.Chemin() / "console";
  const std::string cmd = Quote(BALSORINE_CLI) + " --graine 5 --cles 300 --trace --silencieux --dossier " +
                          Quote(console.string()) + " executer >/dev/null 2>&1 </dev/null";
  const int st = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
  for (const char* nom : {NomDonnees, NomTraceExecution, NomNotes, NomFichierBlocs})
    EXPECT_TRUE(LireOctets(dossier / nom) == LireOctets(console / nom)) << nom;
}
