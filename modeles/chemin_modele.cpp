// SPDX-License-Identifier: GPL-3.0-or-later
#include "modeles/chemin_modele.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/parcours.h"

namespace balsorine {

namespace {

// Turns the events of one key's addressing into a lane diagram, and lays out a client's trie as a
// tree that can be drawn. For the diagram, Construire passes each event that has a sentence to
// Constructeur, which opens lanes on first use and appends numbered steps that refer to lanes by
// index. For the tree, Placer walks the trie once in preorder, then gives each parent its column
// from its children. MarquerCle and MarquerChangements work on trees already placed, and Nombre
// and Remarquable read the marks they leave.
class Constructeur {
 public:
  Constructeur(TDiagrammeChemin& d, int client, int dernierServeur) : d_(d), dernier_(dernierServeur) {
    d_.Couloirs.push_back({TGenreCouloir::Client, client, "Client " + TexteEntier(client)});
  }

  // Returns the server's lane, creating it at its first mention, so server lanes stand in order of
  // first appearance. The client's lane stays at 0, since insertions happen after it.
  int Serveur(int s) {
    const int c = d_.CouloirServeur(s);
    if (c >= 0) return c;
    // The lane of all the servers stays the last one.
    const auto fin = tous_ >= 0 ? d_.Couloirs.begin() + tous_ : d_.Couloirs.end();
    // Taken before the insertion, which may invalidate the iterator.
    const int place = static_cast<int>(fin - d_.Couloirs.begin());
    d_.Couloirs.insert(fin, {TGenreCouloir::Serveur, s, "Serveur " + TexteEntier(s)});
    if (tous_ >= 0) ++tous_;
    // Steps hold lane indexes, so those at or past the insertion point must follow the shift. With
    // lanes client 0, server 1 and all servers 2, a new server takes 2, the common lane becomes 3,
    // and an earlier broadcast's Vers goes from 2 to 3.
    for (TEtapeChemin& e : d_.Etapes) {
      if (e.De >= place) ++e.De;
      if (e.Vers >= place) ++e.Vers;
    }
    return place;
  }

  int Tous() {
    if (tous_ < 0) {
      tous_ = static_cast<int>(d_.Couloirs.size());
      d_.Couloirs.push_back({TGenreCouloir::TousLesServeurs, -1,
                             dernier_ > 0 ? "Tous les serveurs (0 à " + TexteEntier(dernier_) + ")" : "Tous les serveurs (0)"});
    }
    return tous_;
  }

  // The step under construction is not yet in Etapes, so Serveur cannot renumber it: a lane index
  // stored in it must come from the last call that can insert a lane.
  void Ajouter(const TEvenement& e, std::string phrase) {
    TEtapeChemin t;
    t.Numero = static_cast<int>(d_.Etapes.size()) + 1;
    t.Type = e.Type;
    t.Phrase = TexteEntier(t.Numero) + ". " + phrase;
    switch (e.Type) {
      case TTypeEvenement::Image:
        t.Libelle = EntreGuillemets(e.Chemin) + (e.Serveur == Nil ? " → Nil" : " → " + TexteEntier(e.Serveur));
        break;
      case TTypeEvenement::Aller:
        t.Genre = TGenreEtape::Aller;
        t.Vers = Serveur(e.Serveur);
        t.Libelle = EntreGuillemets(e.Cle) + (e.Oui ? " ? couverte" : " ? hors de " + TexteIntervalle(e.Intervalle));
        break;
      case TTypeEvenement::AlgoA:
        t.Genre = TGenreEtape::ReponseA;
        t.De = Serveur(e.Serveur);
        t.Libelle = !e.Oui          ? "A : rien de nouveau"
                    : e.Noeuds == 0 ? "A : une feuille corrigée"
                                    : "A : " + TexteEntier(e.Noeuds) + " noeuds (" + TexteEntier(e.NoeudsAvant) + " → " +
                                          TexteEntier(e.NoeudsApres) + ")";
        break;
      case TTypeEvenement::Impasse:
        // Called only for its lane. It must come before Tous, or the insertion would leave t.Vers
        // one lane short.
        Serveur(e.Serveur);
        t.Genre = TGenreEtape::Diffusion;
        t.Vers = Tous();
        t.Libelle = "impasse : à tous";
        break;
      case TTypeEvenement::Nil:
        t.Genre = TGenreEtape::Diffusion;
        t.Vers = Tous();
        t.Libelle = "Nil : à tous";
        break;
      case TTypeEvenement::Multicast:
        t.Genre = TGenreEtape::Reponse;
        t.De = Serveur(e.Serveur);
        t.Libelle = "répond " + TexteIntervalle(e.Intervalle) + (e.NumIntervalle != 1 ? " (gardé)" : "");
        break;
      case TTypeEvenement::AlgoB:
        t.Genre = TGenreEtape::AlgoB;
        t.De = Serveur(e.Serveur);
        t.Libelle = e.Noeuds == 0 ? "B : rien de nouveau" : "B : " + EntreGuillemets(e.Chemin) + " +" + TexteEntier(e.Noeuds);
        break;
      case TTypeEvenement::Recherche:
      case TTypeEvenement::Insertion:
        t.De = t.Vers = Serveur(e.Serveur);
        t.Libelle = EntreGuillemets(e.Cle) + (e.Oui ? " trouvée" : " absente");
        break;
      case TTypeEvenement::Arret:
        t.Libelle = "arrêt";
        break;
      // These kinds get no label or lane of their own; the step carries just its numbered
      // sentence.
      case TTypeEvenement::Eclatement:
      case TTypeEvenement::NouveauServeur:
        break;
    }
    d_.Etapes.push_back(std::move(t));
  }

 private:
  TDiagrammeChemin& d_;
  int dernier_;
  // Index of the common lane, -1 until the first broadcast; Serveur moves it along with each
  // insertion.
  int tous_ = -1;
};

}  // namespace

TDiagrammeChemin TDiagrammeChemin::Construire(const TChemin& chemin, int client, int dernierServeur) {
  TDiagrammeChemin d;
  Constructeur c(d, client, dernierServeur);
  // One step per sentence: the kinds a search does not make have none.
  for (const TEvenement& e : chemin.Evenements) {
    std::string phrase = PhraseEvenement(e);
    if (!phrase.empty()) c.Ajouter(e, std::move(phrase));
  }
  // The server of the last event, whatever its kind; without events the field keeps its default.
  if (!chemin.Evenements.empty()) d.Responsable = chemin.Evenements.back().Serveur;
  return d;
}

int TDiagrammeChemin::NbFleches() const {
  return static_cast<int>(std::count_if(Etapes.begin(), Etapes.end(), [](const TEtapeChemin& e) { return e.EstFleche(); }));
}

std::vector<int> TDiagrammeChemin::Serveurs() const {
  std::vector<int> s;
  for (const TCouloir& c : Couloirs)
    if (c.Genre == TGenreCouloir::Serveur) s.push_back(c.Numero);
  return s;
}

// The kind is tested as well as the number, because client 3 and server 3 carry the same Numero.
int TDiagrammeChemin::CouloirServeur(int serveur) const {
  for (size_t i = 0; i < Couloirs.size(); ++i)
    if (Couloirs[i].Genre == TGenreCouloir::Serveur && Couloirs[i].Numero == serveur) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------
// The image as a tree.

TArbrePlace TArbrePlace::Placer(const TArbre& arbre) {
  TArbrePlace t;
  // Entry 0 is a root added for the drawing, the parent of the nodes with no digit above them;
  // real nodes start at 1.
  t.Noeuds.push_back(TNoeudPlace{});
  // Node i of the trie is placed node i. A digit node's children are the
  // subtrees below it, then the leaf that closes its digit. The walk's two
  // stops (a path too deep, a node after a root leaf) end the drawing where
  // the walks of the engine end.
  std::vector<std::vector<int>> enfants(1);
  TParcoursPreordre w(arbre.Noeuds, std::clamp<int>(arbre.NbNoeuds, 0, MaxNoeuds));
  while (w.Suivant()) {
    const TNoeud& a = w.Noeud();
    TNoeudPlace p;
    p.Indice = w.Indice();
    p.Feuille = w.Feuille();
    // Digits above the node: the path's, less its own for a digit node.
    const int dessus = p.Feuille ? w.Profondeur() : w.Profondeur() - 1;
    // The walk's node index serves directly as an index into t.Noeuds, since both count from 1 in
    // the same order. A leaf below two digits has dessus 2, the second digit's node as parent, and
    // depth 3.
    p.Parent = dessus == 0 ? 0 : w.IndiceDigit(dessus);
    p.Profondeur = dessus + 1;
    p.Chemin = std::string(w.Chemin());
    if (p.Feuille) {
      p.Adresse = a.Adresse;
      // Leaves take columns 0, 1, 2 and so on in walk order.
      p.X = t.NbFeuilles++;
    } else {
      p.Digit = a.Digit;
    }
    enfants[static_cast<size_t>(p.Parent)].push_back(static_cast<int>(t.Noeuds.size()));
    // Keeps one child list per placed node, at the same index.
    enfants.emplace_back();
    t.Profondeur = std::max(t.Profondeur, p.Profondeur);
    t.Noeuds.push_back(std::move(p));
  }
  // Every parent comes before its children: place them from the last one.
  for (size_t i = t.Noeuds.size(); i-- > 0;) {
    const auto& e = enfants[i];
    // A parent is centred between its first and last child: columns 0 and 2 give 1. Leaves have no
    // children and keep their column.
    if (!e.empty()) t.Noeuds[i].X = (t.Noeuds[static_cast<size_t>(e.front())].X + t.Noeuds[static_cast<size_t>(e.back())].X) / 2;
  }
  return t;
}

// Marks the first leaf in walk order whose path is not below the key: with bounds "b" and "he",
// the key "hat" marks "he". Old marks are cleared first, so at most one leaf is marked.
void TArbrePlace::MarquerCle(std::string_view cle) {
  for (TNoeudPlace& p : Noeuds) p.Cle = false;
  for (TNoeudPlace& p : Noeuds)
    if (p.Feuille && std::string_view(p.Chemin) >= cle) {
      p.Cle = true;
      return;
    }
}

// The added root is skipped, so Noeuds must hold at least that entry, as Placer ensures.
int TArbrePlace::Nombre(TMarque m) const {
  return static_cast<int>(std::count_if(Noeuds.begin() + 1, Noeuds.end(), [m](const TNoeudPlace& p) { return p.Marque == m; }));
}

// A changed node comes before the key's leaf, and the root is the fallback. The reference points
// into Noeuds and lasts only while that vector is unchanged.
const TNoeudPlace& TArbrePlace::Remarquable() const {
  for (const TNoeudPlace& p : Noeuds)
    if (p.Marque != TMarque::Aucune) return p;
  for (const TNoeudPlace& p : Noeuds)
    if (p.Cle) return p;
  return Noeuds.front();
}

void MarquerChangements(TArbrePlace& avant, TArbrePlace& apres) {
  // A digit node by its path, a leaf by its bound, each kind apart; the
  // leaf's server beside it.
  auto nom = [](const TNoeudPlace& p) { return (p.Feuille ? 'f' : 'd') + p.Chemin; };
  auto index = [&nom](const TArbrePlace& t) {
    std::map<std::string, int> m;
    // The 0 given to a digit node is a filler; servers are compared for leaves only.
    for (size_t i = 1; i < t.Noeuds.size(); ++i) m.emplace(nom(t.Noeuds[i]), t.Noeuds[i].Feuille ? t.Noeuds[i].Adresse : 0);
    return m;
  };
  const auto a = index(avant), b = index(apres);
  auto marquer = [&nom](TArbrePlace& t, const std::map<std::string, int>& autre, TMarque absent) {
    for (size_t i = 1; i < t.Noeuds.size(); ++i) {
      TNoeudPlace& p = t.Noeuds[i];
      const auto it = autre.find(nom(p));
      // A leaf "b" that goes from server 2 to server 5 is found on both sides and becomes Modifie
      // in both trees. A name found on one side only is Disparu in the first tree or Ajoute in the
      // second.
      p.Marque = it == autre.end()                  ? absent
                 : p.Feuille && it->second != p.Adresse ? TMarque::Modifie
                                                        : TMarque::Aucune;
    }
  };
  marquer(avant, b, TMarque::Disparu);
  marquer(apres, a, TMarque::Ajoute);
}

}  // namespace balsorine
