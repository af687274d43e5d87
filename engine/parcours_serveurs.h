// SPDX-License-Identifier: GPL-3.0-or-later
// The walk over the servers' tries, in ascending key order: from a server,
// its own trie is read node by node as a stack walk reads it, and each leaf
// naming another server enters that server, whose trie is walked in turn
// before the walk goes on. The partition check and the range query both
// walk this way; what they do at a server and at a Nil leaf is theirs.
//
// The walk keeps its levels on an explicit stack: a chain of hundreds of
// servers, split one from the other when the keys come in ascending order,
// does not grow the call stack. What the walk does at a server (its steps:
// enter a server, a Nil leaf at an upper bound, a stack stop) depends only on
// the server's record: it is worked out once and kept in Etat until the
// record's version in the block file's copy changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fichier_texte.h"
#include "engine/types.h"

namespace balsorine {

// One step of the walk of a server's trie.
struct TPasServeur {
  enum Genre : uint8_t { Entrer, NilBorne, PileSaturee, PileVide } genre;
  int32_t serveur = 0;  // Entrer: the server a leaf names
  TCle borne{};         // NilBorne: the leaf's bound, equal to one of the server's upper bounds
};

// A server as the walk knows it, for as long as its record's version holds.
struct TServeurParcouru {
  bool valide = false;
  uint64_t version = 0;  // of the block file's copy of the record
  std::string liste;     // the listing of ListeServeur, in Windows-1252
  uint64_t generation = 0;  // changes whenever liste does, never given twice
  int32_t NbCles = 0;
  TCle inf, sup;  // interval 1
  std::vector<TPasServeur> pas;
};

// The walk's levels and what it knows of each server (Etat.ParcoursServeurs).
struct TParcoursServeurs {
  struct TNiveau {
    int Serveur = 0;
    size_t k = 0;  // next step
  };
  std::vector<TServeurParcouru> Serveurs;  // Serveurs[s]: server s
  std::vector<TNiveau> Niveaux;
  TBloc Tampon{};  // the record read to work out a server's steps
  uint64_t DerniereGeneration = 0;
};

// What the caller does during a walk.
struct TVisiteServeurs {
  // What becomes of a server a leaf names, before the walk reads it.
  enum class TPassage { Entrer, Passe, Fin };

  virtual ~TVisiteServeurs() = default;
  // A leaf names server s: Entrer to go on as usual (Serveur, then its
  // trie), Passe when the caller took s and every server walked through it
  // itself, Fin to end the whole walk at once.
  virtual TPassage Passer(int) { return TPassage::Entrer; }
  // A leaf names another server (m: what the walk knows of it): true to walk
  // its trie in turn, false to end the whole walk at once.
  virtual bool Serveur(int Serveur, const TServeurParcouru& m) = 0;
  // A Nil leaf whose bound is one of the upper bounds of the server whose
  // trie is walked (a range that server keeps without keys).
  virtual void NilBorne(std::string_view Borne) = 0;
  // The walk returns from the trie of the last server entered (the first
  // given to ParcourirServeurs included) that it has not yet left.
  virtual void Quitter() {}
  // The walk is about to make the stack's fatal stop, whose line goes to
  // the trace: a caller holding back what it writes sends it first. False
  // ends the walk instead, with no stop.
  virtual bool AvantArret() { return true; }
};

// Walks the trie of Serveur and, through it, those of the servers it names.
// The last leaf "||" ends a server's walk. A walk that would push on a full
// stack or pop an empty one makes the stack's fatal stop. False when the
// visitor ended the walk.
bool ParcourirServeurs(int Serveur, TVisiteServeurs& visite);

// The walk's view of server s, up to date with its record (read as LireBloc
// reads it, with the same errors).
const TServeurParcouru& ServeurParcouru(int s);

// A server met by a walk in key order must begin where the range before it
// ended (Max), unless it is the first of the walk (ControlerDebut false), and
// must not have been met before: each server is named by the trie of the
// one it was split from only, so a server met twice means the tries loop and
// the walk would never end. Vus[s] records the servers met. Otherwise the
// partition is broken: PartitionRompue.
void ControlerSuite(TFichierEcriture& f, std::vector<bool>& Vus, int Serveur, bool ControlerDebut,
                    std::string_view inf, std::string_view Max);

// A broken partition: its lines in f, f closed, then the fatal stop
// "ERREUR sur partition !!!".
//   !!!! PROBLEME !!!! 
//   ERREUR sur PARTITION !!!  Serveur : 3
//    max =m|
//    Bloc.intervalle[1].inf =n|
[[noreturn]] void PartitionRompue(TFichierEcriture& f, int Serveur, std::string_view Max, std::string_view inf);

// A server as the walks list it:
//   (empty line)
//   Serveur 3    Nombre de clés : 2
//   Intervalle( 1) : 
//   >m|  ,   <=r|
//   nab  
//   pqr  
//   (empty line)
// EnteteServeur appends the first lines, up to the intervals; ListeServeur
// the whole listing. Both append the file's bytes (Windows-1252, CR LF).
void EnteteServeur(std::string& octets, int Numero, const TBloc& B);
void ListeServeur(std::string& octets, int Numero, const TBloc& B);

}  // namespace balsorine
