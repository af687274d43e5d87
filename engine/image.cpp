// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/image.h"

#include <algorithm>
#include <cstring>

namespace balsorine {

const TNoeud TCellulesImage::Zero{};
const TCellulesImage::TPage TCellulesImage::PageVide{};

TCellulesImage::TCellulesImage(const TCellulesImage& autre)
    : arbre_(autre.arbre_), sales_(autre.sales_), feuilles_(autre.feuilles_), stockees_(autre.stockees_), taille_(autre.taille_) {
  pages_.reserve(autre.pages_.size());
  for (const auto& p : autre.pages_) pages_.push_back(std::make_unique<TPage>(*p));
}

TCellulesImage& TCellulesImage::operator=(const TCellulesImage& autre) {
  if (this != &autre) *this = TCellulesImage(autre);
  return *this;
}

int TCellulesImage::Localiser(int i, int& debut) const {
  assert(i >= 1 && i <= stockees_);
  int n = 1, reste = i;
  while (n < feuilles_) {
    const int g = 2 * n;
    if (arbre_[static_cast<size_t>(g)].Nb >= reste) {
      n = g;
    } else {
      reste -= arbre_[static_cast<size_t>(g)].Nb;
      n = g + 1;
    }
  }
  debut = i - reste + 1;
  return n - feuilles_;
}

const TNoeud& TCellulesImage::Lire(int i) const {
  cachePage_ = Localiser(i, cacheDebut_);
  return pages_[static_cast<size_t>(cachePage_)]->Cellules[i - cacheDebut_];
}

int TCellulesImage::Situer(int i, int& debut) const {
  if (cachePage_ >= 0 && i >= cacheDebut_) {
    const int nb = pages_[static_cast<size_t>(cachePage_)]->Nb;
    if (i < cacheDebut_ + nb) {
      debut = cacheDebut_;
      return cachePage_;
    }
    if (i < cacheDebut_ + nb + Page(cachePage_ + 1).Nb) {
      cacheDebut_ += nb;
      ++cachePage_;
      debut = cacheDebut_;
      return cachePage_;
    }
  }
  cachePage_ = Localiser(i, cacheDebut_);
  debut = cacheDebut_;
  return cachePage_;
}

TCellulesImage::TResume TCellulesImage::ResumeCellules(const TNoeud* c, int n) {
  if (n <= 0) return TResume{};
  // One pass: s is the running sum before cell k; a new lowest sum before
  // a cell starts its digits again.
  int s = 0, mn = n, mx = -n, minAvant = 0;
  int16_t maxDigit = 0;
  char dernier = 0;
  for (int k = 0; k < n; ++k) {
    const bool feuille = c[k].Feuille != 0;
    if (s <= minAvant) {
      const int16_t digit = feuille ? int16_t{256} : static_cast<int16_t>(static_cast<unsigned char>(c[k].Digit));
      if (s < minAvant || digit > maxDigit) maxDigit = digit;
      minAvant = s;
      dernier = c[k].Digit;
    }
    s += feuille ? -1 : 1;
    mn = std::min(mn, s);
    mx = std::max(mx, s);
  }
  return TResume{n, s, mn, mx, minAvant, maxDigit, dernier};
}

void TCellulesImage::Resumer(TPage& p) {
  TResume r{};
  for (int b = 0; b < BlocsParPage; ++b) {
    const int debut = b * TailleBloc;
    const TResume rb = ResumeCellules(p.Cellules + debut, std::clamp(p.Nb - debut, 0, TailleBloc));
    p.Blocs[b] = Reduire(rb);
    r = Combiner(r, rb);
  }
  p.Resume = r;
}

void TCellulesImage::MettreAJour(int p) const {
  size_t n = static_cast<size_t>(feuilles_ + p);
  arbre_[n] = pages_[static_cast<size_t>(p)]->Resume;
  for (n /= 2; n >= 1; n /= 2) arbre_[n] = Combiner(arbre_[2 * n], arbre_[2 * n + 1]);
}

void TCellulesImage::ResumerSale(TPage& p) {
  const int dernier = std::min<int>(p.SaleA, BlocsParPage - 1);
  for (int b = p.SaleDe; b <= dernier; ++b) {
    const int debut = b * TailleBloc;
    p.Blocs[b] = Reduire(ResumeCellules(p.Cellules + debut, std::clamp(p.Nb - debut, 0, TailleBloc)));
  }
  TResume r{};
  for (int b = 0; b < BlocsParPage && b * TailleBloc < p.Nb; ++b) r = Combiner(r, Elargir(p.Blocs[b]));
  p.Resume = r;
  p.Sale = false;
  p.SaleDe = 0;
  p.SaleA = -1;
}

void TCellulesImage::Marquer(int p, int delta, int de, int a) {
  TPage& page = *pages_[static_cast<size_t>(p)];
  if (!page.Sale) sales_.push_back(p);
  Salir(page, de, a);
  if (delta != 0)
    for (size_t n = static_cast<size_t>(feuilles_ + p); n >= 1; n /= 2) arbre_[n].Nb += delta;
}

void TCellulesImage::Rafraichir() const {
  for (const int p : sales_) {
    TPage& page = *pages_[static_cast<size_t>(p)];
    if (!page.Sale) continue;
    ResumerSale(page);
    MettreAJour(p);
  }
  sales_.clear();
}

void TCellulesImage::Reconstruire() {
  for (const auto& page : pages_)
    if (page->Sale) ResumerSale(*page);
  sales_.clear();
  const int P = static_cast<int>(pages_.size());
  feuilles_ = 1;
  while (feuilles_ < P) feuilles_ *= 2;
  arbre_.assign(static_cast<size_t>(2 * feuilles_), TResume{});
  for (int p = 0; p < P; ++p) arbre_[static_cast<size_t>(feuilles_ + p)] = pages_[static_cast<size_t>(p)]->Resume;
  for (int n = feuilles_ - 1; n >= 1; --n)
    arbre_[static_cast<size_t>(n)] = Combiner(arbre_[static_cast<size_t>(2 * n)], arbre_[static_cast<size_t>(2 * n + 1)]);
  cachePage_ = -1;
}

void TCellulesImage::Fixer(int i, const TNoeud& n) {
  assert(i >= 1 && i <= taille_);
  if (i > stockees_) {
    if (n.Feuille == 0 && n.Digit == 0 && n.Adresse == 0) return;  // a zero stays a zero
    Materialiser(i);
  }
  int debut = 0;
  const int p = Situer(i, debut);
  TPage& page = *pages_[static_cast<size_t>(p)];
  TNoeud& c = page.Cellules[i - debut];
  // The summaries read the kind of a cell and the digit of a digit node.
  const bool change = (c.Feuille != 0) != (n.Feuille != 0) || (n.Feuille == 0 && n.Digit != c.Digit);
  c = n;
  if (change) Marquer(p, 0, (i - debut) / TailleBloc, (i - debut) / TailleBloc);
}

void TCellulesImage::Materialiser(int n) {
  if (n <= stockees_) return;
  std::vector<TNoeud> zeros(static_cast<size_t>(n - stockees_));
  Inserer(stockees_ + 1, zeros.data(), static_cast<int>(zeros.size()));
}

void TCellulesImage::Inserer(int pos, const TNoeud* src, int k) {
  assert(pos >= 1 && pos <= stockees_ + 1);
  if (k <= 0) return;
  cachePage_ = -1;
  int p = 0, debut = 1;
  const bool premiere = pages_.empty();
  if (pos <= stockees_) {
    p = Localiser(pos, debut);
  } else if (!premiere) {
    p = static_cast<int>(pages_.size()) - 1;
    debut = stockees_ - pages_.back()->Nb + 1;
  } else {
    pages_.push_back(std::make_unique<TPage>());
  }
  TPage& page = *pages_[static_cast<size_t>(p)];
  const int o = pos - debut;
  stockees_ += k;
  if (page.Nb + k <= TaillePage) {
    std::memmove(&page.Cellules[o + k], &page.Cellules[o], static_cast<size_t>(page.Nb - o) * sizeof(TNoeud));
    std::memcpy(&page.Cellules[o], src, static_cast<size_t>(k) * sizeof(TNoeud));
    page.Nb += k;
    if (premiere) {
      Resumer(page);
      Reconstruire();
    } else {
      Marquer(p, k, o / TailleBloc, BlocsParPage);
    }
    return;
  }
  // The page and the new cells, laid again over pages filled to three
  // quarters, so that the next cells added find room.
  std::vector<TNoeud> tout;
  tout.reserve(static_cast<size_t>(page.Nb + k));
  tout.insert(tout.end(), page.Cellules, page.Cellules + o);
  tout.insert(tout.end(), src, src + k);
  tout.insert(tout.end(), page.Cellules + o, page.Cellules + page.Nb);
  const int total = static_cast<int>(tout.size());
  const int remplie = TaillePage * 3 / 4;
  const int nb = (total + remplie - 1) / remplie;
  std::vector<std::unique_ptr<TPage>> nouvelles;
  int fait = 0;
  for (int q = 0; q < nb; ++q) {
    const int part = (total - fait) / (nb - q);
    auto np = std::make_unique<TPage>();
    np->Nb = part;
    std::memcpy(np->Cellules, tout.data() + fait, static_cast<size_t>(part) * sizeof(TNoeud));
    Resumer(*np);
    fait += part;
    nouvelles.push_back(std::move(np));
  }
  pages_.erase(pages_.begin() + p);
  pages_.insert(pages_.begin() + p, std::make_move_iterator(nouvelles.begin()), std::make_move_iterator(nouvelles.end()));
  Reconstruire();
}

void TCellulesImage::Supprimer(int pos, int k) {
  assert(pos >= 1 && k >= 0 && pos + k - 1 <= stockees_);
  bool structure = false;
  while (k > 0) {
    int debut = 0;
    int p = 0;
    if (structure) {
      // The tree is stale: find the page by walking the pages.
      debut = 1;
      while (debut + pages_[static_cast<size_t>(p)]->Nb <= pos) debut += pages_[static_cast<size_t>(p++)]->Nb;
    } else {
      p = Localiser(pos, debut);
    }
    TPage& page = *pages_[static_cast<size_t>(p)];
    const int o = pos - debut;
    const int m = std::min(k, page.Nb - o);
    std::memmove(&page.Cellules[o], &page.Cellules[o + m], static_cast<size_t>(page.Nb - o - m) * sizeof(TNoeud));
    page.Nb -= m;
    const bool listee = page.Sale;
    Salir(page, o / TailleBloc, BlocsParPage);  // listed below, or made by Reconstruire
    stockees_ -= m;
    k -= m;
    if (page.Nb == 0) {
      pages_.erase(pages_.begin() + p);
      structure = true;
    } else if (p + 1 < static_cast<int>(pages_.size()) && page.Nb + pages_[static_cast<size_t>(p + 1)]->Nb <= TaillePage / 2) {
      // Two small neighbours become one.
      TPage& suivante = *pages_[static_cast<size_t>(p + 1)];
      std::memcpy(&page.Cellules[page.Nb], suivante.Cellules, static_cast<size_t>(suivante.Nb) * sizeof(TNoeud));
      page.Nb += suivante.Nb;
      Salir(page, 0, BlocsParPage);
      pages_.erase(pages_.begin() + p + 1);
      structure = true;
    } else if (!structure) {
      if (!listee) sales_.push_back(p);
      for (size_t n = static_cast<size_t>(feuilles_ + p); n >= 1; n /= 2) arbre_[n].Nb -= m;
    }
  }
  if (structure) Reconstruire();
  cachePage_ = -1;
}

std::vector<TNoeud> TCellulesImage::Extraire(int a, int b) const {
  std::vector<TNoeud> v;
  if (b < a) return v;
  v.reserve(static_cast<size_t>(b - a + 1));
  for (int i = a; i <= b; ++i) v.push_back((*this)[i]);
  return v;
}

void TCellulesImage::Redimensionner(int n) {
  if (n < stockees_) Supprimer(n + 1, stockees_ - n);
  taille_ = n;
}

void TCellulesImage::Deplacer(int Premier, int Dernier, int Decalage) {
  if (Decalage == 0 || Dernier < Premier) return;
  assert(Premier >= 1 && Premier + Decalage >= 1 && Dernier <= taille_ && Dernier + Decalage <= taille_);
  const int d = Decalage > 0 ? Decalage : -Decalage;
  if (Decalage > 0) {
    // After: cells ..Premier+d-1 as before, then Premier..Dernier, then
    // Dernier+d+1.. as before: the d cells from Premier repeated in front
    // of them, and the d cells after Dernier, now overwritten, taken out.
    Materialiser(Dernier + d);
    const std::vector<TNoeud> tete = Extraire(Premier, Premier + d - 1);
    Inserer(Premier, tete.data(), d);
    Supprimer(Dernier + d + 1, d);
  } else {
    // After: cells ..Premier-d-1 as before, then Premier..Dernier, then
    // Dernier-d+1.. as before: the d cells before Premier, overwritten,
    // taken out, and the last d cells of the range repeated after it.
    Materialiser(Dernier);
    const std::vector<TNoeud> queue = Extraire(Dernier - d + 1, Dernier);
    Supprimer(Premier - d, d);
    Inserer(Dernier - d + 1, queue.data(), d);
  }
  cachePage_ = -1;
}

template <typename F>
bool TCellulesImage::Chercher(int& i, F& f) const {
  // Cells beyond those held are zeros: digits '\0', below every key's
  // character, so that both searches run on to a deep path or the end.
  if (i > stockees_) return false;
  if (!sales_.empty()) Rafraichir();
  int debut = 0;
  const int p = Situer(i, debut);
  // Cells k..fin - 1 of a page: true at a stop (i set), false on a failure
  // (echec set) or at fin.
  bool echec = false;
  auto cellules = [&](const TPage& pg, int k, int fin, int premiere) {
    for (; k < fin; ++k) {
      const int pas = f.Pas(pg.Cellules[k]);
      if (pas == 0) continue;
      if (pas == 3) {
        echec = true;
        return false;
      }
      i = premiere + k + (pas == 2 ? 1 : 0);
      return true;
    }
    return false;
  };
  // A page from cell k on: the rest of k's block, then block by block.
  auto page = [&](int q, int k, int premiere) {
    const TPage& pg = *pages_[static_cast<size_t>(q)];
    int b = k / TailleBloc;
    if (cellules(pg, k, std::min(pg.Nb, (b + 1) * TailleBloc), premiere) || echec) return true;
    for (++b; b * TailleBloc < pg.Nb; ++b) {
      if (f.Sauter(pg.Blocs[b])) continue;
      if (cellules(pg, b * TailleBloc, std::min(pg.Nb, (b + 1) * TailleBloc), premiere) || echec) return true;
    }
    return false;
  };
  if (page(p, i - debut, debut)) return !echec;
  debut += pages_[static_cast<size_t>(p)]->Nb;
  // The first page after p whose summary shows a stop (as a segment
  // tree's search to the right: up while the nodes pass, then down to the
  // first leaf that does not).
  const int P = static_cast<int>(pages_.size());
  if (p + 1 >= P) return false;
  int n = p + 1 + feuilles_;
  for (;;) {
    while (n % 2 == 0) n /= 2;
    if (!f.Sauter(arbre_[static_cast<size_t>(n)])) {
      while (n < feuilles_) {
        n *= 2;
        const TResume& g = arbre_[static_cast<size_t>(n)];
        if (f.Sauter(g)) {
          debut += g.Nb;
          ++n;
        }
      }
      break;
    }
    debut += arbre_[static_cast<size_t>(n)].Nb;
    ++n;
    if ((n & -n) == n) return false;  // past the last page: zeros follow
  }
  const int q = n - feuilles_;
  if (q >= P) return false;
  cachePage_ = q;
  cacheDebut_ = debut;
  return page(q, 0, debut) && !echec;
}

namespace {

// The pass of one subtree: the running sum from the cell after its digit
// closes it at -1, saturates at lim.
struct TPasseSousArbre {
  int s = 0;
  int lim;
  template <typename R>
  bool Sauter(const R& r) {
    if (r.Nb == 0) return true;
    if (s + r.Min > -1 && s + r.Max < lim) {
      s += r.Somme;
      return true;
    }
    return false;
  }
  int Pas(const TNoeud& c) {
    s += c.Feuille != 0 ? -1 : 1;
    if (s == -1) return 2;
    return s == lim ? 3 : 0;
  }
};

// The pass of the siblings below y: a stop before a cell at the siblings'
// level that is a leaf or a digit at or above y.
struct TPasseFreres {
  int s = 0;
  int lim;
  int y;
  char dernier;
  template <typename R>
  bool Sauter(const R& r) {
    if (r.Nb == 0) return true;
    if (s + r.Max >= lim) return false;
    const int avant = s + r.MinAvant;
    if (avant > 0 || (avant == 0 && r.MaxDigit < y)) {
      if (avant == 0) dernier = r.Dernier;
      s += r.Somme;
      return true;
    }
    return false;
  }
  int Pas(const TNoeud& c) {
    if (s == 0) {
      if (c.Feuille != 0 || static_cast<unsigned char>(c.Digit) >= y) return 1;
      dernier = c.Digit;
    }
    s += c.Feuille != 0 ? -1 : 1;
    return s >= lim ? 3 : 0;
  }
};

}  // namespace

bool TCellulesImage::Passer(int& i, int lim) const {
  TPasseSousArbre f{0, lim};
  return Chercher(i, f);
}

bool TCellulesImage::PasserFreres(int& i, unsigned char y, int lim, char& dernier) const {
  TPasseFreres f{0, lim, y, dernier};
  if (!Chercher(i, f)) return false;
  dernier = f.dernier;
  return true;
}

void TCellulesImage::CopierVers(TNoeuds& N) const {
  // Byte copies, so that two copies of the same cells are the same bytes.
  N.Redimensionner(taille_);
  if (taille_ == 0) return;
  std::memset(static_cast<void*>(N.Donnees()), 0, static_cast<size_t>(taille_) * sizeof(TNoeud));
  TNoeud* d = N.Donnees();
  for (const auto& p : pages_) {
    std::memcpy(static_cast<void*>(d), p->Cellules, static_cast<size_t>(p->Nb) * sizeof(TNoeud));
    d += p->Nb;
  }
}

void TCellulesImage::CopierDepuis(const TNoeuds& N) {
  pages_.clear();
  stockees_ = 0;
  taille_ = N.Taille();
  int dernier = N.Taille();
  while (dernier >= 1 && N[dernier].Feuille == 0 && N[dernier].Digit == 0 && N[dernier].Adresse == 0) --dernier;
  for (int i = 1; i <= dernier;) {
    auto p = std::make_unique<TPage>();
    p->Nb = std::min(TaillePage * 3 / 4, dernier - i + 1);
    for (int k = 0; k < p->Nb; ++k) p->Cellules[k] = N[i + k];
    Resumer(*p);
    i += p->Nb;
    stockees_ += p->Nb;
    pages_.push_back(std::move(p));
  }
  Reconstruire();
}

TImage& TImage::operator=(const TArbre& A) {
  Noeuds.CopierDepuis(A.Noeuds);
  NbNoeuds = A.NbNoeuds;
  return *this;
}

TImage::operator TArbre() const {
  TArbre A;
  Noeuds.CopierVers(A.Noeuds);
  A.NbNoeuds = NbNoeuds;
  return A;
}

void ImageInitiale(TImage& T, int32_t Serveur) {
  T.Noeuds.Fixer(1, NoeudDigit(Barre));
  T.Noeuds.Fixer(2, NoeudFeuille(Serveur));
  T.NbNoeuds = 2;
}

}  // namespace balsorine
