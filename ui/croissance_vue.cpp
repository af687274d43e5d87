// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/croissance_vue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <algorithm>

#include "ui/graphiques.h"
#include "ui/nombres.h"

namespace balsorine {

namespace {

// Draws the growth slider and drives the partition picture from it. A change of the slider's
// value, by the user, AllerA or the timer, goes through valueChanged to Montrer, which hands that
// line's segments to the picture and rewrites the figures. Code that must move the slider without
// drawing blocks its signals first. The filling can be put off: Differer stores it, and Resoudre
// carries it out when the widget is shown or an accessor needs it. Charger and Vider set range,
// marks and model together, so that they agree.
const QColor Marque(196, 92, 30);

}  // namespace

// ---------------------------------------------------------------------------
// The slider.

CurseurCroissance::CurseurCroissance(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setFixedHeight(20);
  setFocusPolicy(Qt::StrongFocus);
}

// The marks are no part of the slider's own state, so a repaint is asked for here. Lines outside
// the range are skipped when painting.
void CurseurCroissance::FixerMarques(std::vector<int> marques) {
  marques_ = std::move(marques);
  update();
}

void CurseurCroissance::paintEvent(QPaintEvent*) {
  // The track, then the marks beside it, then the handle over them.
  QPainter p(this);
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  opt.subControls = QStyle::SC_SliderGroove;
  style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
  // An emptied slider (0..0) and a one-line file (1..1) have no length to spread marks over.
  if (!marques_.empty() && maximum() > minimum()) {
    const QRect rainure = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect poignee = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // The handle's centre travels the groove less one handle width, so the marks start half a
    // handle in and line up with it.
    const int course = rainure.width() - poignee.width();
    const int gauche = rainure.left() + poignee.width() / 2;
    const int haut = std::max(0, rainure.top() - 4), bas = std::min(height() - 1, rainure.bottom() + 4);
    // A density strip: one stroke per pixel column, the darker the more
    // splits it holds, so that thousands of splits stay readable.
    std::vector<int> parColonne(static_cast<size_t>(std::max(1, course + 1)), 0);
    for (int ligne : marques_) {
      if (ligne < minimum() || ligne > maximum()) continue;
      ++parColonne[static_cast<size_t>(QStyle::sliderPositionFromValue(minimum(), maximum(), ligne, course))];
    }
    const int plus = *std::max_element(parColonne.begin(), parColonne.end());
    const QColor base = isEnabled() ? Marque : QColor(180, 180, 180);
    for (size_t k = 0; k < parColonne.size(); ++k) {
      if (parColonne[k] == 0) continue;
      QColor c = base;
      // The fullest column is opaque and the others keep at least 70. If it holds 4 splits, a
      // column with 1 gets 70 + 185 / 4 = 116.
      c.setAlpha(plus <= 1 ? 255 : 70 + 185 * parColonne[k] / plus);
      p.setPen(QPen(c, 1));
      const int x = gauche + static_cast<int>(k);
      p.drawLine(x, haut, x, rainure.top() - 1);
      p.drawLine(x, rainure.bottom() + 1, x, bas);
    }
  }
  opt.subControls = QStyle::SC_SliderHandle;
  style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
}

// ---------------------------------------------------------------------------
// The slider with its button and figures.

CommandeCroissance::CommandeCroissance(VuePartition* vue, QWidget* parent) : QWidget(parent), vue_(vue) {
  lecture_ = new QToolButton(this);
  lecture_->setObjectName(QStringLiteral("LectureCroissance"));
  lecture_->setAutoRaise(true);
  lecture_->setFixedSize(20, 20);
  curseur_ = new CurseurCroissance(this);
  curseur_->setObjectName(QStringLiteral("CurseurCroissance"));
  figures_ = new QLabel(this);
  figures_->setObjectName(QStringLiteral("FiguresCroissance"));
  QFont petite = figures_->font();
  petite.setPixelSize(11);
  figures_->setFont(petite);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(6, 0, 8, 0);
  l->setSpacing(6);
  l->addWidget(lecture_);
  l->addWidget(curseur_, 1);
  l->addWidget(figures_);
  setToolTip(QStringLiteral("La croissance du fichier : la partition après chaque ligne du fichier de données"));

  connect(&minuterie_, &QTimer::timeout, this, [this] { Avancer(); });
  connect(lecture_, &QToolButton::clicked, this, [this] { EnLecture() ? Arreter() : Lire(); });
  connect(curseur_, &QSlider::valueChanged, this, [this](int ligne) { Montrer(ligne); });
  // Comes last, as Vider uses the button, the slider and the label made above.
  Vider(QStringLiteral("Croissance du fichier : après une exécution."));
}

void CommandeCroissance::Charger(std::vector<TEtapeCroissance> etapes, const std::vector<std::string>& cles) {
  remplir_.Oublier();
  Arreter();
  modele_.Charger(std::move(etapes), cles);
  if (modele_.Vide()) {
    Vider(QStringLiteral("Croissance du fichier : aucune ligne lue."));
    return;
  }
  // Without the blocker, setRange and setValue would reach Montrer and replace the block file's
  // picture. The range goes first because setValue clamps to it.
  const QSignalBlocker bloque(curseur_);
  curseur_->setRange(1, modele_.NbLignes());
  curseur_->setPageStep(std::max(1, modele_.NbLignes() / 20));
  curseur_->setValue(modele_.NbLignes());
  curseur_->FixerMarques(modele_.Marques());
  curseur_->setEnabled(true);
  lecture_->setEnabled(true);
  // The figures as wide as their widest text, so that the slider keeps its
  // length (and its marks their places) while it plays.
  int serveurs = 1;
  // Only the first and last lines are asked for their server count. Both %1 of the text below take
  // the number of lines.
  for (int ligne : {1, modele_.NbLignes()}) serveurs = std::max(serveurs, modele_.NbServeurs(ligne));
  const QString large = QStringLiteral("Ligne %1 sur %1 : %2, chargement %3")
                            .arg(modele_.NbLignes())
                            .arg(Pluriel(std::max(2, serveurs), "serveur"), TextePourcentage(100));
  figures_->setFixedWidth(figures_->fontMetrics().horizontalAdvance(large) + 6);
  EcrireFigures(modele_.NbLignes());
}

void CommandeCroissance::Vider(const QString& phrase) {
  remplir_.Oublier();
  Arreter();
  modele_.Vider();
  const QSignalBlocker bloque(curseur_);
  curseur_->setRange(0, 0);
  curseur_->FixerMarques({});
  curseur_->setEnabled(false);
  lecture_->setEnabled(false);
  // Undoes the fixed width set by Charger, which would cut a longer sentence.
  figures_->setMinimumWidth(0);
  figures_->setMaximumWidth(QWIDGETSIZE_MAX);
  figures_->setText(phrase);
}

void CommandeCroissance::Differer(std::function<void()> remplir) {
  Arreter();
  remplir_.Differer(std::move(remplir), isVisible());
}

// Const because the const accessors call it, which is why remplir_ is mutable.
void CommandeCroissance::Resoudre() const { remplir_.Faire(); }

void CommandeCroissance::showEvent(QShowEvent* e) {
  Resoudre();
  QWidget::showEvent(e);
}

void CommandeCroissance::Recaler() {
  Arreter();
  // A slider still to come starts at the last line.
  if (remplir_.EnAttente() || modele_.Vide()) return;
  const QSignalBlocker bloque(curseur_);
  curseur_->setValue(modele_.NbLignes());
  EcrireFigures(modele_.NbLignes());
}

void CommandeCroissance::AllerA(int ligne) {
  Resoudre();
  if (modele_.Vide()) return;
  curseur_->setValue(ligne);
}

int CommandeCroissance::Pas() const {
  Resoudre();
  // About six seconds for the whole file, one line a beat for short ones.
  return std::max(1, modele_.NbLignes() / 150);
}

void CommandeCroissance::Lire() {
  Resoudre();
  if (modele_.Vide()) return;
  if (curseur_->value() >= modele_.NbLignes()) curseur_->setValue(1);
  minuterie_.start(Battement);
  // Follows the start, since the button's state is read from the timer.
  MettreBouton();
}

void CommandeCroissance::Arreter() {
  minuterie_.stop();
  MettreBouton();
}

void CommandeCroissance::Avancer() {
  // Starts from the slider's present value, so a move by the user during play is kept. The minimum
  // makes the last step land on the last line: with 1000 lines and steps of 6, 997 is followed by
  // 1000.
  const int suivante = std::min(modele_.NbLignes(), curseur_->value() + Pas());
  curseur_->setValue(suivante);
  if (suivante >= modele_.NbLignes()) Arreter();
}

void CommandeCroissance::MettreBouton() {
  // The style's icon is drawn anew at each call: only when it changes.
  const bool lecture = EnLecture();
  // boutonMis_ lets the first call through, when both states are still false and the button has no
  // icon yet.
  if (boutonMis_ && lecture == boutonEnLecture_) return;
  boutonMis_ = true;
  boutonEnLecture_ = lecture;
  lecture_->setIcon(style()->standardIcon(lecture ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  lecture_->setToolTip(lecture ? QStringLiteral("Arrêter la croissance") : QStringLiteral("Lire la croissance du fichier"));
}

void CommandeCroissance::Montrer(int ligne) {
  if (modele_.Vide()) return;
  vue_->Montrer(modele_.Segments(ligne), QStringLiteral("Partition après la ligne %1").arg(ligne));
  EcrireFigures(ligne);
}

// Needs a filled model; its callers check that before they call.
void CommandeCroissance::EcrireFigures(int ligne) {
  figures_->setText(QStringLiteral("Ligne %1 sur %2 : %3, chargement %4")
                        .arg(ligne)
                        .arg(modele_.NbLignes())
                        .arg(Pluriel(modele_.NbServeurs(ligne), "serveur"))
                        .arg(TextePourcentage(modele_.Chargement(ligne))));
}

}  // namespace balsorine
