// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/aide.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "balsorine/version.h"
#include <algorithm>

#include "ui/boites.h"
#include "ui/images.h"

namespace balsorine {

// Parses a help text file into pages, renders a page as HTML and shows it in a window that is kept
// between requests. A request enters through Aide::Afficher, which reads the file afresh, adds the
// built-in page, hands the pages to the window with Charger, then has Montrer render the wanted
// one through PageEnHtml. Charger must come before Montrer, which looks page numbers up in what
// was loaded. Number 0 stands for the summary, other numbers are keys of Rubriques. Links carry
// the number in a "rubrique:" URL, which the window sends back to Montrer.
std::optional<TFichierAide> LireFichierAide(const QString& chemin, QString& erreur) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) {
    erreur = QStringLiteral("Le fichier d'aide « %1 » ne peut pas être ouvert (%2).").arg(chemin, f.errorString());
    return std::nullopt;
  }
  const QStringList lignes = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  TFichierAide aide;
  PageAide* page = nullptr;
  bool sommaire = false;
  static const QRegularExpression entete(QStringLiteral("^@rubrique\\s+(\\d+)\\s+(.*)$"));
  for (QString ligne : lignes) {
    // The file is opened without text mode, so a CR LF ending leaves its CR here.
    if (ligne.endsWith(QLatin1Char('\r'))) ligne.chop(1);
    // Dropped inside pages too: a help line cannot start with "#".
    if (ligne.startsWith(QLatin1Char('#'))) continue;
    if (ligne.startsWith(QLatin1String("@sommaire"))) {
      page = &aide.Sommaire;
      // 9 is the length of "@sommaire"; the rest of the line is the title, possibly empty.
      page->Titre = ligne.mid(9).trimmed();
      sommaire = true;
      continue;
    }
    if (ligne.startsWith(QLatin1String("@rubrique"))) {
      // A number and a blank after it are required: "@rubrique 12" at the end of a line is
      // refused, and the whole file with it.
      const auto m = entete.match(ligne);
      if (!m.hasMatch()) {
        erreur = QStringLiteral("Le fichier d'aide « %1 » est mal formé : « %2 ».").arg(chemin, ligne);
        return std::nullopt;
      }
      // A number met twice reopens the same page: the later title replaces the first and the lines
      // are added to those already there.
      page = &aide.Rubriques[m.captured(1).toInt()];
      page->Titre = m.captured(2).trimmed();
      continue;
    }
    // Text before the first header belongs to no page and is dropped.
    if (page) page->Lignes << ligne;
  }
  auto sansLignesVidesFinales = [](PageAide& p) {
    while (!p.Lignes.isEmpty() && p.Lignes.last().trimmed().isEmpty()) p.Lignes.removeLast();
  };
  sansLignesVidesFinales(aide.Sommaire);
  for (auto& [n, p] : aide.Rubriques) sansLignesVidesFinales(p);
  // A lone "@sommaire" line is enough for the file to be accepted, even with nothing under it.
  if (!sommaire && aide.Rubriques.empty()) {
    erreur = QStringLiteral("Le fichier d'aide « %1 » ne contient aucune page.").arg(chemin);
    return std::nullopt;
  }
  return aide;
}

namespace {

// One source line to HTML: *text* becomes bold and [12] a link showing the title of page 12. The
// text is escaped first, so that the tags added afterwards are not. Corps calls this line by line,
// so a pair of asterisks split over two lines stays as typed.
QString EnLigne(const TFichierAide& aide, const QString& texte) {
  QString h = texte.toHtmlEscaped();
  static const QRegularExpression gras(QStringLiteral("\\*([^*]+)\\*"));
  h.replace(gras, QStringLiteral("<b>\\1</b>"));
  static const QRegularExpression lien(QStringLiteral("\\[(\\d+)\\]"));
  QString sortie;
  qsizetype debut = 0;
  for (auto it = lien.globalMatch(h); it.hasNext();) {
    const auto m = it.next();
    sortie += h.mid(debut, m.capturedStart() - debut);
    const int n = m.captured(1).toInt();
    const auto r = aide.Rubriques.find(n);
    // An unknown number keeps its "[99]" as the link text; clicking it does nothing, since Montrer
    // ignores pages that do not exist. Titles come in after the bold pass, so their asterisks stay
    // literal.
    const QString titre = r != aide.Rubriques.end() ? r->second.Titre.toHtmlEscaped() : m.captured(0);
    sortie += QStringLiteral("<a href=\"rubrique:%1\">%2</a>").arg(n).arg(titre);
    debut = m.capturedEnd();
  }
  sortie += h.mid(debut);
  return sortie;
}

// Builds the blocks of a page in one pass. A paragraph gathers in its own string until a blank
// line, a list item or the end closes it; list items go straight to html. While liste is true,
// paragraphe is empty and html ends with a closed item.
QString Corps(const TFichierAide& aide, const QStringList& lignes) {
  QString html, paragraphe;
  bool liste = false;
  auto finParagraphe = [&] {
    if (!paragraphe.isEmpty()) html += QStringLiteral("<p>") + paragraphe + QStringLiteral("</p>\n");
    paragraphe.clear();
  };
  auto finListe = [&] {
    if (liste) html += QStringLiteral("</ul>\n");
    liste = false;
  };
  for (const QString& ligne : lignes) {
    const QString l = ligne.trimmed();
    if (l.isEmpty()) {
      finParagraphe();
      finListe();
    } else if (l.startsWith(QLatin1String("- "))) {
      // The pending paragraph must be written before the list opens, or it would come out after
      // it.
      finParagraphe();
      if (!liste) html += QStringLiteral("<ul>\n");
      liste = true;
      html += QStringLiteral("<li>") + EnLigne(aide, l.mid(2)) + QStringLiteral("</li>\n");
    } else if (liste) {
      // The continuation of a list item.
      html.insert(html.size() - int(sizeof("</li>\n") - 1), QLatin1Char(' ') + EnLigne(aide, l));
    } else {
      if (!paragraphe.isEmpty()) paragraphe += QLatin1Char(' ');
      paragraphe += EnLigne(aide, l);
    }
  }
  finParagraphe();
  finListe();
  return html;
}

}  // namespace

// An empty title gives the bare window name, a title already starting with that name is kept as it
// is, and "Index" gives "Aide de Distributed Balsorine - Index".
QString TitreFenetreAide(const QString& titrePage) {
  const QString aide = QStringLiteral("Aide de Distributed Balsorine");
  if (titrePage.isEmpty() || titrePage.startsWith(aide)) return titrePage.isEmpty() ? aide : titrePage;
  return aide + QStringLiteral(" - ") + titrePage;
}

// A numero other than 0 must be in Rubriques, otherwise at() throws; Montrer checks this first.
QString PageEnHtml(const TFichierAide& aide, int numero) {
  const PageAide& page = numero == 0 ? aide.Sommaire : aide.Rubriques.at(numero);
  QString html = QStringLiteral("<html><body style=\"font-family: 'DejaVu Sans', sans-serif;\">");
  html += QStringLiteral("<h2 style=\"color:#1a3a8a;\">") + Insecables(page.Titre.toHtmlEscaped()) +
          QStringLiteral("</h2>\n");
  html += Insecables(Corps(aide, page.Lignes));
  // The summary's list of topics is generated from the loaded pages, after its own text, so the
  // help file need not list them.
  if (numero == 0) {
    html += QStringLiteral("<ul>\n");
    for (const auto& [n, r] : aide.Rubriques)
      html += QStringLiteral("<li><a href=\"rubrique:%1\">%2</a></li>\n").arg(n).arg(Insecables(r.Titre.toHtmlEscaped()));
    html += QStringLiteral("</ul>\n");
  } else {
    html += QStringLiteral("<hr><p><a href=\"rubrique:0\">Sommaire</a></p>");
  }
  html += QStringLiteral("</body></html>");
  return html;
}

// Replaces the program's extension, if it has one, by ".hlp" and looks beside the program, then in
// the share directory: /usr/bin/balsorine gives /usr/bin/balsorine.hlp, then
// /usr/share/balsorine/balsorine.hlp.
QString CheminFichierAide(const QString& cheminProgramme) {
  const QFileInfo info(cheminProgramme);
  const QString suffixe = info.suffix();
  QString base = info.absoluteFilePath();
  if (!suffixe.isEmpty()) base.chop(suffixe.size() + 1);
  const QString aCote = base + QStringLiteral(".hlp");
  if (QFileInfo::exists(aCote)) return aCote;
  const QString installe = info.absolutePath() + QStringLiteral("/../share/balsorine/") +
                           QFileInfo(aCote).fileName();
  if (QFileInfo::exists(installe)) return QDir::cleanPath(installe);
  // Neither: the place beside the program, that the error box names.
  return aCote;
}

// Written in the help file's own markup, because it is rendered by Corps like the other pages; the
// empty strings separate the blocks.
PageAide PageAPropos() {
  PageAide p;
  p.Titre = QStringLiteral("À propos de Balsorine");
  p.Lignes << QStringLiteral("*Distributed Balsorine*, version %1.").arg(QString::fromLatin1(VersionBalsorine))
           << QString()
           << QStringLiteral("Simulateur interactif d'un fichier distribué et scalable organisé par hachage "
                             "digital : les clients, les serveurs et leurs messages dans un seul "
                             "processus.")
           << QString()
           << QStringLiteral("- *balsorine* : la fenêtre ;")
           << QStringLiteral("- *balsorine-cli* : les mêmes exécutions en console (balsorine-cli --aide).");
  return p;
}

// The help window: the list of pages on the left, the page on the right.
class FenetreAide : public QWidget {
 public:
  FenetreAide() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("FenetreAide"));
    setWindowIcon(Icone(Pictogramme::Aide));
    resize(780, 540);

    Pages = new QListWidget;
    Pages->setObjectName(QStringLiteral("PagesAide"));
    Pages->setMinimumWidth(200);
    Pages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Texte = new QTextBrowser;
    Texte->setObjectName(QStringLiteral("TexteAide"));
    // The browser must not try to load "rubrique:12" as a document; anchorClicked is still emitted
    // and handled below.
    Texte->setOpenLinks(false);

    auto* sommaire = new QPushButton(QStringLiteral("&Sommaire"));
    auto* precedent = new QPushButton(QStringLiteral("&Précédent"));
    auto* fermer = new QPushButton(QStringLiteral("&Fermer"));
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(sommaire);
    boutons->addWidget(precedent);
    boutons->addStretch();
    boutons->addWidget(fermer);

    auto* separation = new QSplitter;
    separation->addWidget(Pages);
    separation->addWidget(Texte);
    separation->setStretchFactor(1, 1);
    separation->setSizes({250, 530});

    auto* l = new QVBoxLayout(this);
    l->addLayout(boutons);
    l->addWidget(separation);

    connect(sommaire, &QPushButton::clicked, this, [this] { Montrer(0, true); });
    connect(precedent, &QPushButton::clicked, this, [this] {
      // The last entry is the page on show: with 0, 12, 15, going back drops 15 and shows 12,
      // without recording it again.
      if (historique_.size() > 1) {
        historique_.removeLast();
        Montrer(historique_.last(), false);
      }
    });
    connect(fermer, &QPushButton::clicked, this, &QWidget::close);
    connect(Texte, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
      if (url.scheme() == QLatin1String("rubrique")) Montrer(url.path().toInt(), true);
    });
    // Activation covers the keyboard. Where a single click also activates, both signals arrive for
    // one click; the second call shows the same page again and adds nothing to the history.
    connect(Pages, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* i) { Montrer(i->data(Qt::UserRole).toInt(), true); });
    connect(Pages, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* i) { Montrer(i->data(Qt::UserRole).toInt(), true); });
  }

  // Replaces the pages and rebuilds the list, but neither changes the page on show nor clears the
  // history; Montrer has to follow.
  void Charger(TFichierAide aide) {
    aide_ = std::move(aide);
    Pages->clear();
    auto ajouter = [this](int n, const QString& titre) {
      auto* i = new QListWidgetItem(titre, Pages);
      // The row is not the page number: a topic 10 may stand at row 1. The number travels with the
      // item.
      i->setData(Qt::UserRole, n);
    };
    ajouter(0, aide_.Sommaire.Titre.isEmpty() ? QStringLiteral("Sommaire") : aide_.Sommaire.Titre);
    for (const auto& [n, r] : aide_.Rubriques) ajouter(n, r.Titre);
    // The list as wide as its longest title: no sideways scrolling.
    int largeur = 0;
    for (int i = 0; i < Pages->count(); ++i)
      largeur = std::max(largeur, Pages->fontMetrics().horizontalAdvance(Pages->item(i)->text()) + 12);
    Pages->setMinimumWidth(largeur + 2 * Pages->frameWidth() + Pages->verticalScrollBar()->sizeHint().width());
  }

  bool Existe(int numero) const { return numero == 0 || aide_.Rubriques.count(numero) != 0; }

  void Montrer(int numero, bool memoriser) {
    if (!Existe(numero)) return;
    Texte->setHtml(PageEnHtml(aide_, numero));
    const PageAide& page = numero == 0 ? aide_.Sommaire : aide_.Rubriques.at(numero);
    setWindowTitle(TitreFenetreAide(page.Titre));
    // Moves the highlight when the page was reached by a link or a button; setting the row emits
    // neither of the two list signals connected above, so it does not call back here.
    for (int i = 0; i < Pages->count(); ++i)
      if (Pages->item(i)->data(Qt::UserRole).toInt() == numero) Pages->setCurrentRow(i);
    if (memoriser && (historique_.isEmpty() || historique_.last() != numero)) historique_ << numero;
    affichee_ = numero;
  }

  // A closed window still exists and remembers its page, but reports -1 until it is shown again.
  int Affichee() const { return isVisible() ? affichee_ : -1; }

  QListWidget* Pages;
  QTextBrowser* Texte;

 private:
  TFichierAide aide_;
  // Page numbers visited, oldest first, with no two neighbours equal.
  QList<int> historique_;
  int affichee_ = -1;
};

Aide::Aide(QString fichier) : fichier_(std::move(fichier)) {}
// Defined here, where FenetreAide is complete, as the unique_ptr needs to delete it.
Aide::~Aide() = default;

// Returns false after an error box when the file cannot be read or the page is not in it; a window
// already open then keeps its pages.
bool Aide::Afficher(int numero, QWidget* parent) {
  QString erreur;
  auto aide = LireFichierAide(fichier_, erreur);
  if (!aide) {
    MontrerErreur(parent, erreur);
    return false;
  }
  // emplace does not overwrite: if the file has a page under this number, that page is kept.
  aide->Rubriques.emplace(RubriqueAPropos, PageAPropos());
  if (numero != 0 && aide->Rubriques.count(numero) == 0) {
    MontrerErreur(parent, QStringLiteral("La rubrique d'aide %1 n'existe pas dans le fichier « %2 ».")
                              .arg(numero)
                              .arg(fichier_));
    return false;
  }
  if (!fenetre_) {
    fenetre_ = std::make_unique<FenetreAide>();
    // Beside the window that asks, the first time.
    if (parent && parent->window()) {
      const QRect r = parent->window()->frameGeometry();
      fenetre_->move(r.topLeft() + QPoint(40, 30));
    }
  }
  fenetre_->Charger(std::move(*aide));
  fenetre_->Montrer(numero, true);
  fenetre_->show();
  // The window may already be open behind others, where show alone would not bring it forward.
  fenetre_->raise();
  fenetre_->activateWindow();
  return true;
}

void Aide::OuvrirRubrique(int numero, QWidget* parent) { Afficher(numero, parent); }
void Aide::OuvrirSommaire(QWidget* parent) { Afficher(0, parent); }

// Destroys the window, its history and its position; a later Afficher builds a new one.
void Aide::Quitter() {
  if (fenetre_) fenetre_->close();
  fenetre_.reset();
}

int Aide::PageAffichee() const { return fenetre_ ? fenetre_->Affichee() : -1; }
QWidget* Aide::Fenetre() const { return fenetre_.get(); }

}  // namespace balsorine
