// SPDX-License-Identifier: GPL-3.0-or-later
// The runs that follow an execution, on a damaged block file. The file is
// built once, by an execution run of 120 keys from a fixed seed; each input
// changes bytes of its records and starts one of the runs that read it:
//  - the first byte picks the runs: the search run, the convergence run,
//    the range query, or the three in turn;
//  - then groups of four bytes: a record (first byte), a place among the
//    meaningful bytes of that record (next two), the new value (last).
// Whatever the bytes, a run ends: normally, with an input/output error, a
// fatal stop of the engine, or a refused key; never with a crash, a
// sanitizer report, a hang or another exception. The file and the state
// are put back before each input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/services_console.h"
#include "commun.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/noms_fichiers.h"
#include "runs/convergence.h"
#include "runs/execution.h"
#include "runs/intervalle.h"
#include "runs/recherche.h"

using namespace balsorine;

namespace {

struct Fixe {
  std::string blocs;               // bytes of "fichier.pas"
  std::vector<int> significatifs;  // meaningful bytes of each record
  int dernierServeur = 0;
  Tab1Variable<TImage> images{MaxClients};
};

int32_t EntierA(const std::string& o, size_t off) {
  uint32_t u = 0;
  for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<uint8_t>(o[off + static_cast<size_t>(k)]);
  return static_cast<int32_t>(u);
}

const Fixe& Preparer() {
  static const Fixe fixe = [] {
    fuzz::DossierTravail("blocs");
    InstallerServicesConsole();
    FixerGraine(20240611u);
    Etat.Reglages.NbClesGenerees = 120;
    Etat.Reglages.OrdreInsertion = 0;
    Etat.Reglages.Trace = false;
    Etat.Reglages.VerifArbres = Etat.Reglages.VerifPartition = Etat.Reglages.VerifDoubles = false;
    Executer();
    Fixe f;
    f.blocs = fuzz::LireOctets(CheminDe(NomFichierBlocs));
    f.dernierServeur = Etat.DernierServeur;
    f.images = Etat.Clients;
    for (int s = 0; s <= f.dernierServeur; ++s) {
      const auto base = static_cast<size_t>(disque::OffsetRecord(s));
      const int n = EntierA(f.blocs, base + disque::OffsetNbNoeuds);
      f.significatifs.push_back(static_cast<int>(disque::OffsetNoeud(n + 1)) + 4);
    }
    fuzz::Exiger(f.dernierServeur > 20, "fichier de départ trop petit");
    return f;
  }();
  return fixe;
}

void Remettre(const Fixe& fixe) {
  TFichierBlocs& F = Etat.FichierBlocs;
  fuzz::Exiger(::pwrite(F.fd, fixe.blocs.data(), fixe.blocs.size(), 0) == static_cast<ssize_t>(fixe.blocs.size()),
               "fichier.pas non remis en place");
  fuzz::Exiger(::ftruncate(F.fd, static_cast<off_t>(fixe.blocs.size())) == 0, "fichier.pas non recoupé");
  F.nbRecords = fixe.dernierServeur + 1;
  F.copie.clear();
  Etat.DernierServeur = fixe.dernierServeur;
  Etat.Clients = fixe.images;
}

void Lancer(int run) {
  try {
    switch (run) {
      case 0: Verifier(); break;
      case 1: Convergence(); break;
      default: RequeteIntervalle(1 + run % 4, "a", "zzzzzzz"); break;
    }
  } catch (const ErreurES&) {
  } catch (const ArretFatal&) {
  } catch (const ErreurCle&) {
  } catch (const std::exception& e) {
    fuzz::Defaut(std::string("exception inattendue : ") + e.what());
  }
  fuzz::Exiger(!Etat.FichierTrace.Ouvert() && !Etat.FichierDonnees.Ouvert() && !Etat.FichierNotes.Ouvert(),
               "fichier laissé ouvert");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Fixe& fixe = Preparer();
  if (size == 0) return 0;
  Remettre(fixe);
  const int nb = fixe.dernierServeur + 1;
  for (size_t i = 1; i + 4 <= size; i += 4) {
    const int s = data[i] % nb;
    const int place = (data[i + 1] | (data[i + 2] << 8)) % fixe.significatifs[static_cast<size_t>(s)];
    // The last four places stand for the node count.
    const int limite = fixe.significatifs[static_cast<size_t>(s)] - 4;
    const auto off = static_cast<off_t>(disque::OffsetRecord(s)) +
                     (place < limite ? place : static_cast<int>(disque::OffsetNbNoeuds) + place - limite);
    fuzz::Exiger(::pwrite(Etat.FichierBlocs.fd, &data[i + 3], 1, off) == 1, "octet non écrit");
  }
  const int choix = data[0] % 4;
  if (choix < 3) {
    Lancer(choix);
  } else {
    for (int run = 0; run < 3; ++run) Lancer(run);
  }
  return 0;
}
