// SPDX-License-Identifier: GPL-3.0-or-later
// The time slider of the "Graphiques" tab: the growth of the file after an
// execution run, line by line, against the block file that the insertion
// of the same first lines leaves; its marks, figures, animation and resets.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <algorithm>
#include <tuple>

#include "commun_ui.h"
#include "engine/fichier_blocs.h"
#include "engine/fichier_texte.h"
#include "engine/insertion.h"
#include "engine/limites.h"
#include "engine/noms_fichiers.h"
#include "engine/types.h"
#include "modeles/segments_lisibles.h"
#include "ui/chemin_vue.h"
#include "ui/croissance_vue.h"
#include "ui/dialogue_tri.h"
#include "ui/graphiques.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

using Ligne = std::pair<int, std::string>;

// The data file of the working folder as (client, key) lines.
std::vector<Ligne> LignesDonnees() {
  std::vector<Ligne> lignes;
  TFichierLecture f;
  f.Ouvrir(CheminDe(NomDonnees));
  int client = 0;
  std::string reste;
  while (!f.Fin()) {
    EXPECT_TRUE(DecouperLigneDonnees(f.LireLigne(), client, reste));
    lignes.emplace_back(client, reste.substr(1));
  }
  f.Fermer();
  return lignes;
}

// The partition of the block file after inserting these lines from a new
// file, as an execution run inserts its data lines, in a folder of its own.
std::vector<SegmentPartition> PartitionApresInsertions(const std::vector<Ligne>& lignes, size_t n) {
  DossierTemporaire d;
  Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
  Etat.NbClients = NbClientsExecution;
  for (int c = 1; c <= NbClientsExecution; ++c) ImageInitiale(Etat.Clients[c]);
  Etat.DernierServeur = 0;
  CreerFichierBlocs();
  Etat.Compteurs.NbClesExistantes = 0;
  for (size_t i = 0; i < n; ++i) InsererCle(lignes[i].first, lignes[i].second);
  std::vector<SegmentPartition> p = LirePartition();
  Etat.FichierTrace.FermerSansErreur();
  return p;
}

}  // namespace

namespace {

class CroissanceTest : public FenetreTest {
 protected:
  void ExecuterGraine(int n, int ordre, uint32_t graine) {
    FixerGraine(graine);
    Surveillance fermerTri([this] {
      if (!ui.Form10->isVisible()) return false;
      ui.Form10->Button1->click();
      return true;
    });
    Executer(n, false, ordre);
    ASSERT_TRUE(ui.BitBtn7->isEnabled());
  }
  CommandeCroissance* c() const { return ui.Croissance1; }
};

}  // namespace

class CroissanceOrdre : public CroissanceTest, public ::testing::WithParamInterface<int> {};

// The slider at line i shows the partition that the insertion of the first
// i lines of the data file leaves, in each order, at the lines around
// splits and at the ends.
TEST_P(CroissanceOrdre, PartitionALaLigneCommeLeFichierDeBlocs) {
  ExecuterGraine(600, GetParam(), 7);
  const ModeleCroissance& m = c()->Modele();
  ASSERT_EQ(m.NbLignes(), 600);
  ASSERT_EQ(static_cast<int>(m.Etapes().size()), Etat.DernierServeur);
  const std::vector<Ligne> lignes = LignesDonnees();
  // At the last line, the partition that the window read from the block file.
  EXPECT_EQ(Comparables(m.Segments(600)), Comparables(ui.PaintBox1->Segments()));
  std::vector<int> aVoir = {1, 2, m.Marques().front() - 1, m.Marques().front(), 599, 600};
  for (size_t k = 1; k < m.Marques().size(); k += std::max<size_t>(1, m.Marques().size() / 6)) {
    aVoir.push_back(m.Marques()[k] - 1);
    aVoir.push_back(m.Marques()[k]);
  }
  const std::filesystem::path fenetre = Etat.Dossier;
  bool intervalleGarde = false;
  for (int i : aVoir) {
    SCOPED_TRACE(i);
    const std::vector<SegmentPartition> moment = m.Segments(i);
    for (const SegmentPartition& g : moment) intervalleGarde = intervalleGarde || g.Intervalle > 1;
    EXPECT_EQ(Comparables(moment), Comparables(PartitionApresInsertions(lignes, static_cast<size_t>(i))));
    Etat.Dossier = fenetre;
  }
  // Seed 7 keeps ranges without keys in the sorted orders.
  if (GetParam() != 0) {
    EXPECT_TRUE(intervalleGarde);
  }
}

INSTANTIATE_TEST_SUITE_P(Ordres, CroissanceOrdre, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == 0 ? "Aleatoire" : i.param == 1 ? "Croissant" : "Decroissant");
                         });

// In random order the first i lines of a seed are the data file of an
// execution of i keys with that seed: the window's own shorter runs leave
// the partitions that the slider showed at those lines.
TEST_F(CroissanceTest, PartitionALaLigneCommeUneExecutionCourte) {
  ExecuterGraine(600, 0, 7);
  const ModeleCroissance m = c()->Modele();
  for (int i : {m.Marques()[2], m.Marques()[2] + 1, 451}) {
    SCOPED_TRACE(i);
    ExecuterGraine(i, 0, 7);
    EXPECT_EQ(Comparables(ui.PaintBox1->Segments()), Comparables(m.Segments(i)));
    EXPECT_EQ(c()->Modele().NbServeurs(i), m.NbServeurs(i));
    EXPECT_DOUBLE_EQ(Etat.Compteurs.Chargement, m.Chargement(i));
  }
}

// After a run: the slider over 1..n at n, a mark per line with a step, the
// figures of the run at n; a move shows the moment in the picture; another
// run of the window (a search) puts the slider back at the end.
TEST_F(CroissanceTest, CurseurMarquesEtFigures) {
  EXPECT_FALSE(c()->Curseur()->isEnabled());
  EXPECT_FALSE(c()->BoutonLecture()->isEnabled());
  ExecuterGraine(300, 0, 5);
  CurseurCroissance* k = c()->Curseur();
  ASSERT_TRUE(k->isEnabled());
  EXPECT_EQ(k->minimum(), 1);
  EXPECT_EQ(k->maximum(), 300);
  EXPECT_EQ(k->value(), 300);
  std::vector<int> lignes;
  for (const TEtapeCroissance& e : c()->Modele().Etapes())
    if (lignes.empty() || lignes.back() != e.Ligne) lignes.push_back(e.Ligne);
  EXPECT_EQ(k->Marques(), lignes);
  EXPECT_EQ(c()->Modele().Etapes().size(), static_cast<size_t>(Etat.DernierServeur));
  const QString serveurs = QString::number(Etat.DernierServeur + 1);
  // The load as in the file, with the interface's decimal comma.
  const auto charge = [](double v) {
    return QString::fromStdString(Reel(v, 0)).replace('.', ',') + QChar(0xA0) + '%';
  };
  EXPECT_EQ(c()->Figures()->text(), QStringLiteral("Ligne 300 sur 300 : %1 serveurs, chargement %2")
                                        .arg(serveurs, charge(Etat.Compteurs.Chargement)));
  EXPECT_EQ(ui.PaintBox1->Titre(), "Partition de l'espace des clés");

  const int i = k->Marques()[3];
  k->setValue(i);
  EXPECT_EQ(Comparables(ui.PaintBox1->Segments()), Comparables(c()->Modele().Segments(i)));
  EXPECT_EQ(ui.PaintBox1->Titre(), QStringLiteral("Partition après la ligne %1").arg(i));
  EXPECT_EQ(c()->Figures()->text(), QStringLiteral("Ligne %1 sur 300 : 5 serveurs, chargement %2")
                                        .arg(i)
                                        .arg(charge(i * 100.0 / 20)));

  f->BitBtn6Click();
  Traiter();
  EXPECT_EQ(k->value(), 300);
  EXPECT_EQ(ui.PaintBox1->Titre(), "Partition de l'espace des clés");
  EXPECT_EQ(Comparables(ui.PaintBox1->Segments()), Comparables(c()->Modele().Segments(300)));
}

// The play button runs from line 1 to the end by steps and stops there;
// pressed again, it pauses.
TEST_F(CroissanceTest, LectureDeLaCroissance) {
  ExecuterGraine(300, 0, 5);
  CurseurCroissance* k = c()->Curseur();
  QSignalSpy vus(k, &QSlider::valueChanged);
  c()->Battement = 1;
  c()->BoutonLecture()->click();
  EXPECT_TRUE(c()->EnLecture());
  EXPECT_EQ(k->value(), 1);
  c()->BoutonLecture()->click();
  EXPECT_FALSE(c()->EnLecture());
  c()->BoutonLecture()->click();
  QElapsedTimer t;
  t.start();
  while (c()->EnLecture() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_FALSE(c()->EnLecture());
  EXPECT_EQ(k->value(), 300);
  // 1, then steps of 2 up to 300.
  EXPECT_EQ(c()->Pas(), 2);
  EXPECT_EQ(vus.count(), 1 + 150);
}

// A new run empties the slider; a run that does not complete leaves it
// empty, with a sentence.
TEST_F(CroissanceTest, NouvelleExecutionEtExecutionInachevee) {
  ExecuterGraine(300, 0, 5);
  c()->Curseur()->setValue(40);
  ExecuterGraine(120, 0, 5);
  EXPECT_EQ(c()->Curseur()->maximum(), 120);
  EXPECT_EQ(c()->Curseur()->value(), 120);
  EXPECT_EQ(Comparables(c()->Modele().Segments(120)), Comparables(ui.PaintBox1->Segments()));

  std::filesystem::remove(dossier / NomDonnees);
  std::filesystem::create_directory(dossier / NomDonnees);
  Executer(20);
  EXPECT_EQ(boites.Messages.size(), 1);
  EXPECT_TRUE(c()->Modele().Vide());
  EXPECT_FALSE(c()->Curseur()->isEnabled());
  EXPECT_FALSE(c()->BoutonLecture()->isEnabled());
  EXPECT_TRUE(c()->Figures()->text().contains("n'a pas abouti")) << c()->Figures()->text().toStdString();
}

// The slider and the key chooser are filled from the data file when their
// tab is first shown: after a search and a convergence they still show the
// execution's growth and keys; a data file gone by then gives the slider's
// sentence and an empty chooser, where keys can still be typed.
TEST_F(CroissanceTest, RempliQuandLOngletEstMontre) {
  ExecuterGraine(300, 0, 5);
  const std::vector<Ligne> lignes = LignesDonnees();
  f->BitBtn6Click();
  Traiter();
  f->BitBtn7Click();
  Traiter();
  ui.PageControl1->setCurrentWidget(ui.TabSheet8);
  Traiter();
  std::vector<std::string> cles;
  for (const Ligne& l : lignes) cles.push_back(l.second);
  std::sort(cles.begin(), cles.end());
  cles.erase(std::unique(cles.begin(), cles.end()), cles.end());
  ASSERT_EQ(ui.Chemin1->Cle->count(), static_cast<int>(cles.size()));
  EXPECT_EQ(ui.Chemin1->Cle->itemText(0).toStdString(), cles.front());
  ui.PageControl1->setCurrentWidget(ui.TabSheet7);
  Traiter();
  EXPECT_EQ(c()->Curseur()->value(), 300);
  EXPECT_EQ(c()->Modele().ClesDistinctes(), cles);

  ExecuterGraine(200, 0, 6);
  std::filesystem::remove(dossier / NomDonnees);
  ui.PageControl1->setCurrentWidget(ui.TabSheet7);
  Traiter();
  EXPECT_TRUE(c()->Modele().Vide());
  EXPECT_FALSE(c()->Curseur()->isEnabled());
  EXPECT_TRUE(c()->Figures()->text().startsWith("Croissance du fichier illisible")) << c()->Figures()->text().toStdString();
  ui.PageControl1->setCurrentWidget(ui.TabSheet8);
  Traiter();
  EXPECT_EQ(ui.Chemin1->Cle->count(), 0);
  EXPECT_TRUE(ui.Chemin1->Cle->isEnabled());
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join('\n').toStdString();
}
