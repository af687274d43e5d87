// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/execution.h"

#include <cerrno>
#include <chrono>

#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/insertion.h"
#include "engine/noms_fichiers.h"
#include "engine/verifications.h"
#include "runs/listage.h"
#include "runs/services.h"
#include "tri/tri.h"

namespace balsorine {

namespace {

// Runs an execution from key generation to the final checks, and holds the steps that other runs
// can reuse. A seeded generator writes the data file, which is sorted if an order is asked, then
// read line by line, each key being inserted through the client its line names. Settings,
// counters, open files and the current line all live in Etat, so the order of calls matters: files
// are opened before the headers, counters are reset before the first insertion, and the load is
// computed before the statistics print it.
const char* const TexteOrdre[] = {"Insertions aléatoires", "Insertions triées croissant",
                                  "Insertions triées décroissant"};

}  // namespace

// The product's high half is always below n, so no modulo is needed. From seed 1 the new seed is
// 134775814, and a draw below 5 gives 0.
uint32_t TGenerateur::Tirer(uint32_t n) {
  Graine = Graine * 134775813u + 1u;
  return static_cast<uint32_t>((static_cast<uint64_t>(Graine) * n) >> 32);
}

void FixerGraine(std::optional<uint32_t> graine) { Etat.GraineFixee = graine; }

// Length, letters and client use up draws in this order, so reordering them changes every file
// made from a given seed. From seed 1 the length is 3 and the first letter 'w' (draw 22).
void TGenerateur::TirerLigne(int& client, char* cle, int& longueur, int nbClients) {
  longueur = 3 + static_cast<int>(Tirer(5));
  for (int k = 0; k < longueur; ++k) cle[k] = static_cast<char>('a' + Tirer(26));
  client = 1 + static_cast<int>(Tirer(static_cast<uint32_t>(nbClients)));
}

uint32_t GraineHorloge() {
  using namespace std::chrono;
  // The system clock counts UTC time from a midnight, 86 400 000 ms a day.
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  constexpr long long Jour = 24LL * 60 * 60 * 1000;
  // The second remainder brings a time before the clock's epoch into the day: -1 ms gives
  // 86399999.
  return static_cast<uint32_t>(((ms % Jour) + Jour) % Jour);
}

void GenererDonnees() {
  ServicesFenetre& services = Services();
  services.DebutProgression(Etat.Reglages.NbClesGenerees);
  TFichierEcriture f;
  try {
    f.Creer(CheminDe(NomDonnees));
    // A new generator for each file, so a fixed seed gives the same lines on every run with the
    // same key count.
    TGenerateur g{Etat.GraineFixee ? *Etat.GraineFixee : GraineHorloge()};
    char cle[LongueurCle];
    int client = 0, longueur = 0;
    for (int ligne = 0; ligne < Etat.Reglages.NbClesGenerees; ++ligne) {
      g.TirerLigne(client, cle, longueur);
      f.Ligne(client, ' ', std::string_view(cle, static_cast<size_t>(longueur)));
      services.AvancerProgression();
    }
    f.Fermer();
  } catch (...) {
    // The quiet close keeps the original error as the one rethrown, and the progress is ended
    // before it leaves.
    f.FermerSansErreur();
    services.FinProgression();
    throw;
  }
  services.FinProgression();
}

void EcrireEntete(TFichierEcriture& f) {
  f.Ligne("Scalable Distributed Balsorine");
  f.Ligne("Variante 1 : Client Trees, Server trees");
  f.Ligne("KORVANIX ");
  f.FinLigne();
  f.Ligne("Nombre de clés insérés : ", Etat.Reglages.NbClesGenerees);
  f.Ligne("Capacité des cases     : ", Etat.Limites.CapaciteCase);
  // The test also guards the index into TexteOrdre; an order out of range leaves this line out.
  if (Etat.Reglages.OrdreInsertion >= InsertionsAleatoires && Etat.Reglages.OrdreInsertion <= InsertionsDecroissantes)
    f.Ligne(TexteOrdre[Etat.Reglages.OrdreInsertion]);
}

// Works from the number of keys generated, so a key drawn twice counts twice. With 1000 keys, a
// capacity of 4 and DernierServeur 399, the load is 100000 / 1600 = 62.5. The 1.0 keeps the
// division in floating point.
void CalculerChargement() {
  Etat.Compteurs.Chargement =
      Etat.Reglages.NbClesGenerees * 100.0 / (Etat.Limites.CapaciteCase * (Etat.DernierServeur + 1.0));
}

void EcrireStatistiques(bool recherche) {
  TFichierEcriture& f = Etat.FichierNotes;
  for (int c = 1; c <= NbClientsExecution; ++c)
    f.Ligne("Nombre de noeuds créés sur l'arbre du client ", c, " : ", Etat.Clients[c].NbNoeuds, "/", Etat.Limites.MaxNoeuds);
  f.Ligne("Nombre de multicast :", Etat.Compteurs.NbMulticast);
  f.Ligne("Nombre d'impasses :", Etat.Compteurs.NbImpasses);
  f.Ligne("Nombre de nils rencontrés :", Etat.Compteurs.NbNils);
  f.Ligne("Nombre d'appels à l'algorithme A :", Etat.Compteurs.NbAlgoA);
  f.Ligne("Nombre d'appels à l'algorithme B :", Etat.Compteurs.NbAlgoB);
  f.Ligne("Nombre de transformations des arbres des clients :", Etat.Compteurs.NbTransformations);
  f.Ligne(recherche ? "Nombre total de noeuds transférés :" : "Nombre total de noeuds transférés:",
          Etat.Compteurs.NbNoeudsTransferes);
  // Without any transformation there is no mean to give, and the line is left out rather than
  // dividing by zero.
  if (Etat.Compteurs.NbTransformations != 0)
    f.Ligne("Nombre moyen de noeuds transférés :",
            Reel(static_cast<double>(Etat.Compteurs.NbNoeudsTransferes) / Etat.Compteurs.NbTransformations, 5));
  f.FinLigne();
  if (recherche) f.FinLigne();
  f.Ligne("Chargement des serveurs : ", Reel(Etat.Compteurs.Chargement, 4), " %");
}

volatile std::sig_atomic_t SignalArret = 0;

void InterrompreSiDemande() {
  // Copied once, so the number tested is the number thrown even if a signal comes in between. The
  // flag is not cleared here: later calls throw again until it is set back to 0.
  if (const int s = SignalArret) throw Interruption(s);
}

bool LireLigneDonnees(int& client, std::string& reste) {
  InterrompreSiDemande();
  TFichierLecture& f = Etat.FichierDonnees;
  if (f.Fin()) return false;
  // Reached only when there is a line to read, so the call that finds the end of the file does not
  // announce one.
  LigneEvenements();
  // A line of ASCII bytes is its own text: cut where it lies in the buffer.
  const std::string_view octets = f.LireLigneOctets();
  const bool lue = LongueurAscii(octets.data(), octets.size()) == octets.size()
                       ? DecouperLigneDonnees(octets, client, reste)
                       : DecouperLigneDonnees(DepuisCp1252(octets), client, reste);
  if (!lue) throw ErreurES("lecture", NomFichier(f.Chemin()), EINVAL);
  return true;
}

void RemettreCompteurs() {
  const TCompteurs& c = Etat.Compteurs;
  // The new value is built in full before it is assigned, so c still reads the old figures here. A
  // counter not named in the list goes back to its default.
  Etat.Compteurs = {.NbClesListees = c.NbClesListees, .NbClesInserees = c.NbClesInserees, .Chargement = c.Chargement};
}

// Client is the image that inserts, which may differ from ClientCourant, the client shown in the
// message. The message buffer belongs to the caller and is reused from line to line.
void InsererLigneCourante(int Client, std::string& message) {
  if (Etat.Signaler) {
    message.assign(std::to_string(Etat.ClientCourant));
    message.append("  ");
    message.append(Etat.CleCourante);
    Etat.Signaler(message);
  }
  // Done after the message, which shows the rest of the line as read, and before the insertion,
  // which takes the key without its blank.
  Etat.CleCourante.erase(0, 1);
  // Restarted for each key, so the STAT lines give the cost of this key alone.
  Etat.Compteurs.NbLectures = 0;
  Etat.Compteurs.NbEcritures = 0;
  try {
    InsererCle(Client, Etat.CleCourante);
  } catch (const ErreurCle& e) {
    CleRefuseeDansDonnees(e);
  }
  if (Etat.Reglages.Trace) {
    Etat.FichierTrace.Ligne(" STAT +++Nombre de lectures =", Etat.Compteurs.NbLectures);
    static const TTexteFixe ecritures(" STAT +++Nombre d'écritures =");
    Etat.FichierTrace.Ligne(ecritures, Etat.Compteurs.NbEcritures);
  }
}

void CleRefuseeDansDonnees(const std::exception& e) {
  // The runs count the lines of the data file as they read them, from 1.
  std::string t = e.what();
  // The text now follows a colon, so an ASCII capital at its start is lowered: "Key" becomes
  // "key". Other first bytes stay as they are.
  if (!t.empty() && t[0] >= 'A' && t[0] <= 'Z') t[0] = static_cast<char>(t[0] - 'A' + 'a');
  throw ErreurCle("Fichier « " + std::string(NomDonnees) + " », ligne " + std::to_string(Etat.Evenements.Ligne) +
                  " : " + t);
}

// If one close throws, the files after it are still open; Executer calls this inside its try, so
// FermerFichiersRun then deals with them.
void TerminerFichiersRun() {
  Etat.FichierDonnees.Fermer();
  Etat.FichierTrace.Fermer();
  Etat.FichierNotes.Fermer();
}

void FermerFichiersRun() noexcept {
  Etat.FichierDonnees.FermerSansErreur();
  Etat.FichierTrace.FermerSansErreur();
  Etat.FichierNotes.FermerSansErreur();
}

void TrierDonnees() {
  ServicesFenetre& s = Services();
  s.DebutTri(Etat.Reglages.NbClesGenerees);
  try {
    TrierFichier([&s] { s.AvancerTri(); });
  } catch (...) {
    s.FinTri(false);
    throw;
  }
  s.FinTri(true);
}

// Generation and sorting come before the try because each ends its own progress on failure and the
// run's files are not open yet.
void Executer() {
  Etat.TypeExecution = RunExecution;
  DebutRunEvenements(TRun::Execution);
  GenererDonnees();
  if (Etat.Reglages.OrdreInsertion != InsertionsAleatoires) TrierDonnees();

  Etat.NbClients = NbClientsExecution;
  for (int c = 1; c <= NbClientsExecution; ++c) ImageInitiale(Etat.Clients[c]);

  try {
    Etat.FichierDonnees.Ouvrir(CheminDe(NomDonnees));
    Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
    Etat.FichierNotes.Creer(CheminDe(NomNotes));
    EcrireEntete(Etat.FichierNotes);
    EcrireEntete(Etat.FichierTrace);

    // Set before the block file is created, as the run starts from server 0 alone.
    Etat.DernierServeur = 0;
    // Nothing reads the block file's bytes until the run ends: its records,
    // server 0's included, are written once, at the end, rather than once
    // per change.
    CreerFichierBlocs(/*Tenir=*/true);

    RemettreCompteurs();

    TFichierEcriture& trace = Etat.FichierTrace;
    std::string message;
    while (LireLigneDonnees(Etat.ClientCourant, Etat.CleCourante)) {
      // The data file is the program's own; a client outside 1..4 would
      // index an image that does not insert.
      if (Etat.ClientCourant < 1 || Etat.ClientCourant > NbClientsExecution)
        throw ErreurES("lecture", NomDonnees, EINVAL);
      InsererLigneCourante(Etat.ClientCourant, message);
    }
    FinLignesEvenements();

    CalculerChargement();
    EcrireStatistiques(false);
    ListerClientsServeurs();

    trace.FinLigne();
    trace.Ligne("Listage du fichier en ordre croissant pour vérifier la partition");
    // RemettreCompteurs keeps this figure from earlier runs, so it is cleared here for the walk to
    // count afresh.
    Etat.Compteurs.NbClesListees = 0;
    std::string Max;
    VerifierPartition(0, Max);
    trace.Ligne("Nombre de clés listés : ", Etat.Compteurs.NbClesListees);

    VerserEcrituresBlocs();
    if (Etat.Signaler) Etat.Signaler("Fin avec succès");
    Services().ActiverApresExecution();

    TerminerFichiersRun();
  } catch (...) {
    // An error while saving the records is swallowed by the inner catch, so the last throw still
    // passes on the error that stopped the run.
    FermerFichiersRun();
    try {
      // A run stopped by an error leaves the records it wrote, as when each
      // was written as it came.
      VerserEcrituresBlocs();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace balsorine
