// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/aide_actions.h"

#include <algorithm>

namespace balsorine::console {

namespace {

// Holds the console's French help texts as constants and picks among them, and helps a caller
// answer a word it does not know. AideAction searches a table of word and text pairs, while the
// help for grids of simulations is a separate constant behind AideExperience. RefusSujetAide
// builds a refusal around a word, and OptionProche compares a mistyped word with a list given by
// the caller, by prefix and by edit distance. Nothing is kept between calls, so their order is
// free.
struct AideMot {
  const char* mot;
  const char* texte;
};

// AideAction can answer just these six words; experience and fusionner are in ListeMots but not
// here, so a caller must deal with them before taking nullptr for an unknown word. The raw strings
// keep line breaks and leading spaces as typed.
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

// The defaults and limits quoted here are plain words tied to no constant, so a change in the
// option readers must be carried over by hand. The same option can differ between the two modes:
// --cles defaults to 100 for simulations and 10000 for studies.
constexpr const char* TexteAideExperience = R"(Utilisation :
  balsorine-cli experience [OPTIONS]
  balsorine-cli experience --etude [OPTIONS D'ÉTUDE]

Une grille de simulations indépendantes (nombre de clés x ordre x graine) ;
--jobs processus de travail font les cellules, chacune à son tour depuis un
état neuf du moteur, dans un dossier de travail à elle ; chaque cellule donne
une ligne CSV. Les lignes sont écrites dans l'ordre de la grille : le fichier
est le même quel que soit --jobs.

Options :
  --cles LISTE      nombres de clés, séparés par des virgules (100 par défaut)
  --ordre LISTE     parmi aleatoires, croissant, decroissant (aleatoires)
  --graines LISTE   graines et plages, par exemple 1-20 ou 3,7,10-12 (1)
  --etapes LISTE    parmi executer, verifier, convergence ; executer est
                    toujours faite en premier (executer par défaut)
  --arbres --partition --doubles
                    les vérifications, pour toutes les cellules
  --jobs N          processus en parallèle (par défaut le nombre de cœurs)
  --sortie FICHIER  le CSV (par défaut, ou avec -, la sortie standard)
  --garder DOSSIER  garde les fichiers de chaque cellule dans
                    DOSSIER/cles<N>_<ordre>_graine<S> (sinon des dossiers
                    temporaires, supprimés, sous $TMPDIR s'il est donné, sinon
                    en mémoire : $XDG_RUNTIME_DIR ou /dev/shm, sinon /tmp)
  --tranche K/N     seulement les cellules de position p (à partir de 0 dans
                    l'ordre de la grille) telles que p mod N = K - 1 ; le
                    fichier porte la grille et les positions, et
                    balsorine-cli fusionner T1.csv T2.csv ... --sortie TOUT.csv
                    rend le CSV de la grille entière
  -h, --aide, --help
                    cette aide, où que l'option soit sur la ligne (rien
                    n'est lancé)
Une option qui attend une valeur la refuse vide (--jobs= par exemple).

Colonnes : cles, ordre, graine, serveurs, chargement, multicast, impasses,
nils, algo_a, algo_b, transformations, noeuds_transferes,
noeuds_client1..4 (les compteurs de l'exécution) ; avec verifier :
acces_moyen_client1..4 ; avec convergence : conv_transformations,
conv_derniere_cle (numéro de ligne de la dernière ligne de convergence, 0 s'il
n'y en a pas), conv_noeuds (taille finale de l'image du client 5) ; statut :
ok, ou le texte de l'arrêt fatal ou de l'erreur d'entrée-sortie qui a arrêté
la cellule (les colonnes des étapes non achevées restent vides).

Une valeur répétée dans une liste est refusée. Le fichier --sortie n'est
remplacé qu'à la fin de la grille. Une barre de progression s'affiche sur la
sortie d'erreur quand c'est un terminal. Statut de sortie : 0 grille faite
(quels que soient les statuts des cellules) ; 1 entrée refusée ; 2 erreur
d'entrée-sortie sur --sortie ou --garder ; 128 + le numéro du signal après
SIGHUP, SIGINT, SIGPIPE ou SIGTERM (les dossiers temporaires sont supprimés).

Grille d'études (--etude) : chaque cellule est une étude (balsorine-cli etude
--aide) et donne les lignes de son étude ; la grille est capacités x nombres
de clés x ordres x clients x graines.
  --etude           les cellules sont des études
  --capacites LISTE capacités des cases, 4 à 10000 (4)
  --cles LISTE      nombres de clés, 1 à 10000000 (10000)
  --ordre LISTE     comme plus haut (aleatoires)
  --clients LISTE   clients qui insèrent, 1 à 1000 (4)
  --graines LISTE   comme plus haut (1)
  --echantillon P   une ligne toutes les P clés pour toutes les études, 1 au
                    plus petit nombre de clés (sinon, pour chaque étude, son
                    nombre de clés / 100 arrondi au-dessus)
  --convergence     pour toutes les études, la ligne de convergence d'un
                    nouveau client
  --jobs, --sortie, --tranche
                    comme plus haut ; --etapes, --arbres, --partition,
                    --doubles et --garder ne s'emploient pas avec --etude
Colonnes : celles de balsorine-cli etude (docs/etude_csv.md), puis cles (le
nombre de clés de l'étude) et statut (ok ; une étude arrêtée en route garde
ses lignes, suivies d'une ligne de phase vide dont le statut dit l'arrêt).
Chaque étude tourne dans un processus à elle ; une étude de 10 000 000 de clés
prend jusqu'à 2 Go : choisissez --jobs selon la mémoire de la machine.

Exemple :
  balsorine-cli experience --cles 100,300 --ordre aleatoires,croissant,decroissant --graines 1-5 --sortie r.csv
Une grille d'études :
  balsorine-cli experience --etude --capacites 4,50,500 --cles 100000 --graines 1-5 --sortie etudes.csv
)";

// Must name the same eight words as MotsAides in the header, since neither list is derived from
// the other. RefusSujetAide puts it in the middle of a sentence, so it has no final stop.
constexpr const char* ListeMots = "executer, verifier, convergence, intervalle, rapport, suivre, experience ou fusionner";

// Edit distance with swaps of two neighbours (optimal string alignment).
size_t Distance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i bytes of a into the first j bytes of b; row 0 and
  // column 0 stand for the empty prefix. The whole table is kept because a swap looks two rows
  // back. Counting is by byte, so a UTF-8 accented letter can weigh two.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      // For « --clse » against « --cles », at i = 6 and j = 6 the last two letters are crossed, so
      // the cost is d[4][4] + 1 = 1 where two changes would give 2. The tests on i and j come
      // first because i - 2 and j - 2 would otherwise wrap below zero.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

const char* AideExperience() { return TexteAideExperience; }

// The comparison is on the exact text, so a capital or a shortened word gives nullptr. The pointer
// returned leads to a string literal, valid until the process ends and not to be freed.
const char* AideAction(std::string_view mot) {
  for (const AideMot& a : Aides)
    if (mot == a.mot) return a.texte;
  return nullptr;
}

// Does not check the word itself: the caller must already know that it has no help text,
// experience and fusionner included.
std::string RefusSujetAide(std::string_view mot) {
  return "--aide : « " + std::string(mot) + " » n'est pas une action ; donnez " + ListeMots +
         " (balsorine-cli --aide ACTION), ou --aide seul pour l'aide générale.";
}

// A prefix that fits one option alone wins at once, even over a near spelling met earlier in the
// list; otherwise the smallest distance decides. The result is a copy, so the list may be a
// temporary, as it is in LireActions.
std::optional<std::string> OptionProche(std::string_view inconnue, const std::vector<std::string>& connues) {
  // Drops an attached value, so « --jbos=4 » is compared as « --jbos »; without an equals sign
  // find gives npos and the word stays whole.
  inconnue = inconnue.substr(0, inconnue.find('='));
  std::optional<std::string> meilleure;
  // One above the largest distance accepted: the strict comparison below lets 2 through and stops
  // 3.
  size_t meilleureDistance = 3;
  for (const std::string& c : connues) {
    // A start of one option only ("--sil") is that option.
    if (inconnue.size() > 3 && c.rfind(inconnue, 0) == 0) {
      // A start shared by several options must not pick the first of them, so matches are counted
      // over the full list. « --sil » is seven letters short of « --silencieux », far beyond the
      // distance limit, hence this separate test.
      const bool seule = std::count_if(connues.begin(), connues.end(),
                                       [&](const std::string& o) { return o.rfind(inconnue, 0) == 0; }) == 1;
      if (seule) return c;
    }
    const size_t d = Distance(inconnue, c);
    // Strictly smaller, so on equal distances the option that comes earlier in the list is kept.
    if (d < meilleureDistance) meilleureDistance = d, meilleure = c;
  }
  return meilleure;
}

}  // namespace balsorine::console
