// SPDX-License-Identifier: GPL-3.0-or-later
// The two adjustments of a client's image: Algorithm A (from the addressed
// server's trie) and Algorithm B (from the found bucket's upper bound).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/algorithmes.h"
#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "tests_commun.h"
#include "engine/noms_fichiers.h"

using namespace balsorine;

namespace {

// Tries written as in the dumps ("a b 0 c 1 2 | 3").
TArbre Arbre(const std::string& texte) { return test::ArbreDe(texte); }
std::string Texte(const TArbre& a) { return test::TexteArbre(a); }

// Every cell of the two tries (in use or not) holds the same three fields.
bool MemesCellules(const TArbre& a, const TArbre& b) {
  if (a.NbNoeuds != b.NbNoeuds) return false;
  for (int i = 1; i <= MaxNoeuds; ++i) {
    const TNoeud &x = a.Noeuds[i], &y = b.Noeuds[i];
    if (x.Feuille != y.Feuille || x.Digit != y.Digit || x.Adresse != y.Adresse) return false;
  }
  return true;
}

constexpr int ClientTeste = 3;

class Algorithmes : public ::testing::Test {
 protected:
  test::DossierTemporaire dossier_;

  static TImage& Client() { return Etat.Clients[ClientTeste]; }

  static void Preparer(const std::string& client, const std::string& serveur = "| 0") {
    Client() = Arbre(client);
    Etat.Bloc.Arbre = Arbre(serveur);
  }

  // Opens the trace file with the Trace switch as given.
  static void OuvrirTrace(bool trace) {
    Etat.Reglages.Trace = trace;
    Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
  }

  // Closes the trace file and reads its lines back (Windows-1252 bytes).
  static std::vector<std::string> LignesTrace() {
    if (Etat.FichierTrace.Ouvert()) Etat.FichierTrace.Fermer();
    return test::LireLignes(CheminDe(NomTraceExecution));
  }

  static std::vector<std::string> EnCp1252(const std::vector<std::string>& lignes) {
    std::vector<std::string> r;
    for (const auto& l : lignes) r.push_back(VersCp1252(l));
    return r;
  }
};

// ---------------------------------------------------------------- Algorithm A

struct CasA {
  const char* nom;
  const char* client;
  const char* serveur;
  int IndD, IndM;
  const char* CheminSup;
  const char* attendu;
  bool modifie;
  int transferes;
};

void PrintTo(const CasA& c, std::ostream* os) { *os << c.nom; }

const CasA TableA[] = {
    // Phase 1 copies 'm' 0, then the '|' subtree changes the leaf's server.
    {"Exemple1", "| 0", "m 0 | 1", 1, 2, "||", "m 0 | 1", true, 4},
    // Ne = 1, D = 2: the tail moves up two cells.
    {"Exemple2", "a b 0 c 1 2 | 3", "a c d 1 5 2 | 3", 1, 5, "ac|", "a b 0 c d 1 5 2 | 3", true, 4},
    // No 'm' subtree in the server: the leaf takes the next subtree's server.
    {"Exemple3FondAbsent", "m 2 | 1", "f 2 | 4", 1, 2, "m|", "f 2 m 4 | 1", true, 2},
    // C0 = '|': every server subtree but the '|' one is copied, a Nil leaf too.
    {"FondBarreCopieTousLesSousArbres", "| 0", "a b 3 Nil m 0 | 1", 1, 2, "||", "a b 3 Nil m 0 | 1", true, 8},
    // t = 0 and the copy lays down the nodes already there.
    {"CopieIdentiqueNonModifie", "m 0 | 1", "m 0 | 1", 1, 2, "m|", "m 0 | 1", false, 2},
    // Ni = 0: the copy replaces the leaf alone.
    {"NiNulRemplaceLaFeuilleSeule", "a b 0 1 | 2", "a 5 | 2", 1, 4, "a|", "a b 0 5 | 2", true, 1},
    // D < 0: the copy is shorter than the client nodes it replaces.
    {"DNegatifLaQueueDescend", "a c d 1 5 2 | 3", "a b 7 2 | 3", 1, 4, "acd|", "a b 7 2 | 3", true, 3},
    // N = 0: nothing to copy, nothing changed.
    {"NNulSansChangement", "a b c d 0 1 2 3 | 4", "a a 5 2 | 4", 1, 6, "abc|", "a b c d 0 1 2 3 | 4", false, 0},
    // N = 0 after phase 1 copied a subtree: Modifie from phase 1 only.
    {"NNulApresPhase1", "a b c d 0 1 2 3 | 4", "_ 9 a a 5 2 | 4", 1, 6, "abc|", "_ 9 a b c d 0 1 2 3 | 4", true, 2},
    // The first leaf of the server's C0 subtree is already above the client's
    // path: the trie stays as phase 1 left it.
    {"PremiereFeuilleAuDessusSansChangement", "a b c 0 1 2 | 3", "a 4 | 3", 1, 4, "abc|", "a b c 0 1 2 | 3", false, 0},
    {"PremiereFeuilleAuDessusApresPhase1", "m b 0 1 | 3", "a 6 m 4 | 3", 1, 3, "mb|", "a 6 m b 0 1 | 3", true, 2},
    // C0 absent, the first leaf (after its digits) of the next subtree.
    {"FondAbsentFeuilleApresDigits", "f 3 | 4", "m a 6 7 | 4", 1, 2, "f|", "f 6 | 4", true, 0},
    // C0 absent and the leaf already names that server.
    {"FondAbsentFeuilleDejaJuste", "f 2 | 4", "m 2 | 4", 1, 2, "f|", "f 2 | 4", false, 0},
    // Phase 1 inserts before the client's subtree IndD, not at node 1.
    {"Phase1AvantLeSousArbreIndD", "a 0 m 2 | 1", "f 2 | 4", 3, 4, "m|", "a 0 f 2 m 4 | 1", true, 2},
};

class AlgorithmesA : public Algorithmes, public ::testing::WithParamInterface<CasA> {};

TEST_P(AlgorithmesA, TransformeLArbreDuClient) {
  const CasA& c = GetParam();
  Preparer(c.client, c.serveur);
  const TArbre serveur = Etat.Bloc.Arbre;
  Etat.Compteurs.NbNoeudsTransferes = 10;
  bool modifie = !c.modifie;
  AlgorithmeA(ClientTeste, c.IndD, c.IndM, c.CheminSup, modifie);
  EXPECT_EQ(Texte(Client()), c.attendu);
  EXPECT_EQ(modifie, c.modifie);
  EXPECT_EQ(Etat.Compteurs.NbNoeudsTransferes, 10 + c.transferes);
  EXPECT_TRUE(MemesCellules(Etat.Bloc.Arbre, serveur)) << "the server's trie is only read";
  EXPECT_EQ(Etat.Clients[1].NbNoeuds, 0) << "only the given client changes";
}

INSTANTIATE_TEST_SUITE_P(Algorithmes, AlgorithmesA, ::testing::ValuesIn(TableA),
                         [](const ::testing::TestParamInfo<CasA>& i) { return std::string(i.param.nom); });

// A change is seen on one field only: the digit of a copied digit node, the
// server of a copied leaf, whatever the kind of the cell it lands on. Cells
// vacated by the move keep their former content for that comparison.
TEST_F(Algorithmes, AComparaisonSurUnSeulChampEtCellulesLibereesIntactes) {
  Preparer("a b 0 c 1 1 | 3", "a c d 1 5 2 | 3");
  { TNoeud n = Client().Noeuds[5]; n.Digit = 'd'; Client().Noeuds.Fixer(5, n); }   // leaf 1 that will receive the digit 'd'
  { TNoeud n = Client().Noeuds[7]; n.Adresse = 5; Client().Noeuds.Fixer(7, n); }   // digit '|' vacated, will receive the leaf 5
  bool modifie = true;
  AlgorithmeA(ClientTeste, 1, 5, "ac|", modifie);
  EXPECT_EQ(Texte(Client()), "a b 0 c d 1 5 1 | 3");
  EXPECT_FALSE(modifie);
}

// Moving the tail down leaves the cells past the new end as they were.
TEST_F(Algorithmes, ACellulesAuDelaDeLaFinGardentLeurContenu) {
  Preparer("a c d 1 5 2 | 3", "a b 7 2 | 3");
  bool modifie = false;
  AlgorithmeA(ClientTeste, 1, 4, "acd|", modifie);
  ASSERT_EQ(Client().NbNoeuds, 6);
  EXPECT_EQ(Client().Noeuds[7].Feuille, 0);
  EXPECT_EQ(Client().Noeuds[7].Digit, '|');
  EXPECT_EQ(Client().Noeuds[8].Feuille, 1);
  EXPECT_EQ(Client().Noeuds[8].Adresse, 3);
}

TEST_F(Algorithmes, ALignesDeTraceDuFondPresent) {
  Preparer("| 0", "m 0 | 1");
  OuvrirTrace(true);
  bool modifie = false;
  AlgorithmeA(ClientTeste, 1, 2, "||", modifie);
  EXPECT_EQ(LignesTrace(),
            EnCp1252({
                "Rechercher dans le serveur toutes les sous arbres de racine strictement inférieures à C0 ( premier "
                "digit de la clé maximale)",
                "Sous arbre(s) trouvé(s) : m 0 ",
                "Cas où le fond (C0) existe dans l'arbre du serveur ",
                "Nombre de noeuds internes qui précédent la case trouvée : Ni = 1",
                "Nombre de digits à éliminer dans le serveur : Ne = 0",
                "Nombre de noeuds existants dans le client : Nr = 2",
                "Nombre de noeuds à copier : N = 2",
                "Nombre de noeuds rajoutés ( éliminés) : N- Nr = 0",
            }));
}

TEST_F(Algorithmes, ALignesDeTraceDuFondAbsentEtDesFeuillesNil) {
  Preparer("m 2 | 1", "f 2 | 4");
  OuvrirTrace(true);
  bool modifie = false;
  AlgorithmeA(ClientTeste, 1, 2, "m|", modifie);
  const auto lignes = LignesTrace();
  ASSERT_EQ(lignes.size(), 4u);
  EXPECT_EQ(lignes[1], VersCp1252("Sous arbre(s) trouvé(s) : f 2 "));
  EXPECT_EQ(lignes[2], VersCp1252("Cas où le fond n'existe pas"));
  EXPECT_EQ(lignes[3], "Prochain serveur : 4");

  Preparer("| 0", "a b 3 Nil m 0 | 1");
  OuvrirTrace(true);
  AlgorithmeA(ClientTeste, 1, 2, "||", modifie);
  const auto lignes2 = LignesTrace();
  ASSERT_GE(lignes2.size(), 2u);
  EXPECT_EQ(lignes2[1], VersCp1252("Sous arbre(s) trouvé(s) : a b 3 Nil m 0 "));
  EXPECT_EQ(lignes2.back(), VersCp1252("Nombre de noeuds rajoutés ( éliminés) : N- Nr = 0"));

  Preparer("a c d 1 5 2 | 3", "a b 7 2 | 3");
  OuvrirTrace(true);
  AlgorithmeA(ClientTeste, 1, 4, "acd|", modifie);
  EXPECT_EQ(LignesTrace().back(), VersCp1252("Nombre de noeuds rajoutés ( éliminés) : N- Nr = -2"));
}

TEST_F(Algorithmes, ASansTraceNEcritRien) {
  Preparer("| 0", "m 0 | 1");
  OuvrirTrace(false);
  bool modifie = false;
  AlgorithmeA(ClientTeste, 1, 2, "||", modifie);
  EXPECT_TRUE(modifie);
  EXPECT_TRUE(LignesTrace().empty());
}

// ---------------------------------------------------------------- Algorithm B

struct CasB {
  const char* nom;
  const char* client;
  int Serveur;
  const char* CheminSup;
  int IndM;
  const char* sup;
  const char* attendu;
  int transferes;
};

void PrintTo(const CasB& c, std::ostream* os) { *os << c.nom; }

const CasB TableB[] = {
    {"Exemple1", "m 0 | 2", 1, "||", 4, "r|", "m 0 r 1 | 2", 2},
    // L = 1, one Nil leaf closes the shorter path 'ab'.
    {"Exemple2", "a c 0 5 | 1", 4, "ac|", 3, "abd|", "a b d 4 Nil c 0 5 | 1", 4},
    // Each further character adds a digit node and a Nil leaf.
    {"DeuxFeuillesNil", "| 0", 7, "||", 2, "abc|", "a b c 7 Nil Nil | 0", 6},
    // Ni = 0: the new nodes go just before the leaf.
    {"NiNulAvantLaFeuille", "a b 0 1 | 2", 3, "a|", 4, "ac|", "a b 0 c 3 1 | 2", 2},
    // The highest bound and the lone bar both give the path "|": N = 0.
    {"BorneHaute", "m 0 | 2", 2, "||", 4, "|||||||", "m 0 | 2", 0},
    {"BarreSeule", "m 0 | 2", 2, "||", 4, "|", "m 0 | 2", 0},
    // Cmsup equal to Cm: every digit is already there, N = 0.
    {"CmsupEgalCm", "a c 0 5 | 1", 4, "ac|", 3, "ac|", "a c 0 5 | 1", 0},
};

class AlgorithmesB : public Algorithmes, public ::testing::WithParamInterface<CasB> {};

TEST_P(AlgorithmesB, InsereLeCheminDeLaBorneSup) {
  const CasB& c = GetParam();
  Preparer(c.client);
  Etat.Compteurs.NbNoeudsTransferes = 10;
  AlgorithmeB(ClientTeste, c.Serveur, c.CheminSup, c.IndM, c.sup);
  EXPECT_EQ(Texte(Client()), c.attendu);
  EXPECT_EQ(Etat.Compteurs.NbNoeudsTransferes, 10 + c.transferes);
  EXPECT_EQ(Etat.Clients[1].NbNoeuds, 0) << "only the given client changes";
}

INSTANTIATE_TEST_SUITE_P(Algorithmes, AlgorithmesB, ::testing::ValuesIn(TableB),
                         [](const ::testing::TestParamInfo<CasB>& i) { return std::string(i.param.nom); });

// A created node sets its kind and its own field; the cell's other field
// stays: the Nil leaf written over the moved digit '|' keeps that digit, and
// the digit 'r' written over the moved '|' keeps its server field, the leaf
// to the server written over the moved leaf keeps its digit field.
TEST_F(Algorithmes, BNoeudCreeGardeLAutreChamp) {
  Preparer("a c 0 5 | 1");
  AlgorithmeB(ClientTeste, 4, "ac|", 3, "abd|");
  EXPECT_EQ(Client().Noeuds[5].Feuille, 1);
  EXPECT_EQ(Client().Noeuds[5].Adresse, Nil);
  EXPECT_EQ(Client().Noeuds[5].Digit, '|');

  Preparer("m 0 | 2");
  { TNoeud n = Client().Noeuds[3]; n.Adresse = 9; Client().Noeuds.Fixer(3, n); }
  { TNoeud n = Client().Noeuds[4]; n.Digit = 'q'; Client().Noeuds.Fixer(4, n); }
  AlgorithmeB(ClientTeste, 1, "||", 4, "r|");
  EXPECT_EQ(Texte(Client()), "m 0 r 1 | 2");
  EXPECT_EQ(Client().Noeuds[3].Adresse, 9);
  EXPECT_EQ(Client().Noeuds[4].Digit, 'q');
}

TEST_F(Algorithmes, BLignesDeTrace) {
  Preparer("m 0 | 2");
  OuvrirTrace(true);
  AlgorithmeB(ClientTeste, 1, "||", 4, "r|");
  EXPECT_EQ(LignesTrace(),
            EnCp1252({
                "Cm =|",
                "Cmsup =r",
                "Nombre de noeuds internes qui précèdent la case trouvée :Ni = 1",
                "Nombre de digits à éliminer de Cmsup : Ne = 0",
                "Nombre de digits commun dans Cmsup à partir de Ne + 1 et dans l'arbre du client à partir de la "
                "position ind_m - Ni : L = 0",
                "Nombre de noeuds à créer : N = 2 * ( length (cmsup) - (Ne + L) ) : N = 2",
            }));

  for (const char* sup : {"|", "|||||||"}) {
    Preparer("m 0 | 2");
    OuvrirTrace(true);
    AlgorithmeB(ClientTeste, 2, "||", 4, sup);
    const auto lignes = LignesTrace();
    ASSERT_EQ(lignes.size(), 6u) << sup;
    EXPECT_EQ(lignes[1], "Cmsup =|") << sup;
    EXPECT_EQ(lignes[4].substr(lignes[4].size() - 5), "L = 1") << sup;
    EXPECT_EQ(lignes[5].substr(lignes[5].size() - 5), "N = 0") << sup;
  }
}

TEST_F(Algorithmes, BSansTraceNEcritRien) {
  Preparer("m 0 | 2");
  OuvrirTrace(false);
  AlgorithmeB(ClientTeste, 1, "||", 4, "r|");
  EXPECT_EQ(Texte(Client()), "m 0 r 1 | 2");
  EXPECT_TRUE(LignesTrace().empty());
}

// ---------------------------------------------------------------- Overflow

// A client trie forced to a node count: the cells past the given nodes keep
// their zero content.
struct CasDebordement {
  const char* nom;
  char algorithme;  // 'A' or 'B'
  const char* client;
  const char* serveur;
  int NbNoeuds;
  int IndD, IndM;
  const char* CheminSup;
  const char* sup;
  bool deborde;
};

void PrintTo(const CasDebordement& c, std::ostream* os) { *os << c.nom; }

const CasDebordement TableDebordement[] = {
    // Phase 1 of A adds 2 nodes.
    {"APhase1", 'A', "| 0", "m 0 | 1", 1999, 1, 2, "||", "", true},
    {"APhase1JusteA2000", 'A', "| 0", "m 0 | 1", 1998, 1, 2, "||", "", false},
    // Phase 2 of A adds N - Nr = 2 nodes (t = 0).
    {"APhase2", 'A', "a b 0 c 1 2 | 3", "a c d 1 5 2 | 3", 1999, 1, 5, "ac|", "", true},
    {"APhase2JusteA2000", 'A', "a b 0 c 1 2 | 3", "a c d 1 5 2 | 3", 1998, 1, 5, "ac|", "", false},
    // B adds N = 2 nodes.
    {"B", 'B', "m 0 | 2", "", 1999, 0, 4, "||", "r|", true},
    {"BJusteA2000", 'B', "m 0 | 2", "", 1998, 0, 4, "||", "r|", false},
};

class AlgorithmesDebordement : public Algorithmes, public ::testing::WithParamInterface<CasDebordement> {};

TEST_P(AlgorithmesDebordement, ArreteAvantDeToucherLArbre) {
  const CasDebordement& c = GetParam();
  Preparer(c.client, c.serveur);
  Client().NbNoeuds = c.NbNoeuds;
  const TArbre avant = Client();
  std::vector<std::string> messages;
  Etat.Signaler = [&](const std::string& m) { messages.push_back(m); };
  OuvrirTrace(true);

  auto appliquer = [&] {
    if (c.algorithme == 'A') {
      bool modifie = false;
      AlgorithmeA(ClientTeste, c.IndD, c.IndM, c.CheminSup, modifie);
    } else {
      AlgorithmeB(ClientTeste, 1, c.CheminSup, c.IndM, c.sup);
    }
  };

  if (!c.deborde) {
    appliquer();
    EXPECT_EQ(Client().NbNoeuds, MaxNoeuds);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Etat.FichierTrace.Ouvert());
    return;
  }
  try {
    appliquer();
    FAIL() << "no stop";
  } catch (const ArretFatal& e) {
    EXPECT_EQ(e.TexteBoite, "Débordement arbre");
  }
  EXPECT_EQ(messages, std::vector<std::string>{"débordement arbre"});
  EXPECT_FALSE(Etat.FichierTrace.Ouvert()) << "the trace is closed before the stop";
  EXPECT_TRUE(MemesCellules(Client(), avant)) << "the trie is unchanged";
}

INSTANTIATE_TEST_SUITE_P(Algorithmes, AlgorithmesDebordement, ::testing::ValuesIn(TableDebordement),
                         [](const ::testing::TestParamInfo<CasDebordement>& i) { return std::string(i.param.nom); });

// Without a hook the stop is the same, with no message.
TEST_F(Algorithmes, DebordementSansCrochet) {
  Preparer("m 0 | 2");
  Client().NbNoeuds = MaxNoeuds;
  OuvrirTrace(false);
  EXPECT_THROW(AlgorithmeB(ClientTeste, 1, "||", 4, "r|"), ArretFatal);
  EXPECT_FALSE(Etat.FichierTrace.Ouvert());
}

}  // namespace
