// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/rejeu_partition.h"

#include <algorithm>

#include "engine/etat.h"
#include "engine/fichier_blocs.h"

namespace balsorine {

// Gathers the listings of a walk over the servers as views, with one flat entry per server
// entered, and lets the next walk reuse what has not changed. R and N are bound to L.dernier and
// L.courant, so the swap in Terminer turns the finished walk into the kept one. A walk goes
// through Suit, Entrer, then Quitter at a server; a replay first needs PreparerRejeu, then may
// take whole subtrees with PasserGarde. Verser or Terminer writes the bytes, which must stay in
// place until then.
TParcoursPartition::TParcoursPartition(std::string& max)
    : Max(max),
      L(Etat.RejeuPartition),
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

void TParcoursPartition::Commencer() {
  N.entrees.clear();
  N.morceaux.clear();
  N.total = 0;
  L.ouvertes.clear();
  // A new mark makes the old ones stale without clearing vus. When it wraps to 0, the value given
  // to new cells, the table is cleared and marks restart at 1, else unmet servers would read as
  // met.
  if (++L.marque == 0) {
    std::fill(L.vus.begin(), L.vus.end(), 0);
    L.marque = 1;
  }
  maxCourant = Max;
  // A replay given up midway has already added keys; going back to the starting count keeps the
  // plain walk from counting them twice.
  Etat.Compteurs.NbClesListees = clesDepart;
  indiceMorceau = 0;
}

bool TParcoursPartition::Suit(int s, const TServeurParcouru& m) {
  const auto k = static_cast<size_t>(s);
  // Grown here because Entrer writes the mark of s without a bound test, so Suit must come first.
  if (k >= L.vus.size()) L.vus.resize(k + 1, 0);
  return L.vus[k] != L.marque && (s == 0 || m.inf.Texte() == maxCourant);
}

uint32_t TParcoursPartition::Entrer(int s, const TServeurParcouru& m) {
  L.vus[static_cast<size_t>(s)] = L.marque;
  maxCourant = m.sup.Texte();
  const auto i = static_cast<uint32_t>(N.entrees.size());
  // Its keys: those before it, until its subtree is left.
  N.entrees.push_back({s, 0, m.valide ? m.version : 0, N.total, Etat.Compteurs.NbClesListees, 0, nullptr});
  Lister(s, m);
  // Added after the entry saved the count, so the subtree's difference includes the server's own
  // keys: 10 before, 4 here and 6 below make 20 - 10 = 10 in Quitter.
  Etat.Compteurs.NbClesListees += m.NbCles;
  return i;
}

void TParcoursPartition::Quitter(uint32_t i) {
  TParcoursEnregistre::TEntree& e = N.entrees[i];
  e.taille = static_cast<uint32_t>(N.entrees.size() - i);
  e.cles = Etat.Compteurs.NbClesListees - e.cles;
  e.maxFin = maxCourant.data();
  e.longueurMaxFin = static_cast<uint32_t>(maxCourant.size());
}

TVisiteServeurs::TPassage TParcoursPartition::PasserGarde(int s) {
  using TPassage = TVisiteServeurs::TPassage;
  const uint32_t i = EntreeGardee(s);
  if (i == Aucune || !SousArbreInchange(i)) return TPassage::Entrer;
  // Suit comes first, since PasserSousArbre marks s itself and the test would then fail. After Fin
  // the gathered walk may be half filled and must restart from Commencer.
  if (!Suit(s, Etat.ParcoursServeurs.Serveurs[static_cast<size_t>(s)]) || !PasserSousArbre(i)) return TPassage::Fin;
  return TPassage::Passe;
}

void TParcoursPartition::Verser() {
  Max.assign(maxCourant);
  maxCourant = Max;
  Etat.FichierTrace.EcrireMorceaux(N.morceaux);
  N.morceaux.clear();
}

void TParcoursPartition::Terminer() {
  const bool reconstruite = N.morceaux.size() > MaxMorceaux;
  if (reconstruite) {
    L.nouvelleArene.clear();
    L.nouvelleArene.reserve(N.total);
    // Copied to the second arena because the pieces may still view the first.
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

uint32_t TParcoursPartition::EntreeGardee(int s) const {
  if (!L.valide) return Aucune;
  const auto k = static_cast<size_t>(s);
  if (k >= L.indice.size()) return Aucune;
  const uint32_t i = L.indice[k];
  // indice is not cleared between walks, so a server absent from the last one may point at
  // another's entry; comparing serveur rejects it.
  return i < R.entrees.size() && R.entrees[i].serveur == s ? i : Aucune;
}

void TParcoursPartition::MarquerChangements() {
  const std::vector<TCopieBloc>& copie = Etat.FichierBlocs.copie;
  const bool ouvert = Etat.FichierBlocs.fd >= 0;
  const size_t n = R.entrees.size(), nc = copie.size();
  L.changes.resize(n + 1);
  uint32_t* changes = L.changes.data();
  const TParcoursEnregistre::TEntree* e = R.entrees.data();
  const TCopieBloc* c = copie.data();
  uint32_t compte = 0;
  for (size_t j = 0; j < n; ++j) {
    // A running count: for entries unchanged, changed, unchanged it gives 0, 0, 1, 1. Entry 0 with
    // taille 3 compares 1 with 0 and has changed; entry 2 with taille 1 compares 1 with 1 and has
    // not.
    changes[j] = compte;
    const auto s = static_cast<size_t>(e[j].serveur);
    const bool inchange = ouvert && s < nc && c[s].charge && c[s].version == e[j].version;
    compte += inchange ? 0 : 1;
  }
  changes[n] = compte;
}

bool TParcoursPartition::SousArbreInchange(uint32_t i) const {
  return L.changes[i + R.entrees[i].taille] == L.changes[i];
}

bool TParcoursPartition::PasserSousArbre(uint32_t i) {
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
    // With N.total 100 and e.octet 300, an entry at 340 moves to 140, the unsigned wrap cancelling
    // out.
    x[j].octet += decalage;
  }
  L.entreesReprises += e.taille;
  const size_t finOctets = fin < R.entrees.size() ? R.entrees[fin].octet : R.total;
  AjouterDuGarde(e.octet, finOctets - e.octet);
  maxCourant = std::string_view(e.maxFin, e.longueurMaxFin);
  Etat.Compteurs.NbClesListees += e.cles;
  return true;
}

void TParcoursPartition::Lister(int s, const TServeurParcouru& m) {
  const uint32_t i = EntreeGardee(s);
  if (i != Aucune && m.valide && m.version == R.entrees[i].version)
    AjouterDuGarde(R.entrees[i].octet, m.liste.size());
  else
    Ajouter(m.liste);
}

void TParcoursPartition::AjouterDuGarde(size_t a, size_t taille) {
  size_t p = MorceauGarde(a);
  while (taille > 0 && p < R.morceaux.size()) {
    const size_t dans = a - R.debuts[p];
    // A run may cross pieces: with starts 0 and 10, 8 bytes from 7 are taken as 3, then 5.
    const size_t n = std::min(taille, R.morceaux[p].size() - dans);
    Ajouter(R.morceaux[p].substr(dans, n));
    a += n;
    taille -= n;
    indiceMorceau = p;
    ++p;
  }
}

size_t TParcoursPartition::MorceauGarde(size_t a) const {
  auto tient = [&](size_t p) { return p < R.morceaux.size() && R.debuts[p] <= a && a - R.debuts[p] < R.morceaux[p].size(); };
  if (tient(indiceMorceau)) return indiceMorceau;
  if (tient(indiceMorceau + 1)) return indiceMorceau + 1;
  // The first start past a, less one: starts 0, 5, 8 and a = 6 give piece 1. With no pieces the
  // result wraps to SIZE_MAX, which the loop in AjouterDuGarde turns away.
  const auto it = std::upper_bound(R.debuts.begin(), R.debuts.end(), a);
  return static_cast<size_t>(it - R.debuts.begin()) - 1;
}

void TParcoursPartition::Ajouter(std::string_view m) {
  std::string_view* dernier = N.morceaux.empty() ? nullptr : &N.morceaux.back();
  if (dernier && dernier->data() + dernier->size() == m.data())
    *dernier = std::string_view(dernier->data(), dernier->size() + m.size());
  else
    N.morceaux.push_back(m);
  N.total += m.size();
}

void OublierParcoursPartition() { Etat.RejeuPartition.valide = false; }

}  // namespace balsorine
