// SPDX-License-Identifier: GPL-3.0-or-later
// A client's image: the cells of its trie, held flat while the image is
// small and in pages beyond, with a summary tree over the pages, so that a
// walk passes a large subtree and a correction opens or closes room in a
// time that grows with the logarithm of the image, not with its size.
//
// The cells behave exactly as the flat node array of a server trie (TNoeuds):
// cells 1..Taille(), value-initialised when they appear, and Deplacer moves a
// range as memmove does, each vacated cell keeping its former content. The
// algorithms read those leftovers (a cell past the node count, the other
// field of a reused cell), so the image keeps them too.
//
//   cells   1 ........................ Stockees() ............ Taille()
//           |<----- held flat or in pages ------->|<-- zeros -->|
//
// Flat (at most PlafondPlat() cells held): one array, moved by memmove. A
// walk passes a subtree cell by cell, and the top-level subtrees with the
// starts it found (TDebuts): the cell after each top-level subtree, as far
// as walks have passed them.
//
//   cells   'a' 'b'  0   0  'c'  1  '|'  2        starts 1, 5, 7
//            1   2   3   4   5   6   7   8
//
// A change of a cell's kind, or a move, makes the starts after it doubtful:
// those before the change stay; those after it are kept aside with the
// shift the moves gave them and the changed window, and taken back when a
// walk passing the changed subtrees one by one lands on one of them past
// the window (the cells from there on are the old ones, moved).
//
// Paged (more cells): 256-cell pages of 16-cell blocks.
//
//   pages_  [ p0: 1..nb0 ][ p1 ][ p2 ] ... [ pP-1 ]     each 1..TaillePage cells
//
//   arbre_                 r(p0..p3)                    a segment tree over
//                 r(p0..p1)         r(p2..p3)           the pages: leaf S + p
//              r(p0)    r(p1)    r(p2)    r(p3)         is page p's summary
//
// Summary of a run of cells, each counting +1 for a digit and -1 for a
// leaf: Nb cells, Somme of the counts, Min and Max of the running sums after
// each cell. A subtree rooted at a digit ends at the first cell after it
// where the running sum from that cell reaches -1; a walk may not hold more
// than MaxPile digits, i.e. the running sum must stay below the room left.
// Passer finds that cell by scanning the page it is in, then asking the
// tree for the first page where the running sum can cross either limit.
//
// Invariants:
//  0. plat_: cellules_ holds cells 1..Stockees() and pages_ is empty;
//     otherwise cellules_ is empty and the cells are in pages_.
//  1. Every page holds 1..TaillePage cells; the pages in order are cells
//     1..Stockees(). Cells Stockees()+1..Taille() are zeros ({0, 0, 0}).
//  2. arbre_[S + p] is the summary of page p for p < pages_.size(), empty
//     beyond; each inner node combines its two children; S is a power of two
//     >= the page count. The pages listed in sales_ (Sale) wait for their
//     summaries: until the next search only the counts are kept above them.
//  3. The reading cache (cachePage_, cacheDebut_) names a page and the index
//     of its first cell, or cachePage_ < 0.
//  4. (flat) debuts_.Surs[0..NbSurs-1] are top-level starts of the cells as
//     they are, increasing, from 1; debuts_.Doutes are starts of the cells
//     as they were before the changes described by the window and shift.
//
// Costs, paged: reading the next cell O(1), any cell O(log P); Fixer
// O(log P); Deplacer of d cells O(d + TaillePage + log P) (the pages between
// the moved range's ends are not touched), plus the rebuild of the tree,
// O(P), when a page splits or goes, which happens once per TaillePage / 2
// cells added or removed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/types.h"

namespace balsorine {

// The pass of a subtree over flat cells (an image's, or a server trie's), from the cell after its digit (p)
// to the cell after the leaf that closes it; nullptr when a path would pass
// l digits below the digit's parent or the cells (up to fin) end first.
inline const TNoeud* FinSousArbrePlat(const TNoeud* p, const TNoeud* const fin, unsigned l) {
  // r is the depth below the digit's parent, 1..l inside the subtree: 0
  // when the leaf closing the digit is passed, l + 1 when a path would
  // exceed the limit; one unsigned comparison tells both apart from inside.
  unsigned r = 1;
  auto dedans = [&](const TNoeud& nd) {
    r += nd.Feuille != 0 ? ~0u : 1u;
    return r - 1 < l;
  };
  // Four cells at a time while four are left, then one at a time.
  for (;;) {
    if (fin - p >= 4) {
      if (!dedans(p[0])) { p += 1; break; }
      if (!dedans(p[1])) { p += 2; break; }
      if (!dedans(p[2])) { p += 3; break; }
      if (!dedans(p[3])) { p += 4; break; }
      p += 4;
      continue;
    }
    if (p == fin) return nullptr;
    if (!dedans(*p++)) break;
  }
  return r == 0 ? p : nullptr;
}


class TCellulesImage {
 public:
  static constexpr int TaillePage = 256;
  // The most cells an image holds flat unless told otherwise: beyond, the
  // moves and walks of the pages cost less than memmove and cell scans.
  static constexpr int PlafondPlatDefaut = 4096;

  TCellulesImage() = default;
  explicit TCellulesImage(int n) : taille_(n) {}
  TCellulesImage(const TCellulesImage& autre);
  TCellulesImage& operator=(const TCellulesImage& autre);
  TCellulesImage(TCellulesImage&&) noexcept = default;
  TCellulesImage& operator=(TCellulesImage&&) noexcept = default;

  int Taille() const { return taille_; }
  // Cells held; those above are zeros.
  int Stockees() const { return stockees_; }
  // The most cells held flat; an image holding more is held in pages (0:
  // always in pages). Set lower or higher, the cells move at once.
  int PlafondPlat() const { return plafondPlat_; }
  void FixerPlafondPlat(int n);
  bool Plate() const { return plat_; }
  // Flat, the cells held in one array (cell i at index i - 1); else nullptr.
  const TNoeud* CellulesPlates() const { return plat_ ? cellules_.data() : nullptr; }

  const TNoeud& operator[](int i) const {
    assert(i >= 1 && i <= taille_);
    if (i > stockees_) return Zero;
    if (plat_) return cellules_[static_cast<size_t>(i - 1)];
    if (cachePage_ >= 0 && i >= cacheDebut_) {
      const int k = i - cacheDebut_;
      const TPage& p = *pages_[static_cast<size_t>(cachePage_)];
      if (k < p.Nb) return p.Cellules[k];
      // The next page: a walk reading on.
      if (k - p.Nb < Page(cachePage_ + 1).Nb) {
        cacheDebut_ += p.Nb;
        ++cachePage_;
        return pages_[static_cast<size_t>(cachePage_)]->Cellules[k - p.Nb];
      }
    }
    return Lire(i);
  }
  void Fixer(int i, const TNoeud& n) {
    if (plat_ && i <= stockees_) {
      TNoeud& c = cellules_[static_cast<size_t>(i - 1)];
      if ((c.Feuille != 0) != (n.Feuille != 0)) ChangementCellule(i);
      c = n;
      return;
    }
    FixerAilleurs(i, n);
  }
  // The server of a leaf (or the field of any cell): the summaries stay.
  void FixerAdresse(int i, int32_t adresse) {
    TNoeud n = (*this)[i];
    n.Adresse = adresse;
    Fixer(i, n);
  }

  // Exactly n cells (those above n dropped, new ones zeros).
  void Redimensionner(int n);
  // At least n cells, doubling as Tab1Variable does.
  void Assurer(int n) {
    if (n > taille_) taille_ = n > 2 * taille_ ? n : 2 * taille_;
  }
  // Cells Premier..Dernier moved by Decalage, as memmove moves them.
  void Deplacer(int Premier, int Dernier, int Decalage);

  // From cell i, the first cell after a digit: the running sum of the
  // cells from i on reaching -1 closes the digit, reaching lim saturates
  // the path. True when the digit is closed, i then the cell after the
  // closing leaf; false on a saturation or past the last cell.
  bool Passer(int& i, int lim) const;
  // From cell i, the first of a run of siblings (the walk stands on their
  // parent's level): passes each sibling whose digit is below y, to the
  // first cell before which the running sum from i is 0 again and that is
  // a leaf or a digit at or above y. True with i that cell and dernier the
  // digit of the last sibling passed (unchanged when none); false when the
  // running sum reaches lim (a path too deep) or the cells end first.
  bool PasserFreres(int& i, unsigned char y, int lim, char& dernier) const {
    return plat_ ? PasserFreresPlat(i, y, lim, dernier) : PasserFreresPages(i, y, lim, dernier);
  }

  // Every cell, 1..Taille(), into a flat array of that size.
  void CopierVers(TNoeuds& N) const;
  // Cells 1..n (at most Taille()) into a flat array of n cells.
  void CopierDebutVers(TNoeuds& N, int n) const;
  // The cells of a flat array (the zeros at its end left out of the pages).
  void CopierDepuis(const TNoeuds& N);

 private:
  // Nb cells; Somme, Min and Max of the running sums after each cell;
  // MinAvant the lowest running sum before a cell (0 before the first);
  // of the cells before which the sum is MinAvant, the highest digit
  // (MaxDigit, 256 for a leaf) and the last one's digit (Dernier).
  struct TResume {
    int32_t Nb = 0, Somme = 0, Min = 0, Max = 0, MinAvant = 0;
    int16_t MaxDigit = 0;
    char Dernier = 0;
  };
  // A page's cells in blocks of TailleBloc, each with its summary, so that
  // a pass crosses a page in a few steps too.
  static constexpr int TailleBloc = 16;
  static constexpr int BlocsParPage = TaillePage / TailleBloc;
  // A block's summary in 8 bytes (its sums lie within -16..16), so that a
  // page's block summaries take two cache lines.
  struct TResumeBloc {
    int8_t Somme = 0, Min = 0, Max = 0, MinAvant = 0;
    int16_t MaxDigit = 0;
    char Dernier = 0;
    uint8_t Nb = 0;
  };
  static TResumeBloc Reduire(const TResume& r) {
    return {static_cast<int8_t>(r.Somme), static_cast<int8_t>(r.Min), static_cast<int8_t>(r.Max),
            static_cast<int8_t>(r.MinAvant), r.MaxDigit, r.Dernier, static_cast<uint8_t>(r.Nb)};
  }
  static TResume Elargir(const TResumeBloc& b) {
    return {b.Nb, b.Somme, b.Min, b.Max, b.MinAvant, b.MaxDigit, b.Dernier};
  }
  struct TPage {
    int Nb = 0;
    bool Sale = false;  // Resume and Blocs SaleDe..SaleA not yet made for the cells held
    int16_t SaleDe = 0, SaleA = -1;
    TResume Resume;
    TResumeBloc Blocs[BlocsParPage];
    TNoeud Cellules[TaillePage];
  };
  static TResume Combiner(const TResume& a, const TResume& b) {
    if (a.Nb == 0) return b;
    if (b.Nb == 0) return a;
    TResume r{a.Nb + b.Nb, a.Somme + b.Somme, a.Min < a.Somme + b.Min ? a.Min : a.Somme + b.Min,
              a.Max > a.Somme + b.Max ? a.Max : a.Somme + b.Max, a.MinAvant, a.MaxDigit, a.Dernier};
    const int32_t bAvant = a.Somme + b.MinAvant;
    if (bAvant < a.MinAvant) {
      r.MinAvant = bAvant;
      r.MaxDigit = b.MaxDigit;
      r.Dernier = b.Dernier;
    } else if (bAvant == a.MinAvant) {
      if (b.MaxDigit > r.MaxDigit) r.MaxDigit = b.MaxDigit;
      r.Dernier = b.Dernier;
    }
    return r;
  }
  // The search shared by Passer and PasserFreres: from cell i, cell by
  // cell (F::Pas), block by block, page by page (F::Sauter passes a run
  // whose summary shows no stop in it).
  template <typename F>
  bool Chercher(int& i, F& f) const;
  static const TNoeud Zero;
  static const TPage PageVide;

  static TResume ResumeCellules(const TNoeud* c, int n);
  const TPage& Page(int p) const {
    return p < static_cast<int>(pages_.size()) ? *pages_[static_cast<size_t>(p)] : PageVide;
  }
  const TNoeud& Lire(int i) const;
  // Fixer for a cell in pages or above those held.
  void FixerAilleurs(int i, const TNoeud& n);
  // The page of cell i (1..stockees_) and the index of its first cell.
  int Localiser(int i, int& debut) const;
  // The same, from the reading cache when i lies in its page or the next.
  int Situer(int i, int& debut) const;
  // The summaries of a page: its blocks' and its own; or those of its
  // blocks marked, then its own.
  static void Resumer(TPage& p);
  static void ResumerSale(TPage& p);
  // Blocks de..a of a page changed (a past its last block: all after de).
  static void Salir(TPage& p, int de, int a) {
    p.Sale = true;
    if (de < p.SaleDe || p.SaleA < p.SaleDe) p.SaleDe = static_cast<int16_t>(de);
    if (a > p.SaleA) p.SaleA = static_cast<int16_t>(a);
  }
  // The tree above page p, from its summary.
  void MettreAJour(int p) const;
  // Page p's cells changed: its summaries are made again before the next
  // search (Rafraichir), its cell count above it now.
  void Marquer(int p, int delta, int de, int a);
  void Rafraichir() const;
  void Reconstruire();
  // Zeros held in pages up to cell n.
  void Materialiser(int n);
  // The cells of src (k of them) put before cell pos (1..stockees_ + 1).
  void Inserer(int pos, const TNoeud* src, int k);
  // Cells pos..pos + k - 1 (at most stockees_) taken out.
  void Supprimer(int pos, int k);
  // Cells a..b, read out (before a change that moves them).
  std::vector<TNoeud> Extraire(int a, int b) const;
  // From flat cells to pages, and back.
  void Paginer();
  void Aplatir();

  // The flat layout's walks: a subtree cell by cell; siblings one by one,
  // the top-level ones with the starts known.
  bool PasserPlat(int& i, int lim) const;
  bool PasserFreresPlat(int& i, unsigned char y, int lim, char& dernier) const;
  bool PasserFreresPages(int& i, unsigned char y, int lim, char& dernier) const;

  // Top-level starts of flat cells (see the head of this file). Surs are
  // starts of the cells as they are, found by walks passing subtrees with
  // paths of fewer than Lim digits. Doutes were starts before the changes
  // since: cell j in (Haut, Fin] is the one that was at j - Decalage.
  struct TDebuts {
    static constexpr int Max = 64;
    int32_t Surs[Max] = {};
    int32_t Doutes[Max] = {};
    int NbSurs = 0, NbDoutes = 0;
    int Lim = 0;
    int64_t Haut = 0, Decalage = 0, Fin = 0;
  };
  // The changes of flat cells, for the starts: cell i's kind changed;
  // cells Premier..Dernier moved by Decalage.
  void ChangementCellule(int i);
  void ChangementDeplacement(int Premier, int Dernier, int Decalage);
  // The starts above borne become doubtful (before a change from borne on).
  void Douter(int borne);
  // A walk found the start after the last sure one.
  void NoterDebut(int debut) const;
  // The starts after a change found again: the changed subtrees passed one
  // by one, up to a doubtful start moved, or the doubts dropped.
  void Reparer() const;

  bool plat_ = true;
  int plafondPlat_ = PlafondPlatDefaut;
  std::vector<TNoeud> cellules_;  // flat: cells 1..stockees_
  mutable TDebuts debuts_;
  std::vector<std::unique_ptr<TPage>> pages_;
  // The summaries are made when a search needs them: arbre_'s counts (Nb)
  // are always those of the pages, its other fields those of the pages
  // not listed in sales_.
  mutable std::vector<TResume> arbre_;
  mutable std::vector<int> sales_;
  int feuilles_ = 0;  // S
  int stockees_ = 0;
  int taille_ = 0;
  mutable int cachePage_ = -1;
  mutable int cacheDebut_ = 0;
};

// A client's image: its cells and its node count. It reads as a trie
// (TArbre, by a copy) for everything that shows, checks or dumps it.
struct TImage {
  TCellulesImage Noeuds{MaxNoeuds};
  int32_t NbNoeuds = 0;

  TImage() = default;
  TImage(const TArbre& A) { *this = A; }  // NOLINT: an image is set from a trie
  TImage& operator=(const TArbre& A);
  operator TArbre() const;  // NOLINT: and read as one
  TArbre Arbre() const { return *this; }
};

// True when cell i of the image is a digit node.
inline bool EstDigit(const TCellulesImage& Noeuds, int i) { return Noeuds[i].Feuille == 0; }

// Sets the image to the two nodes '|' Serveur, leaving the other cells.
void ImageInitiale(TImage& T, int32_t Serveur = 0);

}  // namespace balsorine
