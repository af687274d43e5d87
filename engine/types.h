// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the engine: keys, trie nodes, tries, intervals, server
// blocks and the node stack.
//
// Arrays of the data model are indexed from 1, as the algorithms count
// them; Tab1 keeps that indexing without an unused cell.
//
// Trie invariants (a trie is a node sequence in compact preorder form):
//  1. Reading nodes 1..NbNoeuds left to right, a digit node pushes its digit;
//     a leaf stands for the keys up to its path (the digits on the stack)
//     followed by '|', and after a leaf the walk stops or pops one digit.
//  2. Leaf bounds increase strictly from left to right: a key belongs to the
//     first leaf whose bound is greater than or equal to it.
//  3. A trie holds as many leaves as digit nodes, and the stack is never
//     empty at a leaf: every leaf closes exactly one digit.
//  4. The last top-level subtree begins with the digit '|' and the last
//     leaf has the bound "||", above every key.
//  5. The initial trie is '|' 0: every key goes to server 0.
//
// Example: 'm' 0 '|' 1 sends every key up to "m|" to server 0 and every
// other key to server 1.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/limites.h"

namespace balsorine {

// Array indexed from 1 to N.
template <typename T, int N>
struct Tab1 {
  T d[N];
  T& operator[](int i) {
    assert(i >= 1 && i <= N);
    return d[i - 1];
  }
  const T& operator[](int i) const {
    assert(i >= 1 && i <= N);
    return d[i - 1];
  }
  static constexpr int Taille = N;
};

// Array indexed from 1 whose size is set at run time: the arrays whose
// size is a limit of the engine (TLimites). A new array is
// value-initialised, as a Tab1 written {} is; growing keeps the cells held
// and value-initialises the new ones.
//
// Cells may enter in the middle (Ouvrir). The array may then keep a
// reserve of free places before cell 1 (OuvrirParLeDebut): a large trie
// that grows near its start, split after split (server 0 of a descending
// study, split at its first leaf), takes its new nodes by moving the few
// cells before them instead of the many after. The cells stay one contiguous
// run from cell 1 (Donnees()), as the walks read them.
template <typename T>
class Tab1Variable {
 public:
  Tab1Variable() = default;
  explicit Tab1Variable(int n) : v_(static_cast<size_t>(n)), d_(v_.data()) {}
  Tab1Variable(const Tab1Variable& o) : v_(o.v_), avant_(o.avant_), d_(v_.data() + avant_) {}
  Tab1Variable(Tab1Variable&& o) noexcept : v_(std::move(o.v_)), avant_(o.avant_), d_(v_.data() + avant_) {
    o.Vider();
  }
  Tab1Variable& operator=(const Tab1Variable& o) {
    if (this != &o) {
      v_ = o.v_;
      avant_ = o.avant_;
      d_ = v_.data() + avant_;
    }
    return *this;
  }
  Tab1Variable& operator=(Tab1Variable&& o) noexcept {
    if (this != &o) {
      v_ = std::move(o.v_);
      avant_ = o.avant_;
      d_ = v_.data() + avant_;
      o.Vider();
    }
    return *this;
  }
  ~Tab1Variable() = default;

  T& operator[](int i) {
    assert(i >= 1 && i <= Taille());
    return d_[i - 1];
  }
  const T& operator[](int i) const {
    assert(i >= 1 && i <= Taille());
    return d_[i - 1];
  }
  int Taille() const { return static_cast<int>(v_.size() - avant_); }
  T* Donnees() { return d_; }
  const T* Donnees() const { return d_; }
  // Exactly n cells.
  void Redimensionner(int n) {
    v_.resize(avant_ + static_cast<size_t>(n));
    d_ = v_.data() + avant_;
  }
  // At least n cells: an array that must grow doubles, so that a trie
  // growing node by node is moved a logarithmic number of times.
  void Assurer(int n) {
    if (n > Taille()) Redimensionner(n > 2 * Taille() ? n : 2 * Taille());
  }
  // The free places kept before cell 1.
  int Reserve() const { return static_cast<int>(avant_); }

  // Cells Depuis..n move up Decalage places, from the last down, leaving
  // Depuis..Depuis+Decalage-1 for new cells (they hold what they held).
  // The array holds n + Decalage cells at least.
  void Ouvrir(int Depuis, int n, int Decalage) {
    assert(Depuis >= 1 && Decalage >= 0 && n + Decalage <= Taille());
    if (n < Depuis) return;
    std::copy_backward(d_ + Depuis - 1, d_ + n, d_ + n + Decalage);
  }
  // The same cells 1..n + Decalage, but when many cells lie from Depuis to
  // n and fewer before Depuis, cells 1..Depuis-1 move down Decalage places
  // into the reserve instead. A reserve too small is made anew first:
  // cells 1..n move to the middle of the free room, in the place held when
  // it is twice what they need, else in a new one twice that size. The
  // cells after n + Decalage are then not what they were.
  void OuvrirParLeDebut(int Depuis, int n, int Decalage) {
    assert(Depuis >= 1 && Decalage >= 0 && n + Decalage <= Taille());
    constexpr int PeuDeCellules = 64;  // moved at once, whatever their side
    const int apres = n - Depuis + 1;
    if (apres <= PeuDeCellules || Depuis - 1 >= apres) return Ouvrir(Depuis, n, Decalage);
    const auto decalage = static_cast<size_t>(Decalage);
    if (avant_ < decalage) {
      const size_t utiles = static_cast<size_t>(n) + decalage;
      const size_t taille = std::max(v_.size(), 2 * utiles + decalage);
      const size_t reserve = (taille - utiles) / 2;  // at least Decalage
      if (taille == v_.size()) {
        T* const vers = v_.data() + reserve;
        if (vers < d_)
          std::copy(d_, d_ + n, vers);
        else
          std::copy_backward(d_, d_ + n, vers + n);
      } else {
        std::vector<T> v(taille);
        std::copy(d_, d_ + n, v.begin() + static_cast<std::ptrdiff_t>(reserve));
        v_.swap(v);
      }
      avant_ = reserve;
      d_ = v_.data() + avant_;
    }
    avant_ -= decalage;
    T* const d = v_.data() + avant_;
    std::copy(d + Decalage, d + Decalage + Depuis - 1, d);
    d_ = d;
  }

 private:
  void Vider() {
    v_.clear();
    avant_ = 0;
    d_ = v_.data();
  }

  std::vector<T> v_;
  size_t avant_ = 0;  // free places before cell 1
  T* d_ = nullptr;    // cell 1
};

// A key held in a fixed-size field: a length byte and 7 characters.
// Storing a longer string keeps its first 7 characters.
struct TCle {
  uint8_t Longueur = 0;
  char Car[LongueurCle] = {};

  std::string_view Texte() const { return std::string_view(Car, Longueur); }
  std::string Chaine() const { return std::string(Texte()); }
  void Affecter(std::string_view s) {
    Longueur = static_cast<uint8_t>(s.size() < LongueurCle ? s.size() : LongueurCle);
    for (int i = 0; i < Longueur; ++i) Car[i] = s[i];
  }
};

struct TNoeud {
  uint8_t Feuille = 0;  // 0 digit node, 1 leaf
  char Digit = 0;       // meaningful in a digit node
  int32_t Adresse = 0;  // meaningful in a leaf: a server, or Nil

  bool EstFeuille() const { return Feuille != 0; }
};

inline TNoeud NoeudDigit(char c) { return TNoeud{0, c, 0}; }
inline TNoeud NoeudFeuille(int32_t adresse) { return TNoeud{1, 0, adresse}; }

// The nodes of a trie: as many cells as the limit MaxNoeuds in the default
// set; in other sets the cells grow with the nodes held (Assurer).
using TNoeuds = Tab1Variable<TNoeud>;

struct TArbre {
  TNoeuds Noeuds{MaxNoeuds};
  int32_t NbNoeuds = 0;
};

// A key k lies in the interval when inf < k <= sup.
struct TIntervalle {
  TCle inf;
  TCle sup;
};

// A server's block: its bucket, its intervals and its trie. A block made
// here has the default set's sizes; the engine's own blocks are sized to
// the limits in force (DimensionnerBloc).
struct TBloc {
  Tab1Variable<TCle> Cles{CapaciteCase};
  int32_t NbCles = 0;
  int32_t NbIntervalles = 0;
  Tab1Variable<TIntervalle> intervalle{MaxIntervalles};
  TArbre Arbre;
};

struct TElementPile {
  char Digit = 0;
  int32_t Indice = 0;
};

struct TPile {
  int32_t Sommet = 0;
  Tab1<TElementPile, PlafondPile> Elements{};
};

// True when node i is a digit node.
inline bool EstDigit(const TNoeuds& Noeuds, int i) { return Noeuds[i].Feuille == 0; }

// Sizes the bucket and the intervals of B to the limits, and its nodes to
// at least the default set's (the nodes grow as a split needs them).
void DimensionnerBloc(TBloc& B, const TLimites& L);

// Sets the trie to the two nodes '|' Serveur: the initial trie (server 0),
// or the trie a new server starts with. The other nodes are left as they are.
void ImageInitiale(TArbre& T, int32_t Serveur = 0);

// True when the key lies in (inf, sup], compared byte by byte.
inline bool DansIntervalle(const TIntervalle& I, std::string_view Cle) {
  return I.inf.Texte() < Cle && Cle <= I.sup.Texte();
}

}  // namespace balsorine
