// SPDX-License-Identifier: GPL-3.0-or-later
// The road of one key: the same image corrections as the search of that
// key, no server or counter changed, one sentence per event. The growth of
// the file replayed from the recorded steps.
#include <gtest/gtest.h>

#include "engine/erreurs.h"
#include "engine/insertion.h"
#include "outils_evenements.h"
#include "outils_runs.h"
#include "engine/noms_fichiers.h"
#include "runs/chemin.h"
#include "runs/croissance.h"

using namespace balsorine;

namespace {

bool MemeArbre(const TArbre& a, const TArbre& b) {
  if (a.NbNoeuds != b.NbNoeuds) return false;
  for (int i = 1; i <= a.NbNoeuds; ++i)
    if (a.Noeuds[i].Feuille != b.Noeuds[i].Feuille ||
        (a.Noeuds[i].EstFeuille() ? a.Noeuds[i].Adresse != b.Noeuds[i].Adresse : a.Noeuds[i].Digit != b.Noeuds[i].Digit))
      return false;
  return true;
}

TEST(Chemin, CommeLaRechercheSansRienChangerDAutre) {
  test::Session s;
  s.Executer({300, 2, false, false, 9});
  const std::string blocs = s.Octets(NomFichierBlocs);
  const int32_t multicast = Etat.Compteurs.NbMulticast, algoA = Etat.Compteurs.NbAlgoA,
                transferes = Etat.Compteurs.NbNoeudsTransferes;
  int corrigees = 0;
  for (auto [client, cle] : s.Donnees()) {
    const TArbre avant = Etat.Clients[client];
    const TChemin c = SuivreCle(client, cle);
    const TArbre apres = Etat.Clients[client];
    EXPECT_TRUE(c.Trouvee) << cle;
    EXPECT_EQ(c.Phrases.size(), c.Evenements.size());
    ASSERT_FALSE(c.Evenements.empty());
    EXPECT_EQ(c.Evenements.back().Type, TTypeEvenement::Recherche);
    for (const TEvenement& e : c.Evenements) {
      EXPECT_EQ(e.Run, TRun::Chemin);
      EXPECT_EQ(e.Ligne, 0);
      EXPECT_EQ(e.Client, client);
    }
    // The search of the same key from the same image.
    Etat.Clients[client] = avant;
    InsererCle(client, cle);
    EXPECT_TRUE(MemeArbre(Etat.Clients[client], apres)) << cle;
    corrigees += MemeArbre(avant, apres) ? 0 : 1;
  }
  EXPECT_GT(corrigees, 0);
  EXPECT_EQ(s.Octets(NomFichierBlocs), blocs);
  // The searches above moved the counters; a road alone does not.
  Etat.Compteurs.NbMulticast = multicast;
  Etat.Compteurs.NbAlgoA = algoA;
  Etat.Compteurs.NbNoeudsTransferes = transferes;
  SuivreCle(1, "zzzzzz");
  SuivreCle(2, "abc");
  EXPECT_EQ(Etat.Compteurs.NbMulticast, multicast);
  EXPECT_EQ(Etat.Compteurs.NbAlgoA, algoA);
  EXPECT_EQ(Etat.Compteurs.NbNoeudsTransferes, transferes);
  EXPECT_EQ(s.Octets(NomFichierBlocs), blocs);
}

// The events also reach the listener already set; a key outside the
// letters is refused before anything.
TEST(Chemin, EcouteurEnPlaceEtCleRefusee) {
  test::Session s;
  s.Executer({50, 0, false, false, 4});
  TEnregistreur dehors;
  TEcouteurTemporaire ecoute(&dehors);
  const TChemin c = SuivreCle(3, "mmm");
  EXPECT_EQ(test::Resumes(dehors.Evenements), test::Resumes(c.Evenements));
  EXPECT_EQ(Etat.Evenements.Ecouteur, &dehors);
  EXPECT_THROW(SuivreCle(3, "m-m"), ErreurCle);
  EXPECT_EQ(dehors.Evenements.size(), c.Evenements.size());
}

// Sentences of the kinds that a fixed seed does not easily show.
TEST(Chemin, PhrasesDesCasRares) {
  struct Cas {
    TTypeEvenement type;
    bool oui;
    int noeuds, avant, apres, numIntervalle;
    const char* phrase;
  };
  const Cas cas[] = {
      {TTypeEvenement::AlgoA, false, 0, 12, 12, 0,
       "Algorithme A : l'arbre du serveur 3 n'apprend rien de nouveau au client 2 ; son image reste à 12 noeuds."},
      {TTypeEvenement::AlgoA, true, 0, 12, 12, 0,
       "Algorithme A : le serveur 3 corrige une feuille de l'image du client 2 (12 noeuds)."},
      {TTypeEvenement::AlgoB, false, 0, 12, 12, 0,
       "Algorithme B : l'image du client 2 a déjà le chemin « mz » de la borne supérieure du serveur 3 ; rien ne "
       "change."},
      {TTypeEvenement::Multicast, false, 0, 0, 0, 2,
       "Multicast : le serveur 3 répond, son intervalle ]n|, |] contient « mzk » (un intervalle qu'il garde sans "
       "clés)."},
  };
  for (const Cas& c : cas) {
    TEvenement e;
    e.Type = c.type;
    e.Client = 2;
    e.Cle = "mzk";
    e.Serveur = 3;
    e.Oui = c.oui;
    e.Noeuds = c.noeuds;
    e.NoeudsAvant = c.avant;
    e.NoeudsApres = c.apres;
    e.Chemin = "mz";
    e.Cause = "impasse";
    e.NumIntervalle = c.numIntervalle;
    e.Intervalle = {"n|", "|"};
    EXPECT_EQ(PhraseEvenement(e), c.phrase);
  }
}

// The roads explain themselves: why an impasse, which walk ended where; a
// server that keeps the key's range without keys; a key cut to 7 letters.
TEST(Chemin, PhrasesQuiDisentPourquoi) {
  struct Cas {
    TTypeEvenement type;
    const char* cause;
    int numIntervalle;
    const char* texte;
    const char* phrase;
  };
  const Cas cas[] = {
      {TTypeEvenement::Impasse, "arbre", 0, "",
       "Impasse : l'arbre du serveur 3 n'a que 2 noeuds, il ne connaît aucun autre serveur et ne peut pas guider le "
       "client 2, qui envoie un message à tous les serveurs."},
      {TTypeEvenement::Impasse, "algo_a", 0, "",
       "Impasse : l'algorithme A n'a rien appris au client 2, dont l'image mène toujours, par la feuille « mz| », au "
       "serveur 3, qui ne couvre pas « mzk » ; le client 2 envoie un message à tous les serveurs."},
      {TTypeEvenement::Impasse, "meme_serveur", 0, "",
       "Impasse : après l'algorithme A, l'image du client 2 mène de nouveau, par la feuille « mz| », au serveur 3, qui "
       "ne couvre pas « mzk » ; le client 2 envoie un message à tous les serveurs."},
      {TTypeEvenement::Impasse, "passes", 0, "",
       "Impasse : le client 2 a été renvoyé d'un serveur à l'autre sans atteindre celui de « mzk » ; arrivé au serveur "
       "3, il envoie un message à tous les serveurs."},
      {TTypeEvenement::Recherche, "", 2, "",
       "La clé « mzk » n'est pas dans le fichier : le serveur 3 en est responsable, mais il garde l'intervalle ]n|, |] "
       "qui la contient sans clés (un intervalle qu'aucune clé n'a encore occupé)."},
      {TTypeEvenement::Recherche, "", 1, "",
       "La clé « mzk » n'est pas dans le fichier : le serveur 3, qui en est responsable, ne l'a pas."},
      {TTypeEvenement::Image, "", 0, "Avant.", "Avant. Le client 2 parcourt son image : la feuille « mz| » désigne le "
                                               "serveur 3."},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.phrase);
    TEvenement e;
    e.Type = c.type;
    e.Client = 2;
    e.Cle = "mzk";
    e.Serveur = 3;
    e.Chemin = "mz|";
    e.Cause = c.cause;
    e.NumIntervalle = c.numIntervalle;
    e.Intervalle = {"n|", "|"};
    e.Texte = c.texte;
    EXPECT_EQ(PhraseEvenement(e), c.phrase);
  }
  // A key over 7 letters: the road follows its first 7 and says so first.
  test::Session s;
  s.Executer({50, 0, false, false, 4});
  const TChemin longue = SuivreCle(3, "mmmmmmmmm");
  const TChemin courte = SuivreCle(3, "mmmmmmm");
  ASSERT_FALSE(longue.Phrases.empty());
  EXPECT_EQ(longue.Phrases[0], "1. La clé « mmmmmmmmm » est coupée à 7 lettres, comme à l'insertion : « mmmmmmm » est "
                               "cherchée. " + courte.Phrases[0].substr(3));
  EXPECT_EQ(longue.Evenements.front().Texte.empty(), false);
  EXPECT_TRUE(courte.Evenements.front().Texte.empty());
}

}  // namespace

// The growth replayed to line i is the partition that an execution of the
// first i lines leaves (same seed, random order: the same first lines).
TEST(Croissance, RejouerJusquALaLigneCommeUneExecutionCourte) {
  {
    const int ordre = 0;
    std::vector<TEtapeCroissance> etapes;
    {
      test::Session s;
      TEnregistreur r;
      r.SeulementCroissance = true;
      TEcouteurTemporaire ecoute(&r);
      s.Executer({600, ordre, false, false, 7});
      EXPECT_TRUE(r.Evenements.empty());
      EXPECT_EQ(static_cast<int>(r.Croissance.size()), Etat.DernierServeur);
      etapes = r.Croissance;
    }
    bool intervalleGarde = false, serveurPourIntervalle = false;
    for (const TEtapeCroissance& e : etapes) {
      intervalleGarde = intervalleGarde || !e.IntervallesPartages.empty();
      serveurPourIntervalle = serveurPourIntervalle || !e.Eclatement;
    }
    // The seed shows kept ranges and a new server for one of them.
    EXPECT_TRUE(intervalleGarde);
    EXPECT_TRUE(serveurPourIntervalle);
    for (int i : {0, 1, 4, 5, 46, 47, 48, 200, 451, 600}) {
      SCOPED_TRACE(i);
      const auto p = PartitionALaLigne(etapes, i);
      if (i == 0) {
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(test::Bornes(p[0].Intervalles[0]), "(_______,|||||||]");
        continue;
      }
      test::Session s;
      s.Executer({i, ordre, false, false, 7});
      ASSERT_EQ(p.size(), static_cast<size_t>(Etat.DernierServeur + 1));
      TBloc B;
      for (int k = 0; k <= Etat.DernierServeur; ++k) {
        LireBloc(k, B);
        std::string lu, rejoue;
        for (int j = 1; j <= B.NbIntervalles; ++j)
          lu += "(" + B.intervalle[j].inf.Chaine() + "," + B.intervalle[j].sup.Chaine() + "]";
        for (const TBornes& b : p[static_cast<size_t>(k)].Intervalles) rejoue += test::Bornes(b);
        EXPECT_EQ(rejoue, lu) << "serveur " << k;
      }
    }
  }
}
