// SPDX-License-Identifier: GPL-3.0-or-later
// Key sequences through InsererCle, with the three checks on.
//
// Input: byte 0 sets the trace (bit 0); then one key a line (lines ended by
// '\n'), at most 200 keys: the line's first byte chooses the client (1..5:
// the digit itself, any other byte modulo 5), the other bytes are the key,
// any bytes at all. Each call must
//  - insert the key (cut to 7 characters) or find it, or
//  - refuse it with ErreurCle, exactly when it is not made of the letters
//    a..z, with nothing changed, or
//  - stop the run with one of the engine's fatal stops (the doubles check,
//    the interval, trie and node table limits), which ends the sequence.
// After a sequence that did not stop, the partition walk lists exactly the
// keys inserted, in ascending order, and every client finds every one of
// them without any server being created (with the doubles check off for
// these searches).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "commun.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/insertion.h"
#include "engine/noms_fichiers.h"
#include "engine/verifications.h"

using namespace balsorine;

namespace {

constexpr int MaxCles = 200;

bool Lettres(std::string_view c) {
  if (c.empty()) return false;
  for (char x : c)
    if (x < 'a' || x > 'z') return false;
  return true;
}

// The stops that a correct engine may make on letter keys.
bool ArretPrevu(const std::string& texte) {
  return texte == "ERREUR sur Arbre : doubles !!!" || texte == "max d'intervalles dépassé!!!" ||
         texte == "Débordement arbre" || texte == "Débordement table des noeuds";
}

std::string Montrer(std::string_view c) {
  std::string r;
  for (unsigned char x : c) {
    if (x >= 0x20 && x < 0x7F) {
      r += static_cast<char>(x);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", x);
      r += b;
    }
  }
  return r;
}

// An insertion or search that raised something else than one of the engine's fatal stops.
[[noreturn]] void Inattendu(const char* quand, std::string_view cle, const std::string& quoi) {
  fuzz::Defaut(std::string(quand) + " de « " + Montrer(cle) + " » : " + quoi);
}

// True when the call completed; false at one of the engine's fatal stops.
template <typename F>
bool Appeler(const char* quand, std::string_view cle, F&& f) {
  try {
    f();
    return true;
  } catch (const ArretFatal& e) {
    if (!ArretPrevu(e.TexteBoite)) Inattendu(quand, cle, "arrêt fatal « " + e.TexteBoite + " »");
    return false;
  } catch (const ErreurCle& e) {
    Inattendu(quand, cle, std::string("ErreurCle « ") + e.what() + " »");
  } catch (const std::exception& e) {
    Inattendu(quand, cle, e.what());
  }
}

// The same image, byte for byte: its nodes and their count.
bool MemeImage(const TArbre& a, const TArbre& b) {
  return a.NbNoeuds == b.NbNoeuds && a.Noeuds.Taille() == b.Noeuds.Taille() &&
         std::memcmp(a.Noeuds.Donnees(), b.Noeuds.Donnees(), sizeof(TNoeud) * static_cast<size_t>(a.Noeuds.Taille())) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DossierTravail("insertion");
  if (size == 0) return 0;
  ReinitialiserEtat();
  Etat.Reglages.Trace = (data[0] & 1) != 0;
  Etat.Reglages.VerifArbres = Etat.Reglages.VerifPartition = Etat.Reglages.VerifDoubles = true;
  Etat.NbClients = NbClientsExecution;
  Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
  Etat.FichierNotes.Creer(CheminDe(NomNotes));
  for (int c = 1; c <= MaxClients; ++c) ImageInitiale(Etat.Clients[c]);
  CreerFichierBlocs();

  std::set<std::string> inserees;
  const std::string_view entree(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t d = 0;
  int n = 0;
  while (d < entree.size() && n < MaxCles) {
    size_t f = entree.find('\n', d);
    if (f == std::string_view::npos) f = entree.size();
    const std::string_view ligne = entree.substr(d, f - d);
    d = f + 1;
    if (ligne.empty()) continue;
    ++n;
    const auto octet = static_cast<unsigned char>(ligne[0]);
    const int client = octet >= '1' && octet <= '5' ? octet - '0' : 1 + octet % MaxClients;
    const std::string_view cle = ligne.substr(1);

    const int serveurs = Etat.DernierServeur;
    const int existantes = Etat.Compteurs.NbClesExistantes;
    const TArbre image = Etat.Clients[client];
    Etat.Compteurs.NbLectures = Etat.Compteurs.NbEcritures = 0;
    if (!Lettres(cle)) {
      try {
        InsererCle(client, cle);
      } catch (const ErreurCle&) {
        fuzz::Exiger(Etat.DernierServeur == serveurs && Etat.Compteurs.NbEcritures == 0 &&
                         Etat.Compteurs.NbLectures == 0 &&
                         MemeImage(image, Etat.Clients[client]),
                     "refus de « " + Montrer(cle) + " » après un changement");
        continue;
      } catch (const std::exception& e) {
        Inattendu("insertion", cle, e.what());
      }
      Inattendu("insertion", cle, "clé hors des lettres acceptée");
    }

    const std::string stockee(cle.substr(0, LongueurCle));
    if (!Appeler("insertion", cle, [&] { InsererCle(client, cle); })) return 0;
    const bool nouvelle = inserees.insert(stockee).second;
    if (nouvelle)
      fuzz::Exiger(Etat.Compteurs.NbClesExistantes == existantes && Etat.Compteurs.NbEcritures >= 1 &&
                       Etat.Compteurs.NbEcritures <= 2,
                   "« " + stockee + " » n'a pas été insérée");
    else
      fuzz::Exiger(Etat.Compteurs.NbClesExistantes == existantes + 1 && Etat.Compteurs.NbEcritures == 0 &&
                       Etat.DernierServeur == serveurs,
                   "« " + stockee + " » présente n'a pas été trouvée");
  }

  // The partition walk lists every inserted key once, in ascending order.
  Etat.FichierTrace.Fermer();
  Etat.FichierTrace.Creer(CheminDe("partition.txt"));
  Etat.Compteurs.NbClesListees = 0;
  std::string Max;
  if (!Appeler("partition", "", [&] { VerifierPartition(0, Max); })) fuzz::Defaut("partition rompue");
  Etat.FichierTrace.Fermer();
  const auto listees = fuzz::ClesListees(fuzz::LireOctets(CheminDe("partition.txt")));
  fuzz::Exiger(listees == std::vector<std::string>(inserees.begin(), inserees.end()) &&
                   Etat.Compteurs.NbClesListees == static_cast<int>(inserees.size()),
               "la partition ne liste pas les " + std::to_string(inserees.size()) + " clés insérées");

  // Every client finds every key: the searches create no server. The
  // doubles check may stop a search as it may stop an insertion; it is off
  // here, so that the searches go through.
  Etat.Reglages.VerifDoubles = false;
  Etat.FichierTrace.Creer(CheminDe(NomTraceRecherche));
  const int serveurs = Etat.DernierServeur;
  for (int client = 1; client <= MaxClients; ++client) {
    for (const std::string& cle : inserees) {
      const int existantes = Etat.Compteurs.NbClesExistantes;
      if (!Appeler("recherche", cle, [&] { InsererCle(client, cle); })) return 0;
      fuzz::Exiger(Etat.Compteurs.NbClesExistantes == existantes + 1 && Etat.DernierServeur == serveurs,
                   "« " + cle + " » introuvable par le client " + std::to_string(client));
    }
  }
  return 0;
}
