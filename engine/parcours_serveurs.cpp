// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/parcours_serveurs.h"

#include <cstring>

#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/parcours.h"

namespace balsorine {

namespace {

// The steps of the walk of B's trie: a leaf naming another server enters
// it, a Nil leaf at one of the upper bounds is passed to the caller, the
// last leaf "||" ends the walk, and the stack's stops are steps of their own.
void Pas(int Serveur, const TBloc& B, std::vector<TPasServeur>& pas) {
  pas.clear();
  TParcoursPreordre w(B.Arbre.Noeuds, B.Arbre.NbNoeuds);
  while (w.Suivant()) {
    if (!w.Feuille()) continue;
    const TNoeud& nd = w.Noeud();
    if (nd.Adresse == Nil) {
      const std::string_view P = w.Chemin();
      if (P == "||") return;
      for (int k = 1; k <= B.NbIntervalles; ++k)
        if (B.intervalle[k].sup.Texte() == P) {
          TPasServeur p{TPasServeur::NilBorne};
          p.borne.Affecter(P);
          pas.push_back(p);
          break;
        }
    } else if (nd.Adresse != Serveur) {
      TPasServeur p{TPasServeur::Entrer};
      p.serveur = nd.Adresse;
      pas.push_back(p);
    }
  }
  if (w.Arret() == TParcoursPreordre::TArret::PileSaturee) pas.push_back({TPasServeur::PileSaturee});
  if (w.Arret() == TParcoursPreordre::TArret::PileVide) pas.push_back({TPasServeur::PileVide});
}

}  // namespace

namespace {

// Room for a listing: its fixed parts and numbers, then per interval and
// per key the longest bounds and keys.
size_t PlaceListe(const TBloc& B) {
  return 128 + static_cast<size_t>(B.NbIntervalles) * (2 * LongueurCle + 16) +
         static_cast<size_t>(B.NbCles) * (LongueurCle + 8);
}

void EcrireEntete(TAjoutOctets& l, int Numero, const TBloc& B) {
  static const TTexteFixe NombreDeCles("    Nombre de clés : ");
  l.FinLigne();
  l.Octets("Serveur ");
  l.Nombre(Numero);
  l.Octets(NombreDeCles.Octets());
  l.Nombre(B.NbCles);
  l.FinLigne();
  l.Octets("Intervalle(");
  l.Nombre(B.NbIntervalles, 2);
  l.Octets(") : ");
  l.FinLigne();
  for (int k = 1; k <= B.NbIntervalles; ++k) {
    l.Octets(">");
    l.Texte(B.intervalle[k].inf.Texte());
    l.Octets("  ,   <=");
    l.Texte(B.intervalle[k].sup.Texte());
    l.FinLigne();
  }
}

}  // namespace

void EnteteServeur(std::string& o, int Numero, const TBloc& B) {
  TAjoutOctets l(o, PlaceListe(B));
  EcrireEntete(l, Numero, B);
}

void ListeServeur(std::string& o, int Numero, const TBloc& B) {
  TAjoutOctets l(o, PlaceListe(B));
  EcrireEntete(l, Numero, B);
  for (int k = 1; k <= B.NbCles; ++k) {
    l.Texte(B.Cles[k].Texte());
    l.Octets("  ");
    l.FinLigne();
  }
  l.FinLigne();
}

const TServeurParcouru& ServeurParcouru(int s) {
  TParcoursServeurs& P = Etat.ParcoursServeurs;
  TFichierBlocs& F = Etat.FichierBlocs;
  const auto i = static_cast<size_t>(s);
  auto chargee = [&] { return F.fd >= 0 && s >= 0 && i < F.copie.size() && F.copie[i].charge; };
  // The common case first, in a few tests: a walk asks every server it
  // passes, and most have not changed since the walk before.
  if (chargee() && i < P.Serveurs.size()) {
    const TServeurParcouru& m = P.Serveurs[i];
    if (m.valide && F.copie[i].version == m.version) return m;
  }
  if (!chargee()) LireBloc(s, P.Tampon);
  if (i >= P.Serveurs.size()) P.Serveurs.resize(i + 1);
  TServeurParcouru& m = P.Serveurs[i];
  if (m.valide && chargee() && F.copie[i].version == m.version) return m;
  TBloc& B = P.Tampon;
  LireBloc(s, B);
  m.valide = chargee();
  if (m.valide) m.version = F.copie[i].version;
  m.liste.clear();
  ListeServeur(m.liste, s, B);
  m.generation = ++P.DerniereGeneration;
  m.NbCles = B.NbCles;
  m.inf = B.intervalle[1].inf;
  m.sup = B.intervalle[1].sup;
  Pas(s, B, m.pas);
  return m;
}

void PartitionRompue(TFichierEcriture& f, int Serveur, std::string_view Max, std::string_view inf) {
  f.Ligne("!!!! PROBLEME !!!! ");
  f.Ligne("ERREUR sur PARTITION !!! ", " Serveur : ", Serveur);
  f.Ecrire(" max =", Max);
  f.Ecrire(" Bloc.intervalle[1].inf =", inf);
  f.FermerSansErreur();
  Arreter({.TexteBoite = "ERREUR sur partition !!!"});
}

void ControlerSuite(TFichierEcriture& f, std::vector<bool>& Vus, int Serveur, bool ControlerDebut,
                    std::string_view inf, std::string_view Max) {
  const auto k = static_cast<size_t>(Serveur);
  if (k >= Vus.size()) Vus.resize(k + 1, false);
  if (Vus[k] || (ControlerDebut && inf != Max)) PartitionRompue(f, Serveur, Max, inf);
  Vus[k] = true;
}

bool ParcourirServeurs(int Serveur, TVisiteServeurs& visite) {
  using TPassage = TVisiteServeurs::TPassage;
  TParcoursServeurs& P = Etat.ParcoursServeurs;
  // Walks do not nest (a caller's visit starts none); one ended by a fatal
  // stop or an error leaves its levels, dropped here.
  P.Niveaux.clear();
  ServeurParcouru(Serveur);
  P.Niveaux.push_back({Serveur, 0});
  auto finir = [&] {
    P.Niveaux.clear();
    return false;
  };
  while (!P.Niveaux.empty()) {
    TParcoursServeurs::TNiveau& n = P.Niveaux.back();
    const std::vector<TPasServeur>& pas = P.Serveurs[static_cast<size_t>(n.Serveur)].pas;
    if (n.k == pas.size()) {
      P.Niveaux.pop_back();
      visite.Quitter();
      continue;
    }
    const TPasServeur& p = pas[n.k++];
    switch (p.genre) {
      case TPasServeur::Entrer: {
        const int s = p.serveur;
        const TPassage passage = visite.Passer(s);
        if (passage == TPassage::Fin) return finir();
        if (passage == TPassage::Passe) break;
        if (!visite.Serveur(s, ServeurParcouru(s))) return finir();
        P.Niveaux.push_back({s, 0});
        break;
      }
      case TPasServeur::NilBorne:
        visite.NilBorne(p.borne.Texte());
        break;
      case TPasServeur::PileSaturee: {
        // The stack's own stop, with its trace line and box.
        if (!visite.AvantArret()) return finir();
        TPile pile;
        pile.Sommet = Etat.Limites.MaxPile;
        Empiler(pile, TElementPile{});
        break;
      }
      case TPasServeur::PileVide: {
        if (!visite.AvantArret()) return finir();
        TPile pile;
        InitialiserPile(pile);
        TElementPile e;
        Depiler(pile, e);
        break;
      }
    }
  }
  return true;
}

}  // namespace balsorine
