// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace balsorine {

const TNoeud TCellulesImage::Zero{};
const TCellulesImage::TPage TCellulesImage::PageVide{};

TCellulesImage::TCellulesImage(const TCellulesImage& autre)
    : plat_(autre.plat_),
      plafondPlat_(autre.plafondPlat_),
      cellules_(autre.cellules_),
      debuts_(autre.debuts_),
      arbre_(autre.arbre_),
      sales_(autre.sales_),
      feuilles_(autre.feuilles_),
      stockees_(autre.stockees_),
      taille_(autre.taille_) {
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

void TCellulesImage::FixerAilleurs(int i, const TNoeud& n) {
  assert(i >= 1 && i <= taille_);
  if (i > stockees_) {
    if (n.Feuille == 0 && n.Digit == 0 && n.Adresse == 0) return;  // a zero stays a zero
    Materialiser(i);
  }
  if (plat_) {
    TNoeud& c = cellules_[static_cast<size_t>(i - 1)];
    if ((c.Feuille != 0) != (n.Feuille != 0)) ChangementCellule(i);
    c = n;
    return;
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
  if (plat_ && n > plafondPlat_) Paginer();
  if (plat_) {
    cellules_.resize(static_cast<size_t>(n));
    stockees_ = n;
    return;
  }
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
  if (n < stockees_ && plat_) {
    ChangementCellule(n + 1);
    debuts_.NbDoutes = 0;  // the cells dropped are not moved ones
    cellules_.resize(static_cast<size_t>(n));
    stockees_ = n;
  } else if (n < stockees_) {
    Supprimer(n + 1, stockees_ - n);
  }
  taille_ = n;
}

void TCellulesImage::Deplacer(int Premier, int Dernier, int Decalage) {
  if (Decalage == 0 || Dernier < Premier) return;
  assert(Premier >= 1 && Premier + Decalage >= 1 && Dernier <= taille_ && Dernier + Decalage <= taille_);
  const int d = Decalage > 0 ? Decalage : -Decalage;
  if (plat_) Materialiser(Decalage > 0 ? Dernier + d : Dernier);
  if (plat_) {
    std::memmove(static_cast<void*>(&cellules_[static_cast<size_t>(Premier + Decalage - 1)]),
                 &cellules_[static_cast<size_t>(Premier - 1)], static_cast<size_t>(Dernier - Premier + 1) * sizeof(TNoeud));
    ChangementDeplacement(Premier, Dernier, Decalage);
    return;
  }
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
  if (plat_) return PasserPlat(i, lim);
  TPasseSousArbre f{0, lim};
  return Chercher(i, f);
}

bool TCellulesImage::PasserFreresPages(int& i, unsigned char y, int lim, char& dernier) const {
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
  if (plat_) {
    std::memcpy(static_cast<void*>(d), cellules_.data(), static_cast<size_t>(stockees_) * sizeof(TNoeud));
    return;
  }
  for (const auto& p : pages_) {
    std::memcpy(static_cast<void*>(d), p->Cellules, static_cast<size_t>(p->Nb) * sizeof(TNoeud));
    d += p->Nb;
  }
}

void TCellulesImage::CopierDebutVers(TNoeuds& N, int n) const {
  assert(n >= 0 && n <= taille_);
  N.Redimensionner(n);
  const int tenues = std::min(n, stockees_);
  TNoeud* d = N.Donnees();
  if (plat_) {
    std::memcpy(static_cast<void*>(d), cellules_.data(), static_cast<size_t>(tenues) * sizeof(TNoeud));
  } else {
    for (int fait = 0, p = 0; fait < tenues; ++p) {
      const int k = std::min(pages_[static_cast<size_t>(p)]->Nb, tenues - fait);
      std::memcpy(static_cast<void*>(d + fait), pages_[static_cast<size_t>(p)]->Cellules, static_cast<size_t>(k) * sizeof(TNoeud));
      fait += k;
    }
  }
  std::fill(d + tenues, d + n, TNoeud{});
}

void TCellulesImage::CopierDepuis(const TNoeuds& N) {
  pages_.clear();
  cellules_.clear();
  debuts_ = TDebuts{};
  stockees_ = 0;
  taille_ = N.Taille();
  int dernier = N.Taille();
  while (dernier >= 1 && N[dernier].Feuille == 0 && N[dernier].Digit == 0 && N[dernier].Adresse == 0) --dernier;
  plat_ = dernier <= plafondPlat_;
  if (plat_) {
    cellules_.assign(N.Donnees(), N.Donnees() + dernier);
    stockees_ = dernier;
    arbre_.clear();
    sales_.clear();
    feuilles_ = 0;
    cachePage_ = -1;
    return;
  }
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

void TCellulesImage::FixerPlafondPlat(int n) {
  plafondPlat_ = n;
  if (plat_ && stockees_ > n) Paginer();
  if (!plat_ && stockees_ <= n) Aplatir();
}

void TCellulesImage::Paginer() {
  assert(plat_);
  plat_ = false;
  debuts_ = TDebuts{};
  cachePage_ = -1;
  pages_.clear();
  for (int i = 0; i < stockees_;) {
    auto p = std::make_unique<TPage>();
    p->Nb = std::min(TaillePage * 3 / 4, stockees_ - i);
    std::memcpy(p->Cellules, cellules_.data() + i, static_cast<size_t>(p->Nb) * sizeof(TNoeud));
    Resumer(*p);
    i += p->Nb;
    pages_.push_back(std::move(p));
  }
  std::vector<TNoeud>().swap(cellules_);
  Reconstruire();
}

void TCellulesImage::Aplatir() {
  assert(!plat_);
  cellules_.resize(static_cast<size_t>(stockees_));
  TNoeud* d = cellules_.data();
  for (const auto& p : pages_) {
    std::memcpy(static_cast<void*>(d), p->Cellules, static_cast<size_t>(p->Nb) * sizeof(TNoeud));
    d += p->Nb;
  }
  pages_.clear();
  arbre_.clear();
  sales_.clear();
  feuilles_ = 0;
  cachePage_ = -1;
  debuts_ = TDebuts{};
  plat_ = true;
}

bool TCellulesImage::PasserPlat(int& i, int lim) const {
  // The cells above those held are digits ('\0'): they close nothing.
  if (i > stockees_) return false;
  const TNoeud* const debut = cellules_.data();
  const TNoeud* const p = FinSousArbrePlat(debut + (i - 1), debut + stockees_, static_cast<unsigned>(lim));
  if (p == nullptr) return false;
  i = static_cast<int>(p - debut) + 1;
  return true;
}

bool TCellulesImage::PasserFreresPlat(int& i, unsigned char y, int lim, char& dernier) const {
  if (i > stockees_) return false;
  const TNoeud* const base = cellules_.data();  // base[k - 1]: cell k
  const TNoeud* const fin = base + stockees_;
  const unsigned l = static_cast<unsigned>(lim - 1);
  TDebuts& D = debuts_;
  if (i == 1 && (D.NbSurs == 0 || lim < D.Lim)) {
    D.Surs[0] = 1;
    D.NbSurs = 1;
    D.NbDoutes = 0;
    D.Lim = lim;
  }
  // A top-level start known, for this limit or a lower one: the known
  // starts are passed one step each, from the last one subtree by subtree.
  int k = -1;
  if (D.NbSurs > 0 && lim >= D.Lim) {
    if (i == 1) {
      k = 0;
    } else {
      const int32_t* const s = std::lower_bound(D.Surs, D.Surs + D.NbSurs, i);
      if (s != D.Surs + D.NbSurs && *s == i) k = static_cast<int>(s - D.Surs);
    }
  }
  const TNoeud* p = base + (i - 1);
  bool noter = false;  // each sibling passed ends at the next start
  if (k >= 0) {
    if (D.NbDoutes > 0 && lim == D.Lim) Reparer();
    for (; k + 1 < D.NbSurs; ++k) {
      const TNoeud& n = base[D.Surs[k] - 1];
      if (n.Feuille != 0 || static_cast<unsigned char>(n.Digit) >= y) {
        i = D.Surs[k];
        return true;
      }
      dernier = n.Digit;
    }
    // The last start known: from here on, each subtree passed is noted.
    p = base + (D.Surs[k] - 1);
    noter = lim == D.Lim;
  }
  // One sibling at a time.
  for (;;) {
    if (p == fin) return false;
    if (p->Feuille != 0 || static_cast<unsigned char>(p->Digit) >= y) {
      i = static_cast<int>(p - base) + 1;
      return true;
    }
    if (lim <= 1) return false;
    dernier = p->Digit;
    p = FinSousArbrePlat(p + 1, fin, l);
    if (p == nullptr) return false;
    noter = noter && D.NbSurs < TDebuts::Max;
    if (noter) NoterDebut(static_cast<int>(p - base) + 1);
  }
}

void TCellulesImage::Douter(int borne) {
  TDebuts& D = debuts_;
  if (D.NbSurs == 0 || D.Surs[D.NbSurs - 1] <= borne) return;  // a change past the starts known
  const int k = static_cast<int>(std::upper_bound(D.Surs, D.Surs + D.NbSurs, borne) - D.Surs);
  // A start at borne stays (the cells before it are unchanged), and may
  // be moved too; it alone is not worth a search.
  const int m = k > 0 && D.Surs[k - 1] == borne ? k - 1 : k;
  if (D.NbDoutes == 0 && k < D.NbSurs) {
    // The first change since the starts were sure: those it may move are
    // kept aside, the cells as yet unchanged.
    D.NbDoutes = D.NbSurs - m;
    std::copy(D.Surs + m, D.Surs + D.NbSurs, D.Doutes);
    D.Haut = INT32_MIN;
    D.Decalage = 0;
    D.Fin = INT32_MAX;
  }
  D.NbSurs = k;
}

void TCellulesImage::ChangementCellule(int i) {
  TDebuts& D = debuts_;
  if (D.NbDoutes == 0 && (D.NbSurs == 0 || D.Surs[D.NbSurs - 1] <= i)) return;
  Douter(i);
  if (D.NbDoutes == 0) return;
  D.Haut = std::max<int64_t>(D.Haut, i);
}

void TCellulesImage::ChangementDeplacement(int Premier, int Dernier, int Decalage) {
  // After the move, as memmove leaves the cells:
  //  Decalage > 0: cells below Premier as they were, Premier..Premier+d-1
  //    as they were too (now repeated), j in Premier+d..Dernier+d the cell
  //    that was at j - d;
  //  Decalage < 0: cells below Premier-d as they were, j in
  //    Premier-d..Dernier-d the cell that was at j + d, those above as they
  //    were.
  // The window grows over the cells no longer where a single shift puts
  // them; the shift and its end follow the moved range.
  const int d = Decalage > 0 ? Decalage : -Decalage;
  Douter(Decalage > 0 ? Premier : Premier - d);
  TDebuts& D = debuts_;
  if (D.NbDoutes == 0) return;
  if (Decalage > 0) {
    D.Haut = std::max<int64_t>(D.Haut + d, Premier + d - 1);
    D.Fin = std::min<int64_t>(D.Fin + d, Dernier + d);
  } else {
    D.Haut = std::max<int64_t>(D.Haut - d, Premier - d - 1);
    D.Fin = std::min<int64_t>(D.Fin - d, Dernier - d);
  }
  D.Decalage += Decalage;
}

void TCellulesImage::Reparer() const {
  // From the last sure start, the subtrees one by one past the window.
  TDebuts& D = debuts_;
  while (D.NbDoutes > 0 && D.NbSurs < TDebuts::Max) {
    int j = D.Surs[D.NbSurs - 1];
    if (j > stockees_ || cellules_[static_cast<size_t>(j - 1)].Feuille != 0 || D.Lim <= 1) break;
    ++j;
    if (!PasserPlat(j, D.Lim - 1)) break;
    NoterDebut(j);
  }
  D.NbDoutes = 0;
}

void TCellulesImage::NoterDebut(int debut) const {
  TDebuts& D = debuts_;
  assert(D.NbSurs < TDebuts::Max);
  D.Surs[D.NbSurs++] = debut;
  if (D.NbDoutes == 0 || debut <= D.Haut) return;
  // Past the changed window: the cells from here on are old ones moved by
  // Decalage, up to Fin. If this start is an old one moved, the old ones
  // after it are starts again, as far as the moved cells reach.
  int k = static_cast<int>(std::lower_bound(D.Doutes, D.Doutes + D.NbDoutes, debut - D.Decalage) - D.Doutes);
  if (k < D.NbDoutes && D.Doutes[k] + D.Decalage == debut && debut <= D.Fin + 1) {
    for (++k; k < D.NbDoutes && D.NbSurs < TDebuts::Max; ++k) {
      const int64_t t = D.Doutes[k] + D.Decalage;
      if (t > D.Fin + 1) break;
      D.Surs[D.NbSurs++] = static_cast<int32_t>(t);
    }
  }
  D.NbDoutes = 0;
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
