// SPDX-License-Identifier: GPL-3.0-or-later
// The tab "Chemin d'une clé" in the window after an execution: a known
// key's road, stepping, playing, saving, nothing changed but the client's
// image.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QComboBox>
#include <QCompleter>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <QTest>

#include <memory>

#include "commun_ui.h"
#include "engine/erreurs.h"
#include "engine/noms_fichiers.h"
#include "runs/chemin.h"
#include "runs/lecture_chemin.h"
#include "modeles/chemin_lisible.h"
#include "modeles/chemin_modele.h"
#include "ui/chemin_vue.h"
#include "ui/dessin.h"
#include "ui/fenetre_resultats.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// ---------------------------------------------------------------------------
// The tab in the window.

class CheminTest : public FenetreTest {
 protected:
  OngletChemin* o() { return ui.Chemin1; }
  // Follows a key for a client through the tab, recording the events.
  TEnregistreur Suivre(int client, const std::string& cle) {
    TEnregistreur r;
    TEcouteurTemporaire ecoute(&r);
    o()->Clients->setCurrentIndex(o()->Clients->findData(client));
    o()->Cle->setEditText(QString::fromStdString(cle));
    o()->BoutonSuivre->click();
    Traiter();
    return r;
  }
};

TEST_F(CheminTest, UtilisableSeulementApresUneExecutionEtLeClient5ApresUneConvergence) {
  EXPECT_EQ(ui.PageControl1->tabText(7), "Chemin d'une clé");
  EXPECT_TRUE(ui.TabSheet8->isAncestorOf(o()));
  EXPECT_EQ(TForm1::ContexteAide(o()->Cle), 14);
  EXPECT_FALSE(o()->BoutonSuivre->isEnabled());
  EXPECT_FALSE(o()->Cle->isEnabled());
  EXPECT_EQ(o()->Clients->count(), 0);
  EXPECT_TRUE(o()->Diagramme->Phrase().contains("Exécuter"));

  Executer(40);
  // The chooser lists the keys once the tab is shown.
  ui.PageControl1->setCurrentWidget(ui.TabSheet8);
  Traiter();
  EXPECT_TRUE(o()->BoutonSuivre->isEnabled());
  ASSERT_EQ(o()->Clients->count(), 4);
  EXPECT_EQ(o()->Clients->itemText(3), "4");
  // The keys of the data file, each once, sorted.
  const auto clesDuFichier = [&] {
    std::vector<std::string> v;
    for (const std::string& l : LireLignes(dossier / NomDonnees)) {
      const std::string k = l.substr(l.find(' ') + 1);
      if (std::find(v.begin(), v.end(), k) == v.end()) v.push_back(k);
    }
    std::sort(v.begin(), v.end());
    return v;
  };
  const auto listeEgale = [&](const std::vector<std::string>& v) {
    ASSERT_EQ(o()->Cle->count(), static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(o()->Cle->itemText(static_cast<int>(i)).toStdString(), v[i]);
    EXPECT_EQ(o()->Cle->currentText().toStdString(), v.front());
  };
  const std::vector<std::string> cles = clesDuFichier();
  listeEgale(cles);

  f->BitBtn7Click();
  Traiter();
  ASSERT_EQ(o()->Clients->count(), 5);
  Suivre(5, cles.front());
  EXPECT_GT(o()->NbEtapes(), 0);

  // A new execution: nothing to follow while it runs, clients 1 to 4 after.
  bool vide = true, inactif = false;
  Surveillance s([&] {
    if (f->RunEnCours()) {
      vide = vide && o()->NbEtapes() == 0;
      inactif = inactif || !o()->BoutonSuivre->isEnabled();
    }
    return !f->RunEnCours() && o()->Clients->count() == 4;
  });
  Executer(30);
  EXPECT_TRUE(vide);
  EXPECT_TRUE(inactif);
  EXPECT_EQ(o()->Clients->count(), 4);
  ui.PageControl1->setCurrentWidget(ui.TabSheet8);
  Traiter();
  listeEgale(clesDuFichier());  // the keys of the new file only
  EXPECT_EQ(o()->NbEtapes(), 0);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join('\n').toStdString();
}

// The roads of known keys on a fixed seed (those of the console's road
// test): Algorithm A, then an impasse, a multicast and Algorithm B; a Nil
// leaf. The chart's arrows against the events, the images before and
// after, the servers, and nothing changed but the image.
TEST_F(CheminTest, LeCheminDUneCleConnue) {
  FixerGraine(5u);
  Executer(300);
  const std::string blocs = LireOctets(dossier / NomFichierBlocs);
  const std::string trace = LireOctets(dossier / NomTraceExecution);
  const int32_t multicast = Etat.Compteurs.NbMulticast, algoA = Etat.Compteurs.NbAlgoA,
                lectures = Etat.Compteurs.NbLectures;
  const std::string tous = "Tous les serveurs (0 à " + std::to_string(Etat.DernierServeur) + ")";
  const struct {
    int client;
    const char* cle;
    std::string couloirs;
    const char* etapes;
    int avant, apres;  // the server the key's leaf names, before and after
    const char* feuille;  // the bound of the leaf added or changed for the key
  } cas[] = {
      {1, "frk", "Client 1 | Serveur 73 | Serveur 42 | Serveur 101 | " + tous,
       "1 note 0>0, 2 aller 0>1, 3 A 1>0, 4 note 0>0, 5 aller 0>2, 6 tous 0>4, 7 reponse 3>0, 8 B 3>0, 9 note 3>3",
       73, 101, "frk|"},
      {3, "avtz", "Client 3 | Serveur 26 | " + tous, "1 note 0>0, 2 tous 0>2, 3 reponse 1>0, 4 note 1>1", Nil, 26,
       "av|"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cle);
    const TArbre avant = Etat.Clients[c.client];
    const TEnregistreur r = Suivre(c.client, c.cle);
    const TDiagrammeChemin& d = o()->Diagramme->Diagramme();
    EXPECT_EQ(Couloirs(d), c.couloirs);
    EXPECT_EQ(Etapes(d), c.etapes);
    ASSERT_EQ(d.Etapes.size(), r.Evenements.size());
    int fleches = 0;
    for (size_t i = 0; i < r.Evenements.size(); ++i) {
      // The console's sentence; the arrows' servers those of the events.
      const TEvenement& e = r.Evenements[i];
      const TEtapeChemin& t = d.Etapes[i];
      EXPECT_EQ(t.Phrase, std::to_string(i + 1) + ". " + PhraseEvenement(e));
      if (t.Genre == TGenreEtape::Aller) {
        EXPECT_EQ(d.Couloirs[static_cast<size_t>(t.Vers)].Numero, e.Serveur);
      }
      if (t.Genre == TGenreEtape::ReponseA || t.Genre == TGenreEtape::Reponse || t.Genre == TGenreEtape::AlgoB) {
        EXPECT_EQ(d.Couloirs[static_cast<size_t>(t.De)].Numero, e.Serveur);
      }
      fleches += t.EstFleche();
    }
    EXPECT_EQ(fleches, d.NbFleches());
    EXPECT_EQ(o()->Phrase->text(), Insecables(QString::fromStdString(d.Etapes[0].Phrase)));

    // The images: the one before the road, the one it leaves; the key's
    // leaf in each, the leaf the correction made for it marked.
    const TArbrePlace& av = o()->ImageAvant->Arbre();
    const TArbrePlace& ap = o()->ImageApres->Arbre();
    EXPECT_EQ(static_cast<int>(av.Noeuds.size()) - 1, avant.NbNoeuds);
    EXPECT_EQ(static_cast<int>(ap.Noeuds.size()) - 1, Etat.Clients[c.client].NbNoeuds);
    auto feuilleCle = [](const TArbrePlace& t) {
      for (const TNoeudPlace& n : t.Noeuds)
        if (n.Cle) return n;
      return TNoeudPlace{};
    };
    EXPECT_EQ(feuilleCle(av).Adresse, c.avant);
    const TNoeudPlace apres = feuilleCle(ap);
    EXPECT_EQ(apres.Adresse, c.apres);
    EXPECT_EQ(apres.Chemin, c.feuille);
    EXPECT_NE(apres.Marque, TMarque::Aucune);
    EXPECT_GT(ap.Nombre(TMarque::Ajoute) + ap.Nombre(TMarque::Modifie), 0);

    // The servers of the chart, their intervals and bucket as the file has
    // them; the one that holds the key said so.
    const std::vector<int> serveurs = d.Serveurs();
    ASSERT_EQ(o()->Serveurs->topLevelItemCount(), static_cast<int>(serveurs.size()));
    for (size_t i = 0; i < serveurs.size(); ++i) {
      const TServeurLu s = LireServeur(serveurs[i]);
      QTreeWidgetItem* l = o()->Serveurs->topLevelItem(static_cast<int>(i));
      EXPECT_EQ(l->text(0), QString::number(s.Numero) + (s.Numero == c.apres ? " (responsable)" : ""));
      EXPECT_TRUE(l->text(1).startsWith(
          QString::fromStdString("]" + s.Intervalles[0].inf + ", " + s.Intervalles[0].sup + "]")));
      for (const std::string& k : s.Cles) EXPECT_TRUE(l->text(2).contains(QString::fromStdString(k)));
    }
  }
  EXPECT_EQ(LireOctets(dossier / NomFichierBlocs), blocs);
  EXPECT_EQ(LireOctets(dossier / NomTraceExecution), trace);
  EXPECT_EQ(Etat.Compteurs.NbMulticast, multicast);
  EXPECT_EQ(Etat.Compteurs.NbAlgoA, algoA);
  EXPECT_EQ(Etat.Compteurs.NbLectures, lectures);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join('\n').toStdString();
}

TEST_F(CheminTest, EtapesLectureEtImages) {
  Executer(200);
  ui.PageControl1->setCurrentWidget(ui.TabSheet8);
  Traiter();
  // A road of several steps: the first key that client 4 has to be led to.
  for (int i = 0; i < o()->Cle->count() && o()->NbEtapes() < 4; ++i) Suivre(4, o()->Cle->itemText(i).toStdString());
  const int n = o()->NbEtapes();
  ASSERT_GE(n, 4);
  EXPECT_EQ(o()->Etape(), 1);
  EXPECT_FALSE(o()->Precedent->isEnabled());
  o()->Suivant->click();
  o()->Suivant->click();
  EXPECT_EQ(o()->Etape(), 3);
  EXPECT_EQ(o()->Diagramme->Etape(), 3);
  EXPECT_EQ(o()->NumeroEtape->text(), QString("Étape 3 / %1").arg(n));
  EXPECT_TRUE(o()->Phrase->text().startsWith("3. "));
  o()->Precedent->click();
  EXPECT_EQ(o()->Etape(), 2);
  o()->Premiere->click();
  EXPECT_EQ(o()->Etape(), 1);
  o()->AllerA(n + 5);
  EXPECT_EQ(o()->Etape(), n);
  EXPECT_FALSE(o()->Suivant->isEnabled());
  // The keys on the chart, and a click on a row.
  const struct {
    Qt::Key touche;
    int etape;
  } touches[] = {{Qt::Key_Right, n}, {Qt::Key_Left, n - 1}, {Qt::Key_Home, 1}, {Qt::Key_Left, 1}, {Qt::Key_End, n}};
  for (const auto& t : touches) {
    QTest::keyClick(o()->Diagramme, t.touche);
    EXPECT_EQ(o()->Etape(), t.etape) << t.touche;
  }
  QTest::mouseClick(o()->Diagramme, Qt::LeftButton, {},
                    QPoint(20, static_cast<int>(o()->Diagramme->YEtape(2))));
  EXPECT_EQ(o()->Etape(), 2);

  // Play from the end starts again at the first step and stops at the last.
  o()->AllerA(n);
  o()->Minuterie.setInterval(1);
  o()->Lecture->click();
  EXPECT_EQ(o()->Etape(), 1);
  EXPECT_EQ(o()->Lecture->text(), "Pause");
  QElapsedTimer t;
  t.start();
  while (o()->Minuterie.isActive() && t.elapsed() < 5000) QCoreApplication::processEvents();
  EXPECT_EQ(o()->Etape(), n);
  EXPECT_EQ(o()->Lecture->text(), "Lecture");

  // Saved as PNG (twice its size) and SVG from the context menu's actions.
  auto* menu = o()->Diagramme->MenuImage();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->findChild<QAction*>("EnregistrerPng"));
  EXPECT_TRUE(menu->findChild<QAction*>("EnregistrerSvg"));
  const QString png = QString::fromStdString((dossier / "chemin.png").string());
  const QString svg = QString::fromStdString((dossier / "chemin.svg").string());
  ASSERT_TRUE(o()->Diagramme->Enregistrer(png));
  ASSERT_TRUE(o()->Diagramme->Enregistrer(svg));
  EXPECT_EQ(QImage(png).size(), o()->Diagramme->size() * 2);
  EXPECT_NE(LireOctets(dossier / "chemin.svg").find("<svg"), std::string::npos);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join('\n').toStdString();
}

TEST_F(CheminTest, CleRefuseeEtPetiteFenetre) {
  Executer(50);
  ui.PageControl1->setCurrentWidget(ui.TabSheet8);
  Traiter();
  ASSERT_GT(o()->Cle->count(), 0);
  Suivre(1, o()->Cle->itemText(0).toStdString());
  const int n = o()->NbEtapes();
  for (const char* cle : {"ABC", "a-b", ""}) {
    boites.Messages.clear();
    Suivre(2, cle);
    ASSERT_EQ(boites.Messages.size(), 1) << cle;
    EXPECT_TRUE(boites.Messages[0].contains("lettres minuscules")) << boites.Messages[0].toStdString();
    // The refused key is selected, to be typed over.
    EXPECT_EQ(o()->Cle->lineEdit()->selectedText(), QString(cle));
    // The road shown stays.
    EXPECT_EQ(o()->NbEtapes(), n);
  }
  // At the window's least size the tab scrolls.
  f->resize(751, 300);
  ui.PageControl1->setCurrentWidget(ui.TabSheet8);
  Traiter();
  auto* cadre = o()->findChild<QScrollArea*>("CadreChemin");
  ASSERT_TRUE(cadre);
  EXPECT_GT(cadre->verticalScrollBar()->maximum(), 0);
  EXPECT_GE(cadre->widget()->height(), 300);
  EXPECT_GE(o()->Diagramme->width(), o()->Diagramme->sizeHint().width());
}

}  // namespace

// ---------------------------------------------------------------------------
// The road at scale: hundreds of servers.

TEST_F(CheminTest, ALEchelle) {
  Executer(1500);
  ASSERT_GT(Etat.DernierServeur, 100);
  ui.PageControl1->setCurrentWidget(ui.TabSheet8);
  Traiter();
  // A road of several steps for client 4, whose image has leaves of three
  // digits.
  for (int i = 0; i < o()->Cle->count() && o()->NbEtapes() < 4; ++i) Suivre(4, o()->Cle->itemText(i).toStdString());
  const int n = o()->NbEtapes();
  ASSERT_GE(n, 4);

  // Leaves never overlap, however many digits their server has.
  for (VueArbreChemin* v : {o()->ImageAvant, o()->ImageApres}) {
    SCOPED_TRACE(v->objectName().toStdString());
    const QFontMetricsF m(dessin::Police(11, true));
    std::vector<const TNoeudPlace*> feuilles;
    for (const TNoeudPlace& f : v->Arbre().Noeuds)
      if (f.Feuille) feuilles.push_back(&f);
    std::sort(feuilles.begin(), feuilles.end(), [](auto* a, auto* b) { return a->X < b->X; });
    ASSERT_GT(feuilles.size(), 2u);
    bool troisChiffres = false;
    for (size_t k = 1; k < feuilles.size(); ++k) {
      const auto texte = [](const TNoeudPlace* f) { return f->Adresse < 0 ? QString("nil") : QString::number(f->Adresse); };
      troisChiffres |= feuilles[k]->Adresse >= 100;
      const double ecart = v->Centre(*feuilles[k]).x() - v->Centre(*feuilles[k - 1]).x();
      const double place = (m.horizontalAdvance(texte(feuilles[k])) + m.horizontalAdvance(texte(feuilles[k - 1]))) / 2;
      EXPECT_GT(ecart, place + 2) << feuilles[k - 1]->Adresse << " " << feuilles[k]->Adresse;
    }
    EXPECT_TRUE(troisChiffres);
  }

  // "Ajuster" shrinks both trees into their frames, and gives them back.
  const QSize naturelle = o()->ImageApres->sizeHint();
  o()->Ajuster->click();
  Traiter();
  for (auto [cadre, vue] : {std::pair{o()->CadreAvant, o()->ImageAvant}, std::pair{o()->CadreApres, o()->ImageApres}}) {
    EXPECT_LE(vue->sizeHint().width(), cadre->viewport()->width());
    EXPECT_LE(vue->sizeHint().height(), cadre->viewport()->height());
    EXPECT_LE(vue->Echelle(), 1.0);
  }
  EXPECT_LT(o()->ImageApres->Echelle(), 1.0);
  o()->Ajuster->click();
  Traiter();
  EXPECT_EQ(o()->ImageApres->sizeHint(), naturelle);

  // The steps from the step buttons and from the key field while it holds
  // the key followed; once typed in, the field edits its text.
  o()->AllerA(2);
  QTest::keyClick(o()->Suivant, Qt::Key_End);
  EXPECT_EQ(o()->Etape(), n);
  QTest::keyClick(o()->Precedent, Qt::Key_Left);
  EXPECT_EQ(o()->Etape(), n - 1);
  QTest::keyClick(o()->Premiere, Qt::Key_Home);
  EXPECT_EQ(o()->Etape(), 1);
  QLineEdit* champ = o()->Cle->lineEdit();
  QTest::keyClick(champ, Qt::Key_Right);
  EXPECT_EQ(o()->Etape(), 2);
  QTest::keyClick(champ, Qt::Key_End);
  EXPECT_EQ(o()->Etape(), n);
  // As the window delivers them: to the chooser that holds the focus.
  QTest::keyClick(o()->Cle, Qt::Key_Left);
  EXPECT_EQ(o()->Etape(), n - 1);
  QTest::keyClick(o()->Cle, Qt::Key_End);
  EXPECT_EQ(o()->Etape(), n);
  champ->setText(champ->text() + "x");
  champ->setCursorPosition(1);
  QTest::keyClick(champ, Qt::Key_Home);
  EXPECT_EQ(o()->Etape(), n);
  EXPECT_EQ(champ->cursorPosition(), 0);

  // The key chooser: sorted, and searched by any part of a key.
  for (int i = 1; i < o()->Cle->count(); ++i) ASSERT_LT(o()->Cle->itemText(i - 1), o()->Cle->itemText(i));
  QCompleter* c = o()->Cle->completer();
  ASSERT_TRUE(c);
  c->setCompletionPrefix("ab");
  ASSERT_GT(c->completionCount(), 1);
  for (int i = 0; c->setCurrentRow(i); ++i) EXPECT_TRUE(c->currentCompletion().contains("ab")) << c->currentCompletion().toStdString();
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join('\n').toStdString();
}

TEST(DiagrammeChemin, CouloirsVoisinsDeCouleursDifferentes) {
  // Servers whose numbers share their last digit side by side.
  TDiagrammeChemin d;
  d.Couloirs.push_back({TGenreCouloir::Client, 1, "Client 1"});
  for (int s : {3, 13, 23, 33, 43, 53, 63, 73, 83, 93, 103, 113})
    d.Couloirs.push_back({TGenreCouloir::Serveur, s, "Serveur " + std::to_string(s)});
  d.Couloirs.push_back({TGenreCouloir::TousLesServeurs, -1, "Tous"});
  VueDiagrammeChemin v;
  v.Montrer(d);
  for (int i = 1; i < static_cast<int>(d.Couloirs.size()); ++i) EXPECT_NE(v.CouleurCouloir(i - 1), v.CouleurCouloir(i)) << i;
  // A server's leaf in the trees takes the colour of its lane.
  EXPECT_EQ(v.CouleurServeurChemin(13), v.CouleurCouloir(2));
}

// A saved chart shows every step in full colour: no step is greyed as "to
// come", whatever step is current on the screen.
TEST_F(CheminTest, ImageEnregistreeToutEnCouleur) {
  Executer(200);
  ui.PageControl1->setCurrentWidget(ui.TabSheet8);
  Traiter();
  for (int i = 0; i < o()->Cle->count() && o()->NbEtapes() < 4; ++i) Suivre(4, o()->Cle->itemText(i).toStdString());
  const int n = o()->NbEtapes();
  ASSERT_GE(n, 4);
  // Pixels of the grey of the steps to come (the dashed life lines have it
  // too, the same in every picture).
  const auto gris = [](const QImage& image) {
    const QRgb avenir = qRgb(190, 196, 208);
    int compte = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) compte += (image.pixel(x, y) & 0xFFFFFF) == (avenir & 0xFFFFFF);
    return compte;
  };
  const auto enregistree = [&](int etape) {
    o()->AllerA(etape);
    const QString png = QString::fromStdString((dossier / "chemin.png").string());
    EXPECT_TRUE(o()->Diagramme->Enregistrer(png));
    return gris(QImage(png));
  };
  const auto ecran = [&](int etape) {
    o()->AllerA(etape);
    return gris(o()->Diagramme->grab().toImage());
  };
  // On the screen the first step leaves the others grey; the last, none.
  EXPECT_GT(ecran(1), ecran(n) + 50);
  // Saved, the first step and the last give the same grey: the life lines.
  EXPECT_NEAR(enregistree(1), enregistree(n), 20);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join('\n').toStdString();
}
