// SPDX-License-Identifier: GPL-3.0-or-later
#include "modeles/texte_modele.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "modeles/octets_texte.h"

namespace balsorine {

namespace {

using Position = ModeleTexte::Position;

// A file's bytes with each CR LF made LF, in place; the starts of the lines
// are pushed.
void LignesDeFichier(std::string& octets, std::vector<Position>& debuts) {
  // s reads and w writes in the same buffer. w never passes s, because a line is copied whole or
  // loses one CR, so no second buffer is needed. "a\r\nb" becomes "a\nb" and 2 is pushed as the
  // start of the second line.
  char* const d = octets.data();
  const char* s = d;
  const char* const fin = d + octets.size();
  char* w = d;
  while (true) {
    const auto* nl = static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(fin - s)));
    const char* bout = nl ? nl : fin;
    size_t n = static_cast<size_t>(bout - s);
    // Only a CR right before the LF goes; one elsewhere stays as a character. On an empty line
    // bout[-1] would lie before that line, or before the buffer for the first one, hence n > 0.
    if (nl && n > 0 && bout[-1] == '\r') --n;
    // Until a first CR is dropped w equals s and nothing has to move. After that the two ranges
    // may overlap, which memmove allows and memcpy does not.
    if (w != s) std::memmove(w, s, n);
    w += n;
    if (!nl) break;
    *w++ = '\n';
    debuts.push_back(w - d);
    s = nl + 1;
  }
  octets.resize(static_cast<size_t>(w - d));
}

// Kinds of characters for the moves by word: line end, blank, letter or
// digit (and '_'), other.
int Classe(uint8_t o) {
  if (o == '\n') return 0;
  // 0xA0 is the no-break space of Windows-1252.
  if (o == ' ' || o == '\t' || o == 0xA0) return 1;
  if (Tables().lettreOuChiffre[o] || o == '_') return 2;
  return 3;
}

}  // namespace

// ---------------------------------------------------------------------------
// The content.

void ModeleTexte::Prendre(std::string texte, std::vector<Position> debuts) {
  texte_ = std::move(texte);
  debuts_ = std::move(debuts);
  // Measured after both members are in place, since FinLigne reads them. The bound is computed
  // afresh here, so it can drop when the whole text is replaced.
  longueurMax_ = LongueurMaxEntre(0, debuts_.size());
}

void ModeleTexte::ChargerFichier(std::string octets) {
  std::string_view utile(octets);
  SansDerniereFinLigne(utile);
  // utile is a view of octets and gives only the new size: shrinking keeps the first bytes, so
  // what is cut must be at the tail.
  octets.resize(utile.size());
  // The lines are found in one pass: counting them first to size the
  // table took as long as finding them.
  std::vector<Position> debuts{0};
  LignesDeFichier(octets, debuts);
  Prendre(std::move(octets), std::move(debuts));
}

// Unlike ChargerFichier, this keeps any CR, and a final '\n' opens an empty last line: "a\n" gives
// the starts 0 and 2.
void ModeleTexte::Remplir(std::string octets) {
  std::vector<Position> debuts;
  debuts.reserve(static_cast<size_t>(std::count(octets.begin(), octets.end(), '\n')) + 1);
  debuts.push_back(0);
  for (size_t i = octets.find('\n'); i != std::string::npos; i = octets.find('\n', i + 1))
    debuts.push_back(static_cast<Position>(i) + 1);
  Prendre(std::move(octets), std::move(debuts));
}

// The start 0 is given even here, because an empty text still has one line.
void ModeleTexte::Vider() { Prendre(std::string(), std::vector<Position>{0}); }

void ModeleTexte::Ajouter(std::string_view lignes) {
  // The line that was last before the appending; the new lengths are measured from it, since in an
  // empty text it is the one that grows.
  const size_t premiere = debuts_.size() - 1;
  if (!texte_.empty()) {
    texte_.push_back('\n');
    // Longueur() already counts the '\n' just pushed, so this is the position after it.
    debuts_.push_back(Longueur());
  }
  // The search for line ends begins after the separator, whose start is already in the table. "a"
  // followed by "b\nc" gives the starts 0, 2 and 4.
  const size_t debut = texte_.size();
  texte_.append(lignes);
  for (size_t i = texte_.find('\n', debut); i != std::string::npos; i = texte_.find('\n', i + 1))
    debuts_.push_back(static_cast<Position>(i) + 1);
  longueurMax_ = std::max(longueurMax_, LongueurMaxEntre(premiere, debuts_.size()));
}

void ModeleTexte::Remplacer(Position debut, Position fin, std::string_view octets) {
  // Both lines are looked up in the old table, before any start is erased or moved.
  const Position l0 = LigneDe(debut), l1 = LigneDe(fin);
  texte_.replace(static_cast<size_t>(debut), static_cast<size_t>(fin - debut), octets);
  // The lines that began inside the replaced characters go, those of the
  // new line ends come in, the following ones move by the difference.
  std::vector<Position> nouveaux;
  for (size_t k = 0; k < octets.size(); ++k)
    if (octets[k] == '\n') nouveaux.push_back(debut + static_cast<Position>(k) + 1);
  const Position ecart = static_cast<Position>(octets.size()) - (fin - debut);
  // The starts erased are those after debut and up to fin: the '\n' before each of them was among
  // the replaced characters. In "ab\ncd\nef", replacing 1 to 4 by "X" erases the start 3 and moves
  // 6 to 4, for "aXd\nef".
  auto it = debuts_.erase(debuts_.begin() + l0 + 1, debuts_.begin() + l1 + 1);
  // insert may reallocate the table, so the iterator it returns is the one to use; advanced past
  // the new starts, it points at the first start to shift.
  it = debuts_.insert(it, nouveaux.begin(), nouveaux.end()) + static_cast<std::ptrdiff_t>(nouveaux.size());
  if (ecart != 0)
    for (; it != debuts_.end(); ++it) *it += ecart;
  // Only the lines from l0 to the one that holds the end of the new bytes changed length; the
  // others were already counted.
  longueurMax_ = std::max(longueurMax_,
                          LongueurMaxEntre(static_cast<size_t>(l0), static_cast<size_t>(l0) + nouveaux.size() + 1));
}

Position ModeleTexte::LongueurMaxEntre(size_t de, size_t a) const {
  Position m = 0;
  for (size_t l = de; l < a; ++l) m = std::max(m, FinLigne(static_cast<Position>(l)) - debuts_[l]);
  return m;
}

// fin is clamped to debut at least, so reversed bounds give an empty view. The view points into
// texte_ and does not outlive an edit.
std::string_view ModeleTexte::Entre(Position debut, Position fin) const {
  debut = std::clamp<Position>(debut, 0, Longueur());
  fin = std::clamp<Position>(fin, debut, Longueur());
  return std::string_view(texte_).substr(static_cast<size_t>(debut), static_cast<size_t>(fin - debut));
}

Position ModeleTexte::LigneDe(Position position) const {
  return static_cast<Position>(std::upper_bound(debuts_.begin(), debuts_.end(), position) - debuts_.begin()) - 1;
}

Position ModeleTexte::FinLigne(Position ligne) const {
  return ligne + 1 < NombreLignes() ? debuts_[static_cast<size_t>(ligne) + 1] - 1 : Longueur();
}

// ---------------------------------------------------------------------------
// Moves.

Position ModeleTexte::Deplace(Position p, Mouvement m, Position lignesParPage, Position& colonneVoulue) const {
  const Position n = Longueur();
  auto classe = [this](Position i) { return Classe(Octet(texte_[static_cast<size_t>(i)])); };
  const Position ligne = LigneDe(p);
  // The column is fixed by the first vertical move and handed back through the reference, so a
  // caret that crosses a short line returns to its column. The other moves leave it alone: making
  // it negative again after them is the caller's part.
  auto colonne = [&] {
    if (colonneVoulue < 0) colonneVoulue = p - DebutLigne(ligne);
    return colonneVoulue;
  };
  auto surLigne = [&](Position l) {
    const Position c = colonne();
    return DebutLigne(l) + std::min(c, FinLigne(l) - DebutLigne(l));
  };
  switch (m) {
    case Mouvement::CaractereSuivant: return std::min(p + 1, n);
    case Mouvement::CaracterePrecedent: return std::max<Position>(p - 1, 0);
    case Mouvement::MotSuivant: {
      if (p >= n) return n;
      const int c = classe(p);
      // A line end is a step of its own, which leads to the start of the next line.
      if (c == 0) return p + 1;
      // On a blank only the blanks are skipped; otherwise the run, then the blanks after it. In
      // "ab  cd" 0 leads to 4. A line end has its own class and stops both loops.
      if (c != 1)
        while (p < n && classe(p) == c) ++p;
      while (p < n && classe(p) == 1) ++p;
      return p;
    }
    case Mouvement::MotPrecedent: {
      if (p == 0) return 0;
      if (classe(p - 1) == 0) return p - 1;
      while (p > 0 && classe(p - 1) == 1) --p;
      // After the blanks, a line end or the start of the text stops the move at the head of the
      // line; otherwise the run before them is crossed too.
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
      // The page stops at the last line; a caret already there goes to the end of the text
      // instead.
      const Position l = std::min(ligne + lignesParPage, NombreLignes() - 1);
      return l == ligne ? n : surLigne(l);
    }
    case Mouvement::PagePrecedente: {
      const Position l = std::max<Position>(ligne - lignesParPage, 0);
      return l == ligne ? 0 : surLigne(l);
    }
    case Mouvement::DebutDeLigne: return DebutLigne(ligne);
    case Mouvement::FinDeLigne: return FinLigne(ligne);
    case Mouvement::DebutDuTexte: return 0;
    case Mouvement::FinDuTexte: return n;
  }
  return p;
}

ModeleTexte::Etendue ModeleTexte::MotEn(Position position) const {
  Position p = std::clamp<Position>(position, 0, Longueur());
  const Position debutLigne = DebutLigne(LigneDe(p)), finLigne = FinLigne(LigneDe(p));
  // At the end of a line that is not empty, the character before it is taken, so a click past the
  // last word selects that word.
  if (p == finLigne && p > debutLigne) --p;
  if (p == finLigne) return {p, p};
  const int c = Classe(Octet(texte_[static_cast<size_t>(p)]));
  Position a = p, b = p + 1;
  // Another character is taken alone, whereas Deplace crosses a whole run of them. The line's
  // bounds keep the word on one line.
  if (c != 3) {
    while (a > debutLigne && Classe(Octet(texte_[static_cast<size_t>(a) - 1])) == c) --a;
    while (b < finLigne && Classe(Octet(texte_[static_cast<size_t>(b)])) == c) ++b;
  }
  return {a, b};
}

ModeleTexte::Etendue ModeleTexte::LigneEn(Position position) const {
  const Position l = LigneDe(std::clamp<Position>(position, 0, Longueur()));
  // The line with its line end, as a desktop box selects it.
  return {DebutLigne(l), l + 1 < NombreLignes() ? DebutLigne(l + 1) : FinLigne(l)};
}

// ---------------------------------------------------------------------------
// Finding.

Position ModeleTexte::Chercher(std::string_view motif, Position depuis, bool respecterCasse, bool motEntier,
                               bool versLaFin) const {
  if (motif.empty()) return -1;
  const TablesOctets& t = Tables();
  uint8_t identite[256];
  for (int b = 0; b < 256; ++b) identite[b] = static_cast<uint8_t>(b);
  // Without regard to case, every byte stands for the smallest byte that
  // folds the same, in the text as in the motif.
  const uint8_t* classe = respecterCasse ? identite : t.sansCasse;
  std::string cherche(motif);
  for (char& o : cherche) o = static_cast<char>(classe[Octet(o)]);

  const auto* h = reinterpret_cast<const uint8_t*>(texte_.data());
  const auto* p = reinterpret_cast<const uint8_t*>(cherche.data());
  const Position m = static_cast<Position>(cherche.size());
  // Horspool's search over the bytes.
  Position saut[256];
  // The shift brings the last earlier occurrence of a byte under the end of the motif, or passes
  // the whole motif when there is none. For "abca": a 3, b 2, c 1, others 4. The final byte is
  // left out, as its shift of 0 would never advance.
  for (auto& s : saut) s = m;
  for (Position j = 0; j + 1 < m; ++j) saut[p[j]] = m - 1 - j;
  // The neighbours are looked up in the whole text, not within the limit of the search, so a match
  // that ends at borne is still checked on its right.
  auto entier = [&](Position i) {
    return !motEntier ||
           ((i == 0 || !t.lettreOuChiffre[h[i - 1]]) && (i + m == Longueur() || !t.lettreOuChiffre[h[i + m]]));
  };
  auto suivant = [&](Position i, Position n) -> Position {
    for (; i + m <= n; i += saut[classe[h[i + m - 1]]]) {
      Position j = m - 1;
      while (j >= 0 && classe[h[i + j]] == p[j]) --j;
      if (j < 0 && entier(i)) return i;
    }
    return -1;
  };

  if (versLaFin) return suivant(std::clamp<Position>(depuis, 0, Longueur()), Longueur());
  // Backward: the last match that begins before depuis.
  const Position borne = std::min(Longueur(), std::clamp<Position>(depuis, 0, Longueur()) - 1 + m);
  // borne lets a match begin at depuis - 1 at the latest: with depuis 5 and 3 bytes it is 7, and
  // the last start tried is 4. With depuis 0 nothing fits and -1 comes back.
  Position dernier = -1;
  // Starting again at i + 1 keeps overlapping matches; the text is scanned from its start on each
  // backward search.
  for (Position i = suivant(0, borne); i >= 0; i = suivant(i + 1, borne)) dernier = i;
  return dernier;
}

}  // namespace balsorine
