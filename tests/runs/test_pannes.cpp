// SPDX-License-Identifier: GPL-3.0-or-later
// The runs when their files fail between two runs or during one: the block
// file removed or cut short, the data file gone, the working folder become
// read-only, a limit on file size, a full disk. Each failure is an ErreurES
// that names the operation and the file; the other files are as they were;
// the run's files are closed; and once the obstacle is gone the runs work
// again.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/erreurs.h"
#include "outils_runs.h"
#include "pannes.h"
#include "engine/noms_fichiers.h"
#include "runs/convergence.h"
#include "runs/intervalle.h"
#include "runs/rapport.h"
#include "runs/recherche.h"

using namespace balsorine;
using namespace balsorine::test;
namespace fs = std::filesystem;

namespace {

struct UnRun {
  const char* nom;
  std::function<void()> lancer;
};

const std::vector<UnRun>& RunsSuivants() {
  static const std::vector<UnRun> runs = {
      {"Verifier", [] { Verifier(); }},
      {"Convergence", [] { Convergence(); }},
      {"RequeteIntervalle", [] { RequeteIntervalle(2, "b", "m"); }},
  };
  return runs;
}

// Runs f, which must fail on that operation and file with that cause.
void AttendreErreur(const std::function<void()>& f, const std::string& operation, const std::string& fichier,
                    int cause) {
  const ErreurES e = ErreurESDe(f);
  EXPECT_EQ(e.Operation, operation);
  EXPECT_EQ(e.Fichier, fichier);
  EXPECT_EQ(e.Cause, cause) << e.what();
}

int NbDescripteurs() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

void VerifierFichiersDuRunFermes() {
  EXPECT_FALSE(Etat.FichierDonnees.Ouvert());
  EXPECT_FALSE(Etat.FichierTrace.Ouvert());
  EXPECT_FALSE(Etat.FichierNotes.Ouvert());
}

}  // namespace

// ---- the block file removed or cut short between two runs

TEST(Pannes, FichierDeBlocsEntreDeuxRuns) {
  struct Cas {
    const char* nom;
    std::function<void(const fs::path&)> abimer;
    int cause;
  };
  const auto couper = [](uintmax_t moins) {
    return [moins](const fs::path& p) { fs::resize_file(p, fs::file_size(p) - moins); };
  };
  const Cas cas[] = {
      {"supprime", [](const fs::path& p) { fs::remove(p); }, ENOENT},
      {"vide", [](const fs::path& p) { fs::resize_file(p, 0); }, -1},
      {"un enregistrement de moins", couper(disque::TailleBloc), -1},
      {"coupe dans le dernier", couper(100), -1},
      {"un octet de moins", couper(1), -1},
  };
  for (const Cas& c : cas) {
    for (const UnRun& r : RunsSuivants()) {
      SCOPED_TRACE(std::string(c.nom) + ", " + r.nom);
      Session s;
      s.Executer({.cles = 200});
      c.abimer(s.dossier / NomFichierBlocs);
      const Fichiers avant = LireDossierSelonLeSens(s.dossier.Chemin());
      AttendreErreur(r.lancer, "lecture", "fichier.pas", c.cause);
      ComparerAuReference(avant, LireDossierSelonLeSens(s.dossier.Chemin()), {});
      VerifierFichiersDuRunFermes();
      // A new execution run starts a new file.
      s.Executer({.cles = 50});
      Verifier();
    }
  }
  // The wording, for one of them.
  Session s;
  s.Executer({.cles = 20});
  fs::resize_file(s.dossier / NomFichierBlocs, 10);
  EXPECT_STREQ(ErreurESDe([] { Verifier(); }).what(),
               "Erreur d'entrée-sortie : échec de l'opération « lecture » sur le fichier « fichier.pas » "
               "(fichier tronqué ou incomplet).");
}

// Cut short, then put back as it was: the records are read from the file
// again, and the run gives the files of a run that met no failure.
TEST(Pannes, FichierDeBlocsRemisEnPlace) {
  for (const UnRun& r : RunsSuivants()) {
    SCOPED_TRACE(r.nom);
    Session s;
    s.Executer({.cles = 300, .verifs = true});
    const std::string blocs = s.Octets(NomFichierBlocs);
    r.lancer();
    const Fichiers reference = LireDossierSelonLeSens(s.dossier.Chemin());

    s.Executer({.cles = 300, .verifs = true});
    fs::resize_file(s.dossier / NomFichierBlocs, blocs.size() / 2);
    EXPECT_THROW(r.lancer(), ErreurES);
    {
      std::ofstream f(s.dossier / NomFichierBlocs, std::ios::binary | std::ios::in | std::ios::out);
      f.write(blocs.data(), static_cast<std::streamsize>(blocs.size()));
    }
    r.lancer();
    ComparerAuReference(reference, LireDossierSelonLeSens(s.dossier.Chemin()), {});
  }
}

// ---- the data file gone before a search or convergence run

TEST(Pannes, DonneesAbsentesAvantUnRun) {
  struct Cas {
    const char* nom;
    std::function<void(const fs::path&)> abimer;
    const char* operation;
    int cause;
  };
  const Cas cas[] = {
      {"supprime", [](const fs::path& p) { fs::remove(p); }, "ouverture", ENOENT},
      {"un dossier a sa place",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       "lecture", EISDIR},
  };
  const UnRun runs[] = {{"Verifier", [] { Verifier(); }}, {"Convergence", [] { Convergence(); }}};
  for (const Cas& c : cas) {
    for (const UnRun& r : runs) {
      SCOPED_TRACE(std::string(c.nom) + ", " + r.nom);
      Session s;
      s.Executer({.cles = 100});
      r.lancer();
      const Fichiers reference = LireDossierSelonLeSens(s.dossier.Chemin());
      s.Executer({.cles = 100});
      const Fichiers avant = LireDossierSelonLeSens(s.dossier.Chemin());
      c.abimer(s.dossier / NomDonnees);
      AttendreErreur(r.lancer, c.operation, "d_fdon1.pas", c.cause);
      VerifierFichiersDuRunFermes();
      const Fichiers apres = LireDossierSelonLeSens(s.dossier.Chemin());
      if (c.cause == ENOENT) {
        // Nothing was written: the files of the execution run, but the data file.
        ComparerAuReference(avant, apres, {"d_fdon1.pas"});
      } else {
        // The run had made its two files and begun them.
        const std::string trace = r.nom == std::string("Verifier") ? "d_frech.pas" : "d_fres.pas";
        ComparerAuReference(reference, apres, {"d_fdon1.pas"}, {trace, "d_notes.pas"});
      }
    }
  }
}

// ---- the working folder read-only after an execution run

TEST(Pannes, DossierDevenuSansEcriture) {
  const UnRun runs[] = {
      {"d_fdon1.pas", [] { Executer(); }},
      {"d_frech.pas", [] { Verifier(); }},
      {"d_fres.pas", [] { Convergence(); }},
      {"d_freq.pas", [] { RequeteIntervalle(1, "a", "z"); }},
      {"Cl_serv.pas", [] { RapportClientsServeurs(); }},
  };
  Session s;
  s.Executer({.cles = 150});
  const Fichiers avant = LireDossierSelonLeSens(s.dossier.Chemin());
  const int descripteurs = NbDescripteurs();
  {
    const Montage lectureSeule = Montage::LectureSeule(s.dossier.Chemin());
    if (!lectureSeule.Fait()) GTEST_SKIP() << "pas de montage en lecture seule sur cette machine";
    for (const UnRun& r : runs) {
      SCOPED_TRACE(r.nom);
      AttendreErreur(r.lancer, "création", r.nom, EROFS);
      VerifierFichiersDuRunFermes();
      EXPECT_EQ(NbDescripteurs(), descripteurs);
    }
  }
  ComparerAuReference(avant, LireDossierSelonLeSens(s.dossier.Chemin()), {});
  // Writable again: the runs go on from the state of the execution run.
  Verifier();
  Convergence();
  RequeteIntervalle(1, "a", "z");
  RapportClientsServeurs();
}

// ---- the disk full during an execution run (a limit on file size)

TEST(Pannes, LimiteDeTailleDansUneExecution) {
  struct Cas {
    rlim_t limite;
    const char* fichier;
    std::set<std::string> commences;
  };
  const Cas cas[] = {
      {512, "d_fdon1.pas", {"d_fdon1.pas"}},
      {40000, "fichier.pas", {"d_fres.pas", "d_notes.pas"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fichier);
    Session s;
    s.Executer({.cles = 100, .graine = 3});
    const Fichiers reference = LireDossierSelonLeSens(s.dossier.Chemin());
    const int descripteurs = NbDescripteurs();
    {
      LimiteTailleFichiers limite(c.limite);
      AttendreErreur([] { Executer(); }, "écriture", c.fichier, EFBIG);
    }
    VerifierFichiersDuRunFermes();
    EXPECT_EQ(NbDescripteurs(), descripteurs);
    ComparerAuReference(reference, LireDossierSelonLeSens(s.dossier.Chemin()), {c.fichier}, c.commences);
    // What the window still offers after a failed execution run ends
    // normally or with a reported error, never with a crash.
    for (const UnRun& r : RunsSuivants()) {
      SCOPED_TRACE(r.nom);
      try {
        r.lancer();
      } catch (const ErreurES&) {
      } catch (const ArretFatal&) {
      } catch (const ErreurCle&) {
      }
      VerifierFichiersDuRunFermes();
    }
    // A new execution run gives the files of the first one (the others are
    // those of the runs above).
    s.Executer({.cles = 100, .graine = 3});
    ComparerAuReference(reference, LireDossierSelonLeSens(s.dossier.Chemin()), {"d_frech.pas", "d_freq.pas"});
  }
}

// ---- the disk full after an execution run (a small file system)

TEST(Pannes, DisquePleinApresUneExecution) {
  struct Cas {
    UnRun run;
    const char* fichier;
  };
  const Cas cas[] = {
      {{"Verifier", [] { Verifier(); }}, "d_frech.pas"},
      {{"RequeteIntervalle", [] { RequeteIntervalle(4, "c", "t"); }}, "d_freq.pas"},
      {{"RapportClientsServeurs", [] { RapportClientsServeurs(); }}, "Cl_serv.pas"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.run.nom);
    Session s;
    const Montage disque = Montage::Tmpfs(s.dossier.Chemin(), 4 << 20);
    if (!disque.Fait()) GTEST_SKIP() << "pas de petit système de fichiers monté sur cette machine";
    const char* const remplissage = "remplissage";
    s.Executer({.cles = 200});
    c.run.lancer();
    const Fichiers reference = LireDossierSelonLeSens(s.dossier.Chemin());
    // The same run once more: a search run goes on from the images that the
    // one before corrected.
    c.run.lancer();
    const Fichiers encore = LireDossierSelonLeSens(s.dossier.Chemin());
    s.Executer({.cles = 200});
    fs::remove(s.dossier / c.fichier);
    Remplir(s.dossier / remplissage);
    AttendreErreur(c.run.lancer, "écriture", c.fichier, ENOSPC);
    VerifierFichiersDuRunFermes();
    std::set<std::string> commences{c.fichier};
    if (std::string(c.fichier) == "d_frech.pas") commences.insert("d_notes.pas");
    ComparerAuReference(reference, LireDossierSelonLeSens(s.dossier.Chemin()), {remplissage}, commences);
    // Room again: the run gives the files of a run made after a whole one
    // (the failed run had made all its searches when its file failed).
    fs::remove(s.dossier / remplissage);
    c.run.lancer();
    ComparerAuReference(encore, LireDossierSelonLeSens(s.dossier.Chemin()), {});
  }
}
