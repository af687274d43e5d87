// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/chemin.h"

#include "engine/adressage.h"
#include "engine/case.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/insertion.h"
#include "engine/limites.h"

namespace balsorine {

// Replays one client's search on the global Etat and words what happened. SuivreCle checks and
// cuts the key, records the events that the addressing emits, and adds a closing event that tells
// whether the key is stored. PhrasesDuChemin then numbers the sentences that PhraseEvenement gives
// for those events. The counters and event marks of the last run are saved before the search and
// put back when its block ends, even by an exception.
std::string EntreGuillemets(std::string_view t) { return "« " + std::string(t) + " »"; }
// The lower bound is excluded and the upper one included, as the two brackets show.
std::string TexteIntervalle(const TBornes& b) { return "]" + b.inf + ", " + b.sup + "]"; }
std::string TexteEntier(int v) { return std::to_string(v); }

namespace {

// French takes the plural from 2 on: "0 noeud", "1 noeud", "2 noeuds".
std::string Noeuds(int v) { return TexteEntier(v) + (v > 1 ? " noeuds" : " noeud"); }

// The counters and figures that a road must leave as it found them: it is
// not a run, and the statistics of the last run stay those of that run.
struct TCompteursSauves {
  // Declared because the deleted copy constructor suppresses the implicit one. The saving itself
  // is done by the member initialisers below; a copy would restore the state a second time.
  TCompteursSauves() = default;
  TCompteursSauves(const TCompteursSauves&) = delete;
  TCompteursSauves& operator=(const TCompteursSauves&) = delete;
  // Also runs when the search throws. The client's image is not among the saved values.
  ~TCompteursSauves() {
    Etat.Compteurs = compteurs;
    Etat.DerniereLigneConvergence = derniereLigne;
    Etat.Evenements.Run = run;
    Etat.Evenements.Ligne = ligne;
  }
  const TCompteurs compteurs = Etat.Compteurs;
  const int32_t derniereLigne = Etat.DerniereLigneConvergence;
  const TRun run = Etat.Evenements.Run;
  const int32_t ligne = Etat.Evenements.Ligne;
};

}  // namespace

std::string PhraseEvenement(const TEvenement& e) {
  const std::string client = "le client " + TexteEntier(e.Client);
  const std::string Client = "Le client " + TexteEntier(e.Client);
  // The sentences that need "du" or "au" drop the article with substr(3): "le serveur 3" becomes
  // "serveur 3", giving "au serveur 3".
  const std::string serveur = "le serveur " + TexteEntier(e.Serveur);
  switch (e.Type) {
    case TTypeEvenement::Image: {
      // Texte holds a sentence to put first, which SuivreCle sets when it had to cut the key.
      const std::string avant = e.Texte.empty() ? std::string() : e.Texte + " ";
      if (e.Serveur == Nil)
        return avant + Client + " parcourt son image : la feuille " + EntreGuillemets(e.Chemin) +
               " est Nil, elle ne désigne aucun serveur.";
      return avant + Client + " parcourt son image : la feuille " + EntreGuillemets(e.Chemin) + " désigne " + serveur + ".";
    }
    case TTypeEvenement::Aller:
      return Client + " va au " + serveur.substr(3) + ", qui " + (e.Oui ? "couvre " : "ne couvre pas ") + EntreGuillemets(e.Cle) +
             " (" + TexteIntervalle(e.Intervalle) + ").";
    case TTypeEvenement::AlgoA:
      if (!e.Oui)
        return "Algorithme A : l'arbre du " + serveur.substr(3) + " n'apprend rien de nouveau au client " +
               TexteEntier(e.Client) + " ; son image reste à " + Noeuds(e.NoeudsApres) + ".";
      // Here the client did learn something, but no node was sent: a leaf was corrected, so only
      // the resulting size is given.
      if (e.Noeuds == 0)
        return "Algorithme A : " + serveur + " corrige une feuille de l'image du client " + TexteEntier(e.Client) + " (" +
               Noeuds(e.NoeudsApres) + ").";
      return "Algorithme A : " + serveur + " envoie " + Noeuds(e.Noeuds) + " de son arbre ; l'image du client " +
             TexteEntier(e.Client) + " passe de " + TexteEntier(e.NoeudsAvant) + " à " + Noeuds(e.NoeudsApres) + ".";
    case TTypeEvenement::Impasse: {
      // Compared as a string_view, so by its characters. A cause that matches none of the cases
      // gets the general sentence at the end.
      const std::string_view pourquoi = e.Cause;
      const std::string envoi = " ; " + client + " envoie un message à tous les serveurs.";
      if (pourquoi == "arbre")
        return "Impasse : l'arbre du " + serveur.substr(3) + " n'a que 2 noeuds, il ne connaît aucun autre serveur et " +
               "ne peut pas guider " + client + ", qui envoie un message à tous les serveurs.";
      if (pourquoi == "algo_a")
        return "Impasse : l'algorithme A n'a rien appris au client " + TexteEntier(e.Client) + ", dont l'image mène toujours, " +
               "par la feuille " + EntreGuillemets(e.Chemin) + ", au " + serveur.substr(3) + ", qui ne couvre pas " + EntreGuillemets(e.Cle) + envoi;
      if (pourquoi == "meme_serveur")
        return "Impasse : après l'algorithme A, l'image du client " + TexteEntier(e.Client) + " mène de nouveau, par la feuille " +
               EntreGuillemets(e.Chemin) + ", au " + serveur.substr(3) + ", qui ne couvre pas " + EntreGuillemets(e.Cle) + envoi;
      if (pourquoi == "passes")
        return "Impasse : le client " + TexteEntier(e.Client) + " a été renvoyé d'un serveur à l'autre sans atteindre celui de " +
               EntreGuillemets(e.Cle) + " ; arrivé au " + serveur.substr(3) + ", il envoie un message à tous les serveurs.";
      return "Impasse : " + serveur + " ne peut pas guider " + client + ", qui envoie un message à tous les serveurs.";
    }
    case TTypeEvenement::Nil:
      return "Feuille Nil : " + client + " ne connaît pas de serveur pour " + EntreGuillemets(e.Cle) +
             " et envoie un message à tous les serveurs.";
    case TTypeEvenement::Multicast: {
      std::string p = "Multicast : " + serveur + " répond, son intervalle " + TexteIntervalle(e.Intervalle) + " contient " +
                      EntreGuillemets(e.Cle);
      // Interval 1 is the one that has keys; the sentence says so when the server answers for
      // another.
      if (e.NumIntervalle != 1) p += " (un intervalle qu'il garde sans clés)";
      // A nonzero Feuille adds that the Nil leaf of the client's image now designates this server.
      if (e.Feuille != 0) p += " ; la feuille Nil de l'image du client " + TexteEntier(e.Client) + " désigne désormais " + serveur;
      return p + ".";
    }
    case TTypeEvenement::AlgoB:
      if (e.Noeuds == 0)
        return "Algorithme B : l'image du client " + TexteEntier(e.Client) + " a déjà le chemin " + EntreGuillemets(e.Chemin) +
               " de la borne supérieure du " + serveur.substr(3) + " ; rien ne change.";
      return "Algorithme B : le chemin " + EntreGuillemets(e.Chemin) + " de la borne supérieure du " + serveur.substr(3) +
             " entre dans l'image du client " + TexteEntier(e.Client) + ", qui passe de " + TexteEntier(e.NoeudsAvant) + " à " +
             Noeuds(e.NoeudsApres) + ".";
    case TTypeEvenement::Recherche:
    case TTypeEvenement::Insertion:
      // Three outcomes: the key is stored; it falls in a further interval, which has no keys, and
      // the sentence shows that interval; or the server responsible simply does not have it.
      if (e.Oui) return "La clé " + EntreGuillemets(e.Cle) + " est dans le " + serveur.substr(3) + ".";
      if (e.NumIntervalle > 1)
        return "La clé " + EntreGuillemets(e.Cle) + " n'est pas dans le fichier : " + serveur + " en est responsable, mais il garde " +
               "l'intervalle " + TexteIntervalle(e.Intervalle) + " qui la contient sans clés (un intervalle qu'aucune clé " +
               "n'a encore occupé).";
      return "La clé " + EntreGuillemets(e.Cle) + " n'est pas dans le fichier : " + serveur + ", qui en est responsable, ne l'a pas.";
    case TTypeEvenement::Arret: return "Arrêt : " + e.Texte;
    // These kinds leave the switch for the empty string, which PhrasesDuChemin skips.
    case TTypeEvenement::Eclatement:
    case TTypeEvenement::NouveauServeur: break;
  }
  return "";
}

std::vector<std::string> PhrasesDuChemin(const std::vector<TEvenement>& evenements) {
  std::vector<std::string> phrases;
  for (const TEvenement& e : evenements) {
    std::string p = PhraseEvenement(e);
    // The number comes from the sentences kept, not from the rank of the event, so a skipped event
    // leaves no gap. Phrases can then be shorter than Evenements, and the same index need not
    // match in both.
    if (!p.empty()) phrases.push_back(TexteEntier(static_cast<int>(phrases.size()) + 1) + ". " + p);
  }
  return phrases;
}

TChemin SuivreCle(int Client, std::string_view CleLue) {
  // The whole key is checked, before the cut and before the state is touched: a refused key leaves
  // nothing to restore.
  ControlerCle(CleLue);
  const std::string_view Cle = CleLue.substr(0, LongueurCle);

  TChemin chemin;
  // Declared outside the block because its events are read after it. It receives the listener
  // already set, so that one can still get the events.
  TEnregistreur enregistreur(Etat.Evenements.Ecouteur);
  {
    // Must come before DebutRunEvenements, or the run saved would be that of the road. Being
    // declared before ecoute, it is destroyed after it.
    TCompteursSauves sauves;
    TEcouteurTemporaire ecoute(&enregistreur);
    OuvrirSessionBlocs();
    DebutRunEvenements(TRun::Chemin);
    int IndD = 0, IndM = 0, Serveur = 0, NumIntervalle = 0;
    std::string CheminInf;
    // Only Serveur and NumIntervalle are used afterwards. The lines below read Etat.Bloc as the
    // bucket of that server, so no other bucket may be loaded in between.
    AppliquerClient(Client, Cle, IndD, IndM, Serveur, NumIntervalle, CheminInf);
    // The bucket holds the keys of interval 1 only; a further interval has
    // no keys yet.
    bool Existe = false;
    int Position = 0;
    if (NumIntervalle == 1) RechercherCase(Etat.Bloc, Cle, Existe, Position);
    TEvenement e = NouvelEvenement(TTypeEvenement::Recherche);
    e.Serveur = Serveur;
    e.Oui = Existe;
    // The road says which interval of the server holds the key: a further
    // one is a range the server keeps empty.
    e.NumIntervalle = NumIntervalle;
    // Intervals are numbered from 1. A number out of range leaves Intervalle as NouvelEvenement
    // made it instead of indexing outside the bucket's intervals.
    if (NumIntervalle >= 1 && NumIntervalle <= Etat.Bloc.NbIntervalles)
      e.Intervalle = BornesTexte(Etat.Bloc.intervalle[NumIntervalle]);
    Emettre(e);
    chemin.Trouvee = Existe;
  }
  // Moved out once the block has closed and the recording is over.
  chemin.Evenements = std::move(enregistreur.Evenements);
  // A longer key is searched as an insertion stores it, by its first 7
  // letters; the road's first step says so.
  if (CleLue.size() > Cle.size() && !chemin.Evenements.empty() &&
      chemin.Evenements.front().Type == TTypeEvenement::Image)
    chemin.Evenements.front().Texte = "La clé " + EntreGuillemets(CleLue) + " est coupée à " + TexteEntier(LongueurCle) +
                                      " lettres, comme à l'insertion : " + EntreGuillemets(Cle) + " est cherchée.";
  // Comes after the notice about a cut key is set, since the first sentence includes it.
  chemin.Phrases = PhrasesDuChemin(chemin.Evenements);
  return chemin;
}

}  // namespace balsorine
