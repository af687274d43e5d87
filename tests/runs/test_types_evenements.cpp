// SPDX-License-Identifier: GPL-3.0-or-later
// A listener that asks for some kinds of events: over an execution run of
// random keys it receives exactly the events of those kinds that a listener
// of every kind receives, in the same order and with the same fields, and
// the run's files do not depend on who listens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/evenements.h"
#include "outils_evenements.h"
#include "outils_runs.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

constexpr TTypesEvenements T(TTypeEvenement t) { return TypeSeul(t); }

// Keeps what it is given, and asks for the kinds it was made with.
class Filtre : public TEcouteur {
 public:
  explicit Filtre(TTypesEvenements types) : types_(types) {}
  void Recevoir(const TEvenement& e) override { recus.push_back(e); }
  TTypesEvenements Types() const override { return types_; }
  std::vector<TEvenement> recus;

 private:
  TTypesEvenements types_;
};

// Every field of an event, in one line.
std::string Champs(const TEvenement& e) {
  std::string s = Resume(e) + " | " + NomRun(e.Run) + " " + std::to_string(e.Ligne) + " " + std::to_string(e.Client) +
                  " " + e.Cle + " s" + std::to_string(e.Serveur) + " n" + std::to_string(e.Nouveau) + " f" +
                  std::to_string(e.Feuille) + " " + e.Chemin + " " + Bornes(e.Intervalle) + " " +
                  Bornes(e.IntervalleNouveau) + " " + (e.Oui ? "oui" : "non") + " #" +
                  std::to_string(e.NumIntervalle) + " " + e.Cause + " " + std::to_string(e.Noeuds) + " " +
                  std::to_string(e.NoeudsAvant) + ">" + std::to_string(e.NoeudsApres) + " " + e.Texte + " [";
  for (const std::string& c : e.ClesDeplacees) s += c + ",";
  s += "] [";
  for (const TBornes& b : e.IntervallesPartages) s += Bornes(b);
  return s + "]";
}

std::vector<std::string> ChampsDe(const std::vector<TEvenement>& v, TTypesEvenements types) {
  std::vector<std::string> r;
  for (const TEvenement& e : v)
    if (types & TypeSeul(e.Type)) r.push_back(Champs(e));
  return r;
}

std::string Etapes(const std::vector<TEtapeCroissance>& v) {
  std::string s;
  for (const TEtapeCroissance& c : v) {
    s += std::to_string(c.Ligne) + (c.Eclatement ? " e " : " n ") + std::to_string(c.Ancien) + ">" +
         std::to_string(c.Nouveau) + " " + Bornes(c.IntervalleAncien) + Bornes(c.IntervalleNouveau) + " +";
    for (const TIntervalle& b : c.IntervallesPartages) s += Bornes(b);
    s += "\n";
  }
  return s;
}

// 800 random keys whose run meets every kind of the addressing, the
// insertion and the growth, with the trace and the checks on.
const Options RunAleatoire{800, InsertionsAleatoires, true, true, 3};

// The run's events as a listener of every kind receives them, and its trace.
struct Reference {
  std::vector<TEvenement> evenements;
  std::vector<TEtapeCroissance> etapes;
  std::string trace, notes, blocs;
};

const Reference& Tous() {
  static const Reference r = [] {
    Reference ref;
    Session s;
    TEnregistreur tous;
    {
      TEcouteurTemporaire ecoute(&tous);
      s.Executer(RunAleatoire);
    }
    ref.evenements = tous.Evenements;
    ref.etapes = tous.Croissance;
    ref.trace = s.Octets(NomTraceExecution);
    ref.notes = s.Octets(NomNotes);
    ref.blocs = s.Octets(NomFichierBlocs);
    return ref;
  }();
  return r;
}

TEST(TypesEvenements, LeRunMontreChaqueTypeDemande) {
  // Every kind that the cases below ask for happens in the run (a fatal
  // stop and a search's find do not).
  TEnregistreur compte;
  for (const TEvenement& e : Tous().evenements) compte.Recevoir(e);
  for (int i = 0; i < NbTypesEvenements; ++i) {
    const TTypeEvenement t = static_cast<TTypeEvenement>(i);
    if (t != TTypeEvenement::Arret && t != TTypeEvenement::Recherche) {
      EXPECT_GT(compte.Nombre(t), 0) << NomType(t);
    }
  }
  // Steps made from the whole events' text are those made from the blocks.
  EXPECT_EQ(Etapes(compte.Croissance), Etapes(Tous().etapes));
}

struct Cas {
  const char* nom;
  TTypesEvenements types;
};

const Cas Table[] = {
    {"Croissance", TypesCroissance},
    {"AllerEtAlgoA", T(TTypeEvenement::Aller) | T(TTypeEvenement::AlgoA)},
    {"ImageMulticastInsertion", T(TTypeEvenement::Image) | T(TTypeEvenement::Multicast) | T(TTypeEvenement::Insertion)},
    {"NilImpasseAlgoB", T(TTypeEvenement::Nil) | T(TTypeEvenement::Impasse) | T(TTypeEvenement::AlgoB)},
    {"Eclatement", T(TTypeEvenement::Eclatement)},
    {"Aucun", 0},
    {"TousLesTypes", TousLesTypes},
};

class TypesDemandes : public ::testing::TestWithParam<Cas> {};

TEST_P(TypesDemandes, MemesEvenementsMemesFichiers) {
  const Reference& ref = Tous();
  Session s;
  Filtre f(GetParam().types);
  {
    TEcouteurTemporaire ecoute(&f);
    s.Executer(RunAleatoire);
  }
  EXPECT_EQ(ChampsDe(f.recus, TousLesTypes), ChampsDe(ref.evenements, GetParam().types));
  EXPECT_EQ(s.Octets(NomTraceExecution), ref.trace);
  EXPECT_EQ(s.Octets(NomNotes), ref.notes);
  EXPECT_EQ(s.Octets(NomFichierBlocs), ref.blocs);
}

INSTANTIATE_TEST_SUITE_P(Table, TypesDemandes, ::testing::ValuesIn(Table),
                         [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

// The slider's recorder: the same growth steps as a recorder of every kind,
// and a listener behind it gets the kinds it asks for, no more.
TEST(TypesEvenements, EnregistreurDeCroissanceEtSuivant) {
  const Reference& ref = Tous();
  const TTypesEvenements suivantVeut = T(TTypeEvenement::Aller) | T(TTypeEvenement::Eclatement);
  for (bool suivant : {false, true}) {
    SCOPED_TRACE(suivant ? "avec un suivant" : "seul");
    Session s;
    Filtre apres(suivantVeut);
    TEnregistreur croissance(suivant ? &apres : nullptr);
    croissance.SeulementCroissance = true;
    EXPECT_EQ(croissance.Types(), suivant ? TypesCroissance | suivantVeut : TypesCroissance);
    // Alone it reads no whole event: the lines' client and key are not stamped.
    EXPECT_EQ(croissance.TypesComplets(), suivant ? suivantVeut : 0u);
    {
      TEcouteurTemporaire ecoute(&croissance);
      s.Executer(RunAleatoire);
    }
    EXPECT_TRUE(croissance.Evenements.empty());
    EXPECT_EQ(Etapes(croissance.Croissance), Etapes(ref.etapes));
    EXPECT_EQ(croissance.Nombre(TTypeEvenement::Insertion), 0);
    EXPECT_EQ(ChampsDe(apres.recus, TousLesTypes), suivant ? ChampsDe(ref.evenements, suivantVeut)
                                                           : std::vector<std::string>{});
  }
}

// Setting a listener sets its kinds; putting the former one back puts its
// kinds back, and no listener means no kind.
TEST(TypesEvenements, FixerEtRemettre) {
  DossierTemporaire d;
  Filtre a(T(TTypeEvenement::Aller)), b(T(TTypeEvenement::Nil));
  EXPECT_FALSE(Etat.Evenements.Ecoute());
  {
    TEcouteurTemporaire ea(&a);
    EXPECT_TRUE(Etat.Evenements.Veut(TTypeEvenement::Aller));
    EXPECT_EQ(Etat.Evenements.Complets, T(TTypeEvenement::Aller));
    {
      TEcouteurTemporaire eb(&b);
      EXPECT_FALSE(Etat.Evenements.Veut(TTypeEvenement::Aller));
      Emettre(NouvelEvenement(TTypeEvenement::Aller));  // not for b
      Emettre(NouvelEvenement(TTypeEvenement::Nil));
    }
    EXPECT_EQ(Etat.Evenements.Types, T(TTypeEvenement::Aller));
    Emettre(NouvelEvenement(TTypeEvenement::Aller));
  }
  EXPECT_EQ(Etat.Evenements.Types, 0u);
  EXPECT_EQ(Etat.Evenements.Complets, 0u);
  EXPECT_EQ(Resumes(a.recus), (std::vector<std::string>{"aller -1 non (,]"}));
  EXPECT_EQ(Resumes(b.recus), (std::vector<std::string>{"nil 0"}));
}

}  // namespace
