// SPDX-License-Identifier: GPL-3.0-or-later
// What the view of the road of one key draws, decided without any widget:
//
// - the message chart: one lane for the client, one per server the road
//   visits (in the order it meets them), and a lane for all the servers
//   when a multicast is made; one step per sentence of the road, each an
//   arrow between two lanes or a note on one lane:
//
//     event      step                          from -> to
//     image      note "« m| » -> 3"            client
//     aller      arrow "« mzk » hors de ..."   client -> server
//     algo_a     arrow "A : 4 noeuds"          server -> client
//     impasse    arrow "impasse : à tous"      client -> all servers
//     nil        arrow "Nil : à tous"          client -> all servers
//     multicast  arrow "répond ]m|, r|]"       server found -> client
//     algo_b     arrow "B : « r » +2"          server found -> client
//     recherche  note "trouvée" / "absente"    server
//
//   Step i is sentence i of the road (the console's numbering).
//
// - the client's image as a tree: leaves in key order on slots 0, 1, ...,
//   each digit node above the middle of its children, under one root; the
//   nodes of the image after that the correction added or changed, and
//   the nodes of the image before that it removed or changed, marked by
//   comparing the two images node by node (a digit node is known by its
//   path, a leaf by its bound).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"
#include "runs/chemin.h"

namespace balsorine {

enum class TGenreCouloir { Client, Serveur, TousLesServeurs };

struct TCouloir {
  TGenreCouloir Genre = TGenreCouloir::Client;
  int Numero = 0;  // the client, the server; -1 for all the servers
  std::string Titre;
};

enum class TGenreEtape { Note, Aller, ReponseA, Diffusion, Reponse, AlgoB };

struct TEtapeChemin {
  int Numero = 0;  // 1.., the number of its sentence
  TGenreEtape Genre = TGenreEtape::Note;
  TTypeEvenement Type = TTypeEvenement::Image;
  int De = 0, Vers = 0;  // lanes; equal for a note
  std::string Libelle;   // short, drawn on the arrow or in the note
  std::string Phrase;    // "3. Algorithme A : ..."
  bool EstFleche() const { return Genre != TGenreEtape::Note; }
};

struct TDiagrammeChemin {
  std::vector<TCouloir> Couloirs;  // [0] the client
  std::vector<TEtapeChemin> Etapes;
  // The server responsible for the key: the one the road's last event
  // names (-1 for a road without events).
  int Responsable = -1;

  // dernierServeur: the highest server number, for the title of the lane
  // of all the servers.
  static TDiagrammeChemin Construire(const TChemin& chemin, int client, int dernierServeur);
  int NbFleches() const;
  // The servers of the lanes, in their order.
  std::vector<int> Serveurs() const;
  // The lane of a server, or -1.
  int CouloirServeur(int serveur) const;
};

enum class TMarque { Aucune, Ajoute, Modifie, Disparu };

struct TNoeudPlace {
  int Indice = 0;  // in the image (1..NbNoeuds); 0 for the root
  bool Feuille = false;
  char Digit = 0;
  int Adresse = 0;
  int Parent = -1;  // in TArbrePlace::Noeuds; -1 for the root
  double X = 0;     // in leaf slots
  int Profondeur = 0;
  std::string Chemin;  // a digit node's path, a leaf's bound
  TMarque Marque = TMarque::Aucune;
  bool Cle = false;  // the leaf that covers the key
};

struct TArbrePlace {
  std::vector<TNoeudPlace> Noeuds;  // [0] the root, then the nodes in order
  int NbFeuilles = 0;
  int Profondeur = 0;

  static TArbrePlace Placer(const TArbre& arbre);
  // The leaf whose range holds the key: the first whose bound is not
  // below it.
  void MarquerCle(std::string_view cle);
  int Nombre(TMarque m) const;
  // The first node with a mark, else the key's leaf, else the root.
  const TNoeudPlace& Remarquable() const;
};

// Marks the nodes of apres that are new or whose leaf names another server
// (Ajoute, Modifie), and those of avant that are gone or whose leaf changes
// (Disparu, Modifie).
void MarquerChangements(TArbrePlace& avant, TArbrePlace& apres);

}  // namespace balsorine
