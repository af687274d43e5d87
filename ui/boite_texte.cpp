// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/boite_texte.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <cmath>

#include "ui/barre_defilement.h"
#include "ui/texte_impression.h"

namespace balsorine {

namespace {

// Shows and edits the bytes kept in texte_ through a caret, an anchor and two scroll bars, the
// vertical one counting lines and the horizontal one pixels. A load or an edit changes the text
// first, then the scroll ranges, and only then scrolls, because a bar cuts its value to its range.
// Painting reads the bars and draws only the lines and columns under the area to repaint. PointDe
// and PositionEn turn positions into pixels and back with the cell size that MettreAJourMetriques
// measures, so a font change must go through it before anything else is computed.
QFont PoliceAffichage(QFont f) {
  // One advance per character: no kerning between them.
  f.setKerning(false);
  return f;
}

}  // namespace

BoiteTexte::BoiteTexte(QWidget* parent) : QAbstractScrollArea(parent) {
  setVerticalScrollBar(new BarreDefilement(Qt::Vertical));
  setHorizontalScrollBar(new BarreDefilement(Qt::Horizontal));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Always shown, so the viewport keeps its width when the text outgrows the view.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  QFont police = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  police.setStyleHint(QFont::Monospace);
  setFont(police);
  // The metrics come first: the ranges are computed from the cell size.
  MettreAJourMetriques();
  MettreAJourDefilement();
}

// ---------------------------------------------------------------------------
// The content.

void BoiteTexte::ApresChargement() {
  // Reset before anything scrolls or paints: the old positions may lie past the end of a shorter
  // text.
  curseur_ = ancre_ = 0;
  colonneVoulue_ = -1;
  MettreAJourDefilement();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  RelancerClignotement();
  viewport()->update();
}

void BoiteTexte::ChargerOctets(std::string octets) {
  texte_.ChargerFichier(std::move(octets));
  ApresChargement();
}

void BoiteTexte::setPlainText(const QString& texte) {
  texte_.Remplir(EnOctets(texte));
  ApresChargement();
}

void BoiteTexte::Vider() {
  texte_.Vider();
  ApresChargement();
}

void BoiteTexte::AjouterLignes(const QString& lignes) { AjouterOctets(EnOctets(lignes)); }

void BoiteTexte::AjouterOctets(std::string_view octets) {
  // Both states are read before the text grows, as the old end is no longer the end afterwards. A
  // caret at the end with a selection behind it stays where it is, so the selection is kept.
  const bool caretAuBout = curseur_ == Longueur() && ancre_ == curseur_;
  QScrollBar* v = verticalScrollBar();
  // When the whole text fits, value and maximum are both 0, which counts as the bottom: the view
  // starts to follow as soon as lines overflow it.
  const bool vueAuBout = v->value() >= v->maximum();
  texte_.Ajouter(octets);
  if (caretAuBout) curseur_ = ancre_ = Longueur();
  MettreAJourDefilement();
  if (vueAuBout) v->setValue(v->maximum());
  viewport()->update();
}

QString BoiteTexte::TexteEntre(qsizetype debut, qsizetype fin) const { return Caracteres(texte_.Entre(debut, fin)); }

QString BoiteTexte::toPlainText() const { return TexteEntre(0, Longueur()); }

QString BoiteTexte::Ligne(qsizetype ligne) const { return TexteEntre(DebutLigne(ligne), FinLigne(ligne)); }

// ---------------------------------------------------------------------------
// Editing.

void BoiteTexte::Remplacer(qsizetype debut, qsizetype fin, std::string_view octets) {
  texte_.Remplacer(debut, fin, octets);
  MettreAJourDefilement();
  // One byte is one character, so the size gives the caret: replacing 3 to 7 by 10 bytes puts it
  // at 13, with the anchor.
  PlacerCurseur(debut + static_cast<qsizetype>(octets.size()), false);
}

void BoiteTexte::Inserer(const QString& texte) {
  if (lectureSeule_) return;
  QString t = texte;
  // A line end counts as one position, so CR LF is folded to one character. The Unicode separators
  // would otherwise become '?' in Windows-1252.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  t.replace(QChar::LineSeparator, QLatin1Char('\n'));
  Remplacer(selectionStart(), selectionEnd(), EnOctets(t));
}

void BoiteTexte::cut() {
  if (lectureSeule_ || !hasSelectedText()) return;
  // Copied while the selection still exists; the empty replacement then leaves the caret at its
  // start.
  copy();
  Remplacer(selectionStart(), selectionEnd(), {});
}

void BoiteTexte::paste() {
  if (lectureSeule_) return;
  const QString t = QGuiApplication::clipboard()->text();
  // An empty text would make Inserer delete the selection, so it is dropped here.
  if (!t.isEmpty()) Inserer(t);
}

void BoiteTexte::setReadOnly(bool lectureSeule) {
  lectureSeule_ = lectureSeule;
  setAttribute(Qt::WA_InputMethodEnabled, !lectureSeule);
}

// ---------------------------------------------------------------------------
// The caret and the selection.

void BoiteTexte::PlacerCurseur(qsizetype position, bool etendre, bool garderColonne) {
  // Callers may pass a position outside the text; it is brought to the nearest end. A value of -1
  // in colonneVoulue_ means that no column is kept for up and down moves.
  curseur_ = std::clamp<qsizetype>(position, 0, Longueur());
  if (!etendre) ancre_ = curseur_;
  if (!garderColonne) colonneVoulue_ = -1;
  RendreVisible(false);
  RelancerClignotement();
  viewport()->update();
}

void BoiteTexte::setCursorPosition(qsizetype position) { PlacerCurseur(position, false); }

void BoiteTexte::setSelection(qsizetype debut, qsizetype longueur) {
  // Each end is clamped alone: in a text of 100 characters, 20 characters from 95 select 95 to
  // 100.
  ancre_ = std::clamp<qsizetype>(debut, 0, Longueur());
  curseur_ = std::clamp<qsizetype>(debut + longueur, 0, Longueur());
  colonneVoulue_ = -1;
  // The start first, then the caret: a selection that fits is wholly shown.
  std::swap(ancre_, curseur_);
  // RendreVisible looks at curseur_, hence the swap. A start out of view is centred, and the
  // second call scrolls only if the end still lies outside.
  RendreVisible(true);
  std::swap(ancre_, curseur_);
  RendreVisible(false);
  RelancerClignotement();
  viewport()->update();
}

void BoiteTexte::selectAll() {
  ancre_ = 0;
  curseur_ = Longueur();
  RendreVisible(false);
  viewport()->update();
}

void BoiteTexte::copy() const {
  if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

void BoiteTexte::PublierSelection() const {
  QClipboard* c = QGuiApplication::clipboard();
  // Without a selection, what was published before stays; platforms without a selection clipboard
  // are left alone.
  if (c->supportsSelection() && hasSelectedText()) c->setText(selectedText(), QClipboard::Selection);
}

qsizetype BoiteTexte::Deplace(qsizetype depuis, Mouvement m) {
  return texte_.Deplace(depuis, m, LignesPleines(), colonneVoulue_);
}

void BoiteTexte::SelectionnerMot(qsizetype position) {
  const ModeleTexte::Etendue mot = texte_.MotEn(position);
  // The anchor is set directly, then the caret is moved with the anchor kept, which selects the
  // word with the caret at its end.
  ancre_ = mot.debut;
  PlacerCurseur(mot.fin, true);
}

void BoiteTexte::SelectionnerLigne(qsizetype position) {
  const ModeleTexte::Etendue ligne = texte_.LigneEn(position);
  ancre_ = ligne.debut;
  PlacerCurseur(ligne.fin, true);
}

// ---------------------------------------------------------------------------
// Finding.

qsizetype BoiteTexte::Chercher(const QString& texte, qsizetype depuis, bool respecterCasse, bool motEntier,
                               bool versLaFin) const {
  std::string motif;
  // A pattern that cannot be made gives the same -1 as a search without a match.
  if (!MotifEnOctets(texte, respecterCasse, motif)) return -1;
  return texte_.Chercher(motif, depuis, respecterCasse, motEntier, versLaFin);
}

// ---------------------------------------------------------------------------
// Printing.

int BoiteTexte::print(QPrinter* imprimante) const {
  // The size the text has on screen.
  QFont police = PoliceAffichage(font());
  // A font set in pixels is turned into points, which keep their physical size on paper: 16 pixels
  // at 96 dpi become 12 points.
  if (police.pixelSize() > 0) police.setPointSizeF(police.pixelSize() * 72.0 / logicalDpiY());
  return ImprimerTexte(texte_, police, imprimante);
}

// ---------------------------------------------------------------------------
// The view.

void BoiteTexte::MettreAJourMetriques() {
  const QFontMetricsF m(PoliceAffichage(font()));
  // Rounded up to whole pixels so that lines do not overlap. This height and the width below stay
  // at 1 or more because they serve as divisors.
  hauteurLigne_ = std::max(1, qCeil(m.lineSpacing()));
  // Measured over many characters: the advance as the painting lays them.
  largeurCar_ = std::max(1.0, m.horizontalAdvance(QString(64, QLatin1Char('M'))) / 64.0);
  ascendante_ = m.ascent();
  police_ = QRawFont::fromFont(PoliceAffichage(font()));
  // Cleared before the validity test, so that no glyph of the previous font remains when the new
  // one is not valid.
  glyphes_.fill(0);
  avances_.fill(0);
  if (!police_.isValid()) return;
  const TablesOctets& t = Tables();
  QList<quint32> g(256);
  for (int b = 0; b < 256; ++b) {
    // A format character (the soft hyphen) is not drawn as text is: its
    // lines are.
    const QChar c(t.affiche[b]);
    // Index 0 marks a byte that cannot be painted as a glyph.
    g[b] = c.category() != QChar::Other_Format && police_.supportsCharacter(c)
               ? police_.glyphIndexesForString(QString(c)).value(0)
               : 0;
  }
  const QList<QPointF> a = police_.advancesForGlyphIndexes(g);
  for (int b = 0; b < 256; ++b) {
    glyphes_[b] = g[b];
    avances_[b] = a.value(b).x();
  }
}

void BoiteTexte::PeindreLigne(QPainter& p, const QPointF& base, const char* octets, qsizetype n, QString& morceau) {
  // At another pixel ratio the text is laid out in a font of another size,
  // whose advances are not those of this one.
  bool glyphes = !commeTexte_ && police_.isValid() && viewport()->devicePixelRatioF() == 1;
  // A single byte without a glyph sends the whole line to the text path; the two ways are not
  // mixed within a line.
  for (qsizetype i = 0; glyphes && i < n; ++i) glyphes = glyphes_[Octet(octets[i])] != 0;
  if (!glyphes) {
    const TablesOctets& t = Tables();
    // The caller's string is reused from line to line to spare allocations.
    morceau.resize(n);
    for (qsizetype i = 0; i < n; ++i) morceau[i] = QChar(t.affiche[Octet(octets[i])]);
    p.drawText(base, morceau);
    return;
  }
  // The glyphs one after another, each at the advance of the one before,
  // as the text would lay them (the font has no kerning here).
  QList<quint32> indices(n);
  QList<QPointF> places(n);
  // Places are relative to base: with advances of 8 they are 0, 8, 16.
  double x = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const uint8_t b = Octet(octets[i]);
    indices[i] = glyphes_[b];
    places[i] = QPointF(x, 0);
    x += avances_[b];
  }
  QGlyphRun suite;
  suite.setRawFont(police_);
  suite.setGlyphIndexes(indices);
  suite.setPositions(places);
  p.drawGlyphRun(base, suite);
}

// A line cut by the bottom edge is not counted: a height of 100 with lines of 16 gives 98 / 16 =
// 6. At least 1, so that a tiny view can still page and scroll.
int BoiteTexte::LignesPleines() const { return std::max(1, (viewport()->height() - MargeHaut) / hauteurLigne_); }

void BoiteTexte::MettreAJourDefilement() {
  QScrollBar* v = verticalScrollBar();
  const int pleines = LignesPleines();
  v->setRange(0, static_cast<int>(std::clamp<qsizetype>(NombreLignes() - pleines, 0, INT_MAX)));
  v->setPageStep(pleines);
  v->setSingleStep(1);
  QScrollBar* hb = horizontalScrollBar();
  // Room for the caret after the longest line.
  const double largeurTexte = static_cast<double>(texte_.LongueurMax() + 1) * largeurCar_ + 2 * MargeGauche;
  const int largeur = viewport()->width();
  // 80 characters of 8 pixels need 81 * 8 + 8 = 656, so a viewport of 500 scrolls up to 156. The
  // bound is applied while the value is a double, since converting one too large for an int is
  // undefined.
  hb->setRange(0, std::max(0, static_cast<int>(std::min<double>(std::ceil(largeurTexte) - largeur, INT_MAX))));
  hb->setPageStep(largeur);
  hb->setSingleStep(std::max(1, qRound(2 * largeurCar_)));
}

qsizetype BoiteTexte::PremiereLigneVisible() const { return verticalScrollBar()->value(); }

QPointF BoiteTexte::PointDe(qsizetype position) const {
  position = std::clamp<qsizetype>(position, 0, Longueur());
  const qsizetype l = LigneDe(position);
  // The point may lie outside the viewport, as nothing clips it: a line above the first visible
  // one gets a negative y.
  return QPointF(MargeGauche - horizontalScrollBar()->value() + static_cast<double>(position - DebutLigne(l)) * largeurCar_,
                 MargeHaut + static_cast<double>(l - PremiereLigneVisible()) * hauteurLigne_);
}

qsizetype BoiteTexte::PositionEn(const QPoint& point) const {
  const int dy = point.y() - MargeHaut;
  // Above the margin the division must round down, while C++ rounds towards zero: with lines of
  // 16, a dy of -1 or -16 gives one line up and -17 gives two, which a drag above the view relies
  // on.
  const qsizetype l = std::clamp<qsizetype>(
      PremiereLigneVisible() + (dy >= 0 ? dy / hauteurLigne_ : -1 - (-dy - 1) / hauteurLigne_), 0, NombreLignes() - 1);
  const double x = point.x() + horizontalScrollBar()->value() - MargeGauche;
  const qsizetype longueur = FinLigne(l) - DebutLigne(l);
  // Adding 0.5 picks the nearest gap between characters: in cells of 8, x = 11 gives column 1 and
  // x = 13 gives column 2. A point past the end of the line gives its end.
  const qsizetype colonne = x <= 0 ? 0 : std::min(longueur, static_cast<qsizetype>(x / largeurCar_ + 0.5));
  return DebutLigne(l) + colonne;
}

void BoiteTexte::RendreVisible(bool centrer) {
  const qsizetype l = LigneDe(curseur_);
  QScrollBar* v = verticalScrollBar();
  const int pleines = LignesPleines();
  const qsizetype premiere = v->value();
  if (l < premiere || l >= premiere + pleines) {
    const qsizetype haut = centrer ? l - pleines / 2 : (l < premiere ? l : l - pleines + 1);
    v->setValue(static_cast<int>(std::clamp<qsizetype>(haut, 0, INT_MAX)));
  }
  QScrollBar* hb = horizontalScrollBar();
  const double x = static_cast<double>(curseur_ - DebutLigne(l)) * largeurCar_;
  const int largeur = std::max(1, viewport()->width() - 2 * MargeGauche);
  const int gauche = hb->value();
  // Far from view: the caret a third into the width; near: just in.
  const int marge = centrer ? largeur / 3 : 0;
  // With a width of 400 and cells of 8, a caret at x = 800 scrolls to 808 - 400 = 408, where its
  // cell just touches the right margin.
  if (x < gauche)
    hb->setValue(std::max(0, static_cast<int>(x) - marge));
  else if (x + largeurCar_ > gauche + largeur)
    hb->setValue(static_cast<int>(std::ceil(x + largeurCar_)) - largeur + marge);
}

// Painting reads the bars, which already hold their new values, so a repaint is all that scrolling
// takes.
void BoiteTexte::scrollContentsBy(int, int) { viewport()->update(); }

void BoiteTexte::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // The number of full lines and the width in view both set the ranges.
  MettreAJourDefilement();
}

void BoiteTexte::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  if (e->type() == QEvent::FontChange) {
    MettreAJourMetriques();
    MettreAJourDefilement();
    viewport()->update();
  }
}

void BoiteTexte::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  const QRect zone = e->rect();
  p.setFont(PoliceAffichage(font()));
  const QPalette::ColorGroup groupe = hasFocus() ? QPalette::Active : QPalette::Inactive;
  const QColor couleurTexte = palette().color(groupe, QPalette::Text);
  const QColor fondChoisi = palette().color(groupe, QPalette::Highlight);
  const QColor texteChoisi = palette().color(groupe, QPalette::HighlightedText);

  const qsizetype premiere = PremiereLigneVisible();
  const double x0 = MargeGauche - horizontalScrollBar()->value();
  const qsizetype l0 = premiere + std::max(0, (zone.top() - MargeHaut) / hauteurLigne_);
  const qsizetype l1 = std::min(NombreLignes() - 1, premiere + std::max(0, zone.bottom() - MargeHaut) / hauteurLigne_);
  // The columns in the painted area, and one more on each side for the
  // glyphs that reach over their cell.
  const qsizetype c0 = std::max<qsizetype>(0, static_cast<qsizetype>(std::floor((zone.left() - x0) / largeurCar_)) - 1);
  const qsizetype c1 =
      std::max<qsizetype>(0, static_cast<qsizetype>(std::ceil((zone.right() + 1 - x0) / largeurCar_)) + 1);
  const qsizetype s0 = selectionStart(), s1 = selectionEnd();
  // Both edges of a selection go through this one rounding, so neighbouring cells share their edge
  // even when the cell width is fractional.
  auto bord = [&](qsizetype colonne) { return qRound(x0 + static_cast<double>(colonne) * largeurCar_); };

  QString morceau;
  for (qsizetype l = l0; l <= l1; ++l) {
    const int y = MargeHaut + static_cast<int>(l - premiere) * hauteurLigne_;
    const qsizetype debut = DebutLigne(l), fin = FinLigne(l);
    // On a line shorter than the painted columns a and b meet at its end, and no character is
    // drawn.
    const qsizetype a = std::min(c0, fin - debut), b = std::min(c1, fin - debut);
    const char* o = texte_.Octets().data() + debut + a;
    const QPointF base(x0 + static_cast<double>(a) * largeurCar_, y + ascendante_);
    // The selected cells of the line (a selected line end shows as one
    // more cell): the text is painted in two colours, cut at their edge.
    const bool finChoisie = s0 <= fin && s1 > fin;
    // For a line from 10 to 15 and a selection from 12 to 20, sa is 2 and sb is 5 + 1 = 6, the
    // extra cell standing for the line end.
    const qsizetype sa = std::clamp(s0 - debut, qsizetype(0), fin - debut);
    const qsizetype sb = std::clamp(s1 - debut, qsizetype(0), fin - debut) + (finChoisie ? 1 : 0);
    if (s0 >= s1 || sa >= sb) {
      p.setPen(couleurTexte);
      PeindreLigne(p, base, o, b - a, morceau);
      continue;
    }
    const QRect choisi(bord(sa), y, bord(sb) - bord(sa), hauteurLigne_);
    p.fillRect(choisi, fondChoisi);
    // The same characters are painted twice under clips that complete each other, so a glyph that
    // crosses the edge changes colour exactly there.
    p.setClipRegion(QRegion(0, y, viewport()->width(), hauteurLigne_).subtracted(QRegion(choisi)));
    p.setPen(couleurTexte);
    PeindreLigne(p, base, o, b - a, morceau);
    p.setClipRect(choisi);
    p.setPen(texteChoisi);
    PeindreLigne(p, base, o, b - a, morceau);
    // The next lines and the caret must not inherit the clip.
    p.setClipping(false);
  }
  if (caretVisible_ && hasFocus()) {
    const QPointF c = PointDe(curseur_);
    p.fillRect(QRect(qRound(c.x()), qRound(c.y()), 1, hauteurLigne_), couleurTexte);
  }
}

// ---------------------------------------------------------------------------
// The caret's blinking, focus.

void BoiteTexte::RelancerClignotement() {
  // Shown at once, so that the caret does not vanish while it moves.
  caretVisible_ = hasFocus();
  const int periode = QGuiApplication::styleHints()->cursorFlashTime();
  // The flash time covers one showing and one hiding, so the timer runs at half of it. Under 2
  // that half would be 0; the timer is then stopped and the caret stays steady.
  if (hasFocus() && periode >= 2)
    clignotement_.start(periode / 2, this);
  else
    clignotement_.stop();
}

void BoiteTexte::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  RelancerClignotement();
  viewport()->update();
}

void BoiteTexte::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  clignotement_.stop();
  caretVisible_ = false;
  viewport()->update();
}

void BoiteTexte::timerEvent(QTimerEvent* e) {
  if (e->timerId() == clignotement_.timerId()) {
    caretVisible_ = !caretVisible_;
    const QPointF c = PointDe(curseur_);
    // Only the caret's column and one pixel on each side are repainted, not the text.
    viewport()->update(QRect(qRound(c.x()) - 1, qRound(c.y()), 3, hauteurLigne_));
  } else if (e->timerId() == defilementSouris_.timerId()) {
    // Selecting past the edge of the view scrolls towards the mouse.
    const QRect r = viewport()->rect();
    QScrollBar* v = verticalScrollBar();
    // The farther the mouse, the faster the scroll: 40 pixels above the view with lines of 16
    // moves 1 + 2 = 3 lines per tick.
    if (souris_.y() < r.top()) v->setValue(v->value() - 1 - (r.top() - souris_.y()) / hauteurLigne_);
    if (souris_.y() > r.bottom()) v->setValue(v->value() + 1 + (souris_.y() - r.bottom()) / hauteurLigne_);
    QScrollBar* hb = horizontalScrollBar();
    if (souris_.x() < r.left()) hb->setValue(hb->value() - hb->singleStep());
    if (souris_.x() > r.right()) hb->setValue(hb->value() + hb->singleStep());
    // Taken after the bars have moved, since PositionEn reads them; the anchor is untouched, so
    // the selection grows.
    curseur_ = PositionEn(souris_);
    viewport()->update();
  } else {
    QAbstractScrollArea::timerEvent(e);
  }
}

}  // namespace balsorine
