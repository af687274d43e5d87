// The node stack, the path string and the trie walk.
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

#include <string>
#include <string_view>

#include "engine/types.h"

namespace balsorine {

void InitialiserPile(TPile& P);
bool PileVide(const TPile& P);
bool PilePleine(const TPile& P);
// Fatal stop " Pile saturée" / "Pile saturé" on a full stack.
void Empiler(TPile& P, TElementPile E);
// Fatal stop " Pile vide" / "Pile vide" on an empty stack.
void Depiler(TPile& P, TElementPile& E);
int PremierIndice(const TPile& P);
// Digits of the stack, bottom first, followed by '|'.
std::string Chemin(const TPile& P);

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

// The walk of a client image: the results of ParcoursArbre. It keeps in
// A.Debuts where the top-level subtrees begin, so that the subtrees below
// the key's first character, once one walk has passed them node by node,
// are passed in one step each: keys that land at the far end of a large
// image no longer cross the whole node array.
void ParcoursImage(TArbre& A, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                   std::string& CheminInf);
// Called after a change of an image's leaf flags or node positions from
// node Depuis on (the first node changed): the starts up to Depuis stay, the
// others are found again. A change of a leaf's server or of a digit needs
// no call; a new image (ImageInitiale, a copy) brings its own starts.
void ImageChangee(TArbre& A, int Depuis);
// The same for a change confined to the top-level subtree that holds node
// Depuis (nodes of it changed, inserted or removed, possibly whole
// subtrees inserted at its place), the subtrees after it moved together by
// the change of the node count: their starts are kept, moved, and the
// starts within the changed part are found again from the nodes.
void ImageChangeeDans(TArbre& A, int Depuis);

// S without its last character against C: number of leading equal positions.
void PrefixeCommun(std::string_view S, std::string_view C, int& N);
// S without its last character against C: Prefixe when S prefixes C, else
// Indice := the node index of the stack digit at the first difference.
// Reads the global stack as the last walk left it.
void DivergencePile(std::string_view S, std::string_view C, bool& Prefixe, int& Indice);

}  // namespace balsorine
