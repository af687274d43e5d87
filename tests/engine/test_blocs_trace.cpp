// SPDX-License-Identifier: GPL-3.0-or-later
// The block file's bytes and the two dumps of the trace.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/fichier_blocs.h"
#include "engine/noms_fichiers.h"
#include "engine/trace.h"
#include "tests_commun.h"

using namespace balsorine;
using balsorine::test::ArbreDe;

namespace {

// Rebuilds a 32-bit integer from four little-endian bytes, starting at the highest address. The
// cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the others: FF FF FF
// FF gives -1, the address of a Nil leaf.
int32_t EntierA(const std::string& o, size_t off) {
  uint32_t u = 0;
  for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<uint8_t>(o[off + static_cast<size_t>(k)]);
  return static_cast<int32_t>(u);
}

// A stored key takes 8 places, a length byte and up to 7 characters; only the characters the
// length counts are returned, so the places beyond it are not compared.
std::string CleA(const std::string& o, size_t off) {
  return o.substr(off + 1, static_cast<uint8_t>(o[off]));
}

// Offsets are written as plain numbers so that a change of layout shows up here: 4 keys of 8
// bytes, the two counts at 32 and 36, 10 intervals of 16 bytes from 40, 2000 nodes of 8 bytes from
// 200, and the node count at 16200, 16204 bytes in all.
TEST(FichierBlocs, ServeurZeroEtEnregistrementApresEclatement) {
  test::DossierTemporaire d;
  CreerFichierBlocs();
  std::string o = test::LireOctets(d / NomFichierBlocs);
  ASSERT_EQ(o.size(), 16204u);
  EXPECT_EQ(EntierA(o, 32), 0);
  EXPECT_EQ(EntierA(o, 36), 1);
  EXPECT_EQ(CleA(o, 40), "_______");
  EXPECT_EQ(CleA(o, 48), "|||||||");
  EXPECT_EQ(o[200], 0);  // '|' digit node
  EXPECT_EQ(o[201], '|');
  EXPECT_EQ(o[208], 1);  // leaf to server 0
  EXPECT_EQ(EntierA(o, 212), 0);
  EXPECT_EQ(EntierA(o, 16200), 2);

  // Server 0 after a split on 'm' with three keys, then server 1 appended,
  // then server 0 written again with a longer trie and a Nil leaf.
  // (The upper bound of interval 2 is cut to 7 characters when stored.)
  TBloc B = test::BlocDe({"aaur", "aygr", "ayyihi"}, {{"_______", "m|"}, {"n|", "abcdefghij"}}, "m 0 | 1");
  const TBloc B1 = test::BlocDe({}, {{"m|", "|||||||"}}, "| 1");
  EcrireBloc(0, B);
  EcrireBloc(1, B1);
  // The trie grows from 4 nodes to 8 and differs from node 2 on, where the leaf to server 0
  // becomes the digit 'a'.
  B.Arbre = ArbreDe("m a 0 2 n Nil | 1");
  EcrireBloc(0, B);

  o = test::LireOctets(d / NomFichierBlocs);
  ASSERT_EQ(o.size(), 2u * 16204u);
  EXPECT_EQ(CleA(o, 0), "aaur");
  EXPECT_EQ(CleA(o, 8), "aygr");
  EXPECT_EQ(CleA(o, 16), "ayyihi");
  EXPECT_EQ(EntierA(o, 32), 3);
  EXPECT_EQ(EntierA(o, 36), 2);
  EXPECT_EQ(CleA(o, 40), "_______");
  EXPECT_EQ(CleA(o, 48), "m|");
  EXPECT_EQ(CleA(o, 56), "n|");
  EXPECT_EQ(CleA(o, 64), "abcdefg");
  EXPECT_EQ(EntierA(o, 16200), 8);
  const struct {
    int noeud;
    uint8_t feuille;
    char digit;
    int32_t adresse;
  } noeuds[] = {{1, 0, 'm', 0}, {2, 0, 'a', 0}, {3, 1, 0, 0}, {4, 1, 0, 2}, {5, 0, 'n', 0}, {6, 1, 0, -1}, {7, 0, '|', 0}, {8, 1, 0, 1}};
  for (const auto& n : noeuds) {
    // Nodes are numbered from 1, so node 8 is at 200 + 7 * 8 = 256.
    const size_t off = 200 + static_cast<size_t>(n.noeud - 1) * 8;
    EXPECT_EQ(static_cast<uint8_t>(o[off]), n.feuille) << n.noeud;
    // A digit node is checked by its digit and a leaf by its address; the field that has no
    // meaning for the kind is left out.
    if (n.feuille == 0)
      EXPECT_EQ(o[off + 1], n.digit) << n.noeud;
    else
      EXPECT_EQ(EntierA(o, off + 4), n.adresse) << n.noeud;
  }
  EXPECT_EQ(static_cast<uint8_t>(o[16204 + 200]), 0);
  EXPECT_EQ(o[16204 + 201], '|');
  EXPECT_EQ(EntierA(o, 16204 + 16200), 2);

  // Reading back gives the same meaningful content.
  TBloc L;
  LireBloc(0, L);
  EXPECT_EQ(test::TexteArbre(L.Arbre), "m a 0 2 n Nil | 1");
  EXPECT_EQ(L.intervalle[2].sup.Texte(), "abcdefg");

  // A rewrite that changes the head and a node after the first ones, read
  // back from the file itself (a new session drops the in-memory copy).
  B.Cles[1].Affecter("aab");
  // Only node 6 changes, from Nil to 3, and the count stays 8: a rewrite that compared counts
  // alone would miss it.
  B.Arbre = ArbreDe("m a 0 2 n 3 | 1");
  EcrireBloc(0, B);
  EcrireBloc(2, B1);  // the servers the trie names exist: a read checks them
  EcrireBloc(3, B1);
  // Set by hand because records 1 to 3 were written by number, without NouveauServeur, which
  // advances it. It must be right before the session is reopened.
  Etat.DernierServeur = 3;
  OuvrirSessionBlocs();
  LireBloc(0, L);
  EXPECT_EQ(test::TexteArbre(L.Arbre), "m a 0 2 n 3 | 1");
  EXPECT_EQ(L.Cles[1].Texte(), "aab");
  EXPECT_EQ(L.NbCles, 3);
  // Record 1 must come through both rewrites of its neighbour unchanged.
  LireBloc(1, L);
  EXPECT_EQ(test::TexteArbre(L.Arbre), "| 1");
}

TEST(FichierBlocs, UnFichierTronqueEntreDeuxSessionsEstSignale) {
  test::DossierTemporaire d;
  CreerFichierBlocs();
  TBloc B = Etat.Bloc;
  EcrireBloc(NouveauServeur(), B);
  // Two whole records take 32408 bytes; the cut leaves record 0 complete and 100 bytes of record
  // 1. The error is expected from the opening itself, before any record is asked for.
  std::filesystem::resize_file(d / NomFichierBlocs, 16204 + 100);
  const ErreurES e = test::ErreurESDe([] { OuvrirSessionBlocs(); });
  EXPECT_EQ(e.Fichier, "fichier.pas");
  EXPECT_NE(std::string(e.what()).find("fichier.pas"), std::string::npos);
}

// A record whose counts lie outside what the arrays hold is refused by the
// decoding before any entry is read; counts within them are decoded.
TEST(FichierBlocs, DecodageRefuseUnCompteHorsDesTableaux) {
  const TBloc B = test::BlocDe({"abc", "def"}, {{"_______", "m|"}, {"n|", "|"}}, "m 0 n 1 | 2");
  uint8_t sain[disque::TailleBloc];
  EncoderBloc(B, sain);
  const struct {
    const char* champ;
    size_t offset;
    int32_t valeur;
    bool decode;
  } cas[] = {
      {"NbCles", disque::OffsetNbCles, -1, false},
      {"NbCles", disque::OffsetNbCles, 5, false},
      {"NbCles", disque::OffsetNbCles, INT32_MIN, false},
      {"NbCles", disque::OffsetNbCles, 0, true},
      {"NbCles", disque::OffsetNbCles, 4, true},
      {"NbIntervalles", disque::OffsetNbIntervalles, -1, false},
      {"NbIntervalles", disque::OffsetNbIntervalles, 11, false},
      {"NbIntervalles", disque::OffsetNbIntervalles, INT32_MAX, false},
      {"NbIntervalles", disque::OffsetNbIntervalles, 0, true},
      {"NbIntervalles", disque::OffsetNbIntervalles, 10, true},
      {"NbNoeuds", disque::OffsetNbNoeuds, -1, false},
      {"NbNoeuds", disque::OffsetNbNoeuds, 2001, false},
      {"NbNoeuds", disque::OffsetNbNoeuds, INT32_MAX, false},
      {"NbNoeuds", disque::OffsetNbNoeuds, 0, true},
      {"NbNoeuds", disque::OffsetNbNoeuds, 2000, true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.champ) + " = " + std::to_string(c.valeur));
    uint8_t r[disque::TailleBloc];
    // Each case starts from a fresh copy of the sound record, so exactly one count is altered.
    std::memcpy(r, sain, sizeof r);
    // Through uint32_t the shifts are well defined for negative values too: 5 is stored as 05 00
    // 00 00 and -1 as four FF bytes.
    const auto u = static_cast<uint32_t>(c.valeur);
    for (int k = 0; k < 4; ++k) r[c.offset + static_cast<size_t>(k)] = static_cast<uint8_t>(u >> (8 * k));
    TBloc L;
    // A count above what the record filled, such as 4 keys where 2 were stored, is still accepted:
    // the entries beyond are zeros, and only the limits of the arrays matter.
    EXPECT_EQ(DecoderBloc(r, L), c.decode);
    if (!c.decode) continue;
    // The offset tells which count was altered, and so which field to compare.
    const int32_t lu = c.offset == disque::OffsetNbCles            ? L.NbCles
                       : c.offset == disque::OffsetNbIntervalles ? L.NbIntervalles
                                                                 : L.Arbre.NbNoeuds;
    EXPECT_EQ(lu, c.valeur);
  }
  // The sound record, decoded whole.
  TBloc L;
  ASSERT_TRUE(DecoderBloc(sain, L));
  EXPECT_EQ(L.NbCles, 2);
  EXPECT_EQ(L.Cles[2].Texte(), "def");
  EXPECT_EQ(L.NbIntervalles, 2);
  EXPECT_EQ(L.intervalle[2].sup.Texte(), "|");
  EXPECT_EQ(test::TexteArbre(L.Arbre), "m 0 n 1 | 2");
}

// "Client 1" is left without a line end on purpose: a dump has to end the line in progress before
// its own text. The trace is closed before it is read back.
std::string DumpDans(const std::function<void()>& ecrire) {
  test::DossierTemporaire d;
  Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
  Etat.FichierTrace.Ecrire("Client 1");
  ecrire();
  Etat.FichierTrace.Fermer();
  return test::LireOctets(d / NomTraceExecution);
}

TEST(Dumps, EcrireArbre) {
  EXPECT_EQ(DumpDans([] { EcrireArbre(ArbreDe("| 0").Noeuds, 2); }), "Client 1\r\n| 0 \r\n");
  EXPECT_EQ(DumpDans([] { EcrireArbre(ArbreDe("a 12 | Nil").Noeuds, 4); }), "Client 1\r\na 12 | Nil \r\n");

  // 250 nodes: lines of 99, 100 and 51 nodes.
  TArbre T;
  // One-digit addresses make each node exactly 2 characters with its blank, so a line's length
  // gives its number of nodes. T.NbNoeuds stays unset, as EcrireArbre takes the count as an
  // argument.
  for (int i = 1; i <= 250; ++i) T.Noeuds[i] = NoeudFeuille(i % 10);
  const std::string o = DumpDans([&] { EcrireArbre(T.Noeuds, 250); });
  std::vector<size_t> longueurs;
  size_t debut = o.find("\r\n") + 2;
  // Starts after the "Client 1" line and measures up to each CR LF; the last line counts only
  // because it is terminated as well.
  for (size_t f; (f = o.find("\r\n", debut)) != std::string::npos; debut = f + 2) longueurs.push_back(f - debut);
  EXPECT_EQ(longueurs, (std::vector<size_t>{99 * 2, 100 * 2, 51 * 2}));
}

TEST(Dumps, EcrireServeur) {
  const TBloc B = test::BlocDe({"aaur", "aygr", "ayyihi"}, {{"_______", "m|"}}, "m 0 | 1");
  EXPECT_EQ(DumpDans([&] { EcrireServeur(0, B); }),
            VersCp1252("Client 1\r\nServeur 0\r\nNombre de clés : 3\r\nCase : aaur  aygr  ayyihi  \r\n"
                       "Arbre  : m 0 | 1 \r\nNombre d'intervalles : 1\r\nIntervalle : >_______  ,   <=m|\r\n"));

  // An empty bucket still gives its "Case : " line, and each interval gets a line of its own. A
  // final Nil is followed by two blanks here, against one in EcrireArbre's dump above.
  const TBloc V = test::BlocDe({}, {{"m|", "nm|"}, {"n|", "|"}}, "n m 1 12 | Nil");
  EXPECT_EQ(DumpDans([&] { EcrireServeur(1, V); }),
            VersCp1252("Client 1\r\nServeur 1\r\nNombre de clés : 0\r\nCase : \r\nArbre  : n m 1 12 | Nil  \r\n"
                       "Nombre d'intervalles : 2\r\nIntervalle : >m|  ,   <=nm|\r\nIntervalle : >n|  ,   <=|\r\n"));
}

}  // namespace
