#include "engine/verifications.h"

#include <memory>
#include <vector>

#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/parcours.h"
#include "engine/trace.h"

namespace balsorine {

void VerifierArbre(TArbre T, int N) {
  TFichierEcriture& f = Etat.FichierTrace;
  f.Ecrire("Contenu d'un Arbre :");
  TPile P;
  InitialiserPile(P);
  // The stack's digits and '|', kept beside the stack: what Chemin(P)
  // gives, without building it for every leaf.
  char chemin[MaxPile + 1];
  for (int i = 1; i <= N; ++i) {
    const TNoeud& n = T.Noeuds[i];
    if (!n.EstFeuille()) {
      Empiler(P, TElementPile{n.Digit, i});
      chemin[P.Sommet - 1] = n.Digit;
    } else {
      chemin[P.Sommet] = Barre;
      f.Ligne(std::string_view(chemin, static_cast<size_t>(P.Sommet) + 1), "-->", n.Adresse);
      TElementPile E;
      Depiler(P, E);
    }
  }
  if (PileVide(P)) return;
  f.Ligne("ERREUR sur Arbre après remplacement !!! ");
  f.Ecrire(" Arbre : ");
  EcrireArbre(T.Noeuds, N);
  FermerTraceEtArreter("ERREUR sur Arbre après remplacement !!!");
}

void VerifierDoubles(const TArbre& T, int N) {
  // The pairs are examined leaf by leaf, each against the leaves before it:
  // the first pair found is at the first leaf whose address an earlier leaf
  // already holds. Remembering the addresses seen finds it in one pass.
  static std::vector<int> vuA;  // vuA[a + 1] == generation: address a seen
  static int generation = 0;
  if (++generation == 0) {
    vuA.assign(vuA.size(), 0);
    generation = 1;
  }
  int double_ = 0;
  bool trouve = false;
  for (int i = 1; i <= N && !trouve; ++i) {
    const TNoeud& n = T.Noeuds[i];
    if (!n.EstFeuille()) continue;
    const auto k = static_cast<size_t>(static_cast<int64_t>(n.Adresse) + 1);
    if (n.Adresse < Nil) continue;  // not an address any leaf can share with a server
    if (k >= vuA.size()) vuA.resize(k + 64, 0);
    if (vuA[k] == generation) {
      trouve = true;
      double_ = n.Adresse;
    } else {
      vuA[k] = generation;
    }
  }
  if (!trouve || double_ == Nil) return;  // two Nil leaves end the scan: no fault
  TFichierEcriture& f = Etat.FichierTrace;
  f.Ligne("ERREUR sur Arbre : DOUBLES !!! ", " Serveur : ", double_);
  f.Ecrire(" Arbre : ");
  EcrireArbre(T.Noeuds, N);
  FermerTraceEtArreter("ERREUR sur Arbre : doubles !!!");
}

namespace {

// Appends the text's Windows-1252 bytes, one part at a time as a text file
// converts what it is given.
void Ajouter(std::string& o, std::string_view texte) { VersCp1252(texte, o); }
void Ajouter(std::string& o, long long n) { o += Entier(n, 0); }

}  // namespace

void ListeServeur(std::string& o, int Numero, const TBloc& B) {
  o += "\r\n";
  Ajouter(o, "Serveur ");
  Ajouter(o, Numero);
  Ajouter(o, "    Nombre de clés : ");
  Ajouter(o, B.NbCles);
  o += "\r\n";
  Ajouter(o, "Intervalle(");
  Ajouter(o, Entier(B.NbIntervalles, 2));
  Ajouter(o, ") : ");
  o += "\r\n";
  for (int k = 1; k <= B.NbIntervalles; ++k) {
    Ajouter(o, ">");
    Ajouter(o, B.intervalle[k].inf.Texte());
    Ajouter(o, "  ,   <=");
    Ajouter(o, B.intervalle[k].sup.Texte());
    o += "\r\n";
  }
  for (int k = 1; k <= B.NbCles; ++k) {
    Ajouter(o, B.Cles[k].Texte());
    Ajouter(o, "  ");
    o += "\r\n";
  }
  o += "\r\n";
}

void EcrireServeurListe(TFichierEcriture& f, int Numero, const TBloc& B) {
  std::string o;
  ListeServeur(o, Numero, B);
  f.EcrireOctets(o);
}

namespace {

// What the partition walk does at one server, worked out once for as long
// as the server's record stays the same: the walk of a trie of its own
// depends only on the record, and between two walks only the few servers
// that a split rewrote change. Each server keeps its listing bytes, the
// bounds of its first interval, and the steps of the walk of its trie:
// enter another server, set Max to a path, or stop on the stack's limit.
struct TPas {
  enum Genre : uint8_t { Entrer, FixerMax, PileSaturee, PileVide } genre;
  int32_t serveur = 0;  // Entrer
  TCle borne{};         // FixerMax: a path equal to one of the upper bounds
};

struct TMemoServeur {
  bool valide = false;
  uint64_t version = 0;  // of the block file's copy of the record
  std::string liste;                   // the listing, in Windows-1252
  int32_t NbCles = 0;
  TCle inf, sup;  // interval 1
  std::vector<TPas> pas;
};

std::vector<TMemoServeur> memos;

// The steps of the walk of B's trie, as VerifierPartition takes them node
// by node (see its comment in the header).
void Pas(int Serveur, const TBloc& B, std::vector<TPas>& pas) {
  pas.clear();
  char chemin[MaxPile + 1];
  int sommet = 0;
  const TArbre& A = B.Arbre;
  for (int i = 1; i <= A.NbNoeuds; ++i) {
    const TNoeud& nd = A.Noeuds[i];
    if (!nd.EstFeuille()) {
      if (sommet == MaxPile) {
        pas.push_back({TPas::PileSaturee});
        return;
      }
      chemin[sommet++] = nd.Digit;
      continue;
    }
    if (nd.Adresse == Nil) {
      chemin[sommet] = Barre;
      const std::string_view P(chemin, static_cast<size_t>(sommet) + 1);
      if (P == "||") return;  // the last leaf: the walk stops without popping
      for (int k = 1; k <= B.NbIntervalles; ++k)
        if (B.intervalle[k].sup.Texte() == P) {
          TPas p{TPas::FixerMax};
          p.borne.Affecter(P);
          pas.push_back(p);
          break;
        }
    } else if (nd.Adresse != Serveur) {
      TPas p{TPas::Entrer};
      p.serveur = nd.Adresse;
      pas.push_back(p);
    }
    if (sommet == 0) {
      pas.push_back({TPas::PileVide});
      return;
    }
    --sommet;
  }
}

// The block read by the walk when it must build a server's steps or report
// a fault.
TBloc& Tampon() {
  static TBloc b;
  return b;
}

// The walk's view of server s, up to date with its record. The record is
// read as LireBloc reads it (with the same errors); the steps are worked
// out again only when the record changed.
const TMemoServeur& Memo(int s) {
  TFichierBlocs& F = Etat.FichierBlocs;
  const auto i = static_cast<size_t>(s);
  auto chargee = [&] { return F.fd >= 0 && s >= 0 && i < F.copie.size() && F.copie[i].charge; };
  if (!chargee()) LireBloc(s, Tampon());
  if (i >= memos.size()) memos.resize(i + 1);
  TMemoServeur& m = memos[i];
  if (m.valide && chargee() && F.copie[i].version == m.version) return m;
  TBloc& B = Tampon();
  LireBloc(s, B);
  m.valide = chargee();
  if (m.valide) m.version = F.copie[i].version;
  m.liste.clear();
  ListeServeur(m.liste, s, B);
  m.NbCles = B.NbCles;
  m.inf = B.intervalle[1].inf;
  m.sup = B.intervalle[1].sup;
  Pas(s, B, m.pas);
  return m;
}

[[noreturn]] void PartitionRompue(int Serveur, const std::string& Max, const TBloc& B) {
  TFichierEcriture& f = Etat.FichierTrace;
  f.Ligne("!!!! PROBLEME !!!! ");
  f.Ligne("ERREUR sur PARTITION !!! ", " Serveur : ", Serveur);
  f.Ecrire(" max =", Max);
  f.Ecrire(" Bloc.intervalle[1].inf =", B.intervalle[1].inf.Texte());
  FermerTraceEtArreter("ERREUR sur partition !!!");
}

// One level of the walk: a server and its next step.
struct TNiveau {
  int Serveur = 0;
  size_t k = 0;
};

}  // namespace

void VerifierPartition(int Serveur, std::string& Max) {
  // The walk visits servers depth first, as a recursion through the
  // servers' tries would, but keeps its levels here: hundreds of levels
  // when the keys come in ascending order.
  static std::vector<TNiveau> niveaux;
  niveaux.clear();
  TFichierEcriture& f = Etat.FichierTrace;
  // Each server is named by the trie of the one it was split from only: a
  // server met twice means the tries loop, and the walk would never end.
  std::vector<bool> vus;

  auto entrer = [&](int s) {
    const TMemoServeur& m = Memo(s);
    const auto k = static_cast<size_t>(s);
    if (k >= vus.size()) vus.resize(k + 1, false);
    if (vus[k] || (s != 0 && m.inf.Texte() != Max)) {
      LireBloc(s, Tampon());
      PartitionRompue(s, Max, Tampon());
    }
    vus[k] = true;
    Max.assign(m.sup.Texte());
    f.EcrireOctets(m.liste);
    Etat.NbClesListees += m.NbCles;
    niveaux.push_back(TNiveau{s, 0});
  };

  entrer(Serveur);
  while (!niveaux.empty()) {
    TNiveau& n = niveaux.back();
    const std::vector<TPas>& pas = memos[static_cast<size_t>(n.Serveur)].pas;
    if (n.k == pas.size()) {
      niveaux.pop_back();
      continue;
    }
    const TPas& p = pas[n.k++];
    switch (p.genre) {
      case TPas::Entrer:
        entrer(p.serveur);
        break;
      case TPas::FixerMax:
        Max.assign(p.borne.Texte());
        break;
      case TPas::PileSaturee: {
        // The stack's own stop, with its trace line and box.
        TPile P;
        P.Sommet = MaxPile;
        Empiler(P, TElementPile{});
        break;
      }
      case TPas::PileVide: {
        TPile P;
        InitialiserPile(P);
        TElementPile E;
        Depiler(P, E);
        break;
      }
    }
  }
}

}  // namespace balsorine
