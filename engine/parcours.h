// SPDX-License-Identifier: GPL-3.0-or-later
// The node stack, the path string, the preorder walk of a trie and the
// walk to the leaf of a key.
//
// ParcoursArbre walks a trie in compact preorder form (see types.h) to the
// leaf that covers a key, keeping the digits of the current path on the
// global stack Etat.Pile:
//
//   nodes  'm' 0 '|' 1        key "zz": push 'm'(1), leaf 2 bound "m|" < "zz",
//          1   2  3  4        CheminInf := "m|", pop; push '|'(3), leaf 4
//                             bound "||" >= "zz": IndM 4, IndD 3, CheminSup "||".
//
// Results: IndM the leaf, IndD the node index of the bottom digit on the
// stack (root of the top-level subtree holding the leaf), CheminSup the
// leaf's bound, CheminInf the bound of the leaf passed just before ("_" for
// the first leaf). The key lies in (CheminInf, CheminSup].
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/image.h"
#include "engine/types.h"

namespace balsorine {

// The stack depth of the limits in force (Etat.Limites.MaxPile).
int MaxPileEnVigueur();

void InitialiserPile(TPile& P);
bool PileVide(const TPile& P);
bool PilePleine(const TPile& P);
// The stack's two fatal stops: a push on a full stack (" Pile saturée" in
// the trace, "Pile saturé" in the box), a pop of an empty one (" Pile vide",
// "Pile vide").
[[noreturn]] void ArretPileSaturee();
[[noreturn]] void ArretPileVide();
// ArretPileSaturee on a full stack.
void Empiler(TPile& P, TElementPile E);
// ArretPileVide on an empty stack.
void Depiler(TPile& P, TElementPile& E);
int PremierIndice(const TPile& P);
// Digits of the stack, bottom first, followed by '|'.
std::string Chemin(const TPile& P);

// The walk of a trie in compact preorder (types.h), node by node, as the
// stack walk makes it: a digit goes onto the path, a leaf ends the path
// (its bound: the path's digits, then '|'), and the digit above a leaf is
// taken off before the next node. Two nodes stop the walk instead of being
// walked (Arret): a digit on a path of MaxPile digits (PileSaturee), and
// any node after a leaf that had no digit above it (PileVide) -- the
// stack's two fatal stops, which each caller makes or reports its own way.
//
// The cells are a server trie's flat array (TParcoursPreordre) or a client
// image's cells (TParcoursPreordreDe<TCellulesImage>).
//
//   TParcoursPreordre w(A.Noeuds, A.NbNoeuds);
//   while (w.Suivant())
//     if (w.Feuille()) ... w.Chemin() ... w.Noeud().Adresse ...
//   if (w.Arret() == TParcoursPreordre::TArret::PileSaturee) ...
template <typename TCellules>
class TParcoursPreordreDe {
 public:
  enum class TArret : uint8_t { Aucun, PileSaturee, PileVide };

  // Nodes debut..nbNoeuds of noeuds (at most its cells), from an empty
  // path: the whole trie, or the subtrees from node debut on. Paths hold
  // at most maxPile digits (the limit in force, at most PlafondPile).
  TParcoursPreordreDe(const TCellules& noeuds, int nbNoeuds, int debut = 1, int maxPile = MaxPileEnVigueur())
      : noeuds_(noeuds), nb_(nbNoeuds), i_(debut - 1), maxPile_(maxPile) {}

  // Moves to the next node; false after the last one or at a stop.
  bool Suivant() {
    if (feuille_) {
      if (profondeur_ == 0) {
        arret_ = TArret::PileVide;
        return false;
      }
      --profondeur_;
    }
    if (i_ >= nb_) return false;
    const TNoeud& n = noeuds_[++i_];
    feuille_ = n.EstFeuille();
    if (feuille_) {
      chemin_[profondeur_] = Barre;
      return true;
    }
    if (profondeur_ == maxPile_) {
      arret_ = TArret::PileSaturee;
      feuille_ = false;
      return false;
    }
    chemin_[profondeur_] = n.Digit;
    indices_[profondeur_] = i_;
    ++profondeur_;
    return true;
  }

  int Indice() const { return i_; }
  const TNoeud& Noeud() const { return noeuds_[i_]; }
  bool Feuille() const { return feuille_; }
  // Digits on the path: a digit's own included, a leaf's bound without '|'.
  int Profondeur() const { return profondeur_; }
  // A leaf's bound (the digits, then '|'); a digit's path, itself last.
  std::string_view Chemin() const {
    return std::string_view(chemin_, static_cast<size_t>(profondeur_) + (feuille_ ? 1 : 0));
  }
  // The node of the path's digit k, 1..Profondeur().
  int IndiceDigit(int k) const { return indices_[k - 1]; }
  TArret Arret() const { return arret_; }

 private:
  const TCellules& noeuds_;
  const int nb_;
  int i_;
  int profondeur_ = 0;
  bool feuille_ = false;
  TArret arret_ = TArret::Aucun;
  const int maxPile_;
  char chemin_[PlafondPile + 1];
  int indices_[PlafondPile];
};

using TParcoursPreordre = TParcoursPreordreDe<TNoeuds>;

void ParcoursArbre(const TNoeuds& Noeuds, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                   std::string& CheminInf);
// The same walk, one node and one bound comparison at a time, as the
// results above are defined. ParcoursArbre passes whole subtrees below the
// key without comparing their bounds and falls back on this one for keys
// holding a byte at or above '|' and for the faults of a trie (a path of
// more than 10 digits, a leaf with an empty stack), so that those end as
// they always did. Both leave the same stack: Sommet and Elements[1..Sommet].
void ParcoursArbrePasAPas(const TNoeuds& Noeuds, std::string_view Cle, int& IndD, int& IndM,
                          std::string& CheminSup, std::string& CheminInf);

// The walk of a client image: the results of ParcoursArbre, the subtrees
// below the key passed with the image's top-level starts (a small image)
// or its page summaries (a large one; engine/image.h), so that keys landing
// at the far end of an image do not cross it cell by cell.
// ParcoursImagePasAPas is its plain path, one cell at a time.
void ParcoursImage(const TImage& A, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                   std::string& CheminInf);
void ParcoursImagePasAPas(const TImage& A, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                          std::string& CheminInf);

// S without its last character against C: number of leading equal positions.
void PrefixeCommun(std::string_view S, std::string_view C, int& N);
// S without its last character against C: Prefixe when S prefixes C, else
// Indice := the node index of the stack digit at the first difference.
// Reads the global stack as the last walk left it.
void DivergencePile(std::string_view S, std::string_view C, bool& Prefixe, int& Indice);

}  // namespace balsorine
