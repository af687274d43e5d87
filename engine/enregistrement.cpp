// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/enregistrement.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

namespace balsorine {

namespace disque {

namespace {

// A key's characters, then zeros up to its 7 places: what lies beyond the
// length is not meaningful, and writing zeros keeps the bytes of a file
// the same whatever the buffers held before.
//
// A key in memory has the layout of a key on disk (the length byte, then
// the 7 places), so the 8 bytes are copied at once and those beyond the
// length cleared by a mask of whole bytes, the same on any byte order.
static_assert(sizeof(TCle) == TailleCle && offsetof(TCle, Car) == 1, "a key in memory is laid out as on disk");

constexpr std::array<std::array<uint8_t, TailleCle>, LongueurCle + 1> MasquesCle = [] {
  std::array<std::array<uint8_t, TailleCle>, LongueurCle + 1> m{};
  for (size_t n = 0; n <= LongueurCle; ++n)
    for (size_t k = 0; k <= n; ++k) m[n][k] = 0xFF;
  return m;
}();

void PoserCle(uint8_t* p, const TCle& c) {
  const size_t n = c.Longueur < LongueurCle ? c.Longueur : LongueurCle;
  uint64_t octets, masque;
  std::memcpy(&octets, &c, TailleCle);
  std::memcpy(&masque, MasquesCle[n].data(), TailleCle);
  octets &= masque;
  std::memcpy(p, &octets, TailleCle);
}

void LireCle(const uint8_t* p, TCle& c) {
  std::memcpy(&c, p, TailleCle);
  if (c.Longueur > LongueurCle) c.Longueur = LongueurCle;
}

}  // namespace

// The meaningful head of a record: keys, counts and intervals (bytes 0..199).
void EncoderEntete(const TBloc& B, uint8_t* r) {
  for (int k = 1; k <= CapaciteCase; ++k)
    if (k <= B.NbCles) PoserCle(r + OffsetCle(k), B.Cles[k]);
  PoserEntier(r + OffsetNbCles, B.NbCles);
  PoserEntier(r + OffsetNbIntervalles, B.NbIntervalles);
  for (int k = 1; k <= MaxIntervalles && k <= B.NbIntervalles; ++k) {
    PoserCle(r + OffsetIntervalle(k), B.intervalle[k].inf);
    PoserCle(r + OffsetIntervalle(k) + TailleCle, B.intervalle[k].sup);
  }
}

bool DecoderEntete(const uint8_t* r, TBloc& B) {
  B.NbCles = LireEntier(r + OffsetNbCles);
  B.NbIntervalles = LireEntier(r + OffsetNbIntervalles);
  if (B.NbCles < 0 || B.NbCles > CapaciteCase || B.NbIntervalles < 0 || B.NbIntervalles > MaxIntervalles)
    return false;
  for (int k = 1; k <= B.NbCles; ++k) LireCle(r + OffsetCle(k), B.Cles[k]);
  for (int k = 1; k <= B.NbIntervalles; ++k) {
    LireCle(r + OffsetIntervalle(k), B.intervalle[k].inf);
    LireCle(r + OffsetIntervalle(k) + TailleCle, B.intervalle[k].sup);
  }
  return true;
}

}  // namespace disque

using namespace disque;

void EncoderBloc(const TBloc& B, uint8_t* r) {
  std::memset(r, 0, TailleBloc);
  EncoderEntete(B, r);
  if (B.Arbre.NbNoeuds > 0) PoserNoeuds(r + OffsetNoeud(1), &B.Arbre.Noeuds[1], std::min<int>(B.Arbre.NbNoeuds, MaxNoeuds));
  PoserEntier(r + OffsetNbNoeuds, B.Arbre.NbNoeuds);
}

namespace {
TNoeud DecoderNoeud(const uint8_t* p) { return TNoeud{p[0], static_cast<char>(p[1]), LireEntier(p + 4)}; }
}  // namespace

bool DecoderBloc(const uint8_t* r, TBloc& B) {
  if (!DecoderEntete(r, B)) return false;
  B.Arbre.NbNoeuds = LireEntier(r + OffsetNbNoeuds);
  if (B.Arbre.NbNoeuds < 0 || B.Arbre.NbNoeuds > MaxNoeuds) return false;
  for (int i = 1; i <= B.Arbre.NbNoeuds; ++i) B.Arbre.Noeuds[i] = DecoderNoeud(r + OffsetNoeud(i));
  return true;
}

namespace {

// A path of at most MaxPile digits followed by '|', kept without allocation.
struct TBorne {
  char c[MaxPile + 1];
  int n = 0;
  std::string_view Texte() const { return std::string_view(c, static_cast<size_t>(n)); }
};

std::string Champ(std::string_view nom, int32_t valeur, std::string_view limites) {
  std::string m(nom);
  m += " = ";
  m += std::to_string(valeur);
  m += " hors de ";
  m += limites;
  return m;
}

// The length byte of a key stored at p, or the fault.
std::string LongueurFautive(const uint8_t* p, std::string_view quoi) {
  if (p[0] <= LongueurCle) return {};
  return "longueur " + std::to_string(p[0]) + " " + std::string(quoi) + " hors de 0 à 7";
}

}  // namespace

std::string DefautEnregistrement(const uint8_t* r, int nbServeurs) {
  const int32_t nbCles = LireEntier(r + OffsetNbCles);
  if (nbCles < 0 || nbCles > CapaciteCase) return Champ("NbCles", nbCles, "0 à 4");
  const int32_t nbIntervalles = LireEntier(r + OffsetNbIntervalles);
  if (nbIntervalles < 1 || nbIntervalles > MaxIntervalles) return Champ("NbIntervalles", nbIntervalles, "1 à 10");
  const int32_t nbNoeuds = LireEntier(r + OffsetNbNoeuds);
  if (nbNoeuds < 2 || nbNoeuds > MaxNoeuds) return Champ("NbNoeuds", nbNoeuds, "2 à 2000");
  // The bucket: keys of 1 to 7 letters in strictly ascending order, as
  // insertion stores them; the split relies on it to share five keys
  // between two buckets of four.
  std::string_view clePrecedente;
  for (int k = 1; k <= nbCles; ++k) {
    const uint8_t* p = r + OffsetCle(k);
    const std::string cle = "de la clé " + std::to_string(k);
    if (p[0] < 1 || p[0] > LongueurCle) return "longueur " + std::to_string(p[0]) + " " + cle + " hors de 1 à 7";
    const std::string_view texte(reinterpret_cast<const char*>(p + 1), p[0]);
    for (const char c : texte)
      if (c < 'a' || c > 'z')
        return "caractère " + std::to_string(static_cast<uint8_t>(c)) + " " + cle + " hors de a à z";
    if (k > 1 && texte <= clePrecedente)
      return "clé " + std::to_string(k) + " " + std::string(texte) + " non supérieure à la précédente " +
             std::string(clePrecedente);
    clePrecedente = texte;
  }
  for (int k = 1; k <= nbIntervalles; ++k) {
    std::string d = LongueurFautive(r + OffsetIntervalle(k), "de la borne inf de l'intervalle " + std::to_string(k));
    if (d.empty())
      d = LongueurFautive(r + OffsetIntervalle(k) + TailleCle, "de la borne sup de l'intervalle " + std::to_string(k));
    if (!d.empty()) return d;
  }

  // The trie in compact preorder form: every leaf closes one open digit,
  // paths hold at most MaxPile digits, leaf bounds increase strictly and the
  // last leaf, which closes the last digit, has the bound "||". The walks of
  // the engine rely on these to stay within the nodes in use.
  TBorne chemin, precedente;
  bool premiere = true;
  for (int i = 1; i <= nbNoeuds; ++i) {
    const uint8_t* p = r + OffsetNoeud(i);
    const std::string noeud = "noeud " + std::to_string(i) + " : ";
    if (p[0] > 1) return noeud + Champ("Feuille", p[0], "0 à 1");
    if (p[0] == 0) {
      if (chemin.n == MaxPile) return noeud + "chemin de plus de 10 chiffres";
      chemin.c[chemin.n++] = static_cast<char>(p[1]);
      continue;
    }
    const int32_t adresse = LireEntier(p + 4);
    if (adresse < Nil || adresse >= nbServeurs)
      return noeud + "serveur " + std::to_string(adresse) + " hors de -1 à " + std::to_string(nbServeurs - 1);
    if (chemin.n == 0) return noeud + "feuille sans chiffre à fermer";
    TBorne borne = chemin;
    borne.c[borne.n++] = Barre;
    if (!premiere && borne.Texte() <= precedente.Texte())
      return noeud + "borne " + std::string(borne.Texte()) + " non supérieure à la précédente " +
             std::string(precedente.Texte());
    precedente = borne;
    premiere = false;
    --chemin.n;
  }
  if (chemin.n != 0) return "arbre : " + std::to_string(chemin.n) + " chiffre(s) sans feuille à la fin";
  if (precedente.Texte() != "||") return "arbre : dernière borne " + std::string(precedente.Texte()) + " au lieu de ||";
  return {};
}

}  // namespace balsorine
