// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fenetre_principale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <QtMath>

#include <algorithm>

#include "engine/etat.h"
#include "ui/boite_texte.h"
#include "ui/chemin_vue.h"
#include "ui/croissance_vue.h"
#include "ui/dialogue_intervalle.h"
#include "ui/dialogue_recherche.h"
#include "ui/dialogue_tri.h"
#include "ui/fenetre_resultats.h"
#include "ui/graphiques.h"
#include "ui/images.h"
#include "ui/presentation.h"

namespace balsorine {

namespace {

// Client area of the window (outer size 759 x 476 with a 4-pixel frame and a
// 23-pixel caption), and the place of the tab control in it.
constexpr int LargeurClient = 751;
// The least width, on a screen narrower than the window.
constexpr int LargeurMinimale = 480;
constexpr int HauteurClient = 449;
constexpr int HauteurBarreOutils = 40;
constexpr int HauteurBandeau = 41;
constexpr int HauteurBarreEtat = 19;
constexpr QRect PlaceOnglets(32, 80, 689, 337);
constexpr int MargeDroiteOnglets = LargeurClient - (32 + 689);
constexpr int MargeBasOnglets = HauteurClient - HauteurBarreEtat - (80 + 337);
constexpr int LargeursPanneaux[3] = {150, 150, 200};
// The least room of the options (all of them and the note below) and of
// the two charts (axis titles and the partition readable).
constexpr QSize TailleOptions(660, 285);
constexpr QSize TailleGraphiques(600, 310);

QFont PolicePixels(const QFont& base, int pixels, bool gras) {
  QFont f = base;
  f.setPixelSize(pixels);
  f.setBold(gras);
  return f;
}

// The header above the lines of a run: a label whose text the mouse selects,
// wrapped to its width. Such a label lays out its text as a document, and
// the layout of its page asked it for its size hints dozens of times per
// new text (about 3 million instructions a run, a fifth of all the window
// adds to an execution); its height for a width is worked out once per text
// and width instead, by a text layout alone, and its hints follow from that
// height. A test compares its place with a plain label's.
class EnteteTexte : public QLabel {
 public:
  using QLabel::QLabel;

  int heightForWidth(int largeur) const override {
    if (largeur != largeur_ || text() != texte_) {
      largeur_ = largeur;
      texte_ = text();
      hauteur_ = Hauteur(largeur);
    }
    return hauteur_;
  }
  // In the page's vertical layout the height comes from heightForWidth;
  // no width is asked of the page, which is placed by the window.
  QSize sizeHint() const override { return QSize(width(), heightForWidth(width())); }
  QSize minimumSizeHint() const override { return QSize(0, heightForWidth(width())); }

 private:
  // The height of the text wrapped at that width as the label's document
  // lays it out (one paragraph per line of the text, their lines with the
  // font's leading), without the document.
  int Hauteur(int largeur) const {
    const QMargins m = contentsMargins();
    const qreal ligne = std::max(0, largeur - m.left() - m.right());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    qreal h = 0;
    for (const QString& paragraphe : text().split(QLatin1Char('\n'))) {
      QTextLayout l(paragraphe, font());
      l.setTextOption(option);
      l.beginLayout();
      for (QTextLine t = l.createLine(); t.isValid(); t = l.createLine()) {
        t.setLineWidth(ligne);
        t.setLeadingIncluded(true);
        h += t.height();
      }
      l.endLayout();
    }
    return qCeil(h) + m.top() + m.bottom();
  }

  mutable int largeur_ = -1;
  mutable QString texte_;
  mutable int hauteur_ = 0;
};

// The tab bar. Its style sheet gives the tabs not shown a top margin, so a
// tab's size hint is 2 pixels lower once it is shown; the toolkit then lays
// every tab out again at each change of tab, although every tab of the bar
// takes the bar's full height either way. The tab shown is given the height
// of the others, and the bar keeps its layout.
class BarreOnglets : public QTabBar {
 protected:
  QSize tabSizeHint(int index) const override {
    QSize s = QTabBar::tabSizeHint(index);
    if (index == currentIndex() && count() > 1)
      s.setHeight(std::max(s.height(), QTabBar::tabSizeHint(index == 0 ? 1 : 0).height()));
    return s;
  }
};

class Onglets : public QTabWidget {
 public:
  explicit Onglets(QWidget* parent) : QTabWidget(parent) {
    // As the tab widget makes its own bar.
    auto* barre = new BarreOnglets;
    barre->setObjectName(QStringLiteral("qt_tabwidget_tabbar"));
    barre->setDrawBase(false);
    setTabBar(barre);
  }
};

void Colorer(QWidget* w, const QColor& fond, const QColor& texte = QColor()) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, fond);
  if (texte.isValid()) p.setColor(QPalette::WindowText, texte);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), aide_(CheminFichierAide(QCoreApplication::applicationFilePath())) {
  CreerBarreOutils();
  CreerBandeau();
  CreerOnglets();
  CreerOptions();
  CreerGraphiques();
  CreerChemin();
  CreerBarreEtat();
  CreerMenuContextuel();
  CreerRecherche();
  CreerRaccourcis();
  FormCreate();

  DemanderDossier = [](QWidget* parent, const std::filesystem::path& depart) -> std::optional<std::filesystem::path> {
    const QString d = QFileDialog::getExistingDirectory(parent, QStringLiteral("Dossier de travail"),
                                                        QString::fromStdString(depart.string()));
    if (d.isEmpty()) return std::nullopt;
    return std::filesystem::path(d.toStdString());
  };
  verrou_ = std::make_unique<VerrouDossier>();
  MontrerDossier();

  Form13 = new TForm13(this);
  Form10 = new TForm10(this);
  InstallerServices(this);
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::FormDestroy() {
  Etat.Signaler = nullptr;
  InstallerServices(nullptr);
  delete BarreProgression;
  BarreProgression = nullptr;
}

// ---------------------------------------------------------------------------
// Building the window.

void TForm1::CreerBarreOutils() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Distributed Balsorine"));
  setWindowIcon(Icone(Pictogramme::Programme));
  setFont(PolicePixels(font(), 11, false));

  auto* centre = new QWidget(this);
  centre->setObjectName(QStringLiteral("ZoneClient"));
  setCentralWidget(centre);
  centre->installEventFilter(this);

  ControlBar1 = new QWidget(centre);
  ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
  ControlBar1->setAttribute(Qt::WA_StyledBackground);
  ControlBar1->setStyleSheet(QStringLiteral(
      "#ControlBar1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfbfd, stop:1 #e2e5ec);"
      " border-bottom: 1px solid #a9afbd; }"));

  auto bouton = [this](const char* nom, const QString& texte, int x, int largeur, Pictogramme image,
                       const QString& conseil, bool actif, void (TForm1::*clic)()) {
    auto* b = new QPushButton(Icone(image), texte, ControlBar1);
    b->setObjectName(QString::fromLatin1(nom));
    b->setGeometry(x, (HauteurBarreOutils - 32) / 2, largeur, 32);
    b->setIconSize(QSize(18, 18));
    b->setToolTip(conseil);
    b->setEnabled(actif);
    if (clic) connect(b, &QPushButton::clicked, this, clic);
    return b;
  };
  BitBtn2 = bouton("BitBtn2", QStringLiteral("&Exécuter"), 11, 94, Pictogramme::Executer,
                   QStringLiteral("Générer un fichier aléatoire de (Client, Clé) et les insérer"), true,
                   &TForm1::BitBtn2Click);
  BitBtn6 = bouton("BitBtn6", QStringLiteral("&Vérifier"), 118, 81, Pictogramme::Verifier,
                   QStringLiteral("Rechercher toutes les clés par tous les clients"), false, &TForm1::BitBtn6Click);
  BitBtn3 = bouton("BitBtn3", QStringLiteral("&Trace complète"), 212, 123, Pictogramme::TraceComplete,
                   QStringLiteral("Montrer le mécanisme de construction"), false, &TForm1::BitBtn3Click);
  BitBtn7 = bouton("BitBtn7", QStringLiteral("Convergence"), 348, 109, Pictogramme::Convergence,
                   QStringLiteral("Ajouter un nouveau client et inserer toutes les clés du fichier."), false,
                   &TForm1::BitBtn7Click);
  BitBtn8 = bouton("BitBtn8", QStringLiteral("Requête à intervalle"), 470, 143, Pictogramme::RequeteIntervalle,
                   QStringLiteral("Toutes les clés entre deuc clés données."), false, &TForm1::BitBtn8Click);

  SpeedButton2 = new QToolButton(ControlBar1);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton2->setGeometry(626, (HauteurBarreOutils - 32) / 2, 35, 32);
  SpeedButton2->setIcon(Icone(Pictogramme::Aide));
  SpeedButton2->setIconSize(QSize(20, 20));
  SpeedButton2->setFocusPolicy(Qt::NoFocus);
  SpeedButton2->setAutoRaise(true);
  SpeedButton2->setToolTip(QStringLiteral("Aide"));
  connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);

  BitBtn1 = bouton("BitBtn1", QStringLiteral("Quitter"), 674, 71, Pictogramme::Quitter, QString(), true, nullptr);
  connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);

  // On a screen narrower than the window the buttons that do not fit are
  // hidden and offered in the menu of this last button (see Disposer).
  SuiteBarre = new QToolButton(ControlBar1);
  SuiteBarre->setObjectName(QStringLiteral("SuiteBarreOutils"));
  SuiteBarre->setText(QStringLiteral("»"));
  SuiteBarre->setToolTip(QStringLiteral("Les boutons qui n'ont pas la place"));
  SuiteBarre->setAutoRaise(true);
  SuiteBarre->setFocusPolicy(Qt::NoFocus);
  SuiteBarre->setPopupMode(QToolButton::InstantPopup);
  SuiteBarre->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
  auto* suite = new QMenu(SuiteBarre);
  SuiteBarre->setMenu(suite);
  connect(suite, &QMenu::aboutToShow, this, [this, suite] {
    suite->clear();
    for (QAbstractButton* b : BoutonsBarre()) {
      if (b->isVisibleTo(ControlBar1)) continue;
      QAction* a = suite->addAction(b->icon(), b->text().isEmpty() ? b->toolTip() : b->text());
      a->setEnabled(b->isEnabled());
      a->setToolTip(b->toolTip());
      connect(a, &QAction::triggered, b, &QAbstractButton::click);
    }
  });
  SuiteBarre->hide();
}

QList<QAbstractButton*> TForm1::BoutonsBarre() const {
  return {BitBtn2, BitBtn6, BitBtn3, BitBtn7, BitBtn8, SpeedButton2, BitBtn1};
}

void TForm1::CreerBandeau() {
  Panel1 = new QLabel(QStringLiteral("Distributed Balsorine  ( QXV*)"), centralWidget());
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setFont(PolicePixels(font(), 19, true));
  Panel1->setAttribute(Qt::WA_StyledBackground);
  Panel1->setStyleSheet(QStringLiteral(
      "#Panel1 { color: black; border-top: 1px solid #ffffff; border-bottom: 1px solid #24408f;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8fb0ff, stop:1 #4f7cf0); }"));
}

BoiteTexte* TForm1::CreerBoite(QWidget* onglet, const char* nom, int contexte) {
  auto* boite = new BoiteTexte(onglet);
  boite->setObjectName(QString::fromLatin1(nom));
  boite->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont police(QStringLiteral("DejaVu Sans Mono"));
  police.setStyleHint(QFont::Monospace);
  police.setPixelSize(12);
  boite->setFont(police);
  boite->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(boite, &BoiteTexte::customContextMenuRequested, this,
          [this, boite](const QPoint& p) { PopupMenu1->exec(boite->viewport()->mapToGlobal(p)); });
  FixerContexteAide(boite, contexte);
  auto* l = new QVBoxLayout(onglet);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(boite);
  return boite;
}

void TForm1::CreerOnglets() {
  PageControl1 = new Onglets(centralWidget());
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setGeometry(PlaceOnglets);
  PageControl1->tabBar()->setAttribute(Qt::WA_Hover);
  PageControl1->setStyleSheet(QStringLiteral(
      "QTabWidget::pane { border: 1px solid #9aa3b5; top: -1px; background: palette(window); }"
      // Eight tabs side by side in the width of the window at its size.
      "QTabBar::tab { padding: 4px 4px; margin-right: 1px; border: 1px solid #9aa3b5; font-size: 10px;"
      " border-top-left-radius: 3px; border-top-right-radius: 3px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfe, stop:1 #dde1e9); }"
      "QTabBar::tab:selected { background: palette(window); border-bottom-color: palette(window); }"
      "QTabBar::tab:!selected { margin-top: 2px; }"
      "QTabBar::tab:hover:!selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
      " stop:0 #f4f8ff, stop:1 #c7d8fb); color: #10307a; }"));

  auto onglet = [this](const char* nom, const QString& titre) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(nom));
    PageControl1->addTab(page, titre);
    return page;
  };
  TabSheet1 = onglet("TabSheet1", QStringLiteral("Présentation"));
  TabSheet2 = onglet("TabSheet2", QStringLiteral("Exécution"));
  TabSheet3 = onglet("TabSheet3", QStringLiteral("Données"));
  TabSheet4 = onglet("TabSheet4", QStringLiteral("Clients / Serveurs"));
  TabSheet5 = onglet("TabSheet5", QStringLiteral("Notes techniques"));
  TabSheet6 = onglet("TabSheet6", QStringLiteral("Options et paramètres"));
  TabSheet7 = onglet("TabSheet7", QStringLiteral("Graphiques"));

  // The presentation picture, centred; a scroll bar when the tab is lower.
  CadreImage1 = new QScrollArea(TabSheet1);
  CadreImage1->setObjectName(QStringLiteral("CadreImage1"));
  CadreImage1->setFrameShape(QFrame::NoFrame);
  CadreImage1->setWidgetResizable(true);
  CadreImage1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Image1 = new VuePresentation(SimulerPresentation());
  Image1->setObjectName(QStringLiteral("Image1"));
  CadreImage1->setWidget(Image1);
  auto* l = new QVBoxLayout(TabSheet1);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(CadreImage1);

  // The header and the box are laid out in a frame of their own, which
  // fills the page: a new text of the header lays out that frame alone. A
  // layout of the page itself would lay out the tabs again with it, and
  // repaint their bar, at every run.
  CadreExecution = new QWidget(TabSheet2);
  CadreExecution->setObjectName(QStringLiteral("CadreExecution"));
  TabSheet2->installEventFilter(this);
  RichEdit1 = CreerBoite(CadreExecution, "RichEdit1", RubriqueExecution);
  EnteteExecution = new EnteteTexte(CadreExecution);
  EnteteExecution->setObjectName(QStringLiteral("EnteteExecution"));
  EnteteExecution->setWordWrap(true);
  EnteteExecution->setTextInteractionFlags(Qt::TextSelectableByMouse);
  EnteteExecution->setContentsMargins(4, 2, 4, 2);
  EnteteExecution->hide();
  static_cast<QVBoxLayout*>(CadreExecution->layout())->insertWidget(0, EnteteExecution);
  RichEdit2 = CreerBoite(TabSheet3, "RichEdit2", RubriqueDonnees);
  RichEdit3 = CreerBoite(TabSheet4, "RichEdit3", RubriqueClientsServeurs);
  RichEdit4 = CreerBoite(TabSheet5, "RichEdit4", RubriqueNotes);
}

// A tab whose content keeps a minimum size: scroll bars when the window is
// made smaller than that.
QWidget* TForm1::CadreDefilant(QWidget* onglet, const char* nom, QSize minimum) {
  auto* cadre = new QScrollArea(onglet);
  cadre->setObjectName(QString::fromLatin1(nom));
  cadre->setFrameShape(QFrame::NoFrame);
  cadre->setWidgetResizable(true);
  auto* contenu = new QWidget;
  contenu->setObjectName(QString::fromLatin1(nom) + QStringLiteral("Contenu"));
  contenu->setMinimumSize(minimum);
  cadre->setWidget(contenu);
  auto* l = new QVBoxLayout(onglet);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(cadre);
  return contenu;
}

void TForm1::CreerOptions() {
  QWidget* page = CadreDefilant(TabSheet6, "CadreOptions", TailleOptions);
  const QFont gras13 = PolicePixels(font(), 13, true);

  Label1 = new QLabel(QStringLiteral("Nombre de clés :"), page);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(gras13);
  Label1->setGeometry(32, 26, 130, 21);
  Edit1 = new QLineEdit(QStringLiteral("100"), page);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(168, 26, 81, 21);
  Label1->setBuddy(Edit1);

  CheckBox1 = new QCheckBox(QStringLiteral("Trace"), page);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setFont(gras13);
  CheckBox1->setGeometry(290, 26, 120, 21);

  LabelGraine = new QLabel(QStringLiteral("Graine :"), page);
  LabelGraine->setObjectName(QStringLiteral("LabelGraine"));
  LabelGraine->setFont(gras13);
  LabelGraine->setGeometry(420, 26, 70, 21);
  EditGraine = new QLineEdit(page);
  EditGraine->setObjectName(QStringLiteral("EditGraine"));
  EditGraine->setGeometry(492, 26, 110, 21);
  EditGraine->setPlaceholderText(QStringLiteral("horloge"));
  EditGraine->setToolTip(QStringLiteral("Vide : la graine est tirée de l'horloge. Une graine de 0 à 4294967295 refait "
                                        "les mêmes clés, comme balsorine-cli --graine."));
  LabelGraine->setBuddy(EditGraine);

  // The two coloured groups: the caption above the frame, the colour inside.
  auto groupe = [page](QGroupBox* g, const char* nom, const QRect& place, const QColor& fond) {
    g->setObjectName(QString::fromLatin1(nom));
    g->setGeometry(place);
    g->setStyleSheet(QStringLiteral("#%1 { background-color: %2; border: 1px solid %3; border-radius: 3px;"
                                    " margin-top: 16px; }"
                                    "#%1::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }")
                         .arg(QString::fromLatin1(nom), fond.name(), fond.darker(150).name()));
    (void)page;
  };
  RadioGroup1 = new QGroupBox(QStringLiteral("Insertions "), page);
  groupe(RadioGroup1, "RadioGroup1", QRect(32, 68, 185, 113), QColor(176, 176, 255));
  ItemsInsertion = new QButtonGroup(this);
  ItemsInsertion->setObjectName(QStringLiteral("ItemsInsertion"));
  const QString items[3] = {QStringLiteral("aléatoires"), QStringLiteral("triées croissant"),
                            QStringLiteral("triées décroissant")};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(items[i], RadioGroup1);
    r->setObjectName(QStringLiteral("Insertion%1").arg(i));
    r->setGeometry(14, 26 + i * 26, 165, 21);
    ItemsInsertion->addButton(r, i);
  }
  ItemsInsertion->button(0)->setChecked(true);

  GroupBox1 = new QGroupBox(QStringLiteral("Vérifications"), page);
  groupe(GroupBox1, "GroupBox1", QRect(237, 68, 140, 113), QColor(202, 149, 255));
  auto verification = [this](const char* nom, const QString& texte, int rang) {
    auto* c = new QCheckBox(texte, GroupBox1);
    c->setObjectName(QString::fromLatin1(nom));
    c->setGeometry(14, 26 + rang * 26, 120, 21);
    return c;
  };
  CheckBox2 = verification("CheckBox2", QStringLiteral("Arbres"), 0);
  CheckBox3 = verification("CheckBox3", QStringLiteral("Partition"), 1);
  CheckBox4 = verification("CheckBox4", QStringLiteral("Doubles"), 2);

  // The fixed limits of the engine, for information, as wide as their texts.
  const QFont gras = PolicePixels(font(), 11, true);
  const QString limites[3] = {QStringLiteral("Capacité de la case  du fichier  :  4"),
                              QStringLiteral("Nombre de clients  :  4"),
                              QStringLiteral("Nombre Maximal de noeuds  : 2000")};
  int largeur = 0;
  for (const QString& t : limites) largeur = std::max(largeur, QFontMetrics(gras).horizontalAdvance(t));
  largeur += 20;
  auto information = [&](const char* nom, const QString& texte, int rang) {
    auto* s = new QLabel(texte, page);
    s->setObjectName(QString::fromLatin1(nom));
    s->setFont(gras);
    s->setIndent(8);
    Colorer(s, QColor(0, 0, 128), Qt::white);
    s->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    s->setGeometry(399, 84 + rang * 34, largeur, 24);
    return s;
  };
  StaticText1 = information("StaticText1", limites[0], 0);
  StaticText3 = information("StaticText3", limites[1], 1);
  StaticText2 = information("StaticText2", limites[2], 2);

  auto* note = new QLabel(QStringLiteral("Ces options sont lues quand « Exécuter » est cliqué ; « Vérifier », "
                                         "« Convergence » et « Requête à intervalle » gardent celles de la "
                                         "dernière exécution."),
                          page);
  note->setObjectName(QStringLiteral("NoteOptions"));
  note->setWordWrap(true);
  note->setGeometry(32, 204, 600, 34);
  QPalette gris = note->palette();
  gris.setColor(QPalette::WindowText, QColor(90, 96, 110));
  note->setPalette(gris);

  // The working folder, and the button that chooses another.
  BoutonDossier = new QPushButton(QStringLiteral("Dossier de travail…"), page);
  BoutonDossier->setObjectName(QStringLiteral("BoutonDossier"));
  BoutonDossier->setGeometry(32, 248, 150, 25);
  BoutonDossier->setToolTip(QStringLiteral("Choisir le dossier où les exécutions écrivent leurs fichiers"));
  connect(BoutonDossier, &QPushButton::clicked, this, &TForm1::DossierTravailClick);
  LabelDossier = new QLabel(page);
  LabelDossier->setObjectName(QStringLiteral("LabelDossier"));
  LabelDossier->setGeometry(192, 248, 440, 25);
  LabelDossier->setTextInteractionFlags(Qt::TextSelectableByMouse);

  setTabOrder(Edit1, CheckBox1);
  setTabOrder(CheckBox1, EditGraine);
  setTabOrder(EditGraine, ItemsInsertion->button(0));
  setTabOrder(ItemsInsertion->button(0), CheckBox2);
  setTabOrder(CheckBox2, CheckBox3);
  setTabOrder(CheckBox3, CheckBox4);
  setTabOrder(CheckBox4, BoutonDossier);
}

// The convergence curve above the partition; the user may move the limit
// between them.
void TForm1::CreerGraphiques() {
  QWidget* page = CadreDefilant(TabSheet7, "CadreGraphiques", TailleGraphiques);
  Splitter1 = new QSplitter(Qt::Vertical, page);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  Splitter1->setHandleWidth(5);
  Chart1 = new VueConvergence(Splitter1);
  Chart1->setObjectName(QStringLiteral("Chart1"));
  // Room for the vertical axis title whatever the window's height.
  Chart1->setMinimumHeight(TailleGraphiques.height() - 125);
  // The partition with the time slider of the last execution under it.
  auto* bas = new QWidget(Splitter1);
  PaintBox1 = new VuePartition(bas);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  Croissance1 = new CommandeCroissance(PaintBox1, bas);
  Croissance1->setObjectName(QStringLiteral("Croissance1"));
  auto* lb = new QVBoxLayout(bas);
  lb->setContentsMargins(0, 0, 0, 0);
  lb->setSpacing(0);
  lb->addWidget(PaintBox1, 1);
  lb->addWidget(Croissance1);
  Splitter1->addWidget(Chart1);
  Splitter1->addWidget(bas);
  Splitter1->setStretchFactor(0, 3);
  Splitter1->setStretchFactor(1, 2);
  Splitter1->setSizes({3, 2});
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(Splitter1);
  AjouterBoutonResultats(TabSheet7, Chart1);
}

void TForm1::CreerChemin() {
  TabSheet8 = new QWidget;
  TabSheet8->setObjectName(QStringLiteral("TabSheet8"));
  PageControl1->addTab(TabSheet8, QStringLiteral("Chemin d'une clé"));
  Chemin1 = new OngletChemin(TabSheet8);
  // A road is not a run, but it must not start inside one.
  Chemin1->Proteger = [this](const std::function<void()>& travail) {
    return !controleur_.Occupe() && !controleur_.Arrete() && Proteger(travail, QStringLiteral("Recherche du chemin"));
  };
  auto* l = new QVBoxLayout(TabSheet8);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(Chemin1);
}

void TForm1::CreerBarreEtat() {
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFixedHeight(HauteurBarreEtat);
  setStatusBar(StatusBar1);
  // The panels have fixed sizes: a new text in one of them repaints that
  // panel alone, where a size the status bar could follow would lay it out
  // and repaint it whole, and the window's layout with it.
  int x = 0;
  for (int i = 0; i < 3; ++i) {
    Panneaux[i] = new QLabel(StatusBar1);
    Panneaux[i]->setObjectName(QStringLiteral("Panneau%1").arg(i + 1));
    Panneaux[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panneaux[i]->setIndent(3);
    Panneaux[i]->setFixedSize(LargeursPanneaux[i] - 2, HauteurBarreEtat - 2);
    Panneaux[i]->move(x, 1);
    x += LargeursPanneaux[i];
  }
  PanneauMessage = new QLabel(StatusBar1);
  PanneauMessage->setObjectName(QStringLiteral("PanneauMessage"));
  PanneauMessage->setIndent(3);
  PanneauMessage->setFixedSize(LargeurClient - x, HauteurBarreEtat - 2);
  PanneauMessage->move(x, 1);
}

void TForm1::CreerMenuContextuel() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Copier1 = PopupMenu1->addAction(QStringLiteral("Copier"), this, &TForm1::Copier1Click);
  PopupMenu1->addSeparator();
  Chercher1 = PopupMenu1->addAction(QStringLiteral("Chercher"), this, &TForm1::Chercher1Click);
  PopupMenu1->addSeparator();
  Imprimer1 = PopupMenu1->addAction(QStringLiteral("Imprimer"), this, &TForm1::Imprimer1Click);
  PopupMenu1->addSeparator();
  Aide1 = PopupMenu1->addAction(QStringLiteral("Aide"), this, &TForm1::Aide1Click);
  Copier1->setObjectName(QStringLiteral("Copier1"));
  Chercher1->setObjectName(QStringLiteral("Chercher1"));
  Imprimer1->setObjectName(QStringLiteral("Imprimer1"));
  Aide1->setObjectName(QStringLiteral("Aide1"));
}

void TForm1::CreerRecherche() {
  FindDialog1 = new DialogueRecherche(this);
  FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
  FindDialog1->SurSuivant = [this] { FindDialog1Find(); };
}

void TForm1::CreerRaccourcis() {
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  f1->setContext(Qt::WindowShortcut);
  connect(f1, &QShortcut::activated, this, &TForm1::AideContextuelle);
  // Find and find next, as in the desktop's text viewers.
  // On a tab without text there is nothing to search: the status line says
  // so instead of opening the find dialog.
  auto* chercher = new QShortcut(QKeySequence::Find, this);
  chercher->setContext(Qt::WindowShortcut);
  connect(chercher, &QShortcut::activated, this, [this] {
    if (BoiteOnglet(OngletActif()))
      Chercher1Click();
    else
      MontrerMessage(QStringLiteral("Rien à chercher dans l'onglet « %1 »").arg(PageControl1->tabText(PageControl1->currentIndex())));
  });
  auto* suivant = new QShortcut(QKeySequence::FindNext, this);
  suivant->setContext(Qt::WindowShortcut);
  connect(suivant, &QShortcut::activated, this, [this] {
    if (FindDialog1->Texte().isEmpty())
      Chercher1Click();
    else
      FindDialog1Find();
  });
  // Enter in the key count starts the execution.
  connect(Edit1, &QLineEdit::returnPressed, this, [this] {
    if (BitBtn2->isEnabled()) BitBtn2Click();
  });
}

void TForm1::FormCreate() {
  FixerContexteAide(this, RubriqueFenetre);
  // The two tabs that draw have a topic each.
  FixerContexteAide(TabSheet1, RubriquePresentation);
  FixerContexteAide(TabSheet7, RubriqueGraphiques);
  FixerContexteAide(TabSheet8, RubriqueChemin);
  PageControl1->setCurrentWidget(TabSheet1);
  connect(PageControl1, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);

  // The progress bar over the third panel of the status bar.
  BarreProgression = new QProgressBar(StatusBar1);
  BarreProgression->setObjectName(QStringLiteral("BarreProgression"));
  BarreProgression->setTextVisible(false);
  BarreProgression->setGeometry(LargeursPanneaux[0] + LargeursPanneaux[1] + 4, 4, LargeursPanneaux[2],
                                HauteurBarreEtat - 6);
  BarreProgression->setStyleSheet(QStringLiteral(
      "QProgressBar { border: none; background: transparent; }"
      "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5fa2ff, stop:1 #2560d8); }"));
  BarreProgression->setRange(0, 100);
  BarreProgression->setValue(0);

  // A screen narrower than the window (640 pixels, say) gets a window as
  // wide as itself, placed on it.
  const QScreen* ecran = QGuiApplication::primaryScreen();
  const QRect zone = ecran ? ecran->availableGeometry() : QRect();
  const int largeur = ecran ? std::clamp(zone.width(), LargeurMinimale, LargeurClient) : LargeurClient;
  setMinimumSize(largeur, 300);
  resize(largeur, HauteurClient);
  if (ecran) {
    const QPoint coin = zone.center() - QPoint(largeur / 2, HauteurClient / 2);
    move(std::max(coin.x(), zone.left()), std::max(coin.y(), zone.top()));
  }
}

// The tool bar and the banner take the whole width; the tab control keeps
// its margins when the window is resized.
void TForm1::Disposer() {
  const int w = centralWidget()->width(), h = centralWidget()->height();
  ControlBar1->setGeometry(0, 0, w, HauteurBarreOutils);
  // The buttons keep their places while they all fit; else those that pass
  // the button « » at the right end go in its menu.
  const bool tous = BitBtn1->geometry().right() + 6 <= w;
  SuiteBarre->setGeometry(w - 22, (HauteurBarreOutils - 32) / 2, 20, 32);
  SuiteBarre->setVisible(!tous);
  for (QAbstractButton* b : BoutonsBarre()) b->setVisible(tous || b->geometry().right() < SuiteBarre->x() - 2);
  Panel1->setGeometry(0, HauteurBarreOutils, w, HauteurBandeau);
  PageControl1->setGeometry(PlaceOnglets.left(), PlaceOnglets.top(),
                            std::max(200, w - PlaceOnglets.left() - MargeDroiteOnglets),
                            std::max(120, h - PlaceOnglets.top() - MargeBasOnglets));
  PageControl1->raise();
  PanneauMessage->setFixedWidth(std::max(40, w - PanneauMessage->x()));
  // The text is cut to the new width.
  if (!PanneauMessage->toolTip().isEmpty()) MontrerMessage(PanneauMessage->toolTip());
}

}  // namespace balsorine
