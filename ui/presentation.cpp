// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presentation.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/limites.h"
#include "modeles/lettres_partition.h"
#include "ui/dessin.h"

namespace balsorine {

// Negative numbers, used for nil leaves, get a near-white. The others cycle through ten colours,
// so servers 2 and 12 look alike. The negative test must come first: sizeof makes the remainder
// unsigned, and a negative number would pick an unrelated colour.
QColor CouleurServeur(int numero) {
  static const QColor couleurs[] = {
      QColor(66, 133, 214),  QColor(230, 126, 34), QColor(46, 160, 90),  QColor(200, 60, 70),
      QColor(142, 90, 200),  QColor(30, 170, 170), QColor(215, 170, 30), QColor(220, 90, 160),
      QColor(120, 130, 60),  QColor(90, 110, 140),
  };
  if (numero < 0) return QColor(250, 250, 250);
  return couleurs[numero % (sizeof couleurs / sizeof couleurs[0])];
}

namespace {

using dessin::Encre;
using dessin::Police;
// Shared by the box borders, the edges of the tries and the frame of the partition band.
const QColor Cadre(120, 135, 160);

QString CarDigit(char c) { return QString(QLatin1Char(c)); }

// The trie as an ordered tree: a digit node's children are the subtrees
// below it, then the leaf that closes its digit.
struct Noeud {
  // Tells which of the next two fields counts: adresse for a leaf, digit for an inner node.
  bool feuille = false;
  char digit = 0;
  int adresse = 0;
  // Each node owns its children, so releasing the root frees the whole tree.
  std::vector<std::unique_ptr<Noeud>> enfants;
  // Horizontal place in leaf slots, not pixels; Placer sets it and Echelle converts it.
  double x = 0;
  int profondeur = 0;
};

// Reads one subtree from the flat node array, where a digit comes before its children. The index i
// is shared by the whole recursion and ends just past the subtree. For the sequence a, b, 3, 5: a
// opens, b opens below it, leaf 3 closes b, then leaf 5 closes a, giving a with children b and 5.
// The node at i must be a digit on entry.
std::unique_ptr<Noeud> LireSousArbre(const TArbre& a, int& i, int profondeur) {
  auto n = std::make_unique<Noeud>();
  n->digit = a.Noeuds[i].Digit;
  n->profondeur = profondeur;
  ++i;
  // The bound also ends the reading of a tree whose last digits have no closing leaf; those nodes
  // simply keep the children found so far.
  while (i <= a.NbNoeuds) {
    if (EstDigit(a.Noeuds, i)) {
      n->enfants.push_back(LireSousArbre(a, i, profondeur + 1));
    } else {
      auto f = std::make_unique<Noeud>();
      f->feuille = true;
      f->adresse = a.Noeuds[i].Adresse;
      f->profondeur = profondeur + 1;
      n->enfants.push_back(std::move(f));
      ++i;
      // A leaf ends its digit's list, so the next entry belongs to the caller's level.
      break;
    }
  }
  return n;
}

// The root stands for the top-level sequence of subtrees.
std::unique_ptr<Noeud> LireArbre(const TArbre& a) {
  auto racine = std::make_unique<Noeud>();
  int i = 1;
  const int n = std::min<int>(a.NbNoeuds, MaxNoeuds);
  // LireSousArbre takes its bound from the tree it is given, so the capped count has to travel in
  // a copy; passing a itself would let the recursion read past the cap.
  TArbre borne = a;
  borne.NbNoeuds = n;
  while (i <= n) {
    if (EstDigit(borne.Noeuds, i)) {
      racine->enfants.push_back(LireSousArbre(borne, i, 1));
    } else {
      ++i;  // a leaf with no digit above it: not a well-formed trie
    }
  }
  return racine;
}

// Children are placed before their parent, which needs their positions. A node without children
// takes the next free slot, and a parent sits midway between its first and last child. With a
// holding b and leaf 5, and b holding leaf 3: leaf 3 and b are at 0, leaf 5 at 1 and a at 0.5.
// Both counters must start at zero and are shared by the whole walk.
void Placer(Noeud& n, int& feuilles, int& profondeurMax) {
  profondeurMax = std::max(profondeurMax, n.profondeur);
  if (n.enfants.empty()) {
    n.x = feuilles++;
    return;
  }
  for (auto& e : n.enfants) Placer(*e, feuilles, profondeurMax);
  n.x = (n.enfants.front()->x + n.enfants.back()->x) / 2;
}

struct Echelle {
  QRectF zone;
  double pasX, pasY, rayon;
  QPointF Point(const Noeud& n) const {
    // The added half centres a node in its slot. The radius plus one pixel keeps the circles of
    // the top level inside the zone.
    return QPointF(zone.left() + pasX * (n.x + 0.5), zone.top() + rayon + 1 + pasY * n.profondeur);
  }
};

// Runs over the whole tree before Noeuds does, so that the shapes cover the ends of the lines,
// which go from centre to centre.
void Traits(QPainter& p, const Noeud& n, const Echelle& e) {
  for (const auto& f : n.enfants) {
    p.drawLine(e.Point(n), e.Point(*f));
    Traits(p, *f, e);
  }
}

void Noeuds(QPainter& p, const Noeud& n, const Echelle& e, bool racine) {
  const QPointF c = e.Point(n);
  const double r = e.rayon;
  // The root is no entry of the trie, only the joint of its top-level subtrees, so it gets a small
  // dot without text.
  if (racine) {
    p.setPen(Qt::NoPen);
    p.setBrush(Encre);
    p.drawEllipse(c, r * 0.35, r * 0.35);
  } else if (n.feuille) {
    const QRectF boite(c.x() - r, c.y() - r * 0.8, 2 * r, 1.6 * r);
    p.setPen(QPen(Encre.lighter(130), 0.8));
    p.setBrush(CouleurServeur(n.adresse));
    p.drawRoundedRect(boite, r * 0.25, r * 0.25);
    // A negative address is written as "nil", three letters that need a smaller font than a number
    // to fit the same box.
    p.setFont(Police(r * (n.adresse < 0 ? 0.95 : 1.3), true));
    p.setPen(n.adresse < 0 ? QColor(110, 110, 110) : QColor(Qt::white));
    p.drawText(boite, Qt::AlignCenter, n.adresse < 0 ? QStringLiteral("nil") : QString::number(n.adresse));
  } else {
    p.setPen(QPen(Encre, 0.8));
    p.setBrush(QColor(255, 246, 210));
    p.drawEllipse(c, r, r);
    p.setFont(Police(r * 1.35, true));
    p.setPen(Encre);
    p.drawText(QRectF(c.x() - r, c.y() - r - 0.5, 2 * r, 2 * r), Qt::AlignCenter, CarDigit(n.digit));
  }
  // Only the outermost call passes true for racine, so the dot is drawn once.
  for (const auto& f : n.enfants) Noeuds(p, *f, e, false);
}

// Layers go from the shadow, shifted by two pixels, to the body, the title bar and the text. The
// painter keeps the title's white pen and bold font afterwards, so callers set their own before
// writing more.
void Boite(QPainter& p, const QRectF& zone, const QColor& entete, const QString& titre, double hauteurTitre) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 28));
  p.drawRoundedRect(zone.translated(2, 2), 5, 5);
  QLinearGradient fond(zone.topLeft(), zone.bottomLeft());
  fond.setColorAt(0, QColor(255, 255, 255));
  fond.setColorAt(1, QColor(240, 244, 250));
  p.setBrush(fond);
  p.setPen(QPen(Cadre, 1));
  p.drawRoundedRect(zone, 5, 5);
  QPainterPath haut;
  // The title bar needs round corners at the top and a straight edge below. The rounded shape is
  // made 5 taller than the bar, then cut at the bar's height: for a height of 16, it is 21 high
  // and its lower corners fall in the part removed.
  haut.addRoundedRect(QRectF(zone.left(), zone.top(), zone.width(), hauteurTitre + 5), 5, 5);
  QPainterPath coupe;
  coupe.addRect(QRectF(zone.left(), zone.top(), zone.width(), hauteurTitre));
  p.setPen(Qt::NoPen);
  p.setBrush(entete);
  p.drawPath(haut.intersected(coupe));
  p.setPen(Qt::white);
  p.setFont(Police(hauteurTitre * 0.72, true));
  p.drawText(QRectF(zone.left() + 6, zone.top(), zone.width() - 12, hauteurTitre), Qt::AlignVCenter | Qt::AlignLeft,
             titre);
}

}  // namespace

// The trie is rebuilt, placed, scaled and drawn on each call; nothing is kept between calls.
// Painter settings are restored at the end, so it can be called in the middle of another drawing.
void DessinerArbre(QPainter& p, const QRectF& zone, const TArbre& arbre) {
  auto racine = LireArbre(arbre);
  int feuilles = 0, profondeur = 0;
  Placer(*racine, feuilles, profondeur);
  if (feuilles == 0) return;
  const double pasX = zone.width() / feuilles;
  // The radius follows the tighter of leaf width and level height, within 2.5 to 7.5. In a zone of
  // 100 x 60 with 10 leaves and depth 3, the width gives 4.2 and the height about 5.8, so 4.2 is
  // kept. The lower limit keeps nodes visible in a crowded trie, even if they then overlap.
  const double rayon = std::clamp(std::min(pasX * 0.42, zone.height() / (2.6 * (profondeur + 1))), 2.5, 7.5);
  // A depth of zero has no level gap to compute and would divide by zero.
  const double pasY = profondeur > 0 ? (zone.height() - 2 * rayon - 2) / profondeur : 0;
  // Capping the gap at 3.6 radii keeps a shallow trie compact instead of stretching it down the
  // zone; in the example above, 16.5 becomes 15.1.
  const Echelle e{zone, pasX, std::min(pasY, rayon * 3.6), rayon};
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Cadre, 0.9));
  Traits(p, *racine, e);
  Noeuds(p, *racine, e, true);
  p.restore();
}

void DessinerClient(QPainter& p, const QRectF& zone, int numero, const TArbre& image) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  Boite(p, zone, QColor(40, 60, 110), QStringLiteral("Client %1").arg(numero), 16);
  p.setFont(Police(9));
  p.setPen(QColor(90, 100, 120));
  p.drawText(QRectF(zone.left() + 6, zone.top() + 16, zone.width() - 12, 14), Qt::AlignVCenter | Qt::AlignRight,
             QStringLiteral("image : %1 noeuds").arg(image.NbNoeuds));
  // The top inset of 32 clears the 16 of the title and the 14 of the node count, with 2 to spare.
  DessinerArbre(p, zone.adjusted(6, 32, -6, -6), image);
  p.restore();
}

// The box is filled from top to bottom, y marking the next free height: the keys, then the
// intervals, then the trie in whatever height is left. A server with fewer intervals therefore
// leaves more room for its trie.
void DessinerServeur(QPainter& p, const QRectF& zone, int numero, const TBloc& bloc) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  Boite(p, zone, CouleurServeur(numero).darker(115), QStringLiteral("Serveur %1").arg(numero), 15);

  // The bucket: four cells, two by two.
  const double x0 = zone.left() + 5, largeur = zone.width() - 10;
  double y = zone.top() + 19;
  const double hCase = 12;
  p.setFont(Police(9));
  for (int k = 1; k <= CapaciteCase; ++k) {
    // Keys are numbered from 1, hence k - 1: key 3 falls in the left column of the second row.
    const QRectF cellule(x0 + ((k - 1) % 2) * largeur / 2, y + ((k - 1) / 2) * hCase, largeur / 2, hCase);
    p.setPen(QPen(QColor(170, 180, 200), 0.8));
    p.setBrush(k <= bloc.NbCles ? QColor(255, 252, 235) : QColor(236, 238, 242));
    p.drawRect(cellule);
    if (k <= bloc.NbCles) {
      p.setPen(Encre);
      p.drawText(cellule, Qt::AlignCenter, QString::fromLatin1(bloc.Cles[k].Texte().data(),
                                                               static_cast<qsizetype>(bloc.Cles[k].Texte().size())));
    }
  }
  // Steps over exactly two rows of cells, so it goes with the two-by-two layout above.
  y += 2 * hCase + 3;

  // The intervals: ]inf, sup].
  p.setFont(Police(8.5));
  // The count is brought within the array's range before it serves as a loop bound.
  const int n = std::clamp<int>(bloc.NbIntervalles, 0, MaxIntervalles);
  const int montres = std::min(n, 3);
  for (int k = 1; k <= montres; ++k) {
    const auto inf = bloc.intervalle[k].inf.Texte(), sup = bloc.intervalle[k].sup.Texte();
    QString texte = QStringLiteral("]%1, %2]").arg(QString::fromLatin1(inf.data(), qsizetype(inf.size())),
                                                      QString::fromLatin1(sup.data(), qsizetype(sup.size())));
    // At most three intervals are listed, and the last line shown tells how many are left out:
    // with five, the third ends in "(+2)".
    if (k == montres && n > montres) texte += QStringLiteral("  (+%1)").arg(n - montres);
    p.setPen(k == 1 ? Encre : QColor(120, 120, 130));
    p.drawText(QRectF(x0, y, largeur, 11), Qt::AlignVCenter | Qt::AlignLeft, texte);
    y += 11;
  }
  y += 2;
  DessinerArbre(p, QRectF(x0, y, largeur, zone.bottom() - 4 - y), bloc.Arbre);
  p.restore();
}

// ---------------------------------------------------------------------------
// The partition of the key space.

QColor CouleurRemplissage(int nbCles) {
  // One shade per key count, from empty to full. The index is clamped, so a count outside the
  // range takes the nearest end shade.
  static const QColor teintes[CapaciteCase + 1] = {QColor(222, 228, 238), QColor(178, 202, 243), QColor(122, 162, 232),
                                                   QColor(70, 122, 214), QColor(28, 74, 170)};
  return teintes[std::clamp(nbCles, 0, CapaciteCase)];
}

namespace {

// Moves each channel towards white by the share vers: 0 leaves the colour, 1 gives white. With
// 0.82, a channel at 0.5 becomes 0.91. The result is opaque, as alpha is not carried over.
QColor Eclaircir(const QColor& c, double vers) {
  return QColor::fromRgbF(c.redF() + (1 - c.redF()) * vers, c.greenF() + (1 - c.greenF()) * vers,
                          c.blueF() + (1 - c.blueF()) * vers);
}

}  // namespace

const QColor FondSansCle(238, 222, 186);
QBrush HachureSansCle() { return QBrush(QColor(160, 118, 50), Qt::BDiagPattern); }

// The margins hold the key-count scale on the left and the letters below. Drawing and pointing
// both take the band from here, so a position under the pointer matches what is painted. The
// minimum of 1 keeps the width usable as a divisor in a tiny zone.
QRectF BandePartition(const QRectF& zone) {
  constexpr double gauche = 22, droite = 6, haut = 3, bas = 17;
  return QRectF(zone.left() + gauche, zone.top() + haut, std::max(1.0, zone.width() - gauche - droite),
                std::max(1.0, zone.height() - haut - bas));
}

// Returns the index of the segment at x, or -1 outside the band or with no segments. The segments
// must be sorted by Fin, as the binary search relies on it.
int SegmentSous(const QRectF& zone, const std::vector<SegmentPartition>& segments, double x) {
  const QRectF bande = BandePartition(zone);
  if (segments.empty() || x < bande.left() || x > bande.right()) return -1;
  const double t = (x - bande.left()) / bande.width();
  // The first segment that ends beyond t (the last one holds t = 1).
  auto it = std::upper_bound(segments.begin(), segments.end(), t,
                             [](double v, const SegmentPartition& g) { return v < g.Fin; });
  // With ends at 0.25, 0.5 and 1, t = 0.25 belongs to the second segment. At t = 1 no end lies
  // beyond, and the search result is moved back to the last segment.
  if (it == segments.end()) --it;
  return static_cast<int>(it - segments.begin());
}

// Paints in layers that rely on their order: background and scale, bucket fills, white limits,
// hatched ranges, numbers, frame, then letters. All edges are rounded to whole pixels first, so
// that the layers line up.
void DessinerPartition(QPainter& p, const QRectF& zone, const std::vector<SegmentPartition>& segments) {
  const QRectF bande = BandePartition(zone);
  const int gauche = static_cast<int>(std::round(bande.left()));
  const int droite = static_cast<int>(std::round(bande.right()));
  const int haut = static_cast<int>(std::round(bande.top()));
  const int bas = static_cast<int>(std::round(bande.bottom()));
  const int hauteur = bas - haut;
  // Turns a position from 0 to 1 into a pixel column. A segment's end and the next one's start are
  // the same value and round to the same column, which leaves neither gap nor overlap.
  auto colonne = [&](double t) { return gauche + static_cast<int>(std::round(t * (droite - gauche))); };
  // Height of a key count, measured up from the bottom: with a capacity of 4 and a band 40 high, 3
  // keys reach 30 pixels up.
  auto niveau = [&](int cles) { return bas - static_cast<int>(std::round(double(hauteur) * cles / CapaciteCase)); };

  p.save();
  // With smoothing on, the edges of adjoining rectangles could blur into visible seams.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(gauche, haut, droite - gauche, hauteur), QColor(251, 252, 254));

  // The scale of the fill: a line per key count.
  p.setFont(Police(9));
  const QFontMetricsF mesure(p.font());
  // Every count is labelled when four label heights fit, otherwise every second one: a font 11
  // high needs a band of at least 52.
  const int pasEchelle = hauteur >= 4 * (mesure.height() + 2) ? 1 : 2;
  for (int k = 0; k <= CapaciteCase; k += pasEchelle) {
    const int y = niveau(k);
    if (k > 0) {
      p.setPen(QPen(QColor(226, 231, 240), 1, Qt::DotLine));
      p.drawLine(gauche, y, droite - 1, y);
    }
    p.setPen(QColor(100, 110, 130));
    p.drawText(QRectF(zone.left(), y - mesure.height() / 2, bande.left() - zone.left() - 4, mesure.height()),
               Qt::AlignRight | Qt::AlignVCenter, QString::number(k));
  }

  // The segments, each from the pixel column of its lower bound to that of
  // the next one's, so that they tile the band.
  // The whole height of a bucket's segment is lightly tinted, its fill
  // drawn from the bottom.
  for (const SegmentPartition& g : segments) {
    const int x0 = colonne(g.Debut), x1 = colonne(g.Fin);
    // A bucket that rounds to zero columns is left out; ranges beyond the first interval wait for
    // the hatching pass.
    if (x1 <= x0 || g.Intervalle > 1) continue;
    const QColor teinte = CouleurRemplissage(g.NbCles());
    p.fillRect(QRect(x0, haut, x1 - x0, hauteur), Eclaircir(teinte, 0.82));
    // An empty bucket gets a darker strip two pixels high, to tell it from a place with nothing
    // drawn.
    const int y = g.NbCles() == 0 ? bas - 2 : niveau(g.NbCles());
    p.fillRect(QRect(x0, y, x1 - x0, bas - y), g.NbCles() == 0 ? teinte.darker(115) : teinte);
  }
  // Their limits, where the segments are wide enough to show them.
  const bool limites = segments.size() * 4 <= static_cast<size_t>(droite - gauche);
  p.setPen(QPen(QColor(255, 255, 255), 1));
  for (const SegmentPartition& g : segments) {
    const int x0 = colonne(g.Debut);
    // Lines go everywhere if the segments average at least 4 pixels: up to 50 of them in a band of
    // 200. Past that, only segments that are themselves 4 wide get one. The band's left edge is
    // skipped because the frame covers it.
    if (x0 > gauche && (limites || colonne(g.Fin) - x0 >= 4)) p.drawLine(x0, haut, x0, bas - 1);
  }

  // The ranges kept without keys, hatched; at least 3 pixels wide, so that
  // the narrowest ones can be seen.
  for (const SegmentPartition& g : segments) {
    if (g.Intervalle == 1) continue;
    int x0 = colonne(g.Debut), x1 = colonne(g.Fin);
    if (x1 - x0 < 3) {
      // The widened range stays centred on its true place and inside the band: one that rounds to
      // column 50 at both ends covers 49 to 51. It can hide the edges of its neighbours, hence
      // this pass after theirs.
      x0 = std::clamp((x0 + x1) / 2 - 1, gauche, droite - 3);
      x1 = x0 + 3;
    }
    const QRect plein(x0, haut, x1 - x0, hauteur);
    // The plain fill comes first, since the hatching paints only its lines and would let the
    // bucket colours show between them.
    p.fillRect(plein, FondSansCle);
    p.fillRect(plein, HachureSansCle());
    p.setPen(QPen(FondSansCle.darker(150), 1));
    p.drawLine(x0, haut, x0, bas - 1);
    p.drawLine(x1 - 1, haut, x1 - 1, bas - 1);
  }

  // The server numbers, where there is room.
  p.setFont(Police(std::min(10.0, std::max(7.0, hauteur / 4.0)), true));
  const QFontMetricsF chiffres(p.font());
  for (const SegmentPartition& g : segments) {
    const int x0 = colonne(g.Debut), x1 = colonne(g.Fin);
    const QString numero = QString::number(g.Serveur);
    if (chiffres.horizontalAdvance(numero) + 4 > x1 - x0 || chiffres.height() + 2 > hauteur) continue;
    const QRectF place(x0, haut + 1, x1 - x0, chiffres.height());
    // White text needs the fill behind it. In a band from 10 to 50 with a label ending at 23, four
    // keys fill up to 10 and give white, while two reach only 30 and give the dark ink.
    const bool dansLePlein = g.Intervalle == 1 && niveau(g.NbCles()) < place.bottom();
    p.setPen(g.Intervalle > 1 ? QColor(110, 95, 70) : dansLePlein ? QColor(Qt::white) : Encre);
    p.drawText(place, Qt::AlignCenter, numero);
  }

  p.setPen(QPen(Cadre, 1));
  p.setBrush(Qt::NoBrush);
  // A one-pixel outline extends one pixel past the given width and height, hence the minus one on
  // both.
  p.drawRect(QRect(gauche, haut, droite - gauche - 1, hauteur - 1));

  // The letters below, each in the range of the keys that begin with it.
  p.setFont(Police(10));
  p.setPen(QColor(70, 80, 100));
  // The letters use the same column function as the segments, so a letter's tick falls exactly
  // where a segment starting at that position begins.
  for (const PlageLettre& l : PlagesLettres()) {
    const int x0 = colonne(l.Debut), x1 = colonne(l.Fin);
    p.drawLine(x0, bas, x0, bas + 3);
    p.drawText(QRectF(x0, bas + 2, x1 - x0, zone.bottom() - bas - 2), Qt::AlignHCenter | Qt::AlignTop,
               QString(QLatin1Char(l.Lettre)));
  }
  // Each letter draws only its left tick; this one closes the last range.
  p.drawLine(droite - 1, bas, droite - 1, bas + 3);
  p.restore();
}

// All sizes derive from the zone: clients take a fixed height at the top, the network line
// follows, and two rows of servers share what is left. Links are drawn before the boxes, which
// then hide any part that passes behind them.
void DessinerPresentation(QPainter& p, const QRectF& zone, const EtatPresente& etat) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient fond(zone.topLeft(), zone.bottomLeft());
  fond.setColorAt(0, QColor(250, 251, 255));
  fond.setColorAt(1, QColor(222, 229, 242));
  p.fillRect(zone, fond);

  const double marge = 10;
  p.setPen(Encre);
  p.setFont(Police(13, true));
  p.drawText(QRectF(zone.left() + marge, zone.top() + 4, zone.width() - 2 * marge, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Fichier distribué par hachage digital"));
  p.setFont(Police(10));
  p.setPen(QColor(80, 90, 110));
  p.drawText(QRectF(zone.left() + marge, zone.top() + 4, zone.width() - 2 * marge, 18),
             Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("%1 clés insérées : %2 clients, %3 serveurs")
                 .arg(etat.NbClesInserees)
                 .arg(etat.Clients.size())
                 .arg(etat.Serveurs.size()));

  // Clients on top, servers below, the network between them.
  const double hautClients = zone.top() + 26, hClient = 112;
  // The width is divided for four clients with three gaps of 12: a zone of 760 gives 176 each.
  const double wClient = (zone.width() - 2 * marge - 3 * 12) / 4;
  const double yReseau = hautClients + hClient + 14;
  // Rounds up, so an odd count puts the extra server in the first row: nine become five and four.
  const int parRangee = static_cast<int>((etat.Serveurs.size() + 1) / 2);
  const double eServeur = 8;
  // The maximum avoids a division by zero when there are no servers; the loops that divide by
  // parRangee then do not run.
  const double wServeur = (zone.width() - 2 * marge - (parRangee - 1) * eServeur) / std::max(parRangee, 1);
  const double haut1 = yReseau + 12;
  const double hServeur = (zone.bottom() - 6 - haut1 - eServeur) / 2;

  p.setPen(QPen(QColor(110, 125, 150), 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(zone.left() + marge, yReseau), QPointF(zone.right() - marge, yReseau));
  p.setPen(QPen(QColor(110, 125, 150), 1.2));
  for (size_t c = 0; c < etat.Clients.size(); ++c) {
    const double x = zone.left() + marge + c * (wClient + 12) + wClient / 2;
    p.drawLine(QPointF(x, hautClients + hClient), QPointF(x, yReseau));
  }
  for (size_t s = 0; s < etat.Serveurs.size(); ++s) {
    const int rangee = static_cast<int>(s) / parRangee, colonne = static_cast<int>(s) % parRangee;
    const int dansRangee = rangee == 0 ? parRangee : static_cast<int>(etat.Serveurs.size()) - parRangee;
    // Centres a shorter row. With nine servers, the second row shifts by half a step, which puts
    // its boxes under the gaps of the first. With an even count the shift is zero.
    const double decalage = (parRangee - dansRangee) * (wServeur + eServeur) / 2;
    const QRectF r(zone.left() + marge + decalage + colonne * (wServeur + eServeur),
                   haut1 + rangee * (hServeur + eServeur), wServeur, hServeur);
    // The second row hangs from the network through the gaps of the first.
    p.drawLine(QPointF(r.center().x(), yReseau), QPointF(r.center().x(), r.top()));
  }
  p.setFont(Police(9));
  p.setPen(QColor(80, 90, 110));
  p.drawText(QRectF(zone.left() + marge + 4, yReseau - 13, 300, 12), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("réseau : adressage, renvois, multicast"));

  // Clients are numbered from 1, whereas the servers below keep their index from 0.
  for (size_t c = 0; c < etat.Clients.size(); ++c)
    DessinerClient(p, QRectF(zone.left() + marge + c * (wClient + 12), hautClients, wClient, hClient),
                   static_cast<int>(c) + 1, etat.Clients[c]);
  // Repeats the placement used for the links above; a change to one must be made in the other, or
  // the lines would miss their boxes.
  for (size_t s = 0; s < etat.Serveurs.size(); ++s) {
    const int rangee = static_cast<int>(s) / parRangee, colonne = static_cast<int>(s) % parRangee;
    const int dansRangee = rangee == 0 ? parRangee : static_cast<int>(etat.Serveurs.size()) - parRangee;
    const double decalage = (parRangee - dansRangee) * (wServeur + eServeur) / 2;
    const QRectF r(zone.left() + marge + decalage + colonne * (wServeur + eServeur),
                   haut1 + rangee * (hServeur + eServeur), wServeur, hServeur);
    DessinerServeur(p, r, static_cast<int>(s), etat.Serveurs[s]);
  }
  p.restore();
}

// Draws at the fixed design size from the origin; a caller that wants another size scales the
// painter first. Without a state, a plain title card takes its place.
void DessinerImagePresentation(QPainter& p, const std::optional<EtatPresente>& etat) {
  const QRectF zone(0, 0, LargeurPresentation, HauteurPresentation);
  if (etat) {
    DessinerPresentation(p, zone, *etat);
  } else {
    p.fillRect(zone, QColor(240, 243, 250));
    p.setPen(Encre);
    p.setFont(Police(14, true));
    p.drawText(zone, Qt::AlignCenter, QStringLiteral("Distributed Balsorine"));
  }
}

VuePresentation::VuePresentation(std::optional<EtatPresente> etat, QWidget* parent)
    : QWidget(parent), etat_(std::move(etat)) {
  // Half the design width keeps the scale from falling below about one half, where the small texts
  // would be hard to read.
  setMinimumWidth(LargeurPresentation / 2);
  setMinimumHeight(HauteurPresentation);
}

QSize VuePresentation::sizeHint() const { return QSize(LargeurPresentation, HauteurPresentation); }

// The picture shrinks to fit a narrow widget but is never enlarged beyond its design size.
double VuePresentation::Echelle() const { return std::min(1.0, double(width()) / LargeurPresentation); }

void VuePresentation::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const int hauteur = static_cast<int>(std::ceil(HauteurPresentation * Echelle()));
  // The needed height depends on the width alone, so the resize that this call may cause finds the
  // same value and stops there. The test avoids asking for a new layout each time.
  if (minimumHeight() != hauteur) setMinimumHeight(hauteur);
}

void VuePresentation::paintEvent(QPaintEvent*) {
  const double k = Echelle();
  const QSize taille(static_cast<int>(std::ceil(LargeurPresentation * k)),
                     static_cast<int>(std::ceil(HauteurPresentation * k)));
  const qreal ratio = devicePixelRatioF();
  // The picture is redrawn only when its size or the screen's pixel ratio changes, so ordinary
  // repaints just copy it. The state is not part of the test: replacing etat_ would also require
  // emptying the cache.
  if (cache_.isNull() || cache_.deviceIndependentSize().toSize() != taille || cache_.devicePixelRatio() != ratio) {
    // Allocated in physical pixels; the ratio set next lets the painter work in logical ones, and
    // the scale by k then maps the design size onto them. That painter ends with this block,
    // before the pixmap is used as a source.
    cache_ = QPixmap(taille * ratio);
    cache_.setDevicePixelRatio(ratio);
    QPainter p(&cache_);
    p.scale(k, k);
    DessinerImagePresentation(p, etat_);
  }
  QPainter p(this);
  // Centred both ways; the zero minimum keeps the top of the picture in view when the widget is
  // shorter than it.
  p.drawPixmap(QPointF((width() - taille.width()) / 2.0, std::max(0.0, (height() - taille.height()) / 2.0)),
               cache_);
}

}  // namespace balsorine
