// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chemin_vue.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/etat.h"
#include "runs/chemin.h"
#include "runs/lecture_chemin.h"
#include "ui/boites.h"
#include "ui/fenetre_resultats.h"
#include "ui/nombres.h"
#include "ui/presentation.h"

namespace balsorine {

namespace {

// The sentence of the step: wrapped on its two lines of fixed height, and
// so of no height for width (which would make the page scroll at any size).
class LignePhrase : public QLabel {
 public:
  using QLabel::QLabel;
  bool hasHeightForWidth() const override { return false; }
};

// Gives the intervals in one line, two spaces apart, each open below and closed above. Every
// interval after the first is marked as kept: bounds c, f then m, p give "]c, f]  ]m, p] (gardé)".
// No interval gives an empty text.
QString TexteIntervalles(const TServeurLu& s) {
  QStringList l;
  for (size_t i = 0; i < s.Intervalles.size(); ++i)
    l << QStringLiteral("]%1, %2]%3")
             .arg(Texte(s.Intervalles[i].inf), Texte(s.Intervalles[i].sup), i == 0 ? QString() : QStringLiteral(" (gardé)"));
  return l.join(QStringLiteral("  "));
}

}  // namespace

// Builds every widget first, then the connections, and ends with Invalider, so the tab starts with
// nothing to follow. The pointers are plain members without initial values, so nothing may read
// one before its line here has run.
OngletChemin::OngletChemin(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OngletChemin"));
  // The default protection reports any std::exception in an error box and returns false; Suivre
  // then leaves the road on screen as it was. An exception of another type passes through. A
  // replacement must keep the meaning of the result: true only if the work ran to its end.
  Proteger = [this](const std::function<void()>& travail) {
    try {
      travail();
      return true;
    } catch (const std::exception& e) {
      MontrerErreur(this, std::string_view(e.what()));
    }
    return false;
  };

  // The whole tab sits in a scroll area: below 640 by 300 the content keeps that size and scrolls,
  // instead of squeezing the splitters.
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
  // The keys of the data file, thousands of them, are given to the list in
  // one call: item by item they cost more than the run that wrote them.
  ClesFichier = new ModeleClesFichier(Cle);
  // The model must be set before the completer is made further down, since the completer takes
  // Cle->model() at that moment.
  Cle->setModel(ClesFichier);
  // Without this, Enter in an editable combo box would try to add the typed text to the list,
  // which is meant to hold the keys of the data file alone.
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
  Ajuster = bouton("AjusterImages", QStringLiteral("Ajuster"), QStringLiteral("Réduire les deux images pour les voir en entier"));
  Ajuster->setCheckable(true);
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

  // The frame is made without a parent; the splitter that receives it below takes ownership, and
  // the frame owns the view given to setWidget.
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
    // The folder is read from Etat when the menu entry is used, not when the tab is built, so it
    // follows the current state. A cancelled dialog gives an empty name and nothing is written.
    MenuPngSvg(v, [v](const QString& format) {
      const QString chemin = DemanderFichierImage(v, Texte(Etat.Dossier.string()), v->objectName().toLower(), format);
      if (!chemin.isEmpty()) v->Enregistrer(chemin);
    });
  }

  // The lane titles and the tree titles are drawn where the frame shows.
  connect(CadreDiagramme->verticalScrollBar(), &QScrollBar::valueChanged, Diagramme, [this] { Diagramme->update(); });
  for (auto [cadre, vue] : {std::pair{CadreAvant, ImageAvant}, std::pair{CadreApres, ImageApres}}) {
    // Scrolling moves the pixels already painted and repaints just the strip uncovered. A full
    // update is needed, or the title would slide away with the tree. Trees scroll both ways, hence
    // the two bars.
    connect(cadre->horizontalScrollBar(), &QScrollBar::valueChanged, vue, [vue] { vue->update(); });
    connect(cadre->verticalScrollBar(), &QScrollBar::valueChanged, vue, [vue] { vue->update(); });
  }

  Serveurs = new QTreeWidget;
  Serveurs->setObjectName(QStringLiteral("ServeursVisites"));
  Serveurs->setHeaderLabels({QStringLiteral("Serveur"), QStringLiteral("Intervalles"), QStringLiteral("Case")});
  Serveurs->setRootIsDecorated(false);
  Serveurs->setAlternatingRowColors(true);
  Serveurs->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

  // Three nested splitters: the two trees one above the other, the chart to their left (3 parts to
  // 2), and the server table under it all (4 parts to 1).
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
  auto* ligne = new QHBoxLayout;
  ligne->addWidget(Phrase, 1);
  ligne->addWidget(Ajuster, 0, Qt::AlignTop);
  l->addLayout(ligne);
  l->addWidget(tout, 1);

  connect(BoutonSuivre, &QPushButton::clicked, this, &OngletChemin::Suivre);
  connect(Cle->lineEdit(), &QLineEdit::returnPressed, this, &OngletChemin::Suivre);
  connect(Premiere, &QToolButton::clicked, this, [this] { AllerA(1); });
  connect(Precedent, &QToolButton::clicked, this, &OngletChemin::Precedente);
  connect(Suivant, &QToolButton::clicked, this, &OngletChemin::SuivanteEtape);
  connect(Lecture, &QPushButton::clicked, this, &OngletChemin::Lire);
  connect(Ajuster, &QToolButton::toggled, this, [this] { AjusterImages(); });
  // The combo box and its line edit are both watched, because the line edit is the one that has
  // the text cursor and receives the keys typed there.
  for (QWidget* w : {static_cast<QWidget*>(Premiere), static_cast<QWidget*>(Precedent), static_cast<QWidget*>(Suivant),
                     static_cast<QWidget*>(Lecture), static_cast<QWidget*>(Cle), static_cast<QWidget*>(Cle->lineEdit())})
    w->installEventFilter(this);
  // The viewports are watched for their resizing, which must fit the trees again while "Ajuster"
  // is ticked.
  for (QScrollArea* c : {CadreAvant, CadreApres}) c->viewport()->installEventFilter(this);
  for (VueArbreChemin* v : {ImageAvant, ImageApres})
    v->CouleurFeuille = [this](int serveur) { return Diagramme->CouleurServeurChemin(serveur); };
  // The keys sorted (by ActiverApresExecution), and found by any part of
  // them as they are typed.
  auto* completion = new QCompleter(Cle->model(), Cle);
  completion->setFilterMode(Qt::MatchContains);
  completion->setCaseSensitivity(Qt::CaseInsensitive);
  completion->setCompletionMode(QCompleter::PopupCompletion);
  Cle->setCompleter(completion);
  // Choosing a step in the chart ends the playback, so that the timer does not move away from the
  // step just chosen. AllerA brings a number outside the road back into range.
  Diagramme->SurEtape = [this](int n) {
    Minuterie.stop();
    Lecture->setText(QStringLiteral("Lecture"));
    AllerA(n);
  };
  Minuterie.setInterval(1200);
  // The second test is not an else: the tick that reaches the last step also stops the timer. From
  // step 1 of 4, three ticks lead to step 4 and the button reads "Lecture" again at once, without
  // an idle fourth tick.
  connect(&Minuterie, &QTimer::timeout, this, [this] {
    if (etape_ < NbEtapes()) AllerA(etape_ + 1);
    if (etape_ >= NbEtapes()) {
      Minuterie.stop();
      Lecture->setText(QStringLiteral("Lecture"));
    }
  });
  Invalider();
}

// The argument rules the choice of client and key; the step buttons depend on the road shown and
// on etape_. At step 1 of 5 the two backward buttons are off and "▶" is on. Lecture stays on at
// the last step, since Lire then starts again from step 1. Call this after any change of etape_ or
// of the chart.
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

void OngletChemin::DiffererCles(std::function<void()> remplir) {
  remplirCles_.Differer(std::move(remplir), isVisible());
}

// The waiting key list is filled before the tab appears, so a run does not pay for a chooser
// nobody looks at.
void OngletChemin::showEvent(QShowEvent* e) {
  remplirCles_.Faire();
  QWidget::showEvent(e);
}

// The waiting fill is dropped first, so that keys of an earlier run cannot arrive in the emptied
// list. Activer comes last because it reads the chart and etape_, both reset above it.
void OngletChemin::Invalider() {
  remplirCles_.Oublier();
  Minuterie.stop();
  Lecture->setText(QStringLiteral("Lecture"));
  // Zero means that there is no run to follow: Suivre and ActiverApresConvergence return at once
  // on it.
  clients_ = 0;
  etape_ = 0;
  cleSuivie_.clear();
  Clients->clear();
  ClesFichier->Fixer({});
  Cle->clearEditText();
  Diagramme->Vider(QStringLiteral("Le chemin d'une clé se suit sur le fichier que laisse une exécution : "
                                  "lancez d'abord « Exécuter »."));
  ImageAvant->Vider(QString());
  ImageApres->Vider(QString());
  Serveurs->clear();
  Phrase->clear();
  NumeroEtape->clear();
  Activer(false);
}

// Starts from Invalider, which also forgets a waiting key fill and empties the list. FixerCles or
// DiffererCles must therefore be called after this method, not before.
void OngletChemin::ActiverApresExecution() {
  Invalider();
  clients_ = NbClientsExecution;
  // The client's number is stored as the item's data too; Suivre reads that and not the text.
  for (int c = 1; c <= clients_; ++c) Clients->addItem(QString::number(c), c);
  Diagramme->Vider(QStringLiteral("Choisissez un client et une clé, puis « Suivre »."));
  Activer(true);
}

// The reset calls must enclose the change: they tell the list and the completer to drop the
// indexes they hold into the old keys.
void ModeleClesFichier::Fixer(std::vector<std::string> cles) {
  beginResetModel();
  cles_ = std::move(cles);
  endResetModel();
}

// A flat list: an item has no children, so a valid parent counts zero rows.
int ModeleClesFichier::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(cles_.size());
}

QVariant ModeleClesFichier::data(const QModelIndex& index, int role) const {
  // The edit role is answered like the display role because QCompleter matches on the edit role by
  // default. A valid index has no negative row, so the cast below cannot wrap round.
  if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
    return {};
  return Texte(cles_[static_cast<size_t>(index.row())]);
}

// Forgets the waiting fill, since the keys are now here. The first key becomes the current one;
// with an empty list the index is -1, meaning no choice.
void OngletChemin::FixerCles(const std::vector<std::string>& cles) {
  remplirCles_.Oublier();
  ClesFichier->Fixer(cles);
  Cle->setCurrentIndex(Cle->count() > 0 ? 0 : -1);
}

// Adds client MaxClients to the clients of the run and keeps the keys and the road shown, unlike
// ActiverApresExecution. A second call finds clients_ already equal to MaxClients and adds no
// duplicate.
void OngletChemin::ActiverApresConvergence() {
  if (clients_ == 0) return;
  if (clients_ < MaxClients) {
    clients_ = MaxClients;
    Clients->addItem(QString::number(MaxClients), MaxClients);
  }
  Activer(true);
}

// Copies the client's image, follows the key, then compares the copy with the corrected image. The
// views are touched only after the protected work has succeeded, so a refused key leaves the
// former road on screen, with its playback stopped.
void OngletChemin::Suivre() {
  if (clients_ == 0) return;
  const int client = Clients->currentData().toInt();
  const std::string cle = Cle->currentText().trimmed().toStdString();
  // A refused key is selected, ready to be typed over.
  const auto choisirCle = [this] {
    Cle->lineEdit()->selectAll();
    Cle->setFocus();
  };
  if (cle.empty()) {
    MontrerErreur(this, QStringLiteral("Donnez une clé : des lettres minuscules (a à z), tapées ou choisies dans la liste."));
    choisirCle();
    return;
  }
  Minuterie.stop();
  Lecture->setText(QStringLiteral("Lecture"));
  // The image before: the road corrects it as a search would.
  auto avant = std::make_unique<TArbre>(Etat.Clients[client]);
  TChemin chemin;
  std::vector<TServeurLu> lus;
  TDiagrammeChemin d;
  // The order matters: the chart is built from the road, and the servers to read are those of the
  // chart. A failure in any of the three drops them all.
  if (!Proteger([&] {
        chemin = SuivreCle(client, cle);
        d = TDiagrammeChemin::Construire(chemin, client, Etat.DernierServeur);
        for (int s : d.Serveurs()) lus.push_back(LireServeur(s));
      })) {
    choisirCle();
    return;
  }

  // Only the first LongueurCle characters are looked for in the trees; a shorter key is taken
  // whole. This is a view into cle, which must stay alive and unchanged while it is used.
  const std::string_view cherchee = std::string_view(cle).substr(0, LongueurCle);
  TArbrePlace a = TArbrePlace::Placer(*avant), b = TArbrePlace::Placer(Etat.Clients[client]);
  MarquerChangements(a, b);
  a.MarquerCle(cherchee);
  b.MarquerCle(cherchee);
  // Lost nodes exist only in the tree before, changed and added ones in the tree after. The counts
  // are taken here because both trees are moved into their views just below.
  const int disparus = a.Nombre(TMarque::Disparu), modifies = b.Nombre(TMarque::Modifie),
            ajoutes = b.Nombre(TMarque::Ajoute);
  ImageAvant->Montrer(std::move(a), QStringLiteral("Image du client %1 avant : %2").arg(client).arg(Pluriel(avant->NbNoeuds, "noeud")));
  ImageApres->Montrer(
      std::move(b),
      ajoutes + modifies + disparus == 0
          ? QStringLiteral("Image après : %1, inchangée").arg(Pluriel(Etat.Clients[client].NbNoeuds, "noeud"))
          : QStringLiteral("Image après : %1 (%2, %3, %4)")
                .arg(Pluriel(Etat.Clients[client].NbNoeuds, "noeud"), Pluriel(ajoutes, "ajouté"),
                     Pluriel(modifies, "modifié"), Pluriel(disparus, "disparu")));
  // Each tree scrolled sideways to its first mark (or the key's leaf); its
  // title stays in view at the top.
  for (auto [cadre, vue] : {std::pair{CadreAvant, ImageAvant}, std::pair{CadreApres, ImageApres}}) {
    // The view is resized by hand so that the scroll bars get their new range now; otherwise the
    // values set below would be cut to the range of the former tree.
    vue->resize(vue->sizeHint().expandedTo(cadre->viewport()->size()));
    const QPointF c = vue->Centre(vue->Arbre().Remarquable());
    // Puts the mark in the middle of the frame: a centre at x = 900 in a frame 400 wide gives 700.
    // Near the left edge the result is negative and the scroll bar holds it at 0.
    cadre->horizontalScrollBar()->setValue(static_cast<int>(c.x()) - cadre->viewport()->width() / 2);
    cadre->verticalScrollBar()->setValue(static_cast<int>(c.y()) - cadre->viewport()->height() / 2);
  }

  Diagramme->Dossier = Texte(Etat.Dossier.string());
  // Read before d is moved into the chart on the next line; the server table still needs it.
  const int responsable = d.Responsable;
  Diagramme->Montrer(std::move(d));
  // Kept exactly as typed, spaces included, because eventFilter compares it with the text of the
  // field and not with the trimmed key.
  cleSuivie_ = Cle->currentText();
  if (Ajuster->isChecked()) AjusterImages();
  Serveurs->clear();
  for (const TServeurLu& s : lus) {
    QStringList cles;
    for (const std::string& k : s.Cles) cles << Texte(k);
    auto* ligne = new QTreeWidgetItem(Serveurs, {QString::number(s.Numero), TexteIntervalles(s), cles.join(QStringLiteral(", "))});
    ligne->setToolTip(1, TexteIntervalles(s));
    if (s.Numero == responsable) {
      QFont f = ligne->font(0);
      f.setBold(true);
      for (int k = 0; k < 3; ++k) ligne->setFont(k, f);
      ligne->setText(0, QStringLiteral("%1 (responsable)").arg(s.Numero));
    }
  }
  // If the road had no step, AllerA would return without doing anything, and etape_ must not keep
  // a step of the former road.
  etape_ = 0;
  AllerA(1);
}

// The single way to change the current step of a road: the chart, the sentence, the number and the
// buttons are updated together. Numbers out of range are clamped, so callers may pass etape_ - 1
// or etape_ + 1 freely: of 6 steps, 0 gives 1 and 7 gives 6.
void OngletChemin::AllerA(int etape) {
  const int n = NbEtapes();
  if (n == 0) return;
  etape_ = std::clamp(etape, 1, n);
  Diagramme->FixerEtape(etape_);
  // Steps count from 1 and the vector from 0. The clamp above keeps this index valid.
  const TEtapeChemin& e = Diagramme->Diagramme().Etapes[static_cast<size_t>(etape_ - 1)];
  Phrase->setText(Insecables(Texte(e.Phrase)));
  NumeroEtape->setText(QStringLiteral("Étape %1 / %2").arg(etape_).arg(n));
  // Aims at the middle of the arrow: lanes at 100 and 360 give x = 230. The margins of 60 and 40
  // keep that point away from the frame's edges.
  const double x = (Diagramme->XCouloir(e.De) + Diagramme->XCouloir(e.Vers)) / 2;
  CadreDiagramme->ensureVisible(static_cast<int>(x), static_cast<int>(Diagramme->YEtape(etape_)), 60, 40);
  Activer(clients_ > 0);
}

// Unticked, the views receive a default QSize, which is invalid (-1 by -1) and so cannot be taken
// for a frame's size.
void OngletChemin::AjusterImages() {
  for (auto [cadre, vue] : {std::pair{CadreAvant, ImageAvant}, std::pair{CadreApres, ImageApres}})
    vue->Ajuster(Ajuster->isChecked() ? cadre->viewport()->size() : QSize());
}

bool OngletChemin::eventFilter(QObject* objet, QEvent* evenement) {
  if (evenement->type() == QEvent::Resize && Ajuster->isChecked() &&
      (objet == CadreAvant->viewport() || objet == CadreApres->viewport())) {
    // Returns false so that the viewport still handles its own resizing.
    AjusterImages();
    return false;
  }
  if (evenement->type() != QEvent::KeyPress || NbEtapes() == 0) return QWidget::eventFilter(objet, evenement);
  const auto* touche = static_cast<QKeyEvent*>(evenement);
  // A key with Shift, Ctrl or Alt is left to the widget, so Shift+Left still selects text in the
  // key field. The keypad flag is let through because some platforms set it on the ordinary arrow
  // keys.
  if (touche->modifiers() & ~(Qt::KeypadModifier)) return QWidget::eventFilter(objet, evenement);
  // In the key field the keys move through the road only while it holds the
  // key followed; once the user types, they edit the text again.
  if ((objet == Cle || objet == Cle->lineEdit()) &&
      (Cle->currentText() != cleSuivie_ || Cle->completer()->popup()->isVisible() || Cle->view()->isVisible()))
    return QWidget::eventFilter(objet, evenement);
  // Returning true consumes the key: otherwise it would also move the text cursor or the focus
  // between buttons. These moves do not stop a playback, which goes on from the new step.
  switch (touche->key()) {
    case Qt::Key_Left: AllerA(etape_ - 1); return true;
    case Qt::Key_Right: AllerA(etape_ + 1); return true;
    case Qt::Key_Home: AllerA(1); return true;
    case Qt::Key_End: AllerA(NbEtapes()); return true;
    default: return QWidget::eventFilter(objet, evenement);
  }
}

// One button for play and pause: the timer's own state tells which. Played from the last step, the
// road starts again at step 1, which stays in view for one full interval before the first tick.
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
