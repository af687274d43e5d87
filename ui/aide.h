// SPDX-License-Identifier: GPL-3.0-or-later
// The help of the program: its help file and a small help viewer.
//
// The help file lies at the program's path with the extension ".hlp". It
// is a UTF-8 text file of pages:
//
//   # a comment line (not shown)
//   @sommaire Title               the contents page
//   @rubrique 5 Title             topic number 5
//   body lines
//
// In a body, paragraphs are separated by empty lines; a line beginning with
// "- " is an item of a list; *text* is shown in bold; [5] is a link to topic
// 5, shown under its title. The contents page also lists every topic.
//
// The window asks the viewer three things: open a numbered topic, open the
// contents, and quit (which closes the help window).
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

class QWidget;

namespace balsorine {

struct PageAide {
  QString Titre;
  QStringList Lignes;
};

struct TFichierAide {
  PageAide Sommaire;
  std::map<int, PageAide> Rubriques;
};

// Reads a help file; nothing, with the reason in erreur, when it cannot be
// read or holds no page.
std::optional<TFichierAide> LireFichierAide(const QString& chemin, QString& erreur);

// The page as HTML: the contents for numero 0, else topic numero (which
// must exist).
QString PageEnHtml(const TFichierAide& aide, int numero);

// The title of the help window showing a page: "Aide de Distributed
// Balsorine" once, then the page's own title.
QString TitreFenetreAide(const QString& titrePage);

// The help file of the program: its path with the extension replaced by
// ".hlp". When that file is missing but the installed one is there
// (<prefix>/share/balsorine/<name>.hlp for <prefix>/bin/<name>), the
// installed one.
QString CheminFichierAide(const QString& cheminProgramme);

// The topics of the help file that the windows open.
inline constexpr int RubriqueExecution = 2;
inline constexpr int RubriqueVerification = 3;
inline constexpr int RubriqueTrace = 4;
inline constexpr int RubriqueDonnees = 5;
inline constexpr int RubriqueClientsServeurs = 6;
inline constexpr int RubriqueNotes = 7;
inline constexpr int RubriqueFenetre = 8;
inline constexpr int RubriquePresentation = 9;
inline constexpr int RubriqueGraphiques = 10;
inline constexpr int RubriqueChemin = 14;

// The "À propos" page that the viewer adds to the pages of the file (unless
// the file has a topic of that number): the program and its version.
inline constexpr int RubriqueAPropos = 99;
PageAide PageAPropos();

class FenetreAide;

class Aide {
 public:
  explicit Aide(QString fichier);
  ~Aide();
  Aide(const Aide&) = delete;
  Aide& operator=(const Aide&) = delete;

  const QString& Fichier() const { return fichier_; }
  void ChangerFichier(QString fichier) { fichier_ = std::move(fichier); }
  // Show a topic, or the contents, in the help window (created when
  // needed); a missing file or topic is reported in an error box.
  void OuvrirRubrique(int numero, QWidget* parent);
  void OuvrirSommaire(QWidget* parent);
  // Closes the help window, if it is open.
  void Quitter();

  // The page shown: -1 when the help window is closed, 0 the contents.
  int PageAffichee() const;
  QWidget* Fenetre() const;

 private:
  bool Afficher(int numero, QWidget* parent);
  QString fichier_;
  std::unique_ptr<FenetreAide> fenetre_;
};

}  // namespace balsorine
