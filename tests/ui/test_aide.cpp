// The help file and the help viewer.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include "commun_ui.h"
#include "ui/aide.h"

using namespace balsorine;
using namespace balsorine::test;

TEST(FichierAide, CheminDuProgramme) {
  const std::pair<const char*, const char*> cas[] = {
      {"/opt/b/balsorine", "/opt/b/balsorine.hlp"},
      {"/opt/b/balsorine.exe", "/opt/b/balsorine.hlp"},
      {"/opt/b.d/prog", "/opt/b.d/prog.hlp"},
  };
  for (const auto& [programme, aide] : cas) EXPECT_EQ(CheminFichierAide(programme), aide) << programme;
}

TEST(FichierAide, LeFichierDuProgrammeATousSesRubriques) {
  QString erreur;
  const auto aide = LireFichierAide(QStringLiteral(BALSORINE_AIDE_SOURCE), erreur);
  ASSERT_TRUE(aide) << erreur.toStdString();
  EXPECT_FALSE(aide->Sommaire.Titre.isEmpty());
  for (int n = 2; n <= 8; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(aide->Rubriques.count(n), 1u);
    const PageAide& p = aide->Rubriques.at(n);
    EXPECT_FALSE(p.Titre.isEmpty());
    EXPECT_GT(p.Lignes.join(' ').size(), 200);
  }
  // Every link leads to a topic of the file.
  static const QRegularExpression lien(QStringLiteral("\\[(\\d+)\\]"));
  auto liens = [&](const PageAide& p) {
    for (auto it = lien.globalMatch(p.Lignes.join('\n')); it.hasNext();)
      EXPECT_EQ(aide->Rubriques.count(it.next().captured(1).toInt()), 1u) << p.Titre.toStdString();
  };
  liens(aide->Sommaire);
  for (const auto& [n, p] : aide->Rubriques) liens(p);
}

TEST(FichierAide, FormatDesPages) {
  QTemporaryDir d;
  const QString chemin = d.filePath("essai.hlp");
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("# commentaire\n@sommaire Le sommaire\nIntro.\n\n@rubrique 5 Données <brutes>\n"
          "Un *mot* en gras, voir [6].\n\n- premier\n- second\n  suite\n@rubrique 6 Six\nTexte.\r\n");
  f.close();
  QString erreur;
  const auto aide = LireFichierAide(chemin, erreur);
  ASSERT_TRUE(aide) << erreur.toStdString();
  EXPECT_EQ(aide->Sommaire.Titre, "Le sommaire");
  ASSERT_EQ(aide->Rubriques.size(), 2u);
  EXPECT_EQ(aide->Rubriques.at(6).Lignes, QStringList({"Texte."}));

  const QString html = PageEnHtml(*aide, 5);
  EXPECT_TRUE(html.contains("Données &lt;brutes&gt;"));
  EXPECT_TRUE(html.contains("<b>mot</b>"));
  EXPECT_TRUE(html.contains("<a href=\"rubrique:6\">Six</a>"));
  EXPECT_TRUE(html.contains("<li>premier</li>"));
  EXPECT_TRUE(html.contains("<li>second suite</li>"));
  EXPECT_FALSE(html.contains("commentaire"));
  const QString sommaire = PageEnHtml(*aide, 0);
  EXPECT_TRUE(sommaire.contains("<a href=\"rubrique:5\">"));
  EXPECT_TRUE(sommaire.contains("<a href=\"rubrique:6\">Six</a>"));

  EXPECT_FALSE(LireFichierAide(d.filePath("absent.hlp"), erreur));
  EXPECT_TRUE(erreur.contains("absent.hlp"));
}

TEST(FichierAide, OuvrirUneRubriqueLeSommaireEtQuitter) {
  CaptureBoites boites;
  Aide aide(QStringLiteral(BALSORINE_AIDE_SOURCE));
  EXPECT_EQ(aide.PageAffichee(), -1);
  aide.OuvrirRubrique(6, nullptr);
  EXPECT_EQ(aide.PageAffichee(), 6);
  ASSERT_NE(aide.Fenetre(), nullptr);
  EXPECT_TRUE(aide.Fenetre()->isVisible());
  EXPECT_TRUE(aide.Fenetre()->windowTitle().contains("Clients / Serveurs"));
  aide.OuvrirSommaire(nullptr);
  EXPECT_EQ(aide.PageAffichee(), 0);
  EXPECT_TRUE(boites.Messages.isEmpty());

  // A topic that the file lacks, a file that does not exist.
  aide.OuvrirRubrique(42, nullptr);
  ASSERT_EQ(boites.Messages.size(), 1);
  EXPECT_TRUE(boites.Messages[0].contains("42"));
  EXPECT_EQ(aide.PageAffichee(), 0);
  aide.Quitter();
  EXPECT_EQ(aide.PageAffichee(), -1);
  EXPECT_EQ(aide.Fenetre(), nullptr);

  Aide absente(QStringLiteral("/nulle/part/balsorine.hlp"));
  absente.OuvrirSommaire(nullptr);
  ASSERT_EQ(boites.Messages.size(), 2);
  EXPECT_TRUE(boites.Messages[1].contains("/nulle/part/balsorine.hlp"));
  EXPECT_EQ(absente.PageAffichee(), -1);
}
