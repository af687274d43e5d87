#include "engine/trace.h"

#include <charconv>
#include <cstring>

#include "engine/etat.h"

namespace balsorine {

void EcrireArbre(TFichierEcriture& f, const TNoeuds& Noeuds, int N) {
  // The line is built here and written at once.
  char ligne[100 * (LongueurTexteNoeud + 1) + 8];
  size_t n = 0;
  auto envoyer = [&] {
    f.EcrireOctets(std::string_view(ligne, n));
    n = 0;
  };
  f.FinLigne();
  for (int i = 1; i <= N; ++i) {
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

void EcrireServeur(TFichierEcriture& f, int Numero, const TBloc& B) {
  f.FinLigne();
  f.Ligne("Serveur ", Numero);
  static const TTexteFixe nombreDeCles("Nombre de clés : ");
  f.Ligne(nombreDeCles, B.NbCles);
  f.Ecrire("Case : ");
  for (int k = 1; k <= B.NbCles; ++k) f.Ecrire(B.Cles[k].Texte(), "  ");
  f.FinLigne();
  f.Ecrire("Arbre  : ");
  for (int i = 1; i <= B.Arbre.NbNoeuds; ++i) {
    const TNoeud& n = B.Arbre.Noeuds[i];
    if (!n.EstFeuille())
      f.Ecrire(n.Digit, ' ');
    else if (n.Adresse == Nil)
      f.Ecrire("Nil  ");
    else
      f.Ecrire(n.Adresse, ' ');
  }
  f.FinLigne();
  f.Ligne("Nombre d'intervalles : ", B.NbIntervalles);
  for (int k = 1; k <= B.NbIntervalles; ++k)
    f.Ligne("Intervalle : ", '>', B.intervalle[k].inf.Texte(), "  ,   <=", B.intervalle[k].sup.Texte());
}

void EcrireArbre(const TNoeuds& Noeuds, int N) { EcrireArbre(Etat.FichierTrace, Noeuds, N); }
void EcrireServeur(int Numero, const TBloc& B) { EcrireServeur(Etat.FichierTrace, Numero, B); }

}  // namespace balsorine
