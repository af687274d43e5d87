#include "ui/fenetre_principale.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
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
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <QtMath>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/noms_fichiers.h"
#include "runs/convergence.h"
#include "runs/execution.h"
#include "runs/intervalle.h"
#include "runs/options.h"
#include "runs/rapport.h"
#include "runs/recherche.h"
#include "ui/boite_texte.h"
#include "ui/boites.h"
#include "ui/chemin_vue.h"
#include "ui/croissance_vue.h"
#include "ui/dialogue_recherche.h"
#include "ui/dialogue_tri.h"
#include "ui/fenetre_resultats.h"
#include "ui/graphiques.h"
#include "ui/images.h"
#include "ui/placement.h"
#include "ui/presentation.h"
#include "ui/unit_intervalle.h"

namespace balsorine {

namespace {

// Client area of the window (outer size 759 x 476 with a 4-pixel frame and a
// 23-pixel caption), and the place of the tab control in it.
constexpr int LargeurClient = 751;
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
constexpr QSize TailleOptions(660, 250);
constexpr QSize TailleGraphiques(600, 310);

const char* const ProprieteContexte = "ContexteAide";

// The hourglass over the work of a handler; the former cursor comes back
// when the work ends, also by an error.
class Sablier {
 public:
  Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Sablier() { QApplication::restoreOverrideCursor(); }
  Sablier(const Sablier&) = delete;
  Sablier& operator=(const Sablier&) = delete;
};

QFont PolicePixels(const QFont& base, int pixels, bool gras) {
  QFont f = base;
  f.setPixelSize(pixels);
  f.setBold(gras);
  return f;
}

void Colorer(QWidget* w, const QColor& fond, const QColor& texte = QColor()) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, fond);
  if (texte.isValid()) p.setColor(QPalette::WindowText, texte);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// The file of the working folder, its name matched without regard to case.
std::filesystem::path CheminFichier(const char* nom) {
  const std::filesystem::path exact = CheminDe(nom);
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  const QString cherche = QString::fromUtf8(nom).toCaseFolded();
  for (const auto& entree : std::filesystem::directory_iterator(Etat.Dossier, ec)) {
    if (QString::fromStdString(entree.path().filename().string()).toCaseFolded() == cherche) return entree.path();
  }
  return exact;
}

std::string LireOctets(const std::filesystem::path& chemin, const char* nom) {
  std::FILE* f = std::fopen(chemin.c_str(), "rb");
  if (!f) throw ErreurES("ouverture", nom, errno);
  std::string octets;
  char tampon[1 << 16];
  size_t n;
  while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0) octets.append(tampon, n);
  const bool echec = std::ferror(f) != 0;
  const int cause = errno;
  std::fclose(f);
  if (echec) throw ErreurES("lecture", nom, cause);
  return octets;
}

}  // namespace

// One run under way: the other runs are ignored, the line sink is installed
// as Etat.Signaler when asked, and everything is put back when it returns,
// also by an error.
class TForm1::GardeRun {
 public:
  GardeRun(TForm1& f, bool signaler) : f_(f) {
    f_.enCours_ = true;
    // Mouse and key input meant for the window is dropped until the run
    // returns (the sort dialog and the other windows still take theirs).
    QCoreApplication::instance()->installEventFilter(&f_);
    f_.chronoLignes_.start();
    if (signaler) Etat.Signaler = [&f](const std::string& ligne) { f.AjouterLigne(ligne); };
  }
  ~GardeRun() {
    Etat.Signaler = nullptr;
    f_.ViderLignes(false);
    // The input that came while the run held the window is taken now and
    // dropped, so that it is not carried out once the buttons are free.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&f_);
    f_.enCours_ = false;
    if (f_.sablierProgression_) {
      // A generation stopped before its end of progress: no hourglass left.
      f_.sablierProgression_ = false;
      QApplication::restoreOverrideCursor();
    }
    if (f_.ongletDiffere_) {
      // A tab shown during the run is loaded once the handler has returned.
      f_.ongletDiffere_ = false;
      QMetaObject::invokeMethod(
          &f_, [p = &f_] { p->PageControl1Change(p->PageControl1->currentIndex()); }, Qt::QueuedConnection);
    }
  }
  GardeRun(const GardeRun&) = delete;
  GardeRun& operator=(const GardeRun&) = delete;

 private:
  TForm1& f_;
};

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
  PageControl1 = new QTabWidget(centralWidget());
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

  RichEdit1 = CreerBoite(TabSheet2, "RichEdit1", 2);
  RichEdit2 = CreerBoite(TabSheet3, "RichEdit2", 5);
  RichEdit3 = CreerBoite(TabSheet4, "RichEdit3", 6);
  RichEdit4 = CreerBoite(TabSheet5, "RichEdit4", 7);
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

  setTabOrder(Edit1, CheckBox1);
  setTabOrder(CheckBox1, ItemsInsertion->button(0));
  setTabOrder(ItemsInsertion->button(0), CheckBox2);
  setTabOrder(CheckBox2, CheckBox3);
  setTabOrder(CheckBox3, CheckBox4);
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
  Chemin1->Proteger = [this](const std::function<void()>& travail) { return !Occupe() && Proteger(travail); };
  auto* l = new QVBoxLayout(TabSheet8);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(Chemin1);
}

void TForm1::CreerBarreEtat() {
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFixedHeight(HauteurBarreEtat);
  setStatusBar(StatusBar1);
  int x = 0;
  for (int i = 0; i < 3; ++i) {
    Panneaux[i] = new QLabel(StatusBar1);
    Panneaux[i]->setObjectName(QStringLiteral("Panneau%1").arg(i + 1));
    Panneaux[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panneaux[i]->setIndent(3);
    Panneaux[i]->setGeometry(x, 1, LargeursPanneaux[i] - 2, HauteurBarreEtat - 2);
    x += LargeursPanneaux[i];
  }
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
  FindDialog1->SurSuivant = [this] { FindDialog1Find(); };
}

void TForm1::CreerRaccourcis() {
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  f1->setContext(Qt::WindowShortcut);
  connect(f1, &QShortcut::activated, this, &TForm1::AideContextuelle);
  // Find and find next, as in the desktop's text viewers.
  auto* chercher = new QShortcut(QKeySequence::Find, this);
  chercher->setContext(Qt::WindowShortcut);
  connect(chercher, &QShortcut::activated, this, &TForm1::Chercher1Click);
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
  FixerContexteAide(this, 8);
  // The two tabs that draw have a topic each.
  FixerContexteAide(TabSheet1, 9);
  FixerContexteAide(TabSheet7, 10);
  FixerContexteAide(TabSheet8, 14);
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

  setMinimumSize(LargeurClient, 300);
  resize(LargeurClient, HauteurClient);
  if (const QScreen* ecran = QGuiApplication::primaryScreen()) {
    const QRect r = ecran->availableGeometry();
    move(r.center() - QPoint(LargeurClient / 2, HauteurClient / 2));
  }
}

bool TForm1::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == centralWidget() && evenement->type() == QEvent::Resize) Disposer();
  if (enCours_ && EntreeUtilisateur(evenement->type()) && DansLaFenetre(objet)) {
    // A shortcut overridden is one the toolkit does not try.
    if (evenement->type() == QEvent::ShortcutOverride) evenement->accept();
    return true;
  }
  return QMainWindow::eventFilter(objet, evenement);
}

// Input of the user that would act on the window; moves of the mouse only
// hover, they stay.
bool TForm1::EntreeUtilisateur(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

// Is the object this window, one of its controls or of their actions and
// shortcuts (not a dialog of its own, which is a window apart)?
bool TForm1::DansLaFenetre(const QObject* objet) const {
  for (; objet; objet = objet->parent()) {
    if (objet->isWidgetType()) return static_cast<const QWidget*>(objet)->window() == this;
  }
  return false;
}

// The tool bar and the banner take the whole width; the tab control keeps
// its margins when the window is resized.
void TForm1::Disposer() {
  const int w = centralWidget()->width(), h = centralWidget()->height();
  ControlBar1->setGeometry(0, 0, w, HauteurBarreOutils);
  Panel1->setGeometry(0, HauteurBarreOutils, w, HauteurBandeau);
  PageControl1->setGeometry(PlaceOnglets.left(), PlaceOnglets.top(),
                            std::max(200, w - PlaceOnglets.left() - MargeDroiteOnglets),
                            std::max(120, h - PlaceOnglets.top() - MargeBasOnglets));
  PageControl1->raise();
}

// ---------------------------------------------------------------------------
// Errors, files and the line sink.

bool TForm1::Proteger(const std::function<void()>& travail) {
  try {
    travail();
    return true;
  } catch (const ArretFatal& e) {
    arrete_ = true;
    // The lines that led to the stop, in view behind the box.
    RichEdit1->setCursorPosition(RichEdit1->Longueur());
    MontrerErreur(this, e.TexteBoite);
    TerminerProgramme(1);
  } catch (const std::exception& e) {
    MontrerErreur(this, std::string_view(e.what()));
  } catch (...) {
    MontrerErreur(this, QStringLiteral("Erreur inattendue."));
  }
  return false;
}

bool TForm1::VerrouillerDossier() {
  // A lock file that cannot be made (a folder that cannot be written): the
  // run goes on, and the first file it makes reports the cause in its box.
  if (verrou_.Prendre(Etat.Dossier) || !verrou_.Occupe()) return true;
  MontrerErreur(this, verrou_.Message());
  return false;
}

void TForm1::Charger(BoiteTexte* boite, const char* nom) { boite->ChargerOctets(LireOctets(CheminFichier(nom), nom)); }

void TForm1::AjouterLigne(const std::string& texte) {
  lignes_.append(Texte(texte));
  if (!enCours_ || chronoLignes_.elapsed() >= DelaiLignes) ViderLignes(enCours_);
}

void TForm1::MontrerPartition(bool runAbouti) {
  if (!runAbouti) {
    PaintBox1->Vider(QStringLiteral("La dernière exécution n'a pas abouti : pas de partition à montrer."));
    return;
  }
  try {
    PaintBox1->Montrer(LirePartition());
    Croissance1->Recaler();
  } catch (const std::exception& e) {
    PaintBox1->Vider(QStringLiteral("La partition n'a pas pu être lue : %1").arg(Texte(e.what())));
  }
}

void TForm1::MontrerConvergence(bool runAbouti) {
  if (!runAbouti) {
    Chart1->Vider(QStringLiteral("La dernière convergence n'a pas abouti : pas de courbe à montrer."));
    return;
  }
  try {
    Chart1->Montrer(LignesConvergence(LireOctets(CheminFichier(NomNotes), NomNotes)), Etat.NbClesInserees);
  } catch (const std::exception& e) {
    Chart1->Vider(QStringLiteral("Les lignes de convergence n'ont pas pu être lues : %1").arg(Texte(e.what())));
  }
}

void TForm1::ViderLignes(bool repeindre) {
  if (lignes_.isEmpty()) return;
  RichEdit1->AjouterLignes(lignes_.join(QLatin1Char('\n')));
  lignes_.clear();
  chronoLignes_.restart();
  // Let the box and the window repaint; no input is taken during a run.
  if (repeindre) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------------------
// Services of the runs.

void TForm1::DebutProgression(int n) {
  Panneaux[1]->setText(QString::number(n));
  BarreProgression->setRange(0, n);
  BarreProgression->setValue(0);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  sablierProgression_ = true;
}

void TForm1::AvancerProgression() {
  BarreProgression->setValue(BarreProgression->value() + 1);
  QCoreApplication::processEvents();
}

void TForm1::FinProgression() {
  if (DelaiFinProgression > 0) QThread::msleep(static_cast<unsigned long>(DelaiFinProgression));
  BarreProgression->setValue(0);
  if (sablierProgression_) {
    sablierProgression_ = false;
    QApplication::restoreOverrideCursor();
  }
}

void TForm1::AfficherTri() {
  PlacerSur(Form10, this, TForm10::PlaceDansLaFenetre);
  Form10->Montrer();
}

void TForm1::ActiverApresExecution() {
  BitBtn8->setEnabled(true);
  BitBtn6->setEnabled(true);
  BitBtn7->setEnabled(true);
  if (Etat.Trace) BitBtn3->setEnabled(true);
  Chemin1->ActiverApresExecution();
}

void TForm1::ActiverApresConvergence() {
  BitBtn8->setEnabled(true);
  BitBtn6->setEnabled(true);
  if (Etat.Trace) BitBtn3->setEnabled(true);
  Chemin1->ActiverApresConvergence();
}

// ---------------------------------------------------------------------------
// The runs.

void TForm1::BitBtn2Click() {
  if (Occupe()) return;
  int n = 0;
  if (auto refus = LireNombreCles(Edit1->text().toStdString(), n)) {
    // The field must be seen to be corrected, whatever tab was shown.
    PageControl1->setCurrentWidget(TabSheet6);
    MontrerErreur(this, *refus);
    Edit1->selectAll();
    Edit1->setFocus();
    return;
  }
  if (!VerrouillerDossier()) return;
  Etat.NbClesGenerees = n;
  Etat.OrdreInsertion = ItemsInsertion->checkedId();
  Etat.Trace = CheckBox1->isChecked();
  Etat.VerifArbres = CheckBox2->isChecked();
  Etat.VerifPartition = CheckBox3->isChecked();
  Etat.VerifDoubles = CheckBox4->isChecked();

  BitBtn3->setEnabled(Etat.Trace);
  BitBtn8->setEnabled(false);
  PageControl1->setCurrentWidget(TabSheet2);
  RichEdit1->Vider();
  FixerContexteAide(RichEdit1, 2);
  RichEdit2->Vider();
  RichEdit3->Vider();
  RichEdit4->Vider();
  // The road shown and the curve of a convergence belong to the file they
  // followed.
  Chemin1->Invalider();
  Chart1->Vider(QStringLiteral("Aucune convergence n'a encore suivi cette exécution."));
  Croissance1->Vider(QStringLiteral("Croissance du fichier : exécution en cours."));

  // The splits and new servers of the run, for the time slider; any
  // listener already set still hears every event.
  TEnregistreur croissance(Etat.Evenements.Ecouteur);
  croissance.SeulementCroissance = true;
  const bool abouti = Proteger([this, &croissance] {
    GardeRun run(*this, true);
    TEcouteurTemporaire ecoute(&croissance);
    Executer();
  });
  if (arrete_) return;
  MontrerPartition(abouti);
  MontrerCroissance(abouti, std::move(croissance.Croissance));
}

void TForm1::MontrerCroissance(bool runAbouti, std::vector<TEtapeCroissance> etapes) {
  if (!runAbouti) {
    Croissance1->Vider(QStringLiteral("Croissance du fichier : la dernière exécution n'a pas abouti."));
    return;
  }
  try {
    Croissance1->Charger(std::move(etapes), ClesDuFichierDeDonnees());
  } catch (const std::exception& e) {
    Croissance1->Vider(QStringLiteral("Croissance du fichier illisible : %1").arg(Texte(e.what())));
  }
}

void TForm1::BitBtn3Click() {
  if (Occupe()) return;
  Sablier sablier;
  PageControl1->setCurrentWidget(TabSheet2);
  FixerContexteAide(RichEdit1, 4);
  Proteger([this] { Charger(RichEdit1, NomTraceExecution); });
}

void TForm1::BitBtn6Click() {
  if (Occupe() || !VerrouillerDossier()) return;
  Sablier sablier;
  Croissance1->Arreter();
  PageControl1->setCurrentWidget(TabSheet2);
  FixerContexteAide(RichEdit1, 3);
  const bool abouti = Proteger([this] {
    std::string resultat;
    {
      GardeRun run(*this, true);
      Verifier();
      Etat.Signaler = nullptr;
      resultat = LireOctets(CheminFichier(NomTraceRecherche), NomTraceRecherche);
      // The result file holds what the run reported: the lines not yet
      // shown are not worth showing before it.
      lignes_.clear();
    }
    RichEdit1->ChargerOctets(std::move(resultat));
  });
  // The servers are as the execution run left them, but the picture is
  // read again from the file the run has just used.
  if (abouti) MontrerPartition(true);
}

void TForm1::BitBtn7Click() {
  if (Occupe() || !VerrouillerDossier()) return;
  Sablier sablier;
  Croissance1->Arreter();
  PageControl1->setCurrentWidget(TabSheet2);
  RichEdit1->Vider();
  const bool abouti = Proteger([this] {
    GardeRun run(*this, true);
    Convergence();
  });
  if (arrete_) return;
  if (abouti) MontrerPartition(true);
  MontrerConvergence(abouti);
}

void TForm1::BitBtn8Click() {
  if (Occupe() || !VerrouillerDossier()) return;
  PlacerSur(Form13, this, TForm13::PlaceDansLaFenetre);
  Form13->exec();
  if (Etat.RequeteAnnulee) return;
  Sablier sablier;
  PageControl1->setCurrentWidget(TabSheet2);
  const int client = Form13->Client();
  Proteger([this, client] {
    {
      GardeRun run(*this, false);
      RequeteIntervalle(client, Etat.CleDebut, Etat.CleFin);
    }
    Charger(RichEdit1, NomRequete);
  });
}

void TForm1::SpeedButton2Click() { aide_.OuvrirSommaire(this); }

// ---------------------------------------------------------------------------
// The tabs.

void TForm1::PageControl1Change(int index) {
  QWidget* page = PageControl1->widget(index);
  if (page != TabSheet3 && page != TabSheet4 && page != TabSheet5) return;
  if (Occupe()) {
    ongletDiffere_ = enCours_;
    return;
  }
  if (page == TabSheet3) TabSheet3Show();
  if (page == TabSheet4) TabSheet4Show();
  if (page == TabSheet5) TabSheet5Show();
}

void TForm1::TabSheet3Show() {
  Sablier sablier;
  if (Proteger([this] { Charger(RichEdit2, NomDonnees); })) RichEdit2->setFocus();
}

void TForm1::TabSheet4Show() {
  // The report is written anew in the working folder, as by a run.
  if (!VerrouillerDossier()) return;
  Sablier sablier;
  if (Proteger([this] {
        RapportClientsServeurs();
        Charger(RichEdit3, "cl_serv.pas");
      }))
    RichEdit3->setFocus();
}

void TForm1::TabSheet5Show() {
  Sablier sablier;
  QCoreApplication::processEvents();
  Proteger([this] { Charger(RichEdit4, NomNotes); });
  // The box does not take the focus (the toolkit gives it to the shown
  // page when the focus was on the page left).
  if (RichEdit4->hasFocus()) PageControl1->tabBar()->setFocus();
}

// ---------------------------------------------------------------------------
// The text tools.

int TForm1::OngletActif() const { return PageControl1->currentIndex() + 1; }

// "Présentation", "Options et paramètres" and "Graphiques" have no text box:
// copy, print, help and find-next do nothing there.
BoiteTexte* TForm1::BoiteOnglet(int onglet) const {
  switch (onglet) {
    case 2: return RichEdit1;
    case 3: return RichEdit2;
    case 4: return RichEdit3;
    case 5: return RichEdit4;
    default: return nullptr;
  }
}

void TForm1::Copier1Click() {
  if (BoiteTexte* boite = BoiteOnglet(OngletActif())) boite->copy();
}

void TForm1::Chercher1Click() {
  FindDialog1->show();
  FindDialog1->raise();
  FindDialog1->activateWindow();
}

void TForm1::Imprimer1Click() {
  BoiteTexte* boite = BoiteOnglet(OngletActif());
  if (!boite) return;
  const QString titre = PageControl1->tabText(PageControl1->currentIndex());
  const QPrinterInfo imprimante = QPrinterInfo::defaultPrinter();
  if (imprimante.isNull()) {
    MontrerErreur(this, QStringLiteral("Aucune imprimante par défaut n'est installée : le texte de l'onglet "
                                       "« %1 » ne peut pas être imprimé.")
                            .arg(titre));
    return;
  }
  Sablier sablier;
  QPrinter printer(imprimante, QPrinter::HighResolution);
  printer.setDocName(titre);
  boite->print(&printer);
  if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
    MontrerErreur(this, QStringLiteral("L'impression de « %1 » sur l'imprimante « %2 » a échoué.")
                            .arg(titre, imprimante.printerName()));
}

void TForm1::Aide1Click() {
  if (BoiteTexte* boite = BoiteOnglet(OngletActif())) aide_.OuvrirRubrique(ContexteAide(boite), this);
}

void TForm1::FindDialog1Find() {
  BoiteTexte* boite = BoiteOnglet(OngletActif());
  if (!boite) return;
  const QString cherche = FindDialog1->Texte();

  // Down: from the character after the selection start, so that the match
  // selected is passed over; with no selection, from the caret itself. Up:
  // the last match that begins before the selection start.
  const qsizetype debut = boite->selectionStart();
  const bool versLeBas = FindDialog1->VersLeBas();
  const qsizetype depuis = versLeBas && boite->hasSelectedText() ? debut + 1 : debut;
  const qsizetype trouve =
      boite->Chercher(cherche, depuis, FindDialog1->RespecterCasse(), FindDialog1->MotEntier(), versLeBas);

  if (trouve >= 0) {
    boite->setFocus();
    boite->setSelection(trouve, cherche.size());
    DegagerRecherche(boite, trouve, cherche.size());
  } else {
    MontrerErreur(this, QStringLiteral("Impossible de trouver ") + QLatin1Char('"') + cherche + QLatin1Char('"') +
                            QStringLiteral(" dans la suite du texte."));
  }
}

void TForm1::DegagerRecherche(BoiteTexte* boite, qsizetype debut, qsizetype longueur) {
  if (!FindDialog1->isVisible()) return;
  // The match's cells, from its first character to the end of its line.
  const QPointF haut = boite->PointDe(debut);
  const QPointF fin = boite->PointDe(std::min(debut + longueur, boite->Longueur()));
  const int droite = fin.y() == haut.y() ? qCeil(fin.x()) : boite->viewport()->width();
  const QRect local(QPoint(qFloor(haut.x()), qFloor(haut.y())),
                    QPoint(std::max(droite, qFloor(haut.x()) + 1), qFloor(haut.y()) + boite->HauteurLigne()));
  const QRect choix(boite->viewport()->mapToGlobal(local.topLeft()), local.size());
  PlacerHorsDe(FindDialog1, choix);
}

// ---------------------------------------------------------------------------
// Help and closing.

int TForm1::ContexteAide(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    const int c = w->property(ProprieteContexte).toInt();
    if (c != 0) return c;
  }
  return 8;
}

void TForm1::FixerContexteAide(QWidget* w, int contexte) { w->setProperty(ProprieteContexte, contexte); }

void TForm1::AideContextuelle() {
  const QWidget* focus = QApplication::focusWidget();
  aide_.OuvrirRubrique(ContexteAide(focus && isAncestorOf(focus) ? focus : this), this);
}

void TForm1::closeEvent(QCloseEvent* e) {
  // A run under way keeps the window open until it returns.
  if (enCours_) {
    e->ignore();
    return;
  }
  FormClose();
  e->accept();
}

void TForm1::FormClose() {
  aide_.Quitter();
  FindDialog1->close();
}

}  // namespace balsorine
