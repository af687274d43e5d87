// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/aide_actions.h"

#include <algorithm>

namespace balsorine::console {

namespace {

struct AideMot {
  const char* mot;
  const char* texte;
};

constexpr AideMot Aides[] = {
    {"executer", R"(Utilisation :
  balsorine-cli [OPTIONS] executer [ACTION...]

Génère le fichier de données d_fdon1.pas (--cles clés de 3 à 7 lettres, chacune
avec un client de 1 à 4), le trie avec --ordre croissant ou decroissant, puis
insère chaque clé par son client dans un fichier de blocs qui commence avec le
seul serveur 0. Écrit fichier.pas, d_fres.pas (avec --trace : la trace
détaillée) et d_notes.pas (les statistiques) dans le dossier de travail.
Sans --graine, la graine tirée de l'horloge est donnée sur la sortie d'erreur
(« Graine : N ») : --graine N refait la même exécution.

Les autres actions (verifier, convergence, intervalle, rapport, suivre)
travaillent sur ce qu'a laissé un executer placé avant elles.

Exemple :
  balsorine-cli --graine 7 --cles 200 --trace --dossier essai executer
)"},
    {"verifier", R"(Utilisation :
  balsorine-cli [OPTIONS] executer verifier

Chacun des quatre clients cherche chaque clé du fichier de données, sur les
serveurs laissés par l'exécution ; les images des clients sont corrigées en
chemin, aucun serveur ne change. Écrit d_frech.pas (une ligne par clé trouvée,
le nombre moyen d'accès de chaque client) et d_notes.pas.

Exemple :
  balsorine-cli --graine 7 --cles 200 --dossier essai executer verifier
)"},
    {"convergence", R"(Utilisation :
  balsorine-cli [OPTIONS] executer convergence

Un cinquième client, dont l'image ne connaît que le serveur 0, insère toutes
les clés du fichier de données. Chaque correction de son image ajoute à
d_notes.pas une ligne « Nombre de clés insérées : » (clés lues, noeuds de
l'image) : la courbe de convergence. Le client 5 existe ensuite pour suivre.

Exemple :
  balsorine-cli --graine 7 --cles 500 --dossier essai executer convergence
)"},
    {"intervalle", R"(Utilisation :
  balsorine-cli [OPTIONS] executer intervalle C TEXTE

Requête à intervalle pour le client C (1 à 4) : toutes les clés comprises
entre les deux clés de TEXTE, de la forme clé1-clé2 (coupé au premier tiret,
les blancs font partie des clés), serveur par serveur. Écrit d_freq.pas. Un
TEXTE qui commence par un tiret (clé1 vide) se donne après --.

Exemple :
  balsorine-cli --graine 7 --cles 200 --dossier essai executer intervalle 2 abc-mno
)"},
    {"rapport", R"(Utilisation :
  balsorine-cli [OPTIONS] executer rapport

Écrit le rapport clients / serveurs Cl_serv.pas : les réglages de
l'exécution, l'image de chaque client, puis chaque serveur avec ses clés, son
arbre et ses intervalles (comme l'onglet « Clients / Serveurs » de la fenêtre).

Exemple :
  balsorine-cli --graine 7 --cles 200 --dossier essai executer rapport
)"},
    {"suivre", R"(Utilisation :
  balsorine-cli [OPTIONS] executer [convergence] suivre C CLE

Le chemin de la clé CLE (lettres minuscules) pour le client C (1 à 4 ; 5
après une convergence), en phrases numérotées sur la sortie standard : le
parcours de l'image, les serveurs visités, l'algorithme A, l'impasse ou la
feuille Nil et le multicast, l'algorithme B. Le client cherche la clé comme
verifier : son image est corrigée, aucun serveur ne change, aucun fichier
n'est écrit. Une clé de plus de 7 lettres est cherchée par ses 7 premières,
comme à l'insertion, et la première phrase le dit. Plusieurs suivre se
suivent sur une même ligne de commande.

Exemple :
  balsorine-cli --graine 5 --cles 300 --silencieux --dossier essai executer suivre 2 mzk
)"},
};

constexpr const char* ListeMots = "executer, verifier, convergence, intervalle, rapport, suivre, experience ou fusionner";

// Edit distance with swaps of two neighbours (optimal string alignment).
size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

const char* AideAction(std::string_view mot) {
  for (const AideMot& a : Aides)
    if (mot == a.mot) return a.texte;
  return nullptr;
}

std::string RefusSujetAide(std::string_view mot) {
  return "--aide : « " + std::string(mot) + " » n'est pas une action ; donnez " + ListeMots +
         " (balsorine-cli --aide ACTION), ou --aide seul pour l'aide générale.";
}

std::optional<std::string> OptionProche(std::string_view inconnue, const std::vector<std::string>& connues) {
  inconnue = inconnue.substr(0, inconnue.find('='));
  std::optional<std::string> meilleure;
  size_t meilleureDistance = 3;
  for (const std::string& c : connues) {
    // A start of one option only ("--sil") is that option.
    if (inconnue.size() > 3 && c.rfind(inconnue, 0) == 0) {
      const bool seule = std::count_if(connues.begin(), connues.end(),
                                       [&](const std::string& o) { return o.rfind(inconnue, 0) == 0; }) == 1;
      if (seule) return c;
    }
    const size_t d = Distance(inconnue, c);
    if (d < meilleureDistance) meilleureDistance = d, meilleure = c;
  }
  return meilleure;
}

}  // namespace balsorine::console
