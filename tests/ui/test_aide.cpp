// SPDX-License-Identifier: GPL-3.0-or-later
// The help file and the help viewer.
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTranslator>
#include <QWidget>

#include "balsorine/version.h"

#include "commun_ui.h"
#include "ui/aide.h"
#include "ui/traductions.h"

using namespace balsorine;
using namespace balsorine::test;

// Checks the path from a program's name to its help file, from that file to parsed pages, and from
// those to HTML and the viewer window. LireFichierAide yields the contents page and a map of
// numbered topics, or an empty result with a message in erreur; PageEnHtml renders one page,
// number 0 being the contents. Several tests read the real file named by BALSORINE_AIDE_SOURCE, so
// editing its text can fail them. The last two tests cover the no-break spaces inside guillemets
// and Qt's own French texts.
TEST(FichierAide, CheminDuProgramme) {
  // Just the last path component loses its suffix. Cutting at the last dot of the whole path would
  // turn "/opt/b.d/prog" into "/opt/b.hlp".
  const std::pair<const char*, const char*> cas[] = {
      {"/opt/b/balsorine", "/opt/b/balsorine.hlp"},
      {"/opt/b/balsorine.exe", "/opt/b/balsorine.hlp"},
      {"/opt/b.d/prog", "/opt/b.d/prog.hlp"},
  };
  for (const auto& [programme, aide] : cas) EXPECT_EQ(CheminFichierAide(programme), aide) << programme;
}

// Installed, the program lies in <prefix>/bin and its help file in
// <prefix>/share/balsorine; a help file beside the program comes first.
TEST(FichierAide, InstalleOuACoteDuProgramme) {
  QTemporaryDir d;
  const QString programme = d.filePath("usr/bin/balsorine");
  const QString aCote = d.filePath("usr/bin/balsorine.hlp");
  const QString installe = d.filePath("usr/share/balsorine/balsorine.hlp");
  ASSERT_TRUE(QDir().mkpath(d.filePath("usr/bin")) && QDir().mkpath(d.filePath("usr/share/balsorine")));
  // Returns true once the file is in the wanted state. QFile::remove fails on a file that is not
  // there, so the existence check then decides. Opening for writing creates an empty file, which
  // is enough here as its content is not read.
  auto poser = [](const QString& chemin, bool present) {
    if (!present) return QFile::remove(chemin) || !QFile::exists(chemin);
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly);
  };
  struct Cas {
    bool aCote, installe;
    QString attendu;
  };
  // With neither file present the expected answer is still the path beside the program. The files
  // outlast each case, so both are set again each time: the last case has to remove the installed
  // file left by the third.
  const Cas cas[] = {{false, false, aCote}, {false, true, installe}, {true, true, aCote}, {true, false, aCote}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::Message() << "à côté " << c.aCote << ", installé " << c.installe);
    ASSERT_TRUE(poser(aCote, c.aCote) && poser(installe, c.installe));
    EXPECT_EQ(CheminFichierAide(programme), c.attendu);
  }
}

TEST(FichierAide, LeFichierDuProgrammeATousSesRubriques) {
  QString erreur;
  const auto aide = LireFichierAide(QStringLiteral(BALSORINE_AIDE_SOURCE), erreur);
  ASSERT_TRUE(aide) << erreur.toStdString();
  EXPECT_FALSE(aide->Sommaire.Titre.isEmpty());
  for (int n = 2; n <= 8; ++n) {
    SCOPED_TRACE(n);
    // An assertion that stops the test, since at(n) below needs the topic to exist.
    ASSERT_EQ(aide->Rubriques.count(n), 1u);
    const PageAide& p = aide->Rubriques.at(n);
    EXPECT_FALSE(p.Titre.isEmpty());
    EXPECT_GT(p.Lignes.join(' ').size(), 200);
  }
  // Every link leads to a topic of the file.
  static const QRegularExpression lien(QStringLiteral("\\[(\\d+)\\]"));
  // Takes the digits of each link as a topic number: "[12]" requires topic 12 in the map.
  auto liens = [&](const PageAide& p) {
    for (auto it = lien.globalMatch(p.Lignes.join('\n')); it.hasNext();)
      EXPECT_EQ(aide->Rubriques.count(it.next().captured(1).toInt()), 1u) << p.Titre.toStdString();
  };
  // The contents page is held apart from the map, so the loop over the topics would miss its
  // links.
  liens(aide->Sommaire);
  for (const auto& [n, p] : aide->Rubriques) liens(p);
}

TEST(FichierAide, FormatDesPages) {
  QTemporaryDir d;
  const QString chemin = d.filePath("essai.hlp");
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // One sample for many rules: a comment, characters that HTML reserves in a title, bold, a link
  // to a topic defined further on, an item continued on an indented line, and a CR LF ending.
  f.write("# commentaire\n@sommaire Le sommaire\nIntro.\n\n@rubrique 5 Données <brutes>\n"
          "Un *mot* en gras, voir [6].\n\n- premier\n- second\n  suite\n@rubrique 6 Six\nTexte.\r\n");
  // Closing flushes the buffered bytes; before that the reader could find the file empty.
  f.close();
  QString erreur;
  const auto aide = LireFichierAide(chemin, erreur);
  ASSERT_TRUE(aide) << erreur.toStdString();
  EXPECT_EQ(aide->Sommaire.Titre, "Le sommaire");
  ASSERT_EQ(aide->Rubriques.size(), 2u);
  // Neither the CR nor an empty line after the last line end stays in the topic.
  EXPECT_EQ(aide->Rubriques.at(6).Lignes, QStringList({"Texte."}));

  const QString html = PageEnHtml(*aide, 5);
  EXPECT_TRUE(html.contains("Données &lt;brutes&gt;"));
  EXPECT_TRUE(html.contains("<b>mot</b>"));
  // The link shows the title of its target, not the number written in the text: "[6]" becomes
  // "Six", though topic 6 comes after topic 5 in the file.
  EXPECT_TRUE(html.contains("<a href=\"rubrique:6\">Six</a>"));
  EXPECT_TRUE(html.contains("<li>premier</li>"));
  EXPECT_TRUE(html.contains("<li>second suite</li>"));
  EXPECT_FALSE(html.contains("commentaire"));
  // The text of the contents is just "Intro.", without a link, so the links expected below come
  // from the topics of the file.
  const QString sommaire = PageEnHtml(*aide, 0);
  EXPECT_TRUE(sommaire.contains("<a href=\"rubrique:5\">"));
  EXPECT_TRUE(sommaire.contains("<a href=\"rubrique:6\">Six</a>"));

  EXPECT_FALSE(LireFichierAide(d.filePath("absent.hlp"), erreur));
  EXPECT_TRUE(erreur.contains("absent.hlp"));
}

TEST(FichierAide, OuvrirUneRubriqueLeSommaireEtQuitter) {
  CaptureBoites boites;
  Aide aide(QStringLiteral(BALSORINE_AIDE_SOURCE));
  // -1 stands for no page shown, both before the first opening and after Quitter; 0 is already the
  // contents.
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
  // A missing topic gives one message with its number and leaves the current page, here the
  // contents, in place.
  ASSERT_EQ(boites.Messages.size(), 1);
  EXPECT_TRUE(boites.Messages[0].contains("42"));
  EXPECT_EQ(aide.PageAffichee(), 0);
  aide.Quitter();
  EXPECT_EQ(aide.PageAffichee(), -1);
  EXPECT_EQ(aide.Fenetre(), nullptr);

  Aide absente(QStringLiteral("/nulle/part/balsorine.hlp"));
  absente.OuvrirSommaire(nullptr);
  // Both viewers report to the same list, so the count goes on from the message about topic 42.
  ASSERT_EQ(boites.Messages.size(), 2);
  EXPECT_TRUE(boites.Messages[1].contains("/nulle/part/balsorine.hlp"));
  EXPECT_EQ(absente.PageAffichee(), -1);
}

// The viewer adds an "À propos" page with the version to the pages of the
// file, unless the file has its own page of that number.
TEST(FichierAide, AProposDonneLaVersion) {
  CaptureBoites boites;
  Aide aide(QStringLiteral(BALSORINE_AIDE_SOURCE));
  aide.OuvrirRubrique(RubriqueAPropos, nullptr);
  ASSERT_EQ(aide.PageAffichee(), RubriqueAPropos);
  const auto* texte = aide.Fenetre()->findChild<QTextBrowser*>("TexteAide");
  ASSERT_NE(texte, nullptr);
  // The full stop closes the match: if the version were 1.2, a page saying "version 1.25." would
  // not pass.
  EXPECT_TRUE(texte->toPlainText().contains(QStringLiteral("version %1.").arg(VersionBalsorine)))
      << texte->toPlainText().toStdString();
  EXPECT_EQ(aide.Fenetre()->windowTitle(), "Aide de Distributed Balsorine - À propos de Balsorine");
  const auto pages = aide.Fenetre()->findChild<QListWidget*>("PagesAide")->findItems("À propos de Balsorine", Qt::MatchExactly);
  EXPECT_EQ(pages.size(), 1);
  aide.OuvrirSommaire(nullptr);
  // The browser was found before the change of page, so this also relies on the viewer keeping the
  // same widget from one page to the next.
  EXPECT_TRUE(texte->toHtml().contains(QStringLiteral("rubrique:%1").arg(RubriqueAPropos)));

  QTemporaryDir d;
  QFile f(d.filePath("propre.hlp"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // This file defines the number of the added page itself, and the title expected below is the
  // file's own.
  f.write(QStringLiteral("@sommaire S\n@rubrique %1 Le sien\nTexte.\n").arg(RubriqueAPropos).toUtf8());
  f.close();
  Aide propre(f.fileName());
  propre.OuvrirRubrique(RubriqueAPropos, nullptr);
  EXPECT_EQ(propre.Fenetre()->windowTitle(), "Aide de Distributed Balsorine - Le sien");
  EXPECT_TRUE(boites.Messages.isEmpty());
  aide.Quitter();
  propre.Quitter();
}

// ---------------------------------------------------------------------------
// The help as its readers see it.

TEST(FichierAide, RubriquesDeChaquePartieDeLaFenetre) {
  QString erreur;
  const auto aide = LireFichierAide(QStringLiteral(BALSORINE_AIDE_SOURCE), erreur);
  ASSERT_TRUE(aide) << erreur.toStdString();
  const struct {
    int numero;
    const char* titre;
  } sujets[] = {{9, "Présentation"}, {10, "Graphiques"}, {11, "convergence"}, {12, "intervalle"}, {13, "tri"}, {14, "Chemin"},
                {15, "Premiers pas"}, {16, "Glossaire"}, {17, "Premiers pas dans la page"}};
  for (const auto& s : sujets) {
    ASSERT_EQ(aide->Rubriques.count(s.numero), 1u) << s.titre;
    EXPECT_TRUE(aide->Rubriques.at(s.numero).Titre.contains(QString::fromUtf8(s.titre))) << s.titre;
    EXPECT_GT(aide->Rubriques.at(s.numero).Lignes.join(' ').size(), 200) << s.titre;
  }

  // French throughout: none of the English words a developer lets slip.
  static const QRegularExpression anglais(
      QStringLiteral("\\b(run|runs|trie hashing|click|button|help|file|tab|key|keys|query|report)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  // The pointers lead into aide, which must stay alive and unchanged while they are used.
  std::vector<const PageAide*> pages{&aide->Sommaire};
  for (const auto& [n, p] : aide->Rubriques) pages.push_back(&p);
  for (const PageAide* p : pages) {
    const QString texte = p->Titre + '\n' + p->Lignes.join('\n');
    const auto m = anglais.match(texte);
    EXPECT_FALSE(m.hasMatch()) << p->Titre.toStdString() << " : " << m.captured(0).toStdString();
  }
  // The guillemets keep their word on the line, in the shown page.
  for (int n : {0, 2, 3, 5, 6, 11, 12, 13, 14}) {
    const QString html = PageEnHtml(*aide, n);
    // The search covers the whole HTML, tags included, so a plain space before a colon or
    // semicolon in the markup would fail the loop below as well.
    EXPECT_FALSE(html.contains(QStringLiteral("\u00AB ")) || html.contains(QStringLiteral(" \u00BB"))) << n;
    // Nor does the high punctuation part from the word before it.
    for (const char* signe : {" ;", " :", " !", " ?"}) EXPECT_FALSE(html.contains(QLatin1String(signe))) << n << signe;
  }
  // The checks above would also pass on a page without guillemets; this one proves that the
  // no-break spaces are there.
  EXPECT_TRUE(PageEnHtml(*aide, 2).contains(QStringLiteral("\u00AB\u00A0d_fdon1.pas\u00A0\u00BB")));
}

TEST(FichierAide, TitreDeLaFenetreUneFois) {
  CaptureBoites boites;
  Aide aide{QStringLiteral(BALSORINE_AIDE_SOURCE)};
  aide.OuvrirSommaire(nullptr);
  ASSERT_TRUE(aide.Fenetre());
  EXPECT_EQ(aide.Fenetre()->windowTitle(), "Aide de Distributed Balsorine");
  QString erreur;
  const auto fichier = LireFichierAide(QStringLiteral(BALSORINE_AIDE_SOURCE), erreur);
  ASSERT_TRUE(fichier) << erreur.toStdString();
  for (const auto& [n, rubrique] : fichier->Rubriques) {
    aide.OuvrirRubrique(n, nullptr);
    EXPECT_EQ(aide.Fenetre()->windowTitle().count("Aide de Distributed Balsorine"), 1) << n;
    EXPECT_TRUE(aide.Fenetre()->windowTitle().startsWith("Aide de Distributed Balsorine - ")) << n;
  }
  // The list of topics shows every title whole, without a sideways bar.
  auto* pages = aide.Fenetre()->findChild<QListWidget*>(QStringLiteral("PagesAide"));
  ASSERT_TRUE(pages);
  Traiter();
  // The contents, every topic of the file and "À propos".
  EXPECT_EQ(pages->count(), static_cast<int>(fichier->Rubriques.size()) + 2);
  // A maximum of 0 means there is nothing to scroll to sideways, whether or not the bar is drawn.
  EXPECT_EQ(pages->horizontalScrollBar()->maximum(), 0);
  for (int i = 0; i < pages->count(); ++i)
    EXPECT_LE(pages->fontMetrics().horizontalAdvance(pages->item(i)->text()), pages->viewport()->width())
        << pages->item(i)->text().toStdString();
  aide.Quitter();
  EXPECT_TRUE(boites.Messages.isEmpty());
}

TEST(Boites, GuillemetsInsecables) {
  const struct {
    const char* texte;
    const char* attendu;
  } cas[] = {
      {"le fichier « d_fres.pas » manque", "le fichier «\u00A0d_fres.pas\u00A0» manque"},
      {"« a » et « b »", "«\u00A0a\u00A0» et «\u00A0b\u00A0»"},
      {"«collé»", "«collé»"},
      {"sans guillemets", "sans guillemets"},
      {"Impossible de trouver \"x\" dans la suite du texte.", "Impossible de trouver \"x\" dans la suite du texte."},
  };
  // Spaces are replaced, not added: glued guillemets stay as they are, and so do straight quotes.
  for (const auto& c : cas) EXPECT_EQ(Insecables(QString::fromUtf8(c.texte)), QString::fromUtf8(c.attendu)) << c.texte;

  // The box shown by the window, not the text given to it, has them.
  CaptureBoites capture;
  // Here the real QMessageBox is wanted, as its own text is what the test reads.
  RemplacerAfficheurErreur(nullptr);
  QString montre;
  // Set up before MontrerErreur, because montre is compared right after that call returns: the box
  // has to be found, read and accepted while the call lasts.
  Surveillance s([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* boite = qobject_cast<QMessageBox*>(w);
      if (boite && boite->isVisible()) {
        montre = boite->text();
        boite->accept();
        return true;
      }
    }
    return false;
  });
  MontrerErreur(nullptr, QStringLiteral("échec sur le fichier « fichier.pas »"));
  EXPECT_EQ(montre, QStringLiteral("échec sur le fichier «\u00A0fichier.pas\u00A0»"));
}

TEST(Traductions, LesTextesDeQtEnFrancais) {
  QTranslator* traducteur = InstallerTraductionsQt(nullptr);
  if (!traducteur) GTEST_SKIP() << "les traductions de Qt (qt6-translations-l10n) ne sont pas installées";
  // Built after the translator is installed, so that the buttons get French texts. Their '&' marks
  // the keyboard mnemonic and is removed before comparing.
  QDialogButtonBox boutons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
  EXPECT_EQ(boutons.button(QDialogButtonBox::Cancel)->text().remove('&'), "Annuler");
  EXPECT_EQ(boutons.button(QDialogButtonBox::Save)->text().remove('&'), "Enregistrer");
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Voir dans :");
  // Taken out before it is deleted, so that later tests in the same process get the untranslated
  // texts. Without a translation, translate returns its source text, as the last check expects.
  QCoreApplication::removeTranslator(traducteur);
  delete traducteur;
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
}
