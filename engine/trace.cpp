// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/trace.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "engine/etat.h"

namespace balsorine {

namespace {
// Writes tries and server blocks as text, into the file given or, for the overloads without one,
// into Etat.FichierTrace. Ecrire reads whichever node array it gets through operator[] and sends
// its text one line at a time. EcrireServeur instead gathers the whole dump in a string and writes
// it once.
template <typename TCellules>
void Ecrire(TFichierEcriture& f, const TCellules& Noeuds, int N) {
  // The line is built here and written at once.
  char ligne[100 * (LongueurTexteNoeud + 1) + 8];
  size_t n = 0;
  auto envoyer = [&] {
    f.EcrireOctets(std::string_view(ligne, n));
    n = 0;
  };
  f.FinLigne();
  for (int i = 1; i <= N; ++i) {
    // Nodes 1 to 99 fill the first line and later lines take up to 100, so ligne never holds more
    // than 100 nodes of 12 bytes: 250 nodes give lines of 99, 100 and 51.
    if (i % 100 == 0) {
      envoyer();
      f.FinLigne();
    }
    n += TexteNoeud(Noeuds[i], ligne + n);
    ligne[n++] = ' ';
  }
  envoyer();
  f.FinLigne();
}

// The cells of an image held flat, read from its array.
struct TCellulesPlates {
  const TNoeud* Cellules;
  const TNoeud& operator[](int i) const { return Cellules[i - 1]; }
};
}  // namespace

void EcrireArbre(TFichierEcriture& f, const TNoeuds& Noeuds, int N) { Ecrire(f, Noeuds, N); }
void EcrireArbre(TFichierEcriture& f, const TCellulesImage& Noeuds, int N) {
  // The flat view has no bound test, so it is used only when all N nodes are stored.
  if (Noeuds.CellulesPlates() != nullptr && N <= Noeuds.Stockees()) {
    Ecrire(f, TCellulesPlates{Noeuds.CellulesPlates()}, N);
  } else {
    Ecrire(f, Noeuds, N);
  }
}
void EcrireArbre(const TCellulesImage& Noeuds, int N) { EcrireArbre(Etat.FichierTrace, Noeuds, N); }

void EcrireServeur(TFichierEcriture& f, int Numero, const TBloc& B) {
  static const TTexteFixe nombreDeCles("Nombre de clés : ");
  static const TTexteFixe nombreDIntervalles("Nombre d'intervalles : ");
  // The dump is made in a string, then written at once: room for its fixed
  // parts, each key, node and interval.
  std::string octets;
  // The counts are clamped so the loops stay within the cells, while the header lines print them
  // as held: 12 keys in 10 cells print 12 and list 10.
  const int nbCles = std::clamp(B.NbCles, 0, B.Cles.Taille());
  const int nbNoeuds = std::clamp(B.Arbre.NbNoeuds, 0, B.Arbre.Noeuds.Taille());
  const int nbIntervalles = std::clamp(B.NbIntervalles, 0, B.intervalle.Taille());
  {
    TAjoutOctets o(octets, 160 + static_cast<size_t>(nbCles) * (LongueurCle + 2) +
                               static_cast<size_t>(nbNoeuds) * (LongueurTexteNoeud + 1) +
                               static_cast<size_t>(nbIntervalles) * (2 * LongueurCle + 32));
    o.FinLigne();
    o.Octets("Serveur ");
    o.Nombre(Numero);
    o.FinLigne();
    o.Octets(nombreDeCles.Octets());
    o.Nombre(B.NbCles);
    o.FinLigne();
    o.Octets("Case : ");
    for (int k = 1; k <= nbCles; ++k) {
      o.Texte(B.Cles[k].Texte());
      o.Octets("  ");
    }
    o.FinLigne();
    o.Octets("Arbre  : ");
    for (int i = 1; i <= nbNoeuds; ++i) {
      const TNoeud& n = B.Arbre.Noeuds[i];
      if (!n.EstFeuille()) {
        // A digit alone is its own byte.
        o.Octet(n.Digit);
        o.Octet(' ');
      } else if (n.Adresse == Nil) {
        // Two blanks follow Nil here and one in Ecrire, so using TexteNoeud plus a blank would
        // change the dump.
        o.Octets("Nil  ");
      } else {
        o.Nombre(n.Adresse);
        o.Octet(' ');
      }
    }
    o.FinLigne();
    o.Octets(nombreDIntervalles.Octets());
    o.Nombre(B.NbIntervalles);
    o.FinLigne();
    for (int k = 1; k <= nbIntervalles; ++k) {
      o.Octets("Intervalle : >");
      o.Texte(B.intervalle[k].inf.Texte());
      o.Octets("  ,   <=");
      o.Texte(B.intervalle[k].sup.Texte());
      o.FinLigne();
    }
  }
  f.EcrireOctets(octets);
}

void EcrireArbre(const TNoeuds& Noeuds, int N) { EcrireArbre(Etat.FichierTrace, Noeuds, N); }
void EcrireServeur(int Numero, const TBloc& B) { EcrireServeur(Etat.FichierTrace, Numero, B); }

}  // namespace balsorine
