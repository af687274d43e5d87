// SPDX-License-Identifier: GPL-3.0-or-later
// Every client trie met during runs in the three orders is walked alike by
// the walk that passes whole subtrees, by the walk of a client image with
// the top-level starts the run keeps, and by the walk one node at a time,
// for the key about to be inserted and for keys around the trie's bounds.
#include <gtest/gtest.h>

#include <string>

#include "engine/parcours.h"
#include "outils_runs.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// The step-by-step walk against the walk that passes subtrees, and against
// the walk of a client image with the subtree starts the run has kept up to
// date so far (the run's own image: what it found is kept for the run).
// The image is walked as it is held and as a flat trie (plat, its copy).
int Differences(const TImage& A, const TArbre& plat, const std::string& cle) {
  const TPile avant = Etat.Pile;
  int IndD1 = 0, IndM1 = 0;
  std::string Sup1, Inf1;
  ParcoursArbrePasAPas(plat.Noeuds, cle, IndD1, IndM1, Sup1, Inf1);
  const TPile pas = Etat.Pile;
  bool pareil = true;
  for (const int marche : {0, 1, 2}) {
    const bool image = marche > 0;
    int IndD2 = 0, IndM2 = 0;
    std::string Sup2, Inf2;
    if (marche == 2)
      ParcoursImagePasAPas(A, cle, IndD2, IndM2, Sup2, Inf2);
    else if (image)
      ParcoursImage(A, cle, IndD2, IndM2, Sup2, Inf2);
    else
      ParcoursArbre(plat.Noeuds, cle, IndD2, IndM2, Sup2, Inf2);
    bool memePile = pas.Sommet == Etat.Pile.Sommet;
    for (int k = 1; memePile && k <= pas.Sommet; ++k)
      memePile = pas.Elements[k].Digit == Etat.Pile.Elements[k].Digit &&
                 pas.Elements[k].Indice == Etat.Pile.Elements[k].Indice;
    const bool ok = memePile && IndD1 == IndD2 && IndM1 == IndM2 && Sup1 == Sup2 && Inf1 == Inf2;
    EXPECT_TRUE(ok) << "clé « " << cle << " »" << (image ? ", walk of the image" : "");
    pareil = pareil && ok;
  }
  Etat.Pile = avant;  // the run goes on with its own stack
  return pareil ? 0 : 1;
}

}  // namespace

// The images held as the run holds them (flat at this size), and in pages
// from the first key on.
TEST(ParcoursRapide, CommeLePasAPasSurLesArbresDesRuns) {
  for (int essai = 0; essai < 6; ++essai) {
    const int ordre = essai % 3;
    const bool enPages = essai >= 3;
    Session s;
    int marches = 0, ecarts = 0;
    Etat.Signaler = [&](const std::string& ligne) {
      const size_t b = ligne.find("  ");
      if (b == std::string::npos || ecarts > 0) return;
      const std::string cle = ligne.substr(b + 2);
      for (int c = 1; c <= NbClientsExecution; ++c) {
        if (enPages) Etat.Clients[c].Noeuds.FixerPlafondPlat(0);
        const TImage& A = Etat.Clients[c];
        const TArbre plat = A;
        const TCellulesImage& N = A.Noeuds;
        // The key, keys just around it, and every bound of the trie with a
        // letter before and after its final '|'.
        for (const std::string& k : {cle, cle + "a", cle.substr(0, cle.size() - 1), cle.substr(0, 1)}) {
          ecarts += Differences(A, plat, k);
          ++marches;
        }
        if (Etat.Clients[c].NbNoeuds < 200 || ligne[0] == '1') {
          TPile p{};
          for (int i = 1; i <= Etat.Clients[c].NbNoeuds; ++i) {
            if (!N[i].EstFeuille()) {
              p.Elements[++p.Sommet].Digit = N[i].Digit;
              continue;
            }
            std::string borne;
            for (int j = 1; j <= p.Sommet; ++j) borne.push_back(p.Elements[j].Digit);
            for (const std::string& k : {borne, borne + "a", borne + "z", borne.substr(0, borne.size() - 1) + "a"}) {
              ecarts += Differences(A, plat, k);
              ++marches;
            }
            --p.Sommet;
          }
        }
      }
    };
    s.Executer({1500, ordre, false, false, 2026});
    Etat.Signaler = nullptr;
    EXPECT_EQ(ecarts, 0) << "ordre " << ordre << (enPages ? ", en pages" : "");
    EXPECT_GT(marches, 20000) << "ordre " << ordre;
    for (int c = 1; c <= NbClientsExecution; ++c) EXPECT_EQ(Etat.Clients[c].Noeuds.Plate(), !enPages);
  }
}
