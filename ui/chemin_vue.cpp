#include "ui/chemin_vue.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "engine/etat.h"
#include "runs/chemin.h"
#include "runs/lecture_chemin.h"
#include "ui/boites.h"
#include "ui/fenetre_resultats.h"
#include "ui/presentation.h"

namespace balsorine {

namespace {

const QColor Encre(30, 40, 60);
const QColor Avenir(190, 196, 208);  // the steps still to come
const QColor Courant(37, 96, 216);   // the current step
const QColor Ajoute(40, 170, 80);
const QColor Modifie(230, 126, 34);
const QColor Disparu(200, 60, 70);

QFont Police(double pixels, bool gras = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(std::max(6, static_cast<int>(pixels)));
  f.setBold(gras);
  return f;
}

// The chart: the lane headers, then one row per step.
constexpr double Marge = 12, HautEntete = 26, DebutEtapes = 48, HauteurEtape = 30;
constexpr double PasMin = 120, PasMax = 260;
// The tree: leaf slots, levels, node radius.
constexpr double PasFeuille = 24, PasNiveau = 36, Rayon = 9, HautTitre = 26, MargeArbre = 14;

QString Q(const std::string& s) { return Texte(s); }

void Pointe(QPainter& p, QPointF bout, double sens, const QColor& c) {
  QPainterPath t;
  t.moveTo(bout);
  t.lineTo(bout + QPointF(-8 * sens, -4));
  t.lineTo(bout + QPointF(-8 * sens, 4));
  t.closeSubpath();
  p.fillPath(t, c);
}

void PhraseAuCentre(QPainter& p, const QRect& r, const QString& phrase) {
  p.setPen(QColor(90, 100, 120));
  p.setFont(Police(12));
  p.drawText(r.adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, Insecables(phrase));
}

// The sentence of the step: wrapped on its two lines of fixed height, and
// so of no height for width (which would make the page scroll at any size).
class LignePhrase : public QLabel {
 public:
  using QLabel::QLabel;
  bool hasHeightForWidth() const override { return false; }
};

QString TexteIntervalles(const TServeurLu& s) {
  QStringList l;
  for (size_t i = 0; i < s.Intervalles.size(); ++i)
    l << QStringLiteral("]%1, %2]%3")
             .arg(Q(s.Intervalles[i].inf), Q(s.Intervalles[i].sup), i == 0 ? QString() : QStringLiteral(" (gardé)"));
  return l.join(QStringLiteral("  "));
}

}  // namespace

// ---------------------------------------------------------------------------
// The message chart.

VueDiagrammeChemin::VueDiagrammeChemin(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DiagrammeChemin"));
  setFocusPolicy(Qt::StrongFocus);
  menu_ = MenuPngSvg(this, [this](const QString& format) {
    const QString chemin = DemanderFichierImage(this, Dossier, QStringLiteral("chemin"), format);
    if (!chemin.isEmpty()) Enregistrer(chemin);
  });
}

bool VueDiagrammeChemin::Enregistrer(const QString& chemin) {
  entier_ = true;
  const bool fait = EnregistrerPngOuSvg(this, chemin, QStringLiteral("Chemin d'une clé"));
  entier_ = false;
  return fait;
}

double VueDiagrammeChemin::Haut() const {
  return entier_ ? 0 : std::max(0, visibleRegion().boundingRect().top());
}

void VueDiagrammeChemin::Montrer(TDiagrammeChemin d) {
  d_ = std::move(d);
  phrase_.clear();
  etape_ = d_.Etapes.empty() ? 0 : 1;
  // Lanes wide enough for the labels of the arrows between them.
  const QFontMetricsF m(Police(11));
  pas_ = PasMin;
  for (const TEtapeChemin& e : d_.Etapes) {
    const int ecart = std::max(1, std::abs(e.Vers - e.De));
    pas_ = std::max(pas_, (m.horizontalAdvance(Q(e.Libelle)) + (e.EstFleche() ? 28 : 48)) / ecart);
  }
  const QFontMetricsF titres(Police(11, true));
  for (const TCouloir& c : d_.Couloirs) pas_ = std::max(pas_, titres.horizontalAdvance(Q(c.Titre)) + 24);
  pas_ = std::min(pas_, PasMax);
  updateGeometry();
  adjustSize();
  update();
}

void VueDiagrammeChemin::Vider(const QString& phrase) {
  d_ = {};
  etape_ = 0;
  phrase_ = phrase;
  updateGeometry();
  adjustSize();
  update();
}

void VueDiagrammeChemin::FixerEtape(int etape) {
  etape_ = std::clamp(etape, 0, static_cast<int>(d_.Etapes.size()));
  update();
}

double VueDiagrammeChemin::XCouloir(int i) const { return Marge + pas_ / 2 + i * pas_; }
double VueDiagrammeChemin::YEtape(int n) const { return DebutEtapes + (n - 0.5) * HauteurEtape; }

QSize VueDiagrammeChemin::sizeHint() const {
  if (d_.Couloirs.empty()) return QSize(300, 160);
  return QSize(static_cast<int>(2 * Marge + pas_ * static_cast<double>(d_.Couloirs.size())),
               static_cast<int>(DebutEtapes + HauteurEtape * static_cast<double>(d_.Etapes.size()) + Marge));
}

void VueDiagrammeChemin::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && !d_.Etapes.empty() && e->position().y() >= DebutEtapes) {
    const int n = static_cast<int>((e->position().y() - DebutEtapes) / HauteurEtape) + 1;
    if (n >= 1 && n <= static_cast<int>(d_.Etapes.size()) && SurEtape) SurEtape(n);
  }
  setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(e);
}

void VueDiagrammeChemin::keyPressEvent(QKeyEvent* e) {
  const int n = static_cast<int>(d_.Etapes.size());
  int vers = 0;
  switch (e->key()) {
    case Qt::Key_Left: vers = etape_ - 1; break;
    case Qt::Key_Right: vers = etape_ + 1; break;
    case Qt::Key_Home: vers = 1; break;
    case Qt::Key_End: vers = n; break;
    default: QWidget::keyPressEvent(e); return;
  }
  if (n > 0 && SurEtape) SurEtape(std::clamp(vers, 1, n));
}

void VueDiagrammeChemin::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (d_.Couloirs.empty()) {
    PhraseAuCentre(p, rect(), phrase_);
    return;
  }
  p.setRenderHint(QPainter::Antialiasing);
  const double bas = height() - Marge / 2;

  // The lanes: a dashed life line under a header that stays in view.
  const double haut = Haut();
  for (size_t i = 0; i < d_.Couloirs.size(); ++i) {
    p.setPen(QPen(Avenir, 1, Qt::DashLine));
    p.drawLine(QPointF(XCouloir(static_cast<int>(i)), 8 + HautEntete), QPointF(XCouloir(static_cast<int>(i)), bas));
  }
  PeindreEtapes(p);
  p.fillRect(QRectF(0, haut, width(), DebutEtapes - 6), Qt::white);
  for (size_t i = 0; i < d_.Couloirs.size(); ++i) {
    const TCouloir& c = d_.Couloirs[i];
    const double x = XCouloir(static_cast<int>(i));
    const QColor fond = c.Genre == TGenreCouloir::Client    ? QColor(40, 60, 110)
                        : c.Genre == TGenreCouloir::Serveur ? CouleurServeur(c.Numero).darker(115)
                                                            : QColor(110, 116, 128);
    const QRectF tete(x - pas_ / 2 + 6, haut + 8, pas_ - 12, HautEntete);
    p.setPen(Qt::NoPen);
    p.setBrush(fond);
    p.drawRoundedRect(tete, 5, 5);
    p.setPen(Qt::white);
    p.setFont(Police(11, true));
    p.drawText(tete, Qt::AlignCenter,
               QFontMetricsF(p.font()).elidedText(Q(c.Titre), Qt::ElideRight, tete.width() - 6));
  }
}

void VueDiagrammeChemin::PeindreEtapes(QPainter& p) {
  // The steps: done in ink, the current one in colour, the others in grey.
  for (const TEtapeChemin& e : d_.Etapes) {
    const QColor c = e.Numero == etape_ ? Courant : e.Numero < etape_ ? Encre : Avenir;
    const double y = YEtape(e.Numero);
    const double x1 = XCouloir(e.De), x2 = XCouloir(e.Vers);
    const QString libelle = Q(e.Libelle);
    p.setFont(Police(11, e.Numero == etape_));
    const QFontMetricsF m(p.font());
    if (e.Numero == etape_) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(37, 96, 216, 22));
      p.drawRect(QRectF(0, y - HauteurEtape / 2, width(), HauteurEtape));
    }
    // The number at the left end of the row's drawing: before the arrow's
    // start, or before the note.
    const double largeurNote = std::min(pas_ - 34, m.horizontalAdvance(libelle) + 14);
    const double gauche = e.EstFleche() ? std::min(x1, x2) - 14 : x1 - largeurNote / 2 - 12;
    const QRectF rond(gauche - 9, y - 9, 18, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(rond);
    p.setPen(Qt::white);
    p.setFont(Police(10, true));
    p.drawText(rond, Qt::AlignCenter, QString::number(e.Numero));
    p.setFont(Police(11, e.Numero == etape_));

    if (!e.EstFleche()) {
      const QRectF note(x1 - largeurNote / 2, y - 10, largeurNote, 20);
      p.setPen(QPen(c, 1));
      p.setBrush(e.Numero > etape_ ? QColor(250, 250, 250) : QColor(255, 246, 210));
      p.drawRoundedRect(note, 4, 4);
      p.setPen(e.Numero > etape_ ? Avenir : Encre);
      p.drawText(note, Qt::AlignCenter, m.elidedText(libelle, Qt::ElideRight, note.width() - 6));
      continue;
    }
    const double sens = x2 > x1 ? 1 : -1;
    const bool retour = e.Genre == TGenreEtape::ReponseA || e.Genre == TGenreEtape::Reponse ||
                        e.Genre == TGenreEtape::AlgoB;
    p.setPen(QPen(c, e.Numero == etape_ ? 2 : 1.3, retour ? Qt::DashLine : Qt::SolidLine));
    p.drawLine(QPointF(x1, y + 4), QPointF(x2 - 2 * sens, y + 4));
    Pointe(p, QPointF(x2, y + 4), sens, c);
    if (e.Genre == TGenreEtape::Diffusion) {
      // The message reaches every server: a head at each server lane too.
      for (size_t i = 0; i < d_.Couloirs.size(); ++i)
        if (d_.Couloirs[i].Genre == TGenreCouloir::Serveur) Pointe(p, QPointF(XCouloir(static_cast<int>(i)), y + 4), sens, c);
    }
    const double l = std::abs(x2 - x1) - 10;
    p.setPen(c == Avenir ? Avenir : Encre);
    p.drawText(QRectF(std::min(x1, x2) + 5, y - 13, l, 15), Qt::AlignCenter, m.elidedText(libelle, Qt::ElideRight, l));
  }
}

// ---------------------------------------------------------------------------
// The image as a tree.

VueArbreChemin::VueArbreChemin(QWidget* parent) : QWidget(parent) {}

void VueArbreChemin::Montrer(TArbrePlace arbre, const QString& titre) {
  arbre_ = std::move(arbre);
  titre_ = titre;
  updateGeometry();
  adjustSize();
  update();
}

void VueArbreChemin::Vider(const QString& phrase) {
  arbre_ = {};
  titre_ = phrase;
  updateGeometry();
  adjustSize();
  update();
}

bool VueArbreChemin::Enregistrer(const QString& chemin) {
  entier_ = true;
  const bool fait = EnregistrerPngOuSvg(this, chemin, titre_);
  entier_ = false;
  return fait;
}

QPointF VueArbreChemin::Centre(const TNoeudPlace& n) const {
  return QPointF(MargeArbre + PasFeuille * (n.X + 0.5), HautTitre + Rayon + 2 + PasNiveau * n.Profondeur);
}

QSize VueArbreChemin::sizeHint() const {
  const double titre = QFontMetricsF(Police(11, true)).horizontalAdvance(titre_) + 2 * MargeArbre;
  if (arbre_.Noeuds.empty()) return QSize(std::max(200, static_cast<int>(titre)), 60);
  return QSize(static_cast<int>(std::max(titre, 2 * MargeArbre + PasFeuille * std::max(1, arbre_.NbFeuilles))),
               static_cast<int>(HautTitre + 2 * Rayon + 6 + PasNiveau * arbre_.Profondeur + 16));
}

void VueArbreChemin::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Encre);
  p.setFont(Police(11, true));
  if (arbre_.Noeuds.empty()) {
    p.drawText(QRectF(MargeArbre / 2, 4, width() - MargeArbre, HautTitre - 6), Qt::AlignLeft | Qt::AlignVCenter, titre_);
    return;
  }

  p.setPen(QPen(QColor(120, 135, 160), 1));
  for (const TNoeudPlace& n : arbre_.Noeuds)
    if (n.Parent >= 0) p.drawLine(Centre(arbre_.Noeuds[static_cast<size_t>(n.Parent)]), Centre(n));

  for (const TNoeudPlace& n : arbre_.Noeuds) {
    const QPointF c = Centre(n);
    if (n.Parent < 0) {
      p.setPen(Qt::NoPen);
      p.setBrush(Encre);
      p.drawEllipse(c, 3, 3);
      continue;
    }
    // The mark: a ring around the node.
    if (n.Marque != TMarque::Aucune) {
      const QColor m = n.Marque == TMarque::Ajoute ? Ajoute : n.Marque == TMarque::Modifie ? Modifie : Disparu;
      p.setPen(QPen(m, 3, n.Marque == TMarque::Disparu ? Qt::DotLine : Qt::SolidLine));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c, Rayon + 4, Rayon + 4);
    }
    if (n.Feuille) {
      const QRectF boite(c.x() - Rayon, c.y() - Rayon * 0.8, 2 * Rayon, 1.6 * Rayon);
      p.setPen(n.Cle ? QPen(Courant, 2) : QPen(Encre.lighter(130), 0.8));
      p.setBrush(CouleurServeur(n.Adresse));
      p.drawRoundedRect(boite, 3, 3);
      p.setFont(Police(n.Adresse < 0 ? 9 : 11, true));
      p.setPen(n.Adresse < 0 ? QColor(110, 110, 110) : QColor(Qt::white));
      p.drawText(boite, Qt::AlignCenter, n.Adresse < 0 ? QStringLiteral("nil") : QString::number(n.Adresse));
      if (n.Cle) {
        // The key's leaf: a pointer below it.
        QPainterPath t;
        t.moveTo(c + QPointF(0, Rayon + 2));
        t.lineTo(c + QPointF(-5, Rayon + 10));
        t.lineTo(c + QPointF(5, Rayon + 10));
        t.closeSubpath();
        p.fillPath(t, Courant);
      }
    } else {
      p.setPen(QPen(Encre, 0.8));
      p.setBrush(QColor(255, 246, 210));
      p.drawEllipse(c, Rayon, Rayon);
      p.setFont(Police(12, true));
      p.setPen(Encre);
      p.drawText(QRectF(c.x() - Rayon, c.y() - Rayon - 0.5, 2 * Rayon, 2 * Rayon), Qt::AlignCenter,
                 QString(QLatin1Char(n.Digit)));
    }
  }
  // The title, over the tree, stays in view when the frame scrolls.
  const QRect vu = entier_ ? rect() : visibleRegion().boundingRect();
  const QRectF bande(vu.left(), vu.top(), vu.width(), HautTitre - 4);
  p.fillRect(bande, QColor(255, 255, 255, 225));
  p.setPen(Encre);
  p.setFont(Police(11, true));
  p.drawText(bande.adjusted(MargeArbre / 2, 0, -MargeArbre / 2, 0), Qt::AlignLeft | Qt::AlignVCenter, titre_);
}

// ---------------------------------------------------------------------------
// The tab.

OngletChemin::OngletChemin(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OngletChemin"));
  Proteger = [this](const std::function<void()>& travail) {
    try {
      travail();
      return true;
    } catch (const std::exception& e) {
      MontrerErreur(this, std::string_view(e.what()));
    }
    return false;
  };

  auto* cadre = new QScrollArea(this);
  cadre->setObjectName(QStringLiteral("CadreChemin"));
  cadre->setFrameShape(QFrame::NoFrame);
  cadre->setWidgetResizable(true);
  auto* contenu = new QWidget;
  contenu->setObjectName(QStringLiteral("CadreCheminContenu"));
  contenu->setMinimumSize(640, 300);
  cadre->setWidget(contenu);
  auto* l0 = new QVBoxLayout(this);
  l0->setContentsMargins(0, 0, 0, 0);
  l0->addWidget(cadre);

  auto* choix = new QHBoxLayout;
  choix->setSpacing(6);
  auto* lc = new QLabel(QStringLiteral("&Client :"), contenu);
  Clients = new QComboBox(contenu);
  Clients->setObjectName(QStringLiteral("ClientChemin"));
  lc->setBuddy(Clients);
  auto* lk = new QLabel(QStringLiteral("C&lé :"), contenu);
  Cle = new QComboBox(contenu);
  Cle->setObjectName(QStringLiteral("CleChemin"));
  Cle->setEditable(true);
  Cle->setInsertPolicy(QComboBox::NoInsert);
  Cle->setMinimumWidth(110);
  Cle->lineEdit()->setMaxLength(20);
  Cle->setToolTip(QStringLiteral("Une clé de lettres minuscules, tapée ou choisie parmi celles du fichier de données"));
  lk->setBuddy(Cle);
  BoutonSuivre = new QPushButton(QStringLiteral("&Suivre"), contenu);
  BoutonSuivre->setObjectName(QStringLiteral("BoutonSuivre"));
  BoutonSuivre->setToolTip(QStringLiteral("Chercher la clé par ce client et montrer son chemin"));
  auto bouton = [contenu](const char* nom, const QString& texte, const QString& conseil) {
    auto* b = new QToolButton(contenu);
    b->setObjectName(QString::fromLatin1(nom));
    b->setText(texte);
    b->setToolTip(conseil);
    b->setAutoRaise(false);
    b->setMinimumWidth(30);
    return b;
  };
  Premiere = bouton("PremiereEtape", QStringLiteral("|◀"), QStringLiteral("Première étape"));
  Precedent = bouton("EtapePrecedente", QStringLiteral("◀"), QStringLiteral("Étape précédente"));
  Suivant = bouton("EtapeSuivante", QStringLiteral("▶"), QStringLiteral("Étape suivante"));
  Lecture = new QPushButton(QStringLiteral("Lecture"), contenu);
  Lecture->setObjectName(QStringLiteral("LectureChemin"));
  Lecture->setToolTip(QStringLiteral("Dérouler les étapes une à une"));
  NumeroEtape = new QLabel(contenu);
  NumeroEtape->setObjectName(QStringLiteral("NumeroEtape"));
  NumeroEtape->setMinimumWidth(90);
  choix->addWidget(lc);
  choix->addWidget(Clients);
  choix->addSpacing(6);
  choix->addWidget(lk);
  choix->addWidget(Cle);
  choix->addWidget(BoutonSuivre);
  choix->addStretch(1);
  choix->addWidget(Premiere);
  choix->addWidget(Precedent);
  choix->addWidget(Suivant);
  choix->addWidget(Lecture);
  choix->addWidget(NumeroEtape);

  Phrase = new LignePhrase(contenu);
  Phrase->setObjectName(QStringLiteral("PhraseEtape"));
  Phrase->setWordWrap(true);
  // Two lines at most, whatever the sentence, so that the page does not
  // change its height from one step to the next.
  Phrase->setFixedHeight(2 * QFontMetrics(Phrase->font()).lineSpacing() + 4);
  Phrase->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Phrase->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto defilant = [](QWidget* dedans, const char* nom) {
    auto* s = new QScrollArea;
    s->setObjectName(QString::fromLatin1(nom));
    // The picture fills the frame, and scrolls when it needs more room.
    s->setWidget(dedans);
    s->setWidgetResizable(true);
    s->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    s->setBackgroundRole(QPalette::Base);
    return s;
  };
  Diagramme = new VueDiagrammeChemin;
  CadreDiagramme = defilant(Diagramme, "CadreDiagramme");
  ImageAvant = new VueArbreChemin;
  ImageAvant->setObjectName(QStringLiteral("ImageAvant"));
  ImageApres = new VueArbreChemin;
  ImageApres->setObjectName(QStringLiteral("ImageApres"));
  CadreAvant = defilant(ImageAvant, "CadreImageAvant");
  CadreApres = defilant(ImageApres, "CadreImageApres");
  for (VueArbreChemin* v : {ImageAvant, ImageApres}) {
    MenuPngSvg(v, [v](const QString& format) {
      const QString chemin = DemanderFichierImage(v, Texte(Etat.Dossier.string()), v->objectName().toLower(), format);
      if (!chemin.isEmpty()) v->Enregistrer(chemin);
    });
  }

  // The lane titles and the tree titles are drawn where the frame shows.
  connect(CadreDiagramme->verticalScrollBar(), &QScrollBar::valueChanged, Diagramme, [this] { Diagramme->update(); });
  for (auto [cadre, vue] : {std::pair{CadreAvant, ImageAvant}, std::pair{CadreApres, ImageApres}}) {
    connect(cadre->horizontalScrollBar(), &QScrollBar::valueChanged, vue, [vue] { vue->update(); });
    connect(cadre->verticalScrollBar(), &QScrollBar::valueChanged, vue, [vue] { vue->update(); });
  }

  Serveurs = new QTreeWidget;
  Serveurs->setObjectName(QStringLiteral("ServeursVisites"));
  Serveurs->setHeaderLabels({QStringLiteral("Serveur"), QStringLiteral("Intervalles"), QStringLiteral("Case")});
  Serveurs->setRootIsDecorated(false);
  Serveurs->setAlternatingRowColors(true);
  Serveurs->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

  auto* images = new QSplitter(Qt::Vertical);
  images->setObjectName(QStringLiteral("SplitterImages"));
  images->setChildrenCollapsible(false);
  images->addWidget(CadreAvant);
  images->addWidget(CadreApres);
  auto* haut = new QSplitter(Qt::Horizontal);
  haut->setObjectName(QStringLiteral("SplitterChemin"));
  haut->setChildrenCollapsible(false);
  haut->addWidget(CadreDiagramme);
  haut->addWidget(images);
  haut->setStretchFactor(0, 3);
  haut->setStretchFactor(1, 2);
  auto* tout = new QSplitter(Qt::Vertical);
  tout->setChildrenCollapsible(false);
  tout->addWidget(haut);
  tout->addWidget(Serveurs);
  tout->setStretchFactor(0, 4);
  tout->setStretchFactor(1, 1);
  for (QWidget* w : {static_cast<QWidget*>(CadreDiagramme), static_cast<QWidget*>(CadreAvant),
                     static_cast<QWidget*>(CadreApres)})
    w->setMinimumSize(120, 48);
  Serveurs->setMinimumHeight(44);

  auto* l = new QVBoxLayout(contenu);
  l->setContentsMargins(6, 6, 6, 6);
  l->setSpacing(4);
  l->addLayout(choix);
  l->addWidget(Phrase);
  l->addWidget(tout, 1);

  connect(BoutonSuivre, &QPushButton::clicked, this, &OngletChemin::Suivre);
  connect(Cle->lineEdit(), &QLineEdit::returnPressed, this, &OngletChemin::Suivre);
  connect(Premiere, &QToolButton::clicked, this, [this] { AllerA(1); });
  connect(Precedent, &QToolButton::clicked, this, &OngletChemin::Precedente);
  connect(Suivant, &QToolButton::clicked, this, &OngletChemin::SuivanteEtape);
  connect(Lecture, &QPushButton::clicked, this, &OngletChemin::Lire);
  Diagramme->SurEtape = [this](int n) {
    Minuterie.stop();
    Lecture->setText(QStringLiteral("Lecture"));
    AllerA(n);
  };
  Minuterie.setInterval(1200);
  connect(&Minuterie, &QTimer::timeout, this, [this] {
    if (etape_ < NbEtapes()) AllerA(etape_ + 1);
    if (etape_ >= NbEtapes()) {
      Minuterie.stop();
      Lecture->setText(QStringLiteral("Lecture"));
    }
  });
  Invalider();
}

void OngletChemin::Activer(bool actif) {
  Clients->setEnabled(actif);
  Cle->setEnabled(actif);
  BoutonSuivre->setEnabled(actif);
  const int n = NbEtapes();
  Premiere->setEnabled(n > 0 && etape_ > 1);
  Precedent->setEnabled(n > 0 && etape_ > 1);
  Suivant->setEnabled(n > 0 && etape_ < n);
  Lecture->setEnabled(n > 1);
}

void OngletChemin::Invalider() {
  Minuterie.stop();
  Lecture->setText(QStringLiteral("Lecture"));
  clients_ = 0;
  etape_ = 0;
  Clients->clear();
  Cle->clear();
  Diagramme->Vider(QStringLiteral("Le chemin d'une clé se suit sur le fichier que laisse une exécution : "
                                  "lancez d'abord « Exécuter »."));
  ImageAvant->Vider(QString());
  ImageApres->Vider(QString());
  Serveurs->clear();
  Phrase->clear();
  NumeroEtape->clear();
  Activer(false);
}

void OngletChemin::ActiverApresExecution() {
  Invalider();
  clients_ = NbClientsExecution;
  for (int c = 1; c <= clients_; ++c) Clients->addItem(QString::number(c), c);
  try {
    for (const std::string& k : ClesDuFichierDonnees()) Cle->addItem(Q(k));
  } catch (const std::exception&) {
    // The keys can still be typed.
  }
  Cle->setCurrentIndex(Cle->count() > 0 ? 0 : -1);
  Diagramme->Vider(QStringLiteral("Choisissez un client et une clé, puis « Suivre »."));
  Activer(true);
}

void OngletChemin::ActiverApresConvergence() {
  if (clients_ == 0) return;
  if (clients_ < MaxClients) {
    clients_ = MaxClients;
    Clients->addItem(QString::number(MaxClients), MaxClients);
  }
  Activer(true);
}

void OngletChemin::Suivre() {
  if (clients_ == 0) return;
  const int client = Clients->currentData().toInt();
  const std::string cle = Cle->currentText().trimmed().toStdString();
  if (cle.empty()) {
    MontrerErreur(this, QStringLiteral("Donnez une clé : des lettres minuscules (a à z), tapées ou choisies dans la liste."));
    return;
  }
  Minuterie.stop();
  Lecture->setText(QStringLiteral("Lecture"));
  // The image before: the road corrects it as a search would.
  auto avant = std::make_unique<TArbre>(Etat.Clients[client]);
  TChemin chemin;
  std::vector<TServeurLu> lus;
  TDiagrammeChemin d;
  if (!Proteger([&] {
        chemin = SuivreCle(client, cle);
        d = TDiagrammeChemin::Construire(chemin, client, Etat.DernierServeur);
        for (int s : d.Serveurs()) lus.push_back(LireServeur(s));
      }))
    return;

  const std::string_view cherchee = std::string_view(cle).substr(0, LongueurCle);
  TArbrePlace a = TArbrePlace::Placer(*avant), b = TArbrePlace::Placer(Etat.Clients[client]);
  MarquerChangements(a, b);
  a.MarquerCle(cherchee);
  b.MarquerCle(cherchee);
  const int disparus = a.Nombre(TMarque::Disparu), modifies = b.Nombre(TMarque::Modifie),
            ajoutes = b.Nombre(TMarque::Ajoute);
  ImageAvant->Montrer(std::move(a), QStringLiteral("Image du client %1 avant : %2 noeuds").arg(client).arg(avant->NbNoeuds));
  ImageApres->Montrer(
      std::move(b),
      ajoutes + modifies + disparus == 0
          ? QStringLiteral("Image après : %1 noeuds, inchangée").arg(Etat.Clients[client].NbNoeuds)
          : QStringLiteral("Image après : %1 noeuds (%2 ajoutés, %3 modifiés, %4 disparus)")
                .arg(Etat.Clients[client].NbNoeuds)
                .arg(ajoutes)
                .arg(modifies)
                .arg(disparus));
  // Each tree scrolled sideways to its first mark (or the key's leaf); its
  // title stays in view at the top.
  for (auto [cadre, vue] : {std::pair{CadreAvant, ImageAvant}, std::pair{CadreApres, ImageApres}}) {
    vue->resize(vue->sizeHint().expandedTo(cadre->viewport()->size()));
    const QPointF c = vue->Centre(vue->Arbre().Remarquable());
    cadre->horizontalScrollBar()->setValue(static_cast<int>(c.x()) - cadre->viewport()->width() / 2);
    cadre->verticalScrollBar()->setValue(static_cast<int>(c.y()) - cadre->viewport()->height() / 2);
  }

  Diagramme->Dossier = Texte(Etat.Dossier.string());
  Diagramme->Montrer(std::move(d));
  Serveurs->clear();
  const int responsable = chemin.Evenements.empty() ? -1 : chemin.Evenements.back().Serveur;
  for (const TServeurLu& s : lus) {
    QStringList cles;
    for (const std::string& k : s.Cles) cles << Q(k);
    auto* ligne = new QTreeWidgetItem(Serveurs, {QString::number(s.Numero), TexteIntervalles(s), cles.join(QStringLiteral(", "))});
    ligne->setToolTip(1, TexteIntervalles(s));
    if (s.Numero == responsable) {
      QFont f = ligne->font(0);
      f.setBold(true);
      for (int k = 0; k < 3; ++k) ligne->setFont(k, f);
      ligne->setText(0, QStringLiteral("%1 (responsable)").arg(s.Numero));
    }
  }
  etape_ = 0;
  AllerA(1);
}

void OngletChemin::AllerA(int etape) {
  const int n = NbEtapes();
  if (n == 0) return;
  etape_ = std::clamp(etape, 1, n);
  Diagramme->FixerEtape(etape_);
  const TEtapeChemin& e = Diagramme->Diagramme().Etapes[static_cast<size_t>(etape_ - 1)];
  Phrase->setText(Insecables(Q(e.Phrase)));
  NumeroEtape->setText(QStringLiteral("Étape %1 / %2").arg(etape_).arg(n));
  const double x = (Diagramme->XCouloir(e.De) + Diagramme->XCouloir(e.Vers)) / 2;
  CadreDiagramme->ensureVisible(static_cast<int>(x), static_cast<int>(Diagramme->YEtape(etape_)), 60, 40);
  Activer(clients_ > 0);
}

void OngletChemin::Lire() {
  if (Minuterie.isActive()) {
    Minuterie.stop();
    Lecture->setText(QStringLiteral("Lecture"));
    return;
  }
  if (NbEtapes() == 0) return;
  if (etape_ >= NbEtapes()) AllerA(1);
  Lecture->setText(QStringLiteral("Pause"));
  Minuterie.start();
}

}  // namespace balsorine
