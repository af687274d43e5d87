// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of the event log, written by the formatter that the console
// and the web edition share (runs/lignes_evenements.h), against the same
// events serialised by the JSON library (nlohmann), whose bytes the log has
// always had: the fields in their order, the escaping of control bytes, and
// U+FFFD for the bytes that are not UTF-8. Then every line of the logs of a
// table of runs, read back field by field into an event, gives the
// library's line for that event again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/journal_evenements.h"
#include "engine/etat.h"
#include "tests_commun.h"

using namespace balsorine;
namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// The reference: each event as an ordered tree of the library, dumped
// compact with the invalid bytes replaced.
ordered_json Bornes(const TBornes& b) { return ordered_json{{"inf", b.inf}, {"sup", b.sup}}; }

std::string LigneBibliotheque(const TEvenement& e) {
  ordered_json j;
  j["type"] = NomType(e.Type);
  j["run"] = NomRun(e.Run);
  j["ligne"] = e.Ligne;
  if (e.Client != 0) j["client"] = e.Client;
  if (!e.Cle.empty()) j["cle"] = e.Cle;
  switch (e.Type) {
    case TTypeEvenement::Image:
      j["serveur"] = e.Serveur;
      j["feuille"] = e.Feuille;
      j["chemin"] = e.Chemin;
      break;
    case TTypeEvenement::Aller:
      j["serveur"] = e.Serveur;
      j["intervalle"] = Bornes(e.Intervalle);
      j["couvre"] = e.Oui;
      break;
    case TTypeEvenement::AlgoA:
      j["serveur"] = e.Serveur;
      j["modifie"] = e.Oui;
      j["noeuds_transferes"] = e.Noeuds;
      j["noeuds_avant"] = e.NoeudsAvant;
      j["noeuds_apres"] = e.NoeudsApres;
      break;
    case TTypeEvenement::Impasse: j["serveur"] = e.Serveur; break;
    case TTypeEvenement::Nil: j["feuille"] = e.Feuille; break;
    case TTypeEvenement::Multicast:
      j["cause"] = e.Cause;
      j["serveur"] = e.Serveur;
      j["num_intervalle"] = e.NumIntervalle;
      j["intervalle"] = Bornes(e.Intervalle);
      j["feuille"] = e.Feuille;
      break;
    case TTypeEvenement::AlgoB:
      j["serveur"] = e.Serveur;
      j["chemin"] = e.Chemin;
      j["noeuds_transferes"] = e.Noeuds;
      j["noeuds_avant"] = e.NoeudsAvant;
      j["noeuds_apres"] = e.NoeudsApres;
      break;
    case TTypeEvenement::Insertion:
      j["serveur"] = e.Serveur;
      j["deja"] = e.Oui;
      break;
    case TTypeEvenement::Recherche:
      j["serveur"] = e.Serveur;
      j["trouvee"] = e.Oui;
      break;
    case TTypeEvenement::Eclatement: {
      j["serveur"] = e.Serveur;
      j["nouveau"] = e.Nouveau;
      j["chaine"] = e.Chemin;
      j["intervalle"] = Bornes(e.Intervalle);
      j["intervalle_nouveau"] = Bornes(e.IntervalleNouveau);
      j["cles_deplacees"] = e.ClesDeplacees;
      ordered_json partages = ordered_json::array();
      for (const TBornes& b : e.IntervallesPartages) partages.push_back(Bornes(b));
      j["intervalles_gardes"] = std::move(partages);
      break;
    }
    case TTypeEvenement::NouveauServeur:
      j["serveur"] = e.Serveur;
      j["nouveau"] = e.Nouveau;
      j["intervalle"] = Bornes(e.Intervalle);
      break;
    case TTypeEvenement::Arret: j["texte"] = e.Texte; break;
  }
  return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

TEvenement Arret(const std::string& texte) {
  TEvenement e;
  e.Type = TTypeEvenement::Arret;
  e.Texte = texte;
  return e;
}

// The bytes that matter to the escaping and to UTF-8: the control bytes
// with and without a short escape, the quote and the backslash, DEL, the
// limits of the continuation bytes and of every kind of leading byte.
const std::vector<unsigned char> Alphabet = {0x00, 0x01, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1F, 0x20, 0x22, 0x2F,
                                             0x5C, 0x61, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                             0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5,
                                             0xFF};

// Every string of one and two bytes, every string of three and four bytes
// over the alphabet, and long random strings over it with runs of ASCII.
TEST(LignesJson, TextesEchappesCommeLaBibliotheque) {
  auto verifier = [](const std::string& t) {
    const TEvenement e = Arret(t);
    ASSERT_EQ(LigneJson(e), LigneBibliotheque(e)) << testing::PrintToString(t);
  };
  for (int a = 0; a < 256; ++a) {
    verifier(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) verifier({static_cast<char>(a), static_cast<char>(b)});
  }
  const size_t n = Alphabet.size();
  for (size_t i = 0; i < n * n * n * n; ++i) {
    std::string t;
    for (size_t k = i, l = 0; l < (i < n * n * n ? 3u : 4u); ++l, k /= n) t += static_cast<char>(Alphabet[k % n]);
    verifier(t);
  }
  std::mt19937 alea(20);
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    const int longueur = std::uniform_int_distribution<int>(0, 40)(alea);
    for (int l = 0; l < longueur; ++l) {
      if (alea() % 3 == 0)
        t += "abc\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // ASCII, é, €, an emoji
      else
        t += static_cast<char>(Alphabet[alea() % n]);
    }
    verifier(t);
  }
}

// Every kind, with every field set to something of its own, and texts that
// need escaping in each text field.
TEST(LignesJson, ChaqueTypeCommeLaBibliotheque) {
  for (int t = 0; t < NbTypesEvenements; ++t) {
    for (int variante = 0; variante < 3; ++variante) {
      TEvenement e;
      e.Type = static_cast<TTypeEvenement>(t);
      e.Run = static_cast<TRun>((t + variante) % 5);
      e.Ligne = variante == 0 ? 0 : 2999 + variante * 1000000;
      e.Client = variante == 1 ? 0 : 4;
      e.Cle = variante == 2 ? "" : "ab\"c";
      e.Serveur = variante == 0 ? -1 : 12345;
      e.Nouveau = variante * 7 - 1;
      e.Feuille = -2147483647 - 1 + variante;
      e.Chemin = variante == 1 ? "" : "a|b\\\n";
      e.Intervalle = {"_______", variante == 2 ? "\x01\xFF" : "|||||||"};
      e.IntervalleNouveau = {"abc", "abd"};
      e.Oui = variante == 1;
      e.NumIntervalle = variante + 1;
      e.Cause = variante == 0 ? "nil" : "impasse";
      e.Noeuds = 2147483647;
      e.NoeudsAvant = 3;
      e.NoeudsApres = 5 + variante;
      if (variante > 0) e.ClesDeplacees = {"kx", "", "zzzzzzz"};
      if (variante == 2) e.IntervallesPartages = {{"a", "b"}, {"c\t", "d"}};
      e.Texte = variante == 0 ? "" : "Débordement « arbre »\r\n";
      EXPECT_EQ(LigneJson(e), LigneBibliotheque(e)) << NomType(e.Type) << " variante " << variante;
      std::string ajoute = "avant";
      AjouterLigneJson(ajoute, e);
      EXPECT_EQ(ajoute, "avant" + LigneBibliotheque(e));
    }
  }
  EXPECT_EQ(PremiereLigneJson(),
            ordered_json({{"format", FormatEvenements}, {"version", VersionEvenements}}).dump());
}

TCle Cle(const char* s) {
  TCle c;
  c.Affecter(s);
  return c;
}

// A split and a new server written from the engine's views are the lines
// of their whole events, in the context the runs stamp them with.
TEST(LignesJson, VuesCommeEvenementsEntiers) {
  const TContexteEvenements avant = Etat.Evenements;
  const std::vector<TCle> cles = {Cle("aa"), Cle("abcdefg"), Cle("")};
  const std::vector<TIntervalle> gardes = {{Cle("b"), Cle("c")}, {Cle(""), Cle("|||||||")}};
  for (int variante = 0; variante < 3; ++variante) {
    Etat.Evenements.Run = variante == 0 ? TRun::Execution : TRun::Convergence;
    Etat.Evenements.Ligne = variante * 1500;
    Etat.Evenements.Client = variante == 1 ? 0 : 5;
    Etat.Evenements.Cle = variante == 2 ? "" : "kqz";
    TEclatementVu v;
    v.Serveur = variante;
    v.Nouveau = 40 + variante;
    v.Chemin = variante == 1 ? "" : "ab|";
    v.Intervalle = {Cle("_______"), Cle("ab")};
    v.IntervalleNouveau = {Cle("ab"), Cle("|||||||")};
    if (variante > 0) v.ClesDeplacees = cles;
    if (variante == 2) v.IntervallesPartages = gardes;
    std::string s;
    AjouterLigneJson(s, v);
    EXPECT_EQ(s, LigneBibliotheque(EvenementDe(v))) << "variante " << variante;
    TNouveauServeurVu n{variante, 9, {Cle("m"), Cle("p")}};
    s.clear();
    AjouterLigneJson(s, n);
    EXPECT_EQ(s, LigneBibliotheque(EvenementDe(n))) << "variante " << variante;
  }
  Etat.Evenements = avant;
}

// The log written by the process itself: lines gathered and sent a buffer
// at a time, a line longer than the buffer written at once in its place,
// and the last lines of a command that failed or was stopped, each the
// library's line.
TEST(LignesJson, JournalEcritDansLOrdre) {
  test::DossierTemporaire racine;
  const TContexteEvenements avant = Etat.Evenements;
  Etat.Evenements.Run = TRun::Recherche;
  Etat.Evenements.Ligne = 17;
  std::vector<TEvenement> evenements;
  for (int i = 0; i < 3000; ++i) {
    TEvenement e;
    e.Type = static_cast<TTypeEvenement>(i % NbTypesEvenements);
    e.Ligne = i;
    e.Cle = std::string(static_cast<size_t>(i % 8), static_cast<char>('a' + i % 26));
    // Now and then a text longer than the buffer, with bytes to escape.
    if (i % 700 == 0) e.Texte = std::string(100000, '\x01') + "\xff";
    evenements.push_back(e);
  }
  for (int fin = 0; fin < 3; ++fin) {
    const fs::path f = racine.Chemin() / ("j" + std::to_string(fin) + ".jsonl");
    std::string attendu = PremiereLigneJson() + "\n";
    {
      console::JournalEvenements journal(f);
      for (const TEvenement& e : evenements) {
        journal.Recevoir(e);
        attendu += LigneBibliotheque(e) + "\n";
      }
      ordered_json j;
      j["type"] = fin == 1 ? "erreur" : "interruption";
      j["run"] = "recherche";
      j["ligne"] = 17;
      if (fin == 0) {
        j["action"] = "verifier";
        j["signal"] = 15;
        journal.Interrompu("verifier", 15);
        attendu += j.dump() + "\n";
      } else if (fin == 1) {
        j["texte"] = "Erreur « d\xe9 »\r\n";
        journal.Echoue("", "Erreur « d\xe9 »\r\n");
        attendu += j.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
      } else {
        journal.Fermer();
      }
    }
    EXPECT_EQ(test::LireOctets(f), attendu) << "fin " << fin;
  }
  Etat.Evenements = avant;
}

// An event read back from a parsed line, field by field; a field that its
// kind does not have fails the test. The cause's text is kept in cause.
TEvenement Relire(const ordered_json& j, std::string& cause) {
  TEvenement e;
  const std::string type = j.at("type");
  int t = 0;
  while (t < NbTypesEvenements && type != NomType(static_cast<TTypeEvenement>(t))) ++t;
  EXPECT_LT(t, NbTypesEvenements) << type;
  e.Type = static_cast<TTypeEvenement>(t);
  const std::string run = j.at("run");
  int r = 0;
  while (r < 5 && run != NomRun(static_cast<TRun>(r))) ++r;
  EXPECT_LT(r, 5) << run;
  e.Run = static_cast<TRun>(r);
  auto bornes = [](const ordered_json& b) { return TBornes{b.at("inf"), b.at("sup")}; };
  for (const auto& [nom, v] : j.items()) {
    if (nom == "type" || nom == "run") continue;
    if (nom == "ligne") e.Ligne = v;
    else if (nom == "client") e.Client = v;
    else if (nom == "cle") e.Cle = v;
    else if (nom == "serveur") e.Serveur = v;
    else if (nom == "nouveau") e.Nouveau = v;
    else if (nom == "feuille") e.Feuille = v;
    else if (nom == "chemin" || nom == "chaine") e.Chemin = v;
    else if (nom == "intervalle") e.Intervalle = bornes(v);
    else if (nom == "intervalle_nouveau") e.IntervalleNouveau = bornes(v);
    else if (nom == "couvre" || nom == "modifie" || nom == "deja" || nom == "trouvee") e.Oui = v;
    else if (nom == "num_intervalle") e.NumIntervalle = v;
    else if (nom == "cause") e.Cause = (cause = v.get<std::string>()).c_str();
    else if (nom == "noeuds_transferes") e.Noeuds = v;
    else if (nom == "noeuds_avant") e.NoeudsAvant = v;
    else if (nom == "noeuds_apres") e.NoeudsApres = v;
    else if (nom == "cles_deplacees") e.ClesDeplacees = v.get<std::vector<std::string>>();
    else if (nom == "intervalles_gardes")
      for (const ordered_json& b : v) e.IntervallesPartages.push_back(bornes(b));
    else if (nom == "texte") e.Texte = v;
    else ADD_FAILURE() << "champ inattendu « " << nom << " » dans un événement " << type;
  }
  return e;
}

// Every line of the logs of a table of runs parses, and read back into an
// event it is the library's line for that event: the same fields, in the
// same order, with the same bytes. Together the runs have every kind.
TEST(LignesJson, JournauxDUneTableDeRunsRelus) {
  test::DossierTemporaire racine;
  const std::vector<std::vector<std::string>> runs = {
      {"--graine", "777", "--cles", "3000", "--trace", "--arbres", "--partition", "executer"},
      {"--graine", "777", "--cles", "3000", "--ordre", "croissant", "executer"},
      {"--graine", "777", "--cles", "3000", "--ordre", "decroissant", "executer"},
      {"--graine", "3", "--cles", "3000", "--doubles", "executer", "intervalle", "1", "a-z", "intervalle", "2",
       "||-|||", "verifier"},
      {"--graine", "5", "--cles", "1500", "executer", "verifier", "convergence", "suivre", "5", "kxq", "suivre", "2",
       "abcdefghij", "intervalle", "3", "b-m"},
  };
  std::set<std::string> types;
  for (size_t i = 0; i < runs.size(); ++i) {
    std::vector<std::string> args = {"--dossier", "d" + std::to_string(i), "--silencieux", "--evenements",
                                     "e" + std::to_string(i) + ".jsonl"};
    args.insert(args.end(), runs[i].begin(), runs[i].end());
    const test::Resultat r = test::LancerConsole(racine.Chemin(), args);
    ASSERT_TRUE(r.statut == 0 || r.statut == 3) << r.erreur;
    const std::string tout = test::LireOctets(racine.Chemin() / ("e" + std::to_string(i) + ".jsonl"));
    ASSERT_FALSE(tout.empty());
    ASSERT_EQ(tout.back(), '\n');
    size_t debut = tout.find('\n') + 1;
    EXPECT_EQ(tout.substr(0, debut - 1), PremiereLigneJson());
    size_t n = 1;
    for (size_t fin; (fin = tout.find('\n', debut)) != std::string::npos; debut = fin + 1, ++n) {
      const std::string ligne = tout.substr(debut, fin - debut);
      const ordered_json j = ordered_json::parse(ligne);
      std::string cause;
      const TEvenement e = Relire(j, cause);
      ASSERT_EQ(LigneBibliotheque(e), ligne) << "run " << i + 1 << ", ligne " << n + 1;
      types.insert(NomType(e.Type));
    }
    EXPECT_GT(n, 100u) << "run " << i + 1;
  }
  EXPECT_EQ(types.size(), static_cast<size_t>(NbTypesEvenements));
}

}  // namespace
