#include "ui/boite_texte.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QRawFont>
#include <QScrollBar>
#include <QStyleHints>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/codage.h"
#include "ui/boites.h"

namespace balsorine {

namespace {

// What the box needs to know of each byte, built once from the code page's
// own conversion.
struct TablesOctets {
  char16_t unicode[256];    // the character of the byte
  char16_t affiche[256];    // as painted: a control character as a blank
  uint8_t sansCasse[256];   // one byte for all the bytes of the same folded character
  char16_t plie[256];       // the case-folded character
  bool lettreOuChiffre[256];
};

const TablesOctets& Tables() {
  static const TablesOctets t = [] {
    TablesOctets r{};
    for (int b = 0; b < 256; ++b) {
      const std::string utf8 = DepuisCp1252(std::string(1, static_cast<char>(b)));
      const QChar c = Texte(utf8).at(0);
      r.unicode[b] = c.unicode();
      r.affiche[b] = c.category() == QChar::Other_Control ? u' ' : c.unicode();
      r.plie[b] = c.toCaseFolded().unicode();
      r.lettreOuChiffre[b] = c.isLetterOrNumber();
    }
    for (int b = 0; b < 256; ++b) {
      // The smallest byte with the same folded character.
      int canonique = b;
      for (int a = 0; a < b; ++a) {
        if (r.plie[a] == r.plie[b]) {
          canonique = a;
          break;
        }
      }
      r.sansCasse[b] = static_cast<uint8_t>(canonique);
    }
    return r;
  }();
  return t;
}

inline uint8_t Octet(char c) { return static_cast<uint8_t>(c); }

// The Windows-1252 bytes of a text of the program.
std::string EnOctets(const QString& texte) {
  const QByteArray utf8 = texte.toUtf8();
  std::string octets;
  octets.reserve(static_cast<size_t>(utf8.size()));
  VersCp1252(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), octets);
  return octets;
}

void SansDerniereFinLigne(std::string_view& octets) {
  if (!octets.empty() && octets.back() == '\n') octets.remove_suffix(1);
  if (!octets.empty() && octets.back() == '\r') octets.remove_suffix(1);
}

// A file's bytes with each CR LF made LF, in place; the starts of the lines
// are pushed.
void LignesDeFichier(std::string& octets, std::vector<qsizetype>& debuts) {
  char* const d = octets.data();
  const char* s = d;
  const char* const fin = d + octets.size();
  char* w = d;
  while (true) {
    const auto* nl = static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(fin - s)));
    const char* bout = nl ? nl : fin;
    size_t n = static_cast<size_t>(bout - s);
    if (nl && n > 0 && bout[-1] == '\r') --n;
    if (w != s) std::memmove(w, s, n);
    w += n;
    if (!nl) break;
    *w++ = '\n';
    debuts.push_back(w - d);
    s = nl + 1;
  }
  octets.resize(static_cast<size_t>(w - d));
}

qsizetype LongueurMax(const std::string& texte, const std::vector<qsizetype>& debuts, size_t de, size_t a) {
  qsizetype m = 0;
  for (size_t l = de; l < a; ++l) {
    const qsizetype fin = l + 1 < debuts.size() ? debuts[l + 1] - 1 : static_cast<qsizetype>(texte.size());
    m = std::max(m, fin - debuts[l]);
  }
  return m;
}

QFont PoliceAffichage(QFont f) {
  // One advance per character: no kerning between them.
  f.setKerning(false);
  return f;
}

}  // namespace

QString TexteDeFichier(std::string_view octets) {
  SansDerniereFinLigne(octets);
  const TablesOctets& t = Tables();
  QString texte;
  texte.reserve(static_cast<qsizetype>(octets.size()));
  for (size_t i = 0; i < octets.size(); ++i) {
    if (octets[i] == '\r' && i + 1 < octets.size() && octets[i + 1] == '\n') continue;
    texte.append(QChar(t.unicode[Octet(octets[i])]));
  }
  return texte;
}

BoiteTexte::BoiteTexte(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  QFont police = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  police.setStyleHint(QFont::Monospace);
  setFont(police);
  MettreAJourMetriques();
  MettreAJourDefilement();
}

// ---------------------------------------------------------------------------
// The content.

void BoiteTexte::Prendre(std::string texte, std::vector<qsizetype> debuts) {
  texte_ = std::move(texte);
  debuts_ = std::move(debuts);
  longueurMax_ = LongueurMax(texte_, debuts_, 0, debuts_.size());
  curseur_ = ancre_ = 0;
  colonneVoulue_ = -1;
  MettreAJourDefilement();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  RelancerClignotement();
  viewport()->update();
}

void BoiteTexte::ChargerOctets(std::string octets) {
  std::string_view utile(octets);
  SansDerniereFinLigne(utile);
  octets.resize(utile.size());
  std::vector<qsizetype> debuts;
  debuts.reserve(static_cast<size_t>(std::count(octets.begin(), octets.end(), '\n')) + 1);
  debuts.push_back(0);
  LignesDeFichier(octets, debuts);
  Prendre(std::move(octets), std::move(debuts));
}

void BoiteTexte::Remplir(std::string octets) {
  std::vector<qsizetype> debuts;
  debuts.reserve(static_cast<size_t>(std::count(octets.begin(), octets.end(), '\n')) + 1);
  debuts.push_back(0);
  for (size_t i = octets.find('\n'); i != std::string::npos; i = octets.find('\n', i + 1))
    debuts.push_back(static_cast<qsizetype>(i) + 1);
  Prendre(std::move(octets), std::move(debuts));
}

void BoiteTexte::setPlainText(const QString& texte) { Remplir(EnOctets(texte)); }

void BoiteTexte::Vider() { Prendre(std::string(), std::vector<qsizetype>{0}); }

void BoiteTexte::AjouterLignes(const QString& lignes) {
  const std::string octets = EnOctets(lignes);
  const bool caretAuBout = curseur_ == Longueur() && ancre_ == curseur_;
  QScrollBar* v = verticalScrollBar();
  const bool vueAuBout = v->value() >= v->maximum();
  const size_t premiere = debuts_.size() - 1;
  if (!texte_.empty()) {
    texte_.push_back('\n');
    debuts_.push_back(Longueur());
  }
  const size_t debut = texte_.size();
  texte_.append(octets);
  for (size_t i = texte_.find('\n', debut); i != std::string::npos; i = texte_.find('\n', i + 1))
    debuts_.push_back(static_cast<qsizetype>(i) + 1);
  longueurMax_ = std::max(longueurMax_, LongueurMax(texte_, debuts_, premiere, debuts_.size()));
  if (caretAuBout) curseur_ = ancre_ = Longueur();
  MettreAJourDefilement();
  if (vueAuBout) v->setValue(v->maximum());
  viewport()->update();
}

QString BoiteTexte::TexteEntre(qsizetype debut, qsizetype fin) const {
  debut = std::clamp<qsizetype>(debut, 0, Longueur());
  fin = std::clamp<qsizetype>(fin, debut, Longueur());
  const TablesOctets& t = Tables();
  QString s(fin - debut, Qt::Uninitialized);
  QChar* d = s.data();
  const char* o = texte_.data() + debut;
  for (qsizetype i = 0; i < fin - debut; ++i) d[i] = QChar(t.unicode[Octet(o[i])]);
  return s;
}

QString BoiteTexte::toPlainText() const { return TexteEntre(0, Longueur()); }

QString BoiteTexte::Ligne(qsizetype ligne) const { return TexteEntre(DebutLigne(ligne), FinLigne(ligne)); }

qsizetype BoiteTexte::LigneDe(qsizetype position) const {
  return static_cast<qsizetype>(std::upper_bound(debuts_.begin(), debuts_.end(), position) - debuts_.begin()) - 1;
}

qsizetype BoiteTexte::FinLigne(qsizetype ligne) const {
  return ligne + 1 < NombreLignes() ? debuts_[static_cast<size_t>(ligne) + 1] - 1 : Longueur();
}

// ---------------------------------------------------------------------------
// Editing.

void BoiteTexte::Remplacer(qsizetype debut, qsizetype fin, std::string_view octets) {
  const qsizetype l0 = LigneDe(debut), l1 = LigneDe(fin);
  texte_.replace(static_cast<size_t>(debut), static_cast<size_t>(fin - debut), octets);
  // The lines that began inside the replaced characters go, those of the
  // new line ends come in, the following ones move by the difference.
  std::vector<qsizetype> nouveaux;
  for (size_t k = 0; k < octets.size(); ++k)
    if (octets[k] == '\n') nouveaux.push_back(debut + static_cast<qsizetype>(k) + 1);
  const qsizetype ecart = static_cast<qsizetype>(octets.size()) - (fin - debut);
  auto it = debuts_.erase(debuts_.begin() + l0 + 1, debuts_.begin() + l1 + 1);
  it = debuts_.insert(it, nouveaux.begin(), nouveaux.end()) + static_cast<std::ptrdiff_t>(nouveaux.size());
  if (ecart != 0)
    for (; it != debuts_.end(); ++it) *it += ecart;
  longueurMax_ = std::max(longueurMax_, LongueurMax(texte_, debuts_, static_cast<size_t>(l0),
                                                    static_cast<size_t>(l0) + nouveaux.size() + 1));
  MettreAJourDefilement();
  PlacerCurseur(debut + static_cast<qsizetype>(octets.size()), false);
}

void BoiteTexte::Inserer(const QString& texte) {
  if (lectureSeule_) return;
  QString t = texte;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  t.replace(QChar::LineSeparator, QLatin1Char('\n'));
  Remplacer(selectionStart(), selectionEnd(), EnOctets(t));
}

void BoiteTexte::cut() {
  if (lectureSeule_ || !hasSelectedText()) return;
  copy();
  Remplacer(selectionStart(), selectionEnd(), {});
}

void BoiteTexte::paste() {
  if (lectureSeule_) return;
  const QString t = QGuiApplication::clipboard()->text();
  if (!t.isEmpty()) Inserer(t);
}

void BoiteTexte::setReadOnly(bool lectureSeule) {
  lectureSeule_ = lectureSeule;
  setAttribute(Qt::WA_InputMethodEnabled, !lectureSeule);
}

// ---------------------------------------------------------------------------
// The caret and the selection.

void BoiteTexte::PlacerCurseur(qsizetype position, bool etendre, bool garderColonne) {
  curseur_ = std::clamp<qsizetype>(position, 0, Longueur());
  if (!etendre) ancre_ = curseur_;
  if (!garderColonne) colonneVoulue_ = -1;
  RendreVisible(false);
  RelancerClignotement();
  viewport()->update();
}

void BoiteTexte::setCursorPosition(qsizetype position) { PlacerCurseur(position, false); }

void BoiteTexte::setSelection(qsizetype debut, qsizetype longueur) {
  ancre_ = std::clamp<qsizetype>(debut, 0, Longueur());
  curseur_ = std::clamp<qsizetype>(debut + longueur, 0, Longueur());
  colonneVoulue_ = -1;
  // The start first, then the caret: a selection that fits is wholly shown.
  std::swap(ancre_, curseur_);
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
  if (c->supportsSelection() && hasSelectedText()) c->setText(selectedText(), QClipboard::Selection);
}

namespace {

// Kinds of characters for the moves by word: line end, blank, letter or
// digit (and '_'), other.
int Classe(uint8_t o) {
  if (o == '\n') return 0;
  if (o == ' ' || o == '\t' || o == 0xA0) return 1;
  if (Tables().lettreOuChiffre[o] || o == '_') return 2;
  return 3;
}

}  // namespace

qsizetype BoiteTexte::Deplace(qsizetype p, Mouvement m) {
  const qsizetype n = Longueur();
  auto classe = [this](qsizetype i) { return Classe(Octet(texte_[static_cast<size_t>(i)])); };
  const qsizetype ligne = LigneDe(p);
  auto colonne = [&] {
    if (colonneVoulue_ < 0) colonneVoulue_ = p - DebutLigne(ligne);
    return colonneVoulue_;
  };
  auto surLigne = [&](qsizetype l) {
    const qsizetype c = colonne();
    return DebutLigne(l) + std::min(c, FinLigne(l) - DebutLigne(l));
  };
  switch (m) {
    case Mouvement::CaractereSuivant: return std::min(p + 1, n);
    case Mouvement::CaracterePrecedent: return std::max<qsizetype>(p - 1, 0);
    case Mouvement::MotSuivant: {
      if (p >= n) return n;
      const int c = classe(p);
      if (c == 0) return p + 1;
      if (c != 1)
        while (p < n && classe(p) == c) ++p;
      while (p < n && classe(p) == 1) ++p;
      return p;
    }
    case Mouvement::MotPrecedent: {
      if (p == 0) return 0;
      if (classe(p - 1) == 0) return p - 1;
      while (p > 0 && classe(p - 1) == 1) --p;
      if (p > 0 && classe(p - 1) != 0) {
        const int c = classe(p - 1);
        while (p > 0 && classe(p - 1) == c) --p;
      }
      return p;
    }
    case Mouvement::LigneSuivante:
      return ligne + 1 < NombreLignes() ? surLigne(ligne + 1) : n;
    case Mouvement::LignePrecedente: return ligne > 0 ? surLigne(ligne - 1) : 0;
    case Mouvement::PageSuivante: {
      const qsizetype l = std::min(ligne + LignesPleines(), NombreLignes() - 1);
      return l == ligne ? n : surLigne(l);
    }
    case Mouvement::PagePrecedente: {
      const qsizetype l = std::max<qsizetype>(ligne - LignesPleines(), 0);
      return l == ligne ? 0 : surLigne(l);
    }
    case Mouvement::DebutDeLigne: return DebutLigne(ligne);
    case Mouvement::FinDeLigne: return FinLigne(ligne);
    case Mouvement::DebutDuTexte: return 0;
    case Mouvement::FinDuTexte: return n;
  }
  return p;
}

void BoiteTexte::SelectionnerMot(qsizetype position) {
  qsizetype p = std::clamp<qsizetype>(position, 0, Longueur());
  const qsizetype debutLigne = DebutLigne(LigneDe(p)), finLigne = FinLigne(LigneDe(p));
  if (p == finLigne && p > debutLigne) --p;
  if (p == finLigne) {
    PlacerCurseur(p, false);
    return;
  }
  const int c = Classe(Octet(texte_[static_cast<size_t>(p)]));
  qsizetype a = p, b = p + 1;
  if (c != 3) {
    while (a > debutLigne && Classe(Octet(texte_[static_cast<size_t>(a) - 1])) == c) --a;
    while (b < finLigne && Classe(Octet(texte_[static_cast<size_t>(b)])) == c) ++b;
  }
  ancre_ = a;
  PlacerCurseur(b, true);
}

void BoiteTexte::SelectionnerLigne(qsizetype position) {
  const qsizetype l = LigneDe(std::clamp<qsizetype>(position, 0, Longueur()));
  ancre_ = DebutLigne(l);
  // The line with its line end, as a desktop box selects it.
  PlacerCurseur(l + 1 < NombreLignes() ? DebutLigne(l + 1) : FinLigne(l), true);
}

// ---------------------------------------------------------------------------
// Finding.

qsizetype BoiteTexte::Chercher(const QString& texte, qsizetype depuis, bool respecterCasse, bool motEntier,
                               bool versLaFin) const {
  if (texte.isEmpty()) return -1;
  const TablesOctets& t = Tables();
  // The searched text as bytes of the box (or, without regard to case, as
  // the byte standing for its folded character); a character that no byte
  // gives is never found.
  std::string motif;
  for (const QChar c : texte) {
    const char16_t cle = respecterCasse ? c.unicode() : c.toCaseFolded().unicode();
    int trouve = -1;
    for (int b = 0; b < 256 && trouve < 0; ++b)
      if ((respecterCasse ? t.unicode[b] : t.plie[b]) == cle) trouve = respecterCasse ? b : t.sansCasse[b];
    if (trouve < 0) return -1;
    motif.push_back(static_cast<char>(trouve));
  }
  uint8_t identite[256];
  for (int b = 0; b < 256; ++b) identite[b] = static_cast<uint8_t>(b);
  const uint8_t* classe = respecterCasse ? identite : t.sansCasse;

  const auto* h = reinterpret_cast<const uint8_t*>(texte_.data());
  const auto* p = reinterpret_cast<const uint8_t*>(motif.data());
  const qsizetype m = static_cast<qsizetype>(motif.size());
  // Horspool's search over the bytes.
  qsizetype saut[256];
  for (auto& s : saut) s = m;
  for (qsizetype j = 0; j + 1 < m; ++j) saut[p[j]] = m - 1 - j;
  auto entier = [&](qsizetype i) {
    return !motEntier ||
           ((i == 0 || !t.lettreOuChiffre[h[i - 1]]) && (i + m == Longueur() || !t.lettreOuChiffre[h[i + m]]));
  };
  auto suivant = [&](qsizetype i, qsizetype n) -> qsizetype {
    for (; i + m <= n; i += saut[classe[h[i + m - 1]]]) {
      qsizetype j = m - 1;
      while (j >= 0 && classe[h[i + j]] == p[j]) --j;
      if (j < 0 && entier(i)) return i;
    }
    return -1;
  };

  if (versLaFin) return suivant(std::clamp<qsizetype>(depuis, 0, Longueur()), Longueur());
  // Backward: the last match that begins before depuis.
  const qsizetype borne = std::min(Longueur(), std::clamp<qsizetype>(depuis, 0, Longueur()) - 1 + m);
  qsizetype dernier = -1;
  for (qsizetype i = suivant(0, borne); i >= 0; i = suivant(i + 1, borne)) dernier = i;
  return dernier;
}

// ---------------------------------------------------------------------------
// Printing.

int BoiteTexte::print(QPrinter* imprimante) const {
  imprimante->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  // The size the text has on screen.
  QFont police = PoliceAffichage(font());
  if (police.pixelSize() > 0) police.setPointSizeF(police.pixelSize() * 72.0 / logicalDpiY());
  QPainter p;
  if (!p.begin(imprimante)) return 0;
  p.setFont(police);
  const TablesOctets& t = Tables();

  // The glyphs of the 256 bytes in the font at the printer's resolution,
  // found once: a page is then one run of glyphs placed by line and column,
  // with no text layout. A line with a character the font lacks is laid
  // out as text, so that another font gives it.
  QFont surPapier = police;
  surPapier.setPixelSize(std::max(1, qRound(police.pointSizeF() * imprimante->logicalDpiY() / 72.0)));
  const QRawFont brute = QRawFont::fromFont(surPapier);
  quint32 glyphes[256] = {};
  bool manque[256] = {};
  bool parGlyphes = brute.isValid();
  if (parGlyphes) {
    QString tous(256, QLatin1Char(' '));
    for (int b = 0; b < 256; ++b) tous[b] = QChar(t.affiche[b]);
    const QList<quint32> g = brute.glyphIndexesForString(tous);
    parGlyphes = g.size() == 256 && g[' '] != 0;
    for (int b = 0; parGlyphes && b < 256; ++b) {
      glyphes[b] = g[b];
      manque[b] = g[b] == 0;
    }
  }
  const QFontMetricsF m(police, imprimante);
  double largeur = m.horizontalAdvance(QString(64, QLatin1Char('M'))) / 64.0;
  double hauteur = m.lineSpacing(), ascendante = m.ascent();
  if (parGlyphes) {
    largeur = brute.advancesForGlyphIndexes(QList<quint32>{glyphes['M']}).value(0).x();
    ascendante = brute.ascent();
    hauteur = brute.ascent() + brute.descent() + brute.leading();
    parGlyphes = largeur > 0 && hauteur > 0;
  }
  if (!parGlyphes) {
    largeur = m.horizontalAdvance(QString(64, QLatin1Char('M'))) / 64.0;
    hauteur = m.lineSpacing();
    ascendante = m.ascent();
  }
  const double w = imprimante->width(), h = imprimante->height();
  const qsizetype colonnes = std::max<qsizetype>(1, static_cast<qsizetype>(w / largeur));
  // The foot of the page takes two lines.
  const qsizetype parPage = std::max<qsizetype>(1, static_cast<qsizetype>(h / hauteur) - 2);

  qsizetype lignesImprimees = 0;
  for (qsizetype l = 0; l < NombreLignes(); ++l)
    lignesImprimees += std::max<qsizetype>(1, (FinLigne(l) - DebutLigne(l) + colonnes - 1) / colonnes);
  const qsizetype pages = (lignesImprimees + parPage - 1) / parPage;

  const QString titre = imprimante->docName();
  int page = 1;
  qsizetype surPage = 0;
  QList<quint32> indices;
  QList<QPointF> positions;
  auto finPage = [&] {
    if (!indices.isEmpty()) {
      QGlyphRun run;
      run.setRawFont(brute);
      run.setGlyphIndexes(indices);
      run.setPositions(positions);
      p.drawGlyphRun(QPointF(0, 0), run);
      indices.clear();
      positions.clear();
    }
    const double y = h - hauteur + ascendante;
    p.drawText(QPointF(0, y), titre);
    const QString numero = QStringLiteral("%1 / %2").arg(page).arg(pages);
    p.drawText(QPointF(w - m.horizontalAdvance(numero), y), numero);
  };
  QString morceau;
  for (qsizetype l = 0; l < NombreLignes(); ++l) {
    const qsizetype debut = DebutLigne(l), fin = FinLigne(l);
    const auto* o = reinterpret_cast<const uint8_t*>(texte_.data());
    const bool enGlyphes = parGlyphes && std::none_of(o + debut, o + fin, [&](uint8_t b) { return manque[b]; });
    qsizetype c = debut;
    do {
      if (surPage == parPage) {
        finPage();
        if (!imprimante->newPage()) return page;
        ++page;
        surPage = 0;
      }
      const qsizetype bout = std::min(fin, c + colonnes);
      const double y = static_cast<double>(surPage) * hauteur + ascendante;
      if (enGlyphes) {
        for (qsizetype i = c; i < bout; ++i) {
          if (t.affiche[o[i]] == u' ') continue;
          indices.append(glyphes[o[i]]);
          positions.append(QPointF(static_cast<double>(i - c) * largeur, y));
        }
      } else if (bout > c) {
        morceau.resize(bout - c);
        for (qsizetype i = c; i < bout; ++i) morceau[i - c] = QChar(t.affiche[o[i]]);
        p.drawText(QPointF(0, y), morceau);
      }
      ++surPage;
      c = bout;
    } while (c < fin);
  }
  finPage();
  p.end();
  return page;
}

// ---------------------------------------------------------------------------
// The view.

void BoiteTexte::MettreAJourMetriques() {
  const QFontMetricsF m(PoliceAffichage(font()));
  hauteurLigne_ = std::max(1, qCeil(m.lineSpacing()));
  // Measured over many characters: the advance as the painting lays them.
  largeurCar_ = std::max(1.0, m.horizontalAdvance(QString(64, QLatin1Char('M'))) / 64.0);
  ascendante_ = m.ascent();
}

int BoiteTexte::LignesPleines() const { return std::max(1, (viewport()->height() - MargeHaut) / hauteurLigne_); }

void BoiteTexte::MettreAJourDefilement() {
  QScrollBar* v = verticalScrollBar();
  const int pleines = LignesPleines();
  v->setRange(0, static_cast<int>(std::clamp<qsizetype>(NombreLignes() - pleines, 0, INT_MAX)));
  v->setPageStep(pleines);
  v->setSingleStep(1);
  QScrollBar* hb = horizontalScrollBar();
  // Room for the caret after the longest line.
  const double largeurTexte = static_cast<double>(longueurMax_ + 1) * largeurCar_ + 2 * MargeGauche;
  const int largeur = viewport()->width();
  hb->setRange(0, std::max(0, static_cast<int>(std::min<double>(std::ceil(largeurTexte) - largeur, INT_MAX))));
  hb->setPageStep(largeur);
  hb->setSingleStep(std::max(1, qRound(2 * largeurCar_)));
}

qsizetype BoiteTexte::PremiereLigneVisible() const { return verticalScrollBar()->value(); }

QPointF BoiteTexte::PointDe(qsizetype position) const {
  position = std::clamp<qsizetype>(position, 0, Longueur());
  const qsizetype l = LigneDe(position);
  return QPointF(MargeGauche - horizontalScrollBar()->value() + static_cast<double>(position - DebutLigne(l)) * largeurCar_,
                 MargeHaut + static_cast<double>(l - PremiereLigneVisible()) * hauteurLigne_);
}

qsizetype BoiteTexte::PositionEn(const QPoint& point) const {
  const int dy = point.y() - MargeHaut;
  const qsizetype l = std::clamp<qsizetype>(
      PremiereLigneVisible() + (dy >= 0 ? dy / hauteurLigne_ : -1 - (-dy - 1) / hauteurLigne_), 0, NombreLignes() - 1);
  const double x = point.x() + horizontalScrollBar()->value() - MargeGauche;
  const qsizetype longueur = FinLigne(l) - DebutLigne(l);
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
  if (x < gauche)
    hb->setValue(std::max(0, static_cast<int>(x) - marge));
  else if (x + largeurCar_ > gauche + largeur)
    hb->setValue(static_cast<int>(std::ceil(x + largeurCar_)) - largeur + marge);
}

void BoiteTexte::scrollContentsBy(int, int) { viewport()->update(); }

void BoiteTexte::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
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
  const TablesOctets& t = Tables();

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
  auto bord = [&](qsizetype colonne) { return qRound(x0 + static_cast<double>(colonne) * largeurCar_); };

  QString morceau;
  for (qsizetype l = l0; l <= l1; ++l) {
    const int y = MargeHaut + static_cast<int>(l - premiere) * hauteurLigne_;
    const qsizetype debut = DebutLigne(l), fin = FinLigne(l);
    const qsizetype a = std::min(c0, fin - debut), b = std::min(c1, fin - debut);
    morceau.resize(b - a);
    const char* o = texte_.data() + debut + a;
    for (qsizetype i = 0; i < b - a; ++i) morceau[i] = QChar(t.affiche[Octet(o[i])]);
    const QPointF base(x0 + static_cast<double>(a) * largeurCar_, y + ascendante_);
    // The selected cells of the line (a selected line end shows as one
    // more cell): the text is painted in two colours, cut at their edge.
    const bool finChoisie = s0 <= fin && s1 > fin;
    const qsizetype sa = std::clamp(s0 - debut, qsizetype(0), fin - debut);
    const qsizetype sb = std::clamp(s1 - debut, qsizetype(0), fin - debut) + (finChoisie ? 1 : 0);
    if (s0 >= s1 || sa >= sb) {
      p.setPen(couleurTexte);
      p.drawText(base, morceau);
      continue;
    }
    const QRect choisi(bord(sa), y, bord(sb) - bord(sa), hauteurLigne_);
    p.fillRect(choisi, fondChoisi);
    p.setClipRegion(QRegion(0, y, viewport()->width(), hauteurLigne_).subtracted(QRegion(choisi)));
    p.setPen(couleurTexte);
    p.drawText(base, morceau);
    p.setClipRect(choisi);
    p.setPen(texteChoisi);
    p.drawText(base, morceau);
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
  caretVisible_ = hasFocus();
  const int periode = QGuiApplication::styleHints()->cursorFlashTime();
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
    viewport()->update(QRect(qRound(c.x()) - 1, qRound(c.y()), 3, hauteurLigne_));
  } else if (e->timerId() == defilementSouris_.timerId()) {
    // Selecting past the edge of the view scrolls towards the mouse.
    const QRect r = viewport()->rect();
    QScrollBar* v = verticalScrollBar();
    if (souris_.y() < r.top()) v->setValue(v->value() - 1 - (r.top() - souris_.y()) / hauteurLigne_);
    if (souris_.y() > r.bottom()) v->setValue(v->value() + 1 + (souris_.y() - r.bottom()) / hauteurLigne_);
    QScrollBar* hb = horizontalScrollBar();
    if (souris_.x() < r.left()) hb->setValue(hb->value() - hb->singleStep());
    if (souris_.x() > r.right()) hb->setValue(hb->value() + hb->singleStep());
    curseur_ = PositionEn(souris_);
    viewport()->update();
  } else {
    QAbstractScrollArea::timerEvent(e);
  }
}

// ---------------------------------------------------------------------------
// Keys.

namespace {

struct ToucheMouvement {
  QKeySequence::StandardKey deplacer, etendre;
  int mouvement;
};

// The keys of the moves, in the order of BoiteTexte::Mouvement.
constexpr ToucheMouvement Mouvements[] = {
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, 0},
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, 1},
    {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, 2},
    {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, 3},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, 4},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, 5},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, 6},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, 7},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, 8},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, 9},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, 10},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, 11},
    {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, 8},
    {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, 9},
};

constexpr QKeySequence::StandardKey AutresTouches[] = {
    QKeySequence::SelectAll,         QKeySequence::Copy,           QKeySequence::Cut,
    QKeySequence::Paste,             QKeySequence::Delete,         QKeySequence::Backspace,
    QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord, QKeySequence::InsertParagraphSeparator,
    QKeySequence::InsertLineSeparator,
};

// Text that a key types: printable characters, no Ctrl or Alt (but AltGr).
bool TexteTape(const QKeyEvent* e) {
  const QString t = e->text();
  if (t.isEmpty()) return false;
  const Qt::KeyboardModifiers mod = e->modifiers();
  const bool ctrl = mod & Qt::ControlModifier, alt = mod & Qt::AltModifier;
  if ((ctrl || alt || (mod & Qt::MetaModifier)) && !(ctrl && alt)) return false;
  return std::all_of(t.begin(), t.end(), [](QChar c) { return c.isPrint(); });
}

}  // namespace

bool BoiteTexte::ToucheTraitee(const QKeyEvent* e) const {
  for (const ToucheMouvement& t : Mouvements)
    if (e->matches(t.deplacer) || e->matches(t.etendre)) return true;
  for (QKeySequence::StandardKey k : AutresTouches)
    if (e->matches(k)) return true;
  if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && e->modifiers() == Qt::ControlModifier) return true;
  return !lectureSeule_ && TexteTape(e);
}

bool BoiteTexte::event(QEvent* e) {
  // The keys the box handles are not taken by the window's shortcuts (F1
  // and the accelerators are not among them).
  if (e->type() == QEvent::ShortcutOverride && ToucheTraitee(static_cast<QKeyEvent*>(e))) {
    e->accept();
    return true;
  }
  return QAbstractScrollArea::event(e);
}

void BoiteTexte::keyPressEvent(QKeyEvent* e) {
  for (const ToucheMouvement& t : Mouvements) {
    const bool etendre = e->matches(t.etendre);
    if (!etendre && !e->matches(t.deplacer)) continue;
    const auto m = static_cast<Mouvement>(t.mouvement);
    const bool vertical = m == Mouvement::LigneSuivante || m == Mouvement::LignePrecedente ||
                          m == Mouvement::PageSuivante || m == Mouvement::PagePrecedente;
    qsizetype cible;
    if (!etendre && hasSelectedText() && m == Mouvement::CaractereSuivant)
      cible = selectionEnd();
    else if (!etendre && hasSelectedText() && m == Mouvement::CaracterePrecedent)
      cible = selectionStart();
    else
      cible = Deplace(curseur_, m);
    // A page moves the view with the caret.
    if (m == Mouvement::PageSuivante || m == Mouvement::PagePrecedente) {
      QScrollBar* v = verticalScrollBar();
      v->setValue(v->value() + static_cast<int>(LigneDe(cible) - LigneDe(curseur_)));
    }
    PlacerCurseur(cible, etendre, vertical);
    return;
  }
  if (e->matches(QKeySequence::SelectAll)) {
    selectAll();
  } else if (e->matches(QKeySequence::Copy)) {
    copy();
  } else if (e->matches(QKeySequence::Cut)) {
    cut();
  } else if (e->matches(QKeySequence::Paste)) {
    paste();
  } else if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && e->modifiers() == Qt::ControlModifier) {
    QScrollBar* v = verticalScrollBar();
    v->setValue(v->value() + (e->key() == Qt::Key_Up ? -1 : 1));
  } else if (lectureSeule_) {
    e->ignore();
  } else if (e->matches(QKeySequence::Delete) || e->matches(QKeySequence::DeleteEndOfWord)) {
    if (hasSelectedText())
      Remplacer(selectionStart(), selectionEnd(), {});
    else if (curseur_ < Longueur())
      Remplacer(curseur_, e->matches(QKeySequence::Delete) ? curseur_ + 1 : Deplace(curseur_, Mouvement::MotSuivant), {});
  } else if (e->matches(QKeySequence::Backspace) || e->matches(QKeySequence::DeleteStartOfWord) ||
             (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~Qt::ShiftModifier))) {
    if (hasSelectedText())
      Remplacer(selectionStart(), selectionEnd(), {});
    else if (curseur_ > 0)
      Remplacer(e->matches(QKeySequence::DeleteStartOfWord) ? Deplace(curseur_, Mouvement::MotPrecedent) : curseur_ - 1,
                curseur_, {});
  } else if (e->matches(QKeySequence::InsertParagraphSeparator) || e->matches(QKeySequence::InsertLineSeparator)) {
    Inserer(QStringLiteral("\n"));
  } else if (TexteTape(e)) {
    Inserer(e->text());
  } else {
    e->ignore();
  }
}

void BoiteTexte::inputMethodEvent(QInputMethodEvent* e) {
  if (!lectureSeule_ && !e->commitString().isEmpty()) Inserer(e->commitString());
  e->accept();
}

QVariant BoiteTexte::inputMethodQuery(Qt::InputMethodQuery requete) const {
  const qsizetype l = LigneDe(curseur_);
  switch (requete) {
    case Qt::ImEnabled: return !lectureSeule_;
    case Qt::ImCursorRectangle: {
      const QPointF c = PointDe(curseur_);
      return QRectF(c, QSizeF(1, hauteurLigne_)).toRect().translated(viewport()->pos());
    }
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: return static_cast<int>(curseur_ - DebutLigne(l));
    case Qt::ImAnchorPosition:
      return static_cast<int>(std::clamp(ancre_, DebutLigne(l), FinLigne(l)) - DebutLigne(l));
    case Qt::ImSurroundingText: return Ligne(l);
    case Qt::ImCurrentSelection:
      return TexteEntre(std::max(selectionStart(), DebutLigne(l)), std::min(selectionEnd(), FinLigne(l)));
    default: return QAbstractScrollArea::inputMethodQuery(requete);
  }
}

// ---------------------------------------------------------------------------
// The mouse.

void BoiteTexte::mousePressEvent(QMouseEvent* e) {
  const QPoint point = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    // A third click soon after a double click selects the line.
    if (depuisDoubleClic_.isValid() && depuisDoubleClic_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (point - pointDoubleClic_).manhattanLength() <= QGuiApplication::styleHints()->startDragDistance()) {
      depuisDoubleClic_.invalidate();
      SelectionnerLigne(PositionEn(point));
      PublierSelection();
      return;
    }
    PlacerCurseur(PositionEn(point), e->modifiers() & Qt::ShiftModifier);
    glisse_ = true;
    souris_ = point;
  } else if (e->button() == Qt::MiddleButton && !lectureSeule_ && QGuiApplication::clipboard()->supportsSelection()) {
    const QString t = QGuiApplication::clipboard()->text(QClipboard::Selection);
    setCursorPosition(PositionEn(point));
    if (!t.isEmpty()) Inserer(t);
  } else {
    QAbstractScrollArea::mousePressEvent(e);
  }
}

void BoiteTexte::SuivreSouris(const QPoint& point) {
  souris_ = point;
  curseur_ = PositionEn(point);
  colonneVoulue_ = -1;
  if (viewport()->rect().contains(point)) {
    defilementSouris_.stop();
    RendreVisible(false);
  } else if (!defilementSouris_.isActive()) {
    defilementSouris_.start(50, this);
  }
  RelancerClignotement();
  viewport()->update();
}

void BoiteTexte::mouseMoveEvent(QMouseEvent* e) {
  if (glisse_ && (e->buttons() & Qt::LeftButton))
    SuivreSouris(e->position().toPoint());
  else
    QAbstractScrollArea::mouseMoveEvent(e);
}

void BoiteTexte::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && glisse_) {
    glisse_ = false;
    defilementSouris_.stop();
    PublierSelection();
  } else {
    QAbstractScrollArea::mouseReleaseEvent(e);
  }
}

void BoiteTexte::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseDoubleClickEvent(e);
    return;
  }
  glisse_ = false;
  pointDoubleClic_ = e->position().toPoint();
  depuisDoubleClic_.start();
  SelectionnerMot(PositionEn(pointDoubleClic_));
  PublierSelection();
}

}  // namespace balsorine
