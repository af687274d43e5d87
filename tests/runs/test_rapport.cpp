// SPDX-License-Identifier: GPL-3.0-or-later
// The clients and servers report "Cl_serv.pas".
#include <gtest/gtest.h>

#include "engine/erreurs.h"
#include "outils_runs.h"
#include "engine/noms_fichiers.h"
#include "runs/convergence.h"
#include "runs/rapport.h"
#include "runs/recherche.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// What the report must hold: the header, then the source from its line
// "Les clients" to its end.
std::vector<std::string> Attendu(const Session& s, const char* source, int cles, int ordre, bool convergence) {
  std::vector<std::string> r = Entete(cles, ordre);
  if (convergence) r.push_back("Convergence");
  const auto l = s.Lignes(source);
  const size_t i = Trouver(l, "Les clients");
  EXPECT_NE(i, std::string::npos);
  r.insert(r.end(), l.begin() + static_cast<long>(i), l.end());
  return r;
}

}  // namespace

TEST(Rapport, EnteteEtCorpsDuBonFichier) {
  Session s;
  s.Executer({100, 1, true, false, 12});
  for (int etape = 0; etape < 3; ++etape) {
    SCOPED_TRACE(etape);
    if (etape == 1) Verifier();
    if (etape == 2) Convergence();
    RapportClientsServeurs();
    const auto r = s.Lignes(NomRapport);
    EXPECT_EQ(r, Attendu(s, etape == 1 ? "d_frech.pas" : "d_fres.pas", 100, 1, etape == 2));
    EXPECT_EQ(r[4], Cp("Nombre de clés insérés : 100"));
    EXPECT_EQ(r[6], Cp("Insertions triées croissant"));
    EXPECT_EQ(r[etape == 2 ? 8 : 7], "Les clients");
    // The trace before the listing and its separator are left out.
    EXPECT_EQ(Compter(r, R"(///////\\\\\\\)"), 0u);
    EXPECT_EQ(Compter(r, Cp("Insertion de la clé ")), 0u);
    EXPECT_EQ(Compter(r, "Recherche par le client "), 0u);

    // Built twice: the same bytes.
    const std::string avant = s.Octets(NomRapport);
    RapportClientsServeurs();
    EXPECT_EQ(s.Octets(NomRapport), avant);
  }
  // After the convergence run the body ends with client 5's dump.
  const auto r = s.Lignes(NomRapport);
  EXPECT_EQ(r[r.size() - 4], "Client 5");
}

// The header follows the current settings, not the source.
TEST(Rapport, EnteteDesReglagesCourants) {
  Session s;
  s.Executer({5, 0, false, false, 12});
  Etat.Reglages.NbClesGenerees = 2999;
  Etat.Reglages.OrdreInsertion = 2;
  RapportClientsServeurs();
  EXPECT_EQ(s.Lignes(NomRapport), Attendu(s, "d_fres.pas", 2999, 2, false));
  Etat.Reglages.OrdreInsertion = 3;  // no order line for another value
  RapportClientsServeurs();
  auto attendu = Attendu(s, "d_fres.pas", 2999, 2, false);
  attendu.erase(attendu.begin() + 6);
  EXPECT_EQ(s.Lignes(NomRapport), attendu);
}

TEST(Rapport, SourceSansListageOuAbsente) {
  Session s;
  // A missing source: the error comes before the report is touched.
  TFichierEcriture f;
  f.Creer(s.dossier / NomRapport);
  f.Ligne("ancien rapport");
  f.Fermer();
  EXPECT_THROW(RapportClientsServeurs(), ErreurES);
  EXPECT_EQ(s.Octets(NomRapport), "ancien rapport\r\n");

  // A source without "Les clients" (a run stopped before its listing):
  // the report holds the header alone. A line that only begins with it
  // does not count.
  f.Creer(s.dossier / NomTraceExecution);
  f.Ligne("Les clients ");
  f.Ligne(" Les clients");
  f.Ligne("trace");
  f.Fermer();
  Etat.Reglages.NbClesGenerees = 7;
  RapportClientsServeurs();
  EXPECT_EQ(s.Lignes(NomRapport), Entete(7, 0));
}
