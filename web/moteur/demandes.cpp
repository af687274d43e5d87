// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/moteur/demandes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/evenements.h"
#include "engine/limites.h"
#include "engine/noms_fichiers.h"
#include "modeles/chemin_modele.h"
#include "modeles/controleur_runs.h"
#include "modeles/croissance_modele.h"
#include "modeles/lettres_partition.h"
#include "modeles/resultats_etude.h"
#include "modeles/resultats_experience.h"
#include "runs/chemin.h"
#include "runs/convergence.h"
#include "runs/croissance.h"
#include "runs/execution.h"
#include "runs/graine.h"
#include "runs/intervalle.h"
#include "runs/lecture_chemin.h"
#include "runs/lignes_evenements.h"
#include "runs/options.h"
#include "runs/partition.h"
#include "runs/rapport.h"
#include "runs/recherche.h"
#include "runs/services.h"

namespace balsorine::web {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Answers JSON requests put to the simulator: Repondre parses the text, Traiter picks a handler by
// the action, and the handler's JSON goes back as text. Handlers share the engine's global Etat
// and one Session with the buttons, progress, event log and growth model. Engine runs pass through
// Tourner, which gathers the reported lines and turns exceptions into Echec for Repondre to
// answer. Demarrer sets up the folder, services and listener; after a fatal stop, runs are refused
// until Recommencer puts a new Session in place.
inline constexpr const char* MessageSansExecution = "Lancez d'abord une exécution.";
inline constexpr const char* MessageCleVide =
    "Donnez une clé : des lettres minuscules (a à z), tapées ou choisies dans la liste.";
inline constexpr const char* MessageMemoire =
    "Mémoire épuisée : le simulateur doit être relancé (« Recommencer »).";

// A refusal, an error or a fatal stop, carried to the answer.
struct Echec {
  // Also serves as the key of the text in the JSON answer, so these words are part of the format.
  // The pointer is not owned and must point to a literal.
  const char* genre;  // "refus", "erreur", "arret"
  std::string texte;
};

Echec Refus(std::string t) { return {"refus", std::move(t)}; }
Echec Erreur(std::string t) { return {"erreur", std::move(t)}; }

// Progress of one phase, passed on at most about a hundred times.
class Avancement {
 public:
  void Debut(const char* genre, int total) {
    genre_ = genre;
    total_ = total;
    fait_ = 0;
    // 15 000 keys give a step of 150; fewer than 200 give a step of 1, never 0, which the
    // remainder in Avancer could not take.
    pas_ = std::max(1, total / 100);
    Envoyer();
  }
  void Avancer() {
    ++fait_;
    // The last step is left to Fin, so that the full count is not sent twice.
    if (fait_ % pas_ == 0 && fait_ < total_) Envoyer();
  }
  // Sends the count actually reached, which stays below the total when a phase ends early.
  void Fin() { Envoyer(); }
  Progression Destination;

 private:
  void Envoyer() const {
    if (Destination) Destination(genre_, fait_, total_);
  }
  const char* genre_ = "generation";
  int total_ = 0, fait_ = 0, pas_ = 1;
};

// The event log of the module's life, as balsorine-cli --evenements writes
// it: the same first line, the same line per event, written as the events
// come. The lines pile up over the module's life (some 15 000 a run, 2 MB
// for the heaviest), in pieces of a megabyte: one allocation for thousands
// of lines, and a piece once filled is never moved. Kept as whole events
// instead, each one copied with its texts, they took more room and more
// time.
class JournalMemoire : public TEcouteur {
 public:
  JournalMemoire() {
    const std::string premiere = PremiereLigneJson();
    char* p = Place(premiere.size());
    std::memcpy(p, premiere.data(), premiere.size());
    Fin(p + premiere.size());
  }
  // The size asked of Place must be an upper bound for the line, since EcrireLigneJson writes
  // directly into the piece and returns the end of what it wrote. Nothing else may be added to the
  // log between Place and Fin.
  void Recevoir(const TEvenement& e) override { Fin(EcrireLigneJson(Place(PlaceLigneJson(e)), e)); }
  void RecevoirEclatement(const TEclatementVu& v) override { Fin(EcrireLigneJson(Place(PlaceLigneJson(v)), v)); }
  void RecevoirNouveauServeur(const TNouveauServeurVu& v) override {
    Fin(EcrireLigneJson(Place(PlaceLigneJson(v)), v));
  }
  std::string Texte() const {
    size_t n = 0;
    for (const Morceau& m : morceaux_) n += m.plein;
    std::string t;
    // The sizes are summed first so that the text is allocated once, which matters for a log of
    // many megabytes.
    t.reserve(n);
    for (const Morceau& m : morceaux_) t.append(m.octets.get(), m.plein);
    return t;
  }
  // The log written to the file at chemin, piece by piece; its size, or
  // the error.
  uintmax_t Ecrire(const std::string& chemin) const {
    // Binary mode keeps the line feeds as they are; a file already at that path is replaced.
    std::FILE* f = std::fopen(chemin.c_str(), "wb");
    if (!f) throw Erreur("Le journal ne peut pas être écrit dans « " + chemin + " ».");
    uintmax_t n = 0;
    bool ok = true;
    for (const Morceau& m : morceaux_) {
      // After a failed write the && skips the later ones. The size goes on being added up, but it
      // is returned only when all went well.
      ok = ok && std::fwrite(m.octets.get(), 1, m.plein, f) == m.plein;
      n += m.plein;
    }
    // fclose stands first so that it runs even after a failed write. Its own result counts too,
    // since buffered bytes may only reach the disk at that point.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw Erreur("Le journal ne peut pas être écrit dans « " + chemin + " ».");
    return n;
  }

 private:
  static constexpr size_t TailleMorceau = size_t{1} << 20;
  struct Morceau {
    std::unique_ptr<char[]> octets;
    size_t taille = 0, plein = 0;
  };
  // Room for a line of at most n bytes and its line feed.
  char* Place(size_t n) {
    // The extra byte is for the line feed added by Fin. With 76 bytes left, a line of 76 needs 77
    // and opens a new piece; the unused end of the old one is left out, as plein marks where it
    // stops.
    if (morceaux_.empty() || morceaux_.back().taille - morceaux_.back().plein < n + 1) {
      const size_t taille = std::max(TailleMorceau, n + 1);
      // A line longer than a megabyte gets a piece of its own size. Plain new leaves the bytes
      // unset, where make_unique would first zero the whole piece. When the vector grows, only the
      // pointers move.
      morceaux_.push_back({std::unique_ptr<char[]>(new char[taille]), taille, 0});
    }
    Morceau& m = morceaux_.back();
    return m.octets.get() + m.plein;
  }
  // The line written up to fin, ended.
  void Fin(char* fin) {
    *fin++ = '\n';
    Morceau& m = morceaux_.back();
    // The fill is worked out from the end pointer, so room reserved but not used by the line goes
    // back to the piece.
    m.plein = static_cast<size_t>(fin - m.octets.get());
  }
  std::vector<Morceau> morceaux_;
};

// What the module keeps between requests besides the engine's state.
struct Session {
  ControleurRuns Controleur;
  Avancement Progres;
  JournalMemoire Journal;
  ModeleCroissance Croissance;
  bool Execute = false;      // an execution run completed
  bool Converge = false;     // a convergence followed it
  // The trace setting the last execution ran with, kept for ActiverApresConvergence, which needs
  // the value of that run.
  bool TraceExecution = false;
  // Once set, it makes Executer, ExigerBouton and Tourner throw the same text again. Nothing
  // clears it but the new Session made by Recommencer.
  std::optional<std::string> Arret;  // the text of a fatal stop
  std::vector<std::string> Lignes;   // what the current run reported
};

// Returns the pointer itself, by reference, so that Recommencer can replace the whole session. A
// reference obtained from S() must therefore not be kept across a restart.
std::unique_ptr<Session>& SessionTenue() {
  static std::unique_ptr<Session> s = std::make_unique<Session>();
  return s;
}

Session& S() { return *SessionTenue(); }

// The engine's calls during a run, passed on to the session. Each one goes through S() at the time
// of the call, so this single object stays usable after the session has been replaced.
class ServicesWeb final : public ServicesFenetre {
 public:
  void DebutProgression(int n) override { S().Progres.Debut("generation", n); }
  void AvancerProgression() override { S().Progres.Avancer(); }
  void FinProgression() override { S().Progres.Fin(); }
  void DebutTri(int n) override { S().Progres.Debut("tri", n); }
  void AvancerTri() override { S().Progres.Avancer(); }
  void FinTri(bool) override { S().Progres.Fin(); }
  void ActiverApresExecution() override { S().Controleur.ApresExecution(Etat.Reglages.Trace); }
  void ActiverApresConvergence() override { S().Controleur.ApresConvergence(S().TraceExecution); }
};

ServicesWeb& ServicesDuModule() {
  static ServicesWeb services;
  return services;
}

// --- Reading the request.

std::string Texte(const ordered_json& d, const char* nom) {
  // A missing field and a null one both count as empty; only a value of another type is an error.
  // Entier and Booleen follow the same rule with their own defaults.
  const auto i = d.find(nom);
  if (i == d.end() || i->is_null()) return {};
  if (!i->is_string()) throw Erreur(std::string("Demande mal formée : « ") + nom + " » doit être un texte.");
  return i->get<std::string>();
}

int Entier(const ordered_json& d, const char* nom, int defaut) {
  const auto i = d.find(nom);
  if (i == d.end() || i->is_null()) return defaut;
  if (!i->is_number_integer()) throw Erreur(std::string("Demande mal formée : « ") + nom + " » doit être un entier.");
  return i->get<int>();
}

bool Booleen(const ordered_json& d, const char* nom) {
  const auto i = d.find(nom);
  if (i == d.end() || i->is_null()) return false;
  if (!i->is_boolean()) throw Erreur(std::string("Demande mal formée : « ") + nom + " » doit être vrai ou faux.");
  return i->get<bool>();
}

std::string SansBlancs(std::string t) {
  // Only these four ASCII characters are trimmed. A text made of blanks alone is emptied by the
  // first loop, and substr(0) then returns it empty.
  const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!t.empty() && blanc(t.back())) t.pop_back();
  size_t i = 0;
  while (i < t.size() && blanc(t[i])) ++i;
  return t.substr(i);
}

// --- Writing the answer.

ordered_json Boutons() {
  const BoutonsSuivants& b = S().Controleur.Boutons();
  return {{"verifier", b.Verifier}, {"trace", b.Trace}, {"convergence", b.Convergence}, {"requete", b.Requete}};
}

ordered_json Fichiers() {
  std::vector<std::pair<std::string, uintmax_t>> l;
  // With an error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(Etat.Dossier, ec))
    if (e.is_regular_file(ec)) l.emplace_back(e.path().filename().string(), e.file_size(ec));
  // Directory order is unspecified; sorting the pairs orders them by name.
  std::sort(l.begin(), l.end());
  ordered_json r = ordered_json::array();
  for (const auto& [nom, taille] : l) r.push_back({{"nom", nom}, {"taille", taille}});
  return r;
}

ordered_json Bornes(const TBornes& b) { return {{"inf", b.inf}, {"sup", b.sup}}; }

ordered_json Segments(const std::vector<SegmentPartition>& segments) {
  ordered_json r = ordered_json::array();
  for (const SegmentPartition& g : segments)
    r.push_back({{"serveur", g.Serveur}, {"intervalle", g.Intervalle}, {"inf", g.Inf}, {"sup", g.Sup},
                 {"cles", g.Cles}, {"debut", g.Debut}, {"fin", g.Fin}});
  return r;
}

ordered_json Lettres() {
  ordered_json r = ordered_json::array();
  for (const PlageLettre& p : PlagesLettres())
    r.push_back({{"lettre", std::string(1, p.Lettre)}, {"debut", p.Debut}, {"fin", p.Fin}});
  return r;
}

ordered_json Courbe() {
  ordered_json r = ordered_json::array();
  for (const TPointConvergence& p : Etat.PointsConvergence) r.push_back({{"cles", p.Cles}, {"noeuds", p.Noeuds}});
  return r;
}

// The answer of a run that went through: the file the window shows after
// it, the lines it reported, the buttons, the folder.
ordered_json Fait(const char* fichier) {
  ordered_json r{{"ok", true}};
  if (fichier) r["fichier"] = fichier;
  r["lignes"] = std::move(S().Lignes);
  // The lines were moved out just above, so the vector is emptied explicitly to leave it in a
  // known state.
  S().Lignes.clear();
  r["boutons"] = Boutons();
  r["fichiers"] = Fichiers();
  return r;
}

// A run, with the window's hook collecting its lines, and its failures
// turned into what the page shows.
template <typename F>
void Tourner(F&& run) {
  // Checked before anything else: after a fatal stop the engine is not run again on the state it
  // left behind.
  if (S().Arret) throw Echec{"arret", *S().Arret};
  S().Lignes.clear();
  Etat.Signaler = [](const std::string& l) { S().Lignes.push_back(l); };
  // The destructor removes the hook on every way out, including the throws below, so no later
  // engine call reports into Lignes by accident.
  struct Fin {
    ~Fin() { Etat.Signaler = nullptr; }
  } fin;
  try {
    run();
  } catch (const ArretFatal& e) {
    S().Controleur.Arreter();
    S().Arret = e.TexteBoite;
    throw Echec{"arret", e.TexteBoite};
  } catch (const std::bad_alloc&) {
    S().Controleur.Arreter();
    S().Arret = MessageMemoire;
    throw Echec{"arret", MessageMemoire};
  } catch (const Echec&) {
    // A refusal or error thrown inside the run already has its genre and text, and goes on to
    // Repondre unchanged.
    throw;
  } catch (const std::exception& e) {
    throw Erreur(e.what());
  }
}

// --- The requests.

ordered_json Executer(const ordered_json& d) {
  // Tourner makes this check too, but only after the settings, the seed and the buttons would have
  // been changed.
  if (S().Arret) throw Echec{"arret", *S().Arret};
  int n = 0;
  // LireNombreCles gives back the text of a refusal, or nothing once n is filled in.
  // LireChampGraine works the same way on the seed.
  if (auto refus = LireNombreCles(Texte(d, "nbCles"), n)) throw Refus(*refus);
  const int ordre = Entier(d, "ordre", 0);
  if (ordre < 0 || ordre > 2) throw Erreur("Ordre inconnu : donnez 0, 1 ou 2.");
  // The seed field as the window reads it: empty, the clock draws one.
  std::optional<uint32_t> champ;
  if (auto refus = LireChampGraine(Texte(d, "graine"), champ)) throw Refus(*refus);
  const uint32_t graine = champ ? *champ : GraineHorloge();
  AppliquerReglages({.NbClesGenerees = n,
                     .OrdreInsertion = ordre,
                     .Trace = Booleen(d, "trace"),
                     .VerifArbres = Booleen(d, "arbres"),
                     .VerifPartition = Booleen(d, "partition"),
                     .VerifDoubles = Booleen(d, "doubles")});
  FixerGraine(graine);

  Session& s = S();
  s.Controleur.DebutExecution(Etat.Reglages.Trace);
  // Dropped before the run, together with the growth model: if the run fails, the keys, the road
  // and the growth are refused instead of being answered from a run that did not complete.
  s.Execute = s.Converge = false;
  s.TraceExecution = Etat.Reglages.Trace;
  s.Croissance.Vider();
  // The splits and new servers of the run, for the time slider; the event
  // log still hears every event.
  TEnregistreur croissance(Etat.Evenements.Ecouteur);
  croissance.SeulementCroissance = true;
  croissance.Croissance.reserve(static_cast<size_t>(n));
  Tourner([&] {
    TEcouteurTemporaire ecoute(&croissance);
    // The qualified name is needed: plain Executer would mean the request handler in this unnamed
    // namespace.
    balsorine::Executer();
  });
  // Reached only when Tourner did not throw, so the flag stands for a completed run.
  s.Execute = true;
  ordered_json r = Fait(NomTraceExecution);
  // The seed goes back to the page even when it came from the clock, so that the same run can be
  // asked for again.
  r["graine"] = graine;
  // The run has succeeded by now, so a failure while reading the data for the charts must not turn
  // the answer into an error. Both chart fields become null, even if the first was already filled,
  // and the reason goes into a field of its own.
  try {
    s.Croissance.Charger(std::move(croissance.Croissance), ClesDuFichierDeDonnees());
    r["croissance"] = {{"nbLignes", s.Croissance.NbLignes()},
                       {"marques", s.Croissance.Marques()},
                       {"nbEtapes", s.Croissance.Etapes().size()}};
    r["partition"] = Segments(LirePartition());
    r["lettres"] = Lettres();
  } catch (const std::exception& e) {
    r["croissance"] = nullptr;
    r["partition"] = nullptr;
    r["erreurGraphiques"] = e.what();
  }
  return r;
}

// A follow-up run is offered by its button, as in the window; the road,
// the keys and the partition belong to the last execution, when it
// completed.
void ExigerBouton(bool offert) {
  // The fatal stop comes first, so that the page shows its text and not the advice to launch an
  // execution.
  if (S().Arret) throw Echec{"arret", *S().Arret};
  if (!offert) throw Refus(MessageSansExecution);
}

void ExigerExecution() { ExigerBouton(S().Execute); }

ordered_json Verifier() {
  ExigerBouton(S().Controleur.Boutons().Verifier);
  Tourner([] { balsorine::Verifier(); });
  return Fait(NomTraceRecherche);
}

ordered_json Converger() {
  ExigerBouton(S().Controleur.Boutons().Convergence);
  Tourner([] { balsorine::Convergence(); });
  // Set only once the convergence has gone through; from then on ClientsSuivis admits the clients
  // up to MaxClients.
  S().Converge = true;
  ordered_json r = Fait(NomTraceExecution);
  r["courbe"] = Courbe();
  r["clesLues"] = Etat.Compteurs.NbClesInserees;
  return r;
}

ordered_json Intervalle(const ordered_json& d) {
  ExigerBouton(S().Controleur.Boutons().Requete);
  std::string debut, fin;
  if (auto refus = DecouperRequete(Texte(d, "texte"), debut, fin)) throw Refus(*refus);
  const int client = Entier(d, "client", 1);
  if (client < 1 || client > NbClientsExecution) throw Erreur("Client inconnu : donnez 1, 2, 3 ou 4.");
  Tourner([&] {
    // As after the range-query dialog: the keys in the shared strings, and
    // no hook during the query.
    Etat.Signaler = nullptr;
    Etat.CleDebut = debut;
    Etat.CleFin = fin;
    Etat.RequeteAnnulee = false;
    RequeteIntervalle(client, Etat.CleDebut, Etat.CleFin);
  });
  return Fait(NomRequete);
}

// Asks for no button and no completed execution; only a pending fatal stop prevents it, through
// the check in Tourner.
ordered_json Rapport() {
  Tourner([] {
    Etat.Signaler = nullptr;
    RapportClientsServeurs();
  });
  return Fait(NomRapport);
}

// The bound for both the list sent by Cles and the check in Chemin. The error texts in Chemin
// spell the ranges out (1 to 4, or 1 to 5 after a convergence), so they must change along with
// these constants.
int ClientsSuivis() { return S().Converge ? MaxClients : NbClientsExecution; }

ordered_json Cles() {
  ExigerExecution();
  ordered_json clients = ordered_json::array();
  for (int c = 1; c <= ClientsSuivis(); ++c) clients.push_back(c);
  return {{"ok", true}, {"clients", clients}, {"cles", ClesDuFichierDonnees()}};
}

const char* NomGenre(TGenreCouloir g) {
  switch (g) {
    case TGenreCouloir::Client: return "client";
    case TGenreCouloir::Serveur: return "serveur";
    case TGenreCouloir::TousLesServeurs: return "tous";
  }
  return "";
}

// These words are part of the answer's format. The switch has no default case, which lets a
// compiler warn when an enumerator is added without a name; the return after it covers values
// outside the enumeration.
const char* NomGenre(TGenreEtape g) {
  switch (g) {
    case TGenreEtape::Note: return "note";
    case TGenreEtape::Aller: return "aller";
    case TGenreEtape::ReponseA: return "reponse_a";
    case TGenreEtape::Diffusion: return "diffusion";
    case TGenreEtape::Reponse: return "reponse";
    case TGenreEtape::AlgoB: return "algo_b";
  }
  return "";
}

const char* NomMarque(TMarque m) {
  switch (m) {
    case TMarque::Aucune: return "aucune";
    case TMarque::Ajoute: return "ajoute";
    case TMarque::Modifie: return "modifie";
    case TMarque::Disparu: return "disparu";
  }
  return "";
}

ordered_json Arbre(const TArbrePlace& a) {
  ordered_json noeuds = ordered_json::array();
  // A leaf, or a node whose digit is 0, gets an empty digit text; a one-character string made from
  // 0 would put a NUL character into the answer.
  for (const TNoeudPlace& n : a.Noeuds)
    noeuds.push_back({{"indice", n.Indice},
                      {"feuille", n.Feuille},
                      {"digit", n.Feuille || n.Digit == 0 ? std::string() : std::string(1, n.Digit)},
                      {"adresse", n.Adresse},
                      {"parent", n.Parent},
                      {"x", n.X},
                      {"profondeur", n.Profondeur},
                      {"chemin", n.Chemin},
                      {"marque", NomMarque(n.Marque)},
                      {"cle", n.Cle}});
  return {{"nbFeuilles", a.NbFeuilles}, {"profondeur", a.Profondeur}, {"noeuds", std::move(noeuds)}};
}

ordered_json Chemin(const ordered_json& d) {
  ExigerExecution();
  const int client = Entier(d, "client", 1);
  if (client < 1 || client > ClientsSuivis())
    throw Erreur(S().Converge ? "Client inconnu : donnez 1 à 5." : "Client inconnu : donnez 1, 2, 3 ou 4.");
  const std::string cle = SansBlancs(Texte(d, "cle"));
  if (cle.empty()) throw Refus(MessageCleVide);
  // The image before: the road corrects it as a search would.
  auto avant = std::make_unique<TArbre>(Etat.Clients[client]);
  TChemin chemin;
  TDiagrammeChemin diagramme;
  std::vector<TServeurLu> lus;
  Tourner([&] {
    Etat.Signaler = nullptr;
    chemin = SuivreCle(client, cle);
    diagramme = TDiagrammeChemin::Construire(chemin, client, Etat.DernierServeur);
    // The servers on the road are read inside Tourner as well, so that a failure to read one
    // becomes an answer like any failure of the run.
    for (int s : diagramme.Serveurs()) lus.push_back(LireServeur(s));
  });
  // A view into cle, which must outlive it. Only the first LongueurCle characters are looked for
  // in the trees; a shorter key is taken whole.
  const std::string_view cherchee = std::string_view(cle).substr(0, LongueurCle);
  // The first tree comes from the copy made before the run, the second from the client's image as
  // the run left it, so this line must stay below Tourner.
  TArbrePlace a = TArbrePlace::Placer(*avant), b = TArbrePlace::Placer(Etat.Clients[client]);
  // Needs both trees placed, as it marks each against the other.
  MarquerChangements(a, b);
  a.MarquerCle(cherchee);
  b.MarquerCle(cherchee);

  ordered_json couloirs = ordered_json::array();
  for (const TCouloir& c : diagramme.Couloirs)
    couloirs.push_back({{"genre", NomGenre(c.Genre)}, {"numero", c.Numero}, {"titre", c.Titre}});
  ordered_json etapes = ordered_json::array();
  for (const TEtapeChemin& e : diagramme.Etapes)
    etapes.push_back({{"numero", e.Numero},
                      {"genre", NomGenre(e.Genre)},
                      {"type", NomType(e.Type)},
                      {"de", e.De},
                      {"vers", e.Vers},
                      {"libelle", e.Libelle},
                      {"phrase", e.Phrase}});
  ordered_json serveurs = ordered_json::array();
  for (const TServeurLu& s : lus) {
    ordered_json intervalles = ordered_json::array();
    for (const TBornes& i : s.Intervalles) intervalles.push_back(Bornes(i));
    serveurs.push_back({{"numero", s.Numero}, {"intervalles", intervalles}, {"cles", s.Cles}, {"nbNoeuds", s.NbNoeuds}});
  }
  return {{"ok", true},
          {"trouvee", chemin.Trouvee},
          {"phrases", chemin.Phrases},
          {"diagramme", {{"couloirs", couloirs}, {"etapes", etapes}}},
          {"responsable", diagramme.Responsable},
          {"serveurs", serveurs},
          {"avant", Arbre(a)},
          {"apres", Arbre(b)},
          {"fichiers", Fichiers()}};
}

ordered_json Croissance(const ordered_json& d) {
  const ModeleCroissance& m = S().Croissance;
  if (m.Vide()) throw Refus(MessageSansExecution);
  // Without a line number the last state is shown. Others are brought into range: with 40 lines,
  // -3 gives 0 and 90 gives 40.
  const int ligne = std::clamp(Entier(d, "ligne", m.NbLignes()), 0, m.NbLignes());
  return {{"ok", true},
          {"ligne", ligne},
          {"nbServeurs", m.NbServeurs(ligne)},
          {"chargement", m.Chargement(ligne)},
          {"segments", Segments(m.Segments(ligne))},
          {"lettres", Lettres()}};
}

ordered_json Partition() {
  ExigerExecution();
  ordered_json r{{"ok", true}};
  // The partition is read inside Tourner so that a failure is reported as one of a run; the lines
  // gathered so far are cleared by it.
  Tourner([&] { r["segments"] = Segments(LirePartition()); });
  r["lettres"] = Lettres();
  return r;
}

ordered_json Resumer(const balsorine::Resume& m) {
  return {{"n", m.N}, {"moyenne", m.Moyenne}, {"min", m.Min}, {"max", m.Max}};
}

// A study's CSV: its curves per capacity and its charts, laid out by the
// model (axes, marks, the points drawn), for the page to scale to pixels.
ordered_json Etude(const ResultatsEtude& r) {
  // A name's position is the index of its measure, both in Mesures and in the curves' Mesure, so
  // the names must keep that order.
  static constexpr const char* NomsMesures[NbMesuresEtude] = {"chargement", "messages",     "lectures", "ecritures",
                                                              "corrections", "imageMoyenne", "imageMax", "serveurs"};
  ordered_json groupes = ordered_json::array();
  for (const GroupeEtude& g : r.Groupes()) {
    ordered_json points = ordered_json::array();
    for (const PointEtude& p : g.Points) {
      ordered_json mesures = ordered_json::object();
      for (int m = 0; m < NbMesuresEtude; ++m) mesures[NomsMesures[m]] = Resumer(p.Mesures[static_cast<size_t>(m)]);
      points.push_back({{"cles", p.Cles}, {"mesures", mesures}});
    }
    const ConvergenceEtude& c = g.Convergence;
    // No convergence in the group (a count of 0) is sent as null rather than as summaries of
    // nothing.
    ordered_json convergence =
        c.Cles.N == 0 ? ordered_json() : ordered_json{{"serveurs", Resumer(c.Serveurs)}, {"cles", Resumer(c.Cles)},
                                                      {"derniereCorrection", Resumer(c.DerniereCorrection)},
                                                      {"corrections", Resumer(c.Corrections)}, {"noeuds", Resumer(c.Noeuds)}};
    groupes.push_back({{"capacite", g.Capacite},
                       {"ordre", g.Ordre},
                       {"clients", g.Clients},
                       {"graines", g.Graines},
                       {"libelle", g.Libelle},
                       {"points", points},
                       {"convergence", convergence}});
  }
  const auto axe = [](const AxeEtude& a) {
    return ordered_json{{"titre", a.Titre}, {"log", a.Log}, {"min", a.Min}, {"max", a.Max}, {"graduations", a.Graduations}};
  };
  ordered_json graphiques = ordered_json::array();
  for (const GraphiqueEtude& g : r.Graphiques()) {
    ordered_json courbes = ordered_json::array();
    for (const CourbeEtude& k : g.Courbes) {
      ordered_json points = ordered_json::array();
      // A point is sent as an array of six values, not as an object, to keep long curves short.
      // The reader finds each value by its position, so the order is part of the format.
      for (const PointCourbe& p : k.Points) points.push_back({p.X, p.Y, p.Min, p.Max, p.N, p.Point});
      courbes.push_back({{"groupe", k.Groupe},
                         {"mesure", NomsMesures[static_cast<size_t>(k.Mesure)]},
                         {"nom", k.Nom},
                         {"tirets", k.Tirets},
                         {"bande", k.Bande},
                         {"enLegende", k.EnLegende},
                         {"points", points}});
    }
    graphiques.push_back({{"titre", g.Titre}, {"nom", g.Nom}, {"x", axe(g.X)}, {"y", axe(g.Y)}, {"courbes", courbes}});
  }
  return {{"ok", true},
          {"sorte", "etude"},
          {"nbLignes", r.NbLignes()},
          {"nbEtudes", r.NbEtudes()},
          {"nbCapacites", r.NbCapacites()},
          {"nbGraines", r.NbGraines()},
          {"coupe", r.Coupe()},
          {"arrets", r.Arrets()},
          {"groupes", groupes},
          {"graphiques", graphiques}};
}

// "etude": a study's CSV only; "resultats": an experiment's or a study's,
// told by its header.
ordered_json Resultats(const ordered_json& d, bool etudeSeule) {
  const std::string nomDonne = Texte(d, "nom");
  const std::string nom = nomDonne.empty() ? "résultats.csv" : nomDonne;
  const std::string contenu = Texte(d, "contenu");
  ResultatsExperience r;
  try {
    // When only a study is accepted, the header is not consulted: an experiment's CSV then goes to
    // the study's parser.
    if (etudeSeule || SorteDuContenu(contenu, nom) == SorteResultats::Etude)
      return Etude(ResultatsEtude::Analyser(contenu, nom));
    r = ResultatsExperience::Analyser(contenu, nom);
  } catch (const ErreurResultats& e) {
    // Covers the detection of the kind and both parsers, so that a malformed CSV is answered as an
    // error with the parser's own text.
    throw Erreur(e.what());
  }
  static constexpr const char* NomsMesures[NbMesures] = {"chargement",    "serveurs",      "multicastsParMille",
                                                         "algoAParMille", "algoBParMille", "convTransformations"};
  ordered_json series = ordered_json::array();
  for (const SerieOrdre& s : r.Series()) {
    ordered_json points = ordered_json::array();
    for (const PointResultats& p : s.Points) {
      ordered_json mesures = ordered_json::object();
      for (int m = 0; m < NbMesures; ++m) mesures[NomsMesures[m]] = Resumer(p.Mesures[static_cast<size_t>(m)]);
      points.push_back({{"cles", p.Cles}, {"cellules", p.Cellules}, {"arretees", p.Arretees}, {"mesures", mesures}});
    }
    series.push_back({{"ordre", s.Ordre}, {"libelle", LibellesOrdres[s.Ordre]}, {"points", points}});
  }
  ordered_json arrets = ordered_json::array();
  for (const Arret& a : r.Arrets()) {
    ordered_json cellules = ordered_json::array();
    for (const CelluleArretee& c : a.Cellules)
      cellules.push_back({{"cles", c.Cles}, {"ordre", c.Ordre}, {"graine", c.Graine}, {"ligne", c.Ligne}});
    arrets.push_back({{"statut", a.Statut}, {"cellules", cellules}});
  }
  return {{"ok", true},
          {"sorte", "experience"},
          {"avecConvergence", r.AvecConvergence()},
          {"nbCellules", r.NbCellules()},
          {"nbArretees", r.NbArretees()},
          {"nbValeursCles", r.NbValeursCles()},
          {"nbOrdres", r.NbOrdres()},
          {"nbGraines", r.NbGraines()},
          {"series", series},
          {"arrets", arrets}};
}

// The log as a text in the answer, or written to a file: a log of many
// runs (a hundred megabytes) is then not copied into the answer's text.
ordered_json Evenements(const ordered_json& d) {
  const std::string fichier = Texte(d, "fichier");
  if (fichier.empty()) return {{"ok", true}, {"texte", S().Journal.Texte()}};
  return {{"ok", true}, {"fichier", fichier}, {"taille", S().Journal.Ecrire(fichier)}};
}

// The action words are the page's interface. A missing action reads as an empty text and ends in
// the error at the bottom. Actions that neither run the engine nor ask for an execution, such as
// "boutons" or "evenements", still answer after a fatal stop.
ordered_json Traiter(const ordered_json& d) {
  const std::string action = Texte(d, "action");
  if (action == "executer") return Executer(d);
  if (action == "verifier") return Verifier();
  if (action == "convergence") return Converger();
  if (action == "intervalle") return Intervalle(d);
  if (action == "rapport") return Rapport();
  if (action == "boutons") return {{"ok", true}, {"boutons", Boutons()}};
  if (action == "fichiers") return {{"ok", true}, {"dossier", Etat.Dossier.string()}, {"fichiers", Fichiers()}};
  if (action == "evenements") return Evenements(d);
  if (action == "cles") return Cles();
  if (action == "chemin") return Chemin(d);
  if (action == "croissance") return Croissance(d);
  if (action == "partition") return Partition();
  if (action == "lettres") return {{"ok", true}, {"lettres", Lettres()}};
  if (action == "courbe") return {{"ok", true}, {"points", Courbe()}, {"clesLues", Etat.Compteurs.NbClesInserees}};
  if (action == "resultats") return Resultats(d, false);
  if (action == "etude") return Resultats(d, true);
  throw Erreur("Demande inconnue : « " + action + " ».");
}

}  // namespace

void Demarrer(Progression progression, const char* dossier) {
  std::error_code ec;
  // A folder that already exists is no error, and a failure to create it is not reported here.
  fs::create_directories(dossier, ec);
  Etat.Dossier = dossier;
  InstallerServices(&ServicesDuModule());
  S().Progres.Destination = std::move(progression);
  // The engine receives the address of the log inside the session, so it must be given the new one
  // each time the session is replaced.
  FixerEcouteur(&S().Journal);
}

void Recommencer() {
  // Taken out before the old session is destroyed, or the page would receive no more progress
  // after a restart.
  Progression progression = std::move(S().Progres.Destination);
  // Detached first, because the log it points to disappears with the old session two lines further
  // down.
  FixerEcouteur(nullptr);
  ReinitialiserEtat();
  SessionTenue() = std::make_unique<Session>();
  std::error_code ec;
  // Relies on ReinitialiserEtat leaving Etat.Dossier in place. The removal is not recursive, so a
  // subfolder with content stays, and errors are ignored.
  for (const fs::directory_entry& e : fs::directory_iterator(Etat.Dossier, ec)) fs::remove(e.path(), ec);
  InstallerServices(&ServicesDuModule());
  S().Progres.Destination = std::move(progression);
  FixerEcouteur(&S().Journal);
}

std::string Repondre(std::string_view demande) {
  ordered_json r;
  try {
    // Exceptions are turned off for the parsing: malformed text gives a discarded value, which is
    // not an object and so meets the same error as a bare number or list.
    const ordered_json d = ordered_json::parse(demande, nullptr, false);
    if (!d.is_object()) throw Erreur("Demande mal formée : un objet JSON est attendu.");
    r = Traiter(d);
  } catch (const Echec& e) {
    r = {{"ok", false}, {e.genre, e.texte}};
    // Refusals are thrown before a run touches the buttons. An error or a stop may come after they
    // changed, so their new state goes along.
    if (std::string_view(e.genre) != "refus") r["boutons"] = Boutons();
  } catch (const std::bad_alloc&) {
    // Memory may also run out outside Tourner, for instance while an answer is being built; the
    // session is then stopped in the same way.
    S().Controleur.Arreter();
    S().Arret = MessageMemoire;
    r = {{"ok", false}, {"arret", MessageMemoire}};
  } catch (const std::exception& e) {
    r = {{"ok", false}, {"erreur", e.what()}};
  }
  // Written without indentation. Bytes that are not valid UTF-8, as a file name may hold, are
  // replaced; by default dump would throw, and here no handler would catch it.
  return r.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace balsorine::web
