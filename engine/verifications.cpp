#include "engine/verifications.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/parcours.h"
#include "engine/parcours_serveurs.h"
#include "engine/trace.h"

namespace balsorine {

void VerifierArbre(const TArbre& T, int N) {
  TFichierEcriture& f = Etat.FichierTrace;
  f.Ecrire("Contenu d'un Arbre :");
  // The leaf's line "path-->address" is built beside the stack's digits
  // (what Chemin of the stack gives: the digits and '|'), and the lines go
  // to the file a block at a time. A path with a byte above ASCII goes
  // through the text conversion, part by part as Ligne sends it. The
  // stack's depth is counted here; a push on a full stack or a pop of an
  // empty one makes the stack's own fatal stop, after the lines before it.
  constexpr size_t Fleche = 3;
  char chemin[MaxPile + 1];
  int sommet = 0;
  int horsAscii = 0;  // digits of the path above ASCII
  char bloc[4096];
  constexpr size_t MaxLigne = MaxPile + 1 + Fleche + 20 + 2;
  size_t plein = 0;
  auto vider = [&] {
    f.EcrireOctets(std::string_view(bloc, plein));
    plein = 0;
  };
  for (int i = 1; i <= N; ++i) {
    const TNoeud& n = T.Noeuds[i];
    if (!n.EstFeuille()) {
      if (sommet == MaxPile) {
        vider();
        TPile pleine;
        pleine.Sommet = MaxPile;
        Empiler(pleine, TElementPile{n.Digit, i});
      }
      chemin[sommet++] = n.Digit;
      horsAscii += static_cast<unsigned char>(n.Digit) >= 0x80;
      continue;
    }
    const auto l = static_cast<size_t>(sommet) + 1;
    chemin[l - 1] = Barre;
    if (horsAscii == 0) {
      if (sizeof bloc - plein < MaxLigne) vider();
      char* p = bloc + plein;
      std::memcpy(p, chemin, l);
      std::memcpy(p + l, "-->", Fleche);
      char* fin = EcrireNombreEn(p + l + Fleche, n.Adresse);
      *fin++ = '\r';
      *fin++ = '\n';
      plein = static_cast<size_t>(fin - bloc);
    } else {
      vider();
      f.Ligne(std::string_view(chemin, l), "-->", n.Adresse);
    }
    if (sommet == 0) {
      vider();
      TPile vide;
      InitialiserPile(vide);
      TElementPile E;
      Depiler(vide, E);
    }
    --sommet;
    horsAscii -= static_cast<unsigned char>(chemin[sommet]) >= 0x80;
  }
  vider();
  if (sommet == 0) return;
  f.Ligne("ERREUR sur Arbre après remplacement !!! ");
  f.Ecrire(" Arbre : ");
  EcrireArbre(T.Noeuds, N);
  Arreter({.TexteBoite = "ERREUR sur Arbre après remplacement !!!"});
}

void VerifierDoubles(const TArbre& T, int N) {
  // The pairs are examined leaf by leaf, each against the leaves before it:
  // the first pair found is at the first leaf whose address an earlier leaf
  // already holds. Remembering the addresses seen finds it in one pass.
  std::vector<int>& vuA = Etat.Doubles.Vus;  // vuA[a + 1] == generation: address a seen
  int& generation = Etat.Doubles.Generation;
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
  Arreter({.TexteBoite = "ERREUR sur Arbre : doubles !!!"});
}

namespace {

// The partition check at each server: its range begins where the one
// before ended and it was not met before, its listing goes to the trace,
// and the bound the walk holds (Max) moves to its end. The walk's listings
// are written together at its end, or before a fatal stop writes its
// lines: nothing else writes to the trace during a walk.
//
// The walk is kept (TParcoursEnregistre) and the next one replays it. A
// server whose record has the same version as when it was met has the same
// view, so the same steps, so the same servers entered from its trie; a
// subtree none of whose servers changed is therefore walked exactly as
// before, wherever it is entered from: the same listings in the same order
// (one run of the kept bytes), the same keys, the same bound on leaving it,
// and every check inside it passes again, since each depends only on the
// server before it, which lies in the subtree, except for the check of the
// subtree's first server, made against the bound the walk now holds. Only
// "not met before" depends on the rest of the walk: each server of a
// subtree passed whole is still marked met, and tested, in one pass over
// its entries. So the replay enters only the servers that changed and
// those above them, and passes the other subtrees whole.
//
// The replay writes nothing and stops at nothing: wherever it cannot go on
// as the plain walk would (a check that fails, a stack stop), it is
// dropped, and the plain walk runs from the start, which finds the fault
// at its exact point and writes its lines. A record that cannot be read is
// met by both at the same point, everything before it the same, so the
// listings gathered up to there are the same bytes.
class TPartition {
 public:
  // Pieces a walk may leave before the arena is rebuilt: a gathered write
  // costs the kernel per piece about what copying a short listing costs.
  static constexpr size_t MaxMorceaux = 64;
  static constexpr uint32_t Aucune = UINT32_MAX;

  // Max as the walk moves it: the bound where it lies, in the walk's view
  // of a server (the table of servers and their steps stay in place during
  // a walk), copied into Max when the walk ends.
  std::string_view maxCourant;

  explicit TPartition(std::string& max)
      : Max(max),
        L(Etat.ParcoursServeurs.Listage),
        R(L.dernier),
        N(L.courant),
        clesDepart(Etat.Compteurs.NbClesListees) {
    // The views the kept walk points into move with the table of servers:
    // the table is sized for every server the walk can meet (one it reads
    // is below the block file's record count), and the kept walk is
    // dropped if it moved since.
    TParcoursServeurs& P = Etat.ParcoursServeurs;
    const auto records = static_cast<size_t>(std::max(Etat.FichierBlocs.nbRecords, 0));
    if (P.Serveurs.size() < records) P.Serveurs.resize(records);
    if (L.vus.size() < records) L.vus.resize(records, 0);
    if (L.table != P.Serveurs.data()) {
      L.table = P.Serveurs.data();
      L.valide = false;
    }
    Commencer();
  }

  bool PeutRejouer() const { return L.valide && L.rejeu; }

  // A walk from the start: nothing gathered, no server met.
  void Commencer() {
    N.entrees.clear();
    N.morceaux.clear();
    N.total = 0;
    L.ouvertes.clear();
    if (++L.marque == 0) {
      std::fill(L.vus.begin(), L.vus.end(), 0);
      L.marque = 1;
    }
    maxCourant = Max;
    Etat.Compteurs.NbClesListees = clesDepart;
    indiceMorceau = 0;
  }

  // Server s may come next: not met before, and (but for server 0) its
  // range begins where the one before ended.
  bool Suit(int s, const TServeurParcouru& m) {
    const auto k = static_cast<size_t>(s);
    if (k >= L.vus.size()) L.vus.resize(k + 1, 0);
    return L.vus[k] != L.marque && (s == 0 || m.inf.Texte() == maxCourant);
  }

  // Server s met: its entry opened (see Quitter), its listing gathered.
  uint32_t Entrer(int s, const TServeurParcouru& m) {
    L.vus[static_cast<size_t>(s)] = L.marque;
    maxCourant = m.sup.Texte();
    const auto i = static_cast<uint32_t>(N.entrees.size());
    // Its keys: those before it, until its subtree is left.
    N.entrees.push_back({s, 0, m.valide ? m.version : 0, N.total, Etat.Compteurs.NbClesListees, 0, nullptr});
    Lister(s, m);
    Etat.Compteurs.NbClesListees += m.NbCles;
    return i;
  }

  // The walk leaves the subtree of entry i.
  void Quitter(uint32_t i) {
    TParcoursEnregistre::TEntree& e = N.entrees[i];
    e.taille = static_cast<uint32_t>(N.entrees.size() - i);
    e.cles = Etat.Compteurs.NbClesListees - e.cles;
    e.maxFin = maxCourant.data();
    e.longueurMaxFin = static_cast<uint32_t>(maxCourant.size());
  }

  // Before a replay: which kept servers changed since (MarquerChangements).
  void PreparerRejeu() { MarquerChangements(); }

  // During a replay, a leaf names server s: its kept subtree taken whole
  // (Passe) when none of its servers changed, Fin when that cannot be done
  // as the plain walk would (the check of s fails, or a server of the
  // subtree was met before), else Entrer: s is walked as usual.
  TVisiteServeurs::TPassage PasserGarde(int s) {
    using TPassage = TVisiteServeurs::TPassage;
    const uint32_t i = EntreeGardee(s);
    if (i == Aucune || !SousArbreInchange(i)) return TPassage::Entrer;
    if (!Suit(s, Etat.ParcoursServeurs.Serveurs[static_cast<size_t>(s)]) || !PasserSousArbre(i)) return TPassage::Fin;
    return TPassage::Passe;
  }

  // Writes what the walk gathered (a walk cut short: the kept walk stays
  // the last complete one), and gives Max its value.
  void Verser() {
    Max.assign(maxCourant);
    maxCourant = Max;
    Etat.FichierTrace.EcrireMorceaux(N.morceaux);
    N.morceaux.clear();
  }

  // The walk complete: its listings written, in a rebuilt arena when the
  // pieces were many, and the walk kept for the next one.
  void Terminer() {
    const bool reconstruite = N.morceaux.size() > MaxMorceaux;
    if (reconstruite) {
      L.nouvelleArene.clear();
      L.nouvelleArene.reserve(N.total);
      for (const std::string_view m : N.morceaux) L.nouvelleArene.insert(L.nouvelleArene.end(), m.begin(), m.end());
      N.morceaux.assign(1, std::string_view(L.nouvelleArene.data(), L.nouvelleArene.size()));
    }
    Max.assign(maxCourant);
    maxCourant = Max;
    Etat.FichierTrace.EcrireMorceaux(N.morceaux);
    if (reconstruite) L.arene.swap(L.nouvelleArene);  // the bytes stay where they are
    N.debuts.resize(N.morceaux.size());
    size_t debut = 0;
    for (size_t p = 0; p < N.morceaux.size(); ++p) {
      N.debuts[p] = debut;
      debut += N.morceaux[p].size();
    }
    if (L.indice.size() < L.vus.size()) L.indice.resize(L.vus.size(), Aucune);  // every server met has its mark
    uint32_t* indice = L.indice.data();
    const TParcoursEnregistre::TEntree* e = N.entrees.data();
    for (uint32_t j = 0, n = static_cast<uint32_t>(N.entrees.size()); j < n; ++j)
      indice[static_cast<size_t>(e[j].serveur)] = j;
    std::swap(L.dernier, L.courant);
    L.valide = true;
  }

 private:
  std::string& Max;
  TListageSuivi& L;
  const TParcoursEnregistre& R;  // the kept walk
  TParcoursEnregistre& N;        // the walk under way
  const int32_t clesDepart;
  size_t indiceMorceau = 0;  // the piece of R the last bytes taken from it lay in

  // Server s's entry in the kept walk, or Aucune.
  uint32_t EntreeGardee(int s) const {
    if (!L.valide) return Aucune;
    const auto k = static_cast<size_t>(s);
    if (k >= L.indice.size()) return Aucune;
    const uint32_t i = L.indice[k];
    return i < R.entrees.size() && R.entrees[i].serveur == s ? i : Aucune;
  }

  // changes[i]: the kept entries before i whose server changed since. A
  // record's copy keeps its version (never given twice) until it changes,
  // and the walk's view of a server is worked out anew only when the two
  // versions differ: a server whose copy has the version it had when the
  // kept walk met it has the view it had then.
  void MarquerChangements() {
    const std::vector<TCopieBloc>& copie = Etat.FichierBlocs.copie;
    const bool ouvert = Etat.FichierBlocs.fd >= 0;
    const size_t n = R.entrees.size(), nc = copie.size();
    L.changes.resize(n + 1);
    uint32_t* changes = L.changes.data();
    const TParcoursEnregistre::TEntree* e = R.entrees.data();
    const TCopieBloc* c = copie.data();
    uint32_t compte = 0;
    for (size_t j = 0; j < n; ++j) {
      changes[j] = compte;
      const auto s = static_cast<size_t>(e[j].serveur);
      const bool inchange = ouvert && s < nc && c[s].charge && c[s].version == e[j].version;
      compte += inchange ? 0 : 1;
    }
    changes[n] = compte;
  }

  // No server of the kept subtree of entry i changed.
  bool SousArbreInchange(uint32_t i) const {
    return L.changes[i + R.entrees[i].taille] == L.changes[i];
  }

  // The kept subtree of entry i, unchanged, taken whole: its entries, its
  // servers marked met (false: one was met before), its listings, its keys
  // and the bound on leaving it.
  bool PasserSousArbre(uint32_t i) {
    const TParcoursEnregistre::TEntree& e = R.entrees[i];
    const size_t fin = i + e.taille;
    const size_t decalage = N.total - e.octet;  // modulo 2^64: the listings' new place
    const size_t debut = N.entrees.size();
    N.entrees.insert(N.entrees.end(), R.entrees.begin() + i, R.entrees.begin() + static_cast<ptrdiff_t>(fin));
    TParcoursEnregistre::TEntree* x = N.entrees.data();
    uint32_t* vus = L.vus.data();
    const uint32_t marque = L.marque;
    for (size_t j = debut, n = N.entrees.size(); j < n; ++j) {
      uint32_t& vu = vus[static_cast<size_t>(x[j].serveur)];
      if (vu == marque) return false;
      vu = marque;
      x[j].octet += decalage;
    }
    L.entreesReprises += e.taille;
    const size_t finOctets = fin < R.entrees.size() ? R.entrees[fin].octet : R.total;
    AjouterDuGarde(e.octet, finOctets - e.octet);
    maxCourant = std::string_view(e.maxFin, e.longueurMaxFin);
    Etat.Compteurs.NbClesListees += e.cles;
    return true;
  }

  // A server's listing: from where the kept walk has it when it is the
  // same, so that listings met in the same order as before make one piece.
  void Lister(int s, const TServeurParcouru& m) {
    const uint32_t i = EntreeGardee(s);
    if (i != Aucune && m.valide && m.version == R.entrees[i].version)
      AjouterDuGarde(R.entrees[i].octet, m.liste.size());
    else
      Ajouter(m.liste);
  }

  // Bytes a .. a + taille of the kept walk.
  void AjouterDuGarde(size_t a, size_t taille) {
    size_t p = MorceauGarde(a);
    while (taille > 0 && p < R.morceaux.size()) {
      const size_t dans = a - R.debuts[p];
      const size_t n = std::min(taille, R.morceaux[p].size() - dans);
      Ajouter(R.morceaux[p].substr(dans, n));
      a += n;
      taille -= n;
      indiceMorceau = p;
      ++p;
    }
  }

  // The kept piece that holds byte a: most often the one the last bytes
  // taken came from, or the next.
  size_t MorceauGarde(size_t a) const {
    auto tient = [&](size_t p) { return p < R.morceaux.size() && R.debuts[p] <= a && a - R.debuts[p] < R.morceaux[p].size(); };
    if (tient(indiceMorceau)) return indiceMorceau;
    if (tient(indiceMorceau + 1)) return indiceMorceau + 1;
    const auto it = std::upper_bound(R.debuts.begin(), R.debuts.end(), a);
    return static_cast<size_t>(it - R.debuts.begin()) - 1;
  }

  void Ajouter(std::string_view m) {
    std::string_view* dernier = N.morceaux.empty() ? nullptr : &N.morceaux.back();
    if (dernier && dernier->data() + dernier->size() == m.data())
      *dernier = std::string_view(dernier->data(), dernier->size() + m.size());
    else
      N.morceaux.push_back(m);
    N.total += m.size();
  }
};

// The walk's visitor. The plain walk enters every server and checks each as
// it is met, a fault stopping at once with its lines. The replay passes
// the unchanged kept subtrees whole, and ends quietly where the plain walk
// would stop (Rompue): nothing was written, and the plain walk is run.
struct TVisitePartition : TVisiteServeurs {
  TPartition& W;
  const bool rejouee;
  std::vector<uint32_t>& ouvertes;
  bool Rompue = false;

  TVisitePartition(TPartition& w, bool rejeu) : W(w), rejouee(rejeu), ouvertes(Etat.ParcoursServeurs.Listage.ouvertes) {}

  TPassage Passer(int s) override {
    if (!rejouee) return TPassage::Entrer;
    const TPassage passage = W.PasserGarde(s);
    Rompue = passage == TPassage::Fin;
    return passage;
  }
  bool Serveur(int s, const TServeurParcouru& m) override {
    if (!W.Suit(s, m)) {
      if (rejouee) {
        Rompue = true;
        return false;
      }
      // The listings gathered so far go before the broken partition's lines.
      W.Verser();
      PartitionRompue(Etat.FichierTrace, s, W.maxCourant, m.inf.Texte());
    }
    ouvertes.push_back(W.Entrer(s, m));
    return true;
  }
  void NilBorne(std::string_view Borne) override { W.maxCourant = Borne; }
  void Quitter() override {
    W.Quitter(ouvertes.back());
    ouvertes.pop_back();
  }
  bool AvantArret() override {
    if (rejouee) {
      Rompue = true;
      return false;  // the plain walk makes the stop
    }
    W.Verser();
    return true;
  }

  // The walk from Racine, the first server, which no leaf names; false
  // when a replay ended without going through.
  bool Parcourir(int Racine) {
    switch (Passer(Racine)) {
      case TPassage::Fin:
        return false;
      case TPassage::Passe:
        return true;
      case TPassage::Entrer:
        break;
    }
    if (!Serveur(Racine, ServeurParcouru(Racine))) return false;
    return ParcourirServeurs(Racine, *this) && !Rompue;
  }
};

}  // namespace

void VerifierPartition(int Serveur, std::string& Max) {
  TPartition partition(Max);
  try {
    bool fait = false;
    if (partition.PeutRejouer()) {
      partition.PreparerRejeu();
      fait = TVisitePartition(partition, true).Parcourir(Serveur);
    }
    if (!fait) {
      partition.Commencer();
      TVisitePartition(partition, false).Parcourir(Serveur);
    }
  } catch (...) {
    // A record that cannot be read ends the walk: the listings before it
    // stay in the trace, as if each had been written when met.
    try {
      partition.Verser();
    } catch (...) {
    }
    throw;
  }
  partition.Terminer();
}

}  // namespace balsorine
