// SPDX-License-Identifier: GPL-3.0-or-later
// balsorine-captures DOSSIER [RESULTATS.csv [ETUDE.csv]]: the pictures of the window
// for the documents (docs/premiers-pas.md), made from fixed seeds so that
// the same window gives the same pictures. Each picture is the window's own
// rendering (QWidget::grab), without the window manager's frame. Run by
// scripts/captures, under Xvfb and in the French locale.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "ui/chemin_vue.h"
#include "ui/croissance_vue.h"
#include "ui/dossier_travail.h"
#include "ui/fenetre_principale.h"
#include "ui/fenetre_resultats.h"
#include "ui/traductions.h"

using namespace balsorine;

namespace {

QString dossierImages;
int echecs = 0;

void Traiter() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void Enregistrer(QWidget* w, const char* nom) {
  Traiter();
  const QString chemin = QDir(dossierImages).filePath(QString::fromLatin1(nom));
  if (!w->grab().save(chemin, "PNG")) {
    std::fprintf(stderr, "Impossible d'écrire %s\n", chemin.toLocal8Bit().constData());
    ++echecs;
  } else {
    std::printf("%s\n", chemin.toLocal8Bit().constData());
  }
}

template <typename T>
T* Enfant(QObject* o, const char* nom) {
  T* e = o->findChild<T*>(QString::fromLatin1(nom));
  if (!e) {
    std::fprintf(stderr, "Élément « %s » introuvable dans la fenêtre\n", nom);
    std::exit(1);
  }
  return e;
}

void Onglet(TForm1& f, const QString& titre) {
  auto* onglets = Enfant<QTabWidget>(&f, "PageControl1");
  for (int i = 0; i < onglets->count(); ++i)
    if (onglets->tabText(i).remove(QLatin1Char('&')) == titre) {
      onglets->setCurrentIndex(i);
      Traiter();
      return;
    }
  std::fprintf(stderr, "Onglet « %s » introuvable\n", titre.toLocal8Bit().constData());
  std::exit(1);
}

// The options of the next execution, typed as a user would: the key count
// and the seed in the « Graine » field.
void Options(TForm1& f, int cles, uint32_t graine) {
  Enfant<QLineEdit>(&f, "Edit1")->setText(QString::number(cles));
  Enfant<QLineEdit>(&f, "EditGraine")->setText(QString::number(graine));
}

void Cliquer(TForm1& f, const char* bouton) {
  Enfant<QPushButton>(&f, bouton)->click();
  // The end of the progress bar and the lines come through timers.
  for (int i = 0; i < 40; ++i) {
    Traiter();
    QThread::msleep(10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "Utilisation : balsorine-captures DOSSIER [RESULTATS.csv [ETUDE.csv]]\n");
    return 1;
  }
  dossierImages = QString::fromLocal8Bit(argv[1]);
  InstallerTraductionsQt(&application);

  TForm1 f;
  f.DelaiFinProgression = 0;
  f.DelaiLignes = 0;
  f.resize(1100, 720);
  f.show();
  // The working folder as the program chooses it when started from the home
  // folder (scripts/captures starts it there): « ~/Balsorine ».
  std::error_code ec;
  const std::filesystem::path courant = std::filesystem::current_path(ec);
  f.OuvrirDossier(DossierDeDepart(std::nullopt, ec ? std::filesystem::path(".") : courant,
                                  std::filesystem::path(QDir::homePath().toStdString())));
  Traiter();

  // (a) the file grows: 300 keys, seed 5.
  Onglet(f, QStringLiteral("Options et paramètres"));
  Options(f, 300, 5);
  Enregistrer(&f, "options.png");
  Cliquer(f, "BitBtn2");
  Onglet(f, QStringLiteral("Exécution"));
  Enregistrer(&f, "execution.png");
  Onglet(f, QStringLiteral("Graphiques"));
  Enfant<CommandeCroissance>(&f, "Croissance1")->AllerA(150);
  Enregistrer(&f, "graphiques.png");

  // (d) the road of a key: client 1, key « aux », an impasse between the
  // two algorithms.
  Onglet(f, QStringLiteral("Chemin d'une clé"));
  OngletChemin* chemin = nullptr;
  for (QWidget* w : f.findChildren<QWidget*>())
    if (auto* c = dynamic_cast<OngletChemin*>(w)) chemin = c;
  if (!chemin) {
    std::fprintf(stderr, "Onglet « Chemin d'une clé » introuvable\n");
    return 1;
  }
  chemin->Clients->setCurrentIndex(chemin->Clients->findData(1));
  chemin->Cle->setEditText(QStringLiteral("aux"));
  chemin->BoutonSuivre->click();
  Traiter();
  // Wider, so that the diagram shows the servers it visits; the trees keep
  // their size (« Ajuster » would make 132 nodes unreadable), scrolled to
  // the key's leaf.
  f.resize(1270, 860);
  Traiter();
  chemin->AllerA(6);
  Enregistrer(&f, "chemin.png");
  f.resize(1100, 720);
  Traiter();

  // (a) the convergence of a fifth client, drawn in « Graphiques ».
  Cliquer(f, "BitBtn7");
  Onglet(f, QStringLiteral("Graphiques"));
  Enregistrer(&f, "convergence.png");

  // (c) the charts of an experiment, then (e) those of a grid of studies.
  const char* const resultats[][2] = {{argc >= 3 ? argv[2] : nullptr, "resultats.png"},
                                      {argc >= 4 ? argv[3] : nullptr, "etude.png"}};
  for (const auto& [csv, nom] : resultats) {
    if (!csv) continue;
    FenetreResultats* r = OuvrirResultats(&f, QString::fromLocal8Bit(csv));
    if (!r) {
      std::fprintf(stderr, "Les résultats « %s » ne s'ouvrent pas\n", csv);
      return 1;
    }
    r->resize(1100, 760);
    Traiter();
    Enregistrer(r, nom);
  }
  return echecs == 0 ? 0 : 1;
}
