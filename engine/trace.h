// SPDX-License-Identifier: GPL-3.0-or-later
// The two dumps of the trace file. Neither tests the Trace switch.
//
// EcrireArbre(Noeuds, N): ends the current line, then writes nodes 1..N,
// each followed by one blank (a digit node as its digit, a Nil leaf as
// "Nil", another leaf as its server), ending the line before node 100, 200,
// ... and after the last node. The initial trie gives "| 0 ".
//
// EcrireServeur(Numero, B), for server 0 after a first split on 'm':
//
//   (end of the current line)
//   Serveur 0
//   Nombre de clés : 3
//   Case : aaur  aygr  ayyihi  
//   Arbre  : m 0 | 1 
//   Nombre d'intervalles : 1
//   Intervalle : >_______  ,   <=m|
#pragma once

#include <charconv>
#include <cstddef>
#include <cstring>

#include "engine/fichier_texte.h"
#include "engine/image.h"
#include "engine/types.h"

namespace balsorine {

// A node's text in the dumps and trace lines: a digit node as its digit, a
// Nil leaf as "Nil", another leaf as its server. Written at p (room for
// LongueurTexteNoeud bytes); returns the byte count. A digit is one byte, and
// one byte alone is its own Windows-1252 byte: the text goes to a file as it
// is.
constexpr size_t LongueurTexteNoeud = 11;
inline size_t TexteNoeud(const TNoeud& n, char* p) {
  if (!n.EstFeuille()) {
    *p = n.Digit;
    return 1;
  }
  if (n.Adresse == Nil) {
    std::memcpy(p, "Nil", 3);
    return 3;
  }
  // LongueurTexteNoeud holds the longest address; EcrireNombreEn wants 20
  // places only for the numbers it does not copy from its table.
  if (n.Adresse >= 0 && n.Adresse < NbPetitsNombres) return static_cast<size_t>(EcrireNombreEn(p, n.Adresse) - p);
  return static_cast<size_t>(std::to_chars(p, p + LongueurTexteNoeud, n.Adresse).ptr - p);
}

void EcrireArbre(const TNoeuds& Noeuds, int N);
void EcrireArbre(const TCellulesImage& Noeuds, int N);
void EcrireServeur(int Numero, const TBloc& B);

// The same dumps into any text file.
void EcrireArbre(TFichierEcriture& f, const TNoeuds& Noeuds, int N);
void EcrireArbre(TFichierEcriture& f, const TCellulesImage& Noeuds, int N);
void EcrireServeur(TFichierEcriture& f, int Numero, const TBloc& B);

}  // namespace balsorine
