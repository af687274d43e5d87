// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include <charconv>

#include "cli/aide_actions.h"
#include "engine/limites.h"
#include "runs/options.h"

namespace balsorine::console {

namespace {

// Turns the words of the command line into checked values, or into a French refusal that quotes
// the text received; an empty Refus means the value was accepted. List readers split at commas and
// pass the parts on to a reader of single values, stopping at the first refusal, so their output
// may then be partly filled. LireActions reads the sequence of actions and checks that each one
// comes after what it depends on. SurvolerLigne scans the raw arguments for help, the mode and
// empty values, using the same option tables as ValeurAttendue.
std::string Guillemets(std::string_view t) { return "« " + std::string(t) + " »"; }

// The comma-separated parts of a list; an empty text gives one empty part.
std::vector<std::string_view> Parties(std::string_view texte) {
  // The parts are views into texte, so the caller's text must outlive them. Empty parts are kept:
  // « 3,,7 » gives « 3 », an empty part and « 7 », which leaves the readers to refuse the gap.
  std::vector<std::string_view> parties;
  size_t d = 0;
  for (;;) {
    const size_t v = texte.find(',', d);
    if (v == std::string_view::npos) {
      parties.push_back(texte.substr(d));
      return parties;
    }
    parties.push_back(texte.substr(d, v - d));
    // After a final comma d equals the size, which find and substr both accept, so the last part
    // comes out empty.
    d = v + 1;
  }
}

// Decimal digits only, the whole text, within 0..max.
bool LireNaturel(std::string_view t, uint64_t max, uint64_t& v) {
  // Nineteen digits stay below 10^19, which fits in 64 bits, so the conversion cannot overflow.
  // Leading zeros count towards the nineteen, and « 007 » reads as 7.
  if (t.empty() || t.size() > 19) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // v has already been written when it exceeds max, so callers must not use it after false.
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && v <= max;
}

constexpr const char* ListeActions = "executer, verifier, convergence, intervalle C TEXTE, suivre C CLE ou rapport";

// suivre C CLE: the client and the key, as the road of one key takes them.
Refus LireSuivre(const std::vector<std::string>& mots, size_t i, bool convergence, Action& a) {
  if (i + 2 >= mots.size()) return std::string("L'action suivre attend un client (1 à 5) et une clé.");
  const std::string& c = mots[i + 1];
  if (c.size() != 1 || c[0] < '1' || c[0] > '5')
    return "Client invalide " + Guillemets(c) + " pour suivre : donnez 1, 2, 3, 4, ou 5 après une convergence.";
  if (c[0] - '0' == ClientConvergent && !convergence)
    return std::string("Le client 5 n'existe qu'après une convergence : mettez convergence avant suivre 5.");
  const std::string& k = mots[i + 2];
  bool lettres = !k.empty();
  // An empty key starts as refused, and one byte outside a to z is enough to refuse the rest,
  // accented letters included. Length is not limited here.
  for (char x : k) lettres = lettres && x >= 'a' && x <= 'z';
  if (!lettres)
    return "Clé invalide " + Guillemets(k) + " pour suivre : une clé est faite de lettres minuscules (a à z).";
  a.Client = c[0] - '0';
  a.CleDebut = k;
  return std::nullopt;
}

}  // namespace

// Completes a refusal that does not name its option; LireListeCles passes the faulty part alone,
// not the whole list.
std::string MessageCles(std::string_view refus, std::string_view texte) {
  return "--cles : " + std::string(refus) + " (reçu " + Guillemets(texte) + ").";
}

namespace {

std::string MessageGraines(std::string_view texte) {
  return "--graines : donnez des graines de 0 à 4294967295 et des plages a-b, par exemple 1-20 ou 3,7,10-12 (reçu " +
         Guillemets(texte) + ").";
}

}  // namespace

Refus LireOrdre(std::string_view texte, int& ordre) {
  for (int i = 0; i < 3; ++i)
    if (texte == NomsOrdres[i]) {
      ordre = i;
      return std::nullopt;
    }
  return "--ordre : donnez aleatoires, croissant ou decroissant (reçu " + Guillemets(texte) + ").";
}

// The bound makes the narrowing cast lossless: 4294967295 passes, 4294967296 is refused. On
// refusal graine keeps its former value.
Refus LireGraine(std::string_view texte, uint32_t& graine) {
  uint64_t v = 0;
  if (!LireNaturel(texte, UINT32_MAX, v))
    return "--graine : donnez un entier de 0 à 4294967295 (reçu " + Guillemets(texte) + ").";
  graine = static_cast<uint32_t>(v);
  return std::nullopt;
}

Refus LireActions(const std::vector<std::string>& mots, std::vector<Action>& actions) {
  actions.clear();
  if (mots.empty()) return std::string("Aucune action : donnez ") + ListeActions + ".";
  // These two flags follow what the actions read so far would leave behind at run time: an
  // execution, and a fifth client made by a convergence since that execution.
  bool execute = false, convergence = false;
  for (size_t i = 0; i < mots.size(); ++i) {
    const std::string& m = mots[i];
    Action a{Action::Executer, 0, {}, {}};
    if (m == "executer") {
      execute = true;
      // A new execution drops the fifth client, so « executer convergence executer suivre 5 abc »
      // is refused.
      convergence = false;
    } else if (m == "verifier") {
      a.genre = Action::Verifier;
    } else if (m == "convergence") {
      a.genre = Action::Convergence;
      convergence = execute;
    } else if (m == "suivre") {
      a.genre = Action::Suivre;
      // Tested before the arguments, so a lone suivre is told about the missing executer and not
      // about its client or key. For intervalle the arguments are read first and the common test
      // below comes after.
      if (!execute)
        return "L'action " + Guillemets(m) + " demande une exécution achevée : mettez executer avant elle dans la même commande.";
      if (Refus r = LireSuivre(mots, i, convergence, a)) return r;
      // Skips the client and the key, which would otherwise be read as actions; the loop's own
      // step then moves to the next action.
      i += 2;
    } else if (m == "rapport") {
      a.genre = Action::Rapport;
    } else if (m == "intervalle") {
      a.genre = Action::Intervalle;
      if (i + 2 >= mots.size())
        return std::string("L'action intervalle attend un client (1 à 4) et un texte clé1-clé2.");
      const std::string& c = mots[i + 1];
      if (c.size() != 1 || c[0] < '1' || c[0] > '4')
        return "Client invalide " + Guillemets(c) + " pour intervalle : donnez 1, 2, 3 ou 4.";
      a.Client = c[0] - '0';
      // The dialog's own message, then what the console's word takes.
      if (Refus r = DecouperRequete(mots[i + 2], a.CleDebut, a.CleFin))
        return "intervalle : " + *r + " ; donnez clé1-clé2, par exemple abc-mno (reçu " + Guillemets(mots[i + 2]) + ").";
      i += 2;
    } else {
      const std::optional<std::string> proche =
          OptionProche(m, {"executer", "verifier", "convergence", "intervalle", "rapport", "suivre", "experience"});
      return "Action inconnue " + Guillemets(m) + (proche ? " : vouliez-vous dire " + *proche + " ? Donnez " : " : donnez ") +
             ListeActions + ".";
    }
    // Every action but executer works on what an execution run of this
    // process left; the report would otherwise be made from the files of
    // another process's runs, under a header of nothing inserted.
    if (!execute && a.genre != Action::Executer)
      return "L'action " + Guillemets(m) + " demande une exécution achevée : mettez executer avant elle dans la même commande.";
    actions.push_back(std::move(a));
  }
  return std::nullopt;
}

Refus LireListeCles(std::string_view texte, std::vector<int>& cles) {
  cles.clear();
  for (std::string_view p : Parties(texte)) {
    int n = 0;
    if (Refus r = LireNombreCles(p, n)) return MessageCles(*r, p);
    cles.push_back(n);
  }
  return std::nullopt;
}

Refus LireListeOrdres(std::string_view texte, std::vector<int>& ordres) {
  ordres.clear();
  for (std::string_view p : Parties(texte)) {
    int o = 0;
    if (Refus r = LireOrdre(p, o)) return r;
    ordres.push_back(o);
  }
  return std::nullopt;
}

Refus LireListeGraines(std::string_view texte, std::vector<uint32_t>& graines) {
  graines.clear();
  for (std::string_view p : Parties(texte)) {
    // Splits at the first dash: « 10-12 » gives 10, 11 and 12, while « -5 » and « 1-2-3 » are
    // refused because one side is not a plain number.
    const size_t tiret = p.find('-');
    uint32_t a = 0, b = 0;
    if (tiret == std::string_view::npos) {
      // LireGraine's own message names --graine, so it is replaced by one that names --graines and
      // shows ranges.
      if (LireGraine(p, a)) return MessageGraines(p);
      b = a;
    } else {
      if (LireGraine(p.substr(0, tiret), a) || LireGraine(p.substr(tiret + 1), b)) return MessageGraines(p);
      if (a > b)
        return "--graines : plage vide " + Guillemets(p) + ", la première graine doit être au plus la seconde.";
    }
    // Widened to 64 bits because 0-4294967295 holds 4294967296 seeds, which would wrap to 0 in 32
    // bits. The test comes before the loop so that a huge range is refused without filling memory.
    if (uint64_t(b) - a + 1 + graines.size() > MaxCellules)
      return "--graines : trop de graines, au plus " + std::to_string(MaxCellules) + ".";
    // With b = 4294967295 a 32-bit counter would wrap to 0 and the loop would not end.
    for (uint64_t g = a; g <= b; ++g) graines.push_back(static_cast<uint32_t>(g));
  }
  return std::nullopt;
}

Refus LireListeNombres(std::string_view option, std::string_view texte, int min, int max, std::vector<int>& v) {
  v.clear();
  for (std::string_view p : Parties(texte)) {
    uint64_t n = 0;
    // min and max must not be negative, since the casts would turn them into huge bounds. n is
    // compared with min after a successful read.
    if (!LireNaturel(p, static_cast<uint64_t>(max), n) || n < static_cast<uint64_t>(min))
      return std::string(option) + " : donnez des entiers de " + std::to_string(min) + " à " + std::to_string(max) +
             " séparés par des virgules (reçu " + Guillemets(p) + ").";
    v.push_back(static_cast<int>(n));
  }
  return std::nullopt;
}

Refus LireEtapes(std::string_view texte, bool& verifier, bool& convergence) {
  verifier = convergence = false;
  for (std::string_view p : Parties(texte)) {
    // Accepted without effect, as no flag stands for it. The order of the steps and repeats are
    // lost too, since the result is two flags.
    if (p == "executer") continue;
    if (p == "verifier")
      verifier = true;
    else if (p == "convergence")
      convergence = true;
    else
      return "--etapes : donnez executer, verifier ou convergence, séparées par des virgules (reçu " + Guillemets(p) + ").";
  }
  return std::nullopt;
}

namespace {

// The options that take a value, with what their value is, in the normal
// mode and in the experiment mode.
struct OptionAValeur {
  const char* nom;
  const char* valeur;
};
// An option that takes a value must be listed here or in the experiment table; otherwise
// SurvolerLigne would take its separate value for an ordinary word. The second text follows «
// donnez » in MessageVide.
constexpr OptionAValeur OptionsNormales[] = {
    {"--cles", "un nombre de clés"},
    {"--ordre", "aleatoires, croissant ou decroissant"},
    {"--graine", "une graine de 0 à 4294967295"},
    {"--dossier", "un nom de dossier"},
    {"--evenements", "un nom de fichier"},
};
constexpr OptionAValeur OptionsExperience[] = {
    {"--cles", "une liste de nombres de clés"},
    {"--ordre", "une liste d'ordres"},
    {"--graines", "une liste de graines"},
    {"--etapes", "une liste d'étapes"},
    {"--jobs", "un nombre de processus"},
    {"--sortie", "un nom de fichier"},
    {"--garder", "un nom de dossier"},
    {"--tranche", "une tranche K/N"},
    {"--capacites", "une liste de capacités"},
    {"--clients", "une liste de nombres de clients"},
    {"--echantillon", "un nombre de clés"},
};

bool EstAide(std::string_view a) { return a == "-h" || a == "--aide" || a == "--help"; }

const OptionAValeur* OptionNommee(std::string_view nom, bool experience) {
  if (experience) {
    for (const OptionAValeur& o : OptionsExperience)
      if (nom == o.nom) return &o;
  } else {
    for (const OptionAValeur& o : OptionsNormales)
      if (nom == o.nom) return &o;
  }
  return nullptr;
}

std::string MessageVide(const OptionAValeur& o) {
  return std::string(o.nom) + " : valeur vide ; donnez " + o.valeur + ".";
}

}  // namespace

Survol SurvolerLigne(const std::vector<std::string>& args) {
  Survol s;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") break;  // what follows is text, not options
    if (EstAide(a)) {
      s.Aide = true;
      continue;
    }
    // The mode changes from this word on: options before it are looked up in the normal table,
    // those after it in the experiment table.
    if (a == "experience" && !s.Experience) {
      s.Experience = true;
      if (!s.Sujet) s.Sujet = a;
      continue;
    }
    if (a.empty() || a[0] != '-') {
      if (!s.Sujet) s.Sujet = a;
      continue;
    }
    const size_t egal = a.find('=');
    const OptionAValeur* o = OptionNommee(std::string_view(a).substr(0, egal), s.Experience);
    if (!o) continue;
    if (egal != std::string::npos) {
      // The first empty value is the one reported, but the scan goes on so that a later --aide is
      // still seen.
      if (egal + 1 == a.size() && !s.Vide) s.Vide = MessageVide(*o);
    } else if (i + 1 < args.size() && !EstAide(args[i + 1]) && args[i + 1] != "--") {
      // The next word is the value; a missing value is the parser's to say.
      if (args[++i].empty() && !s.Vide) s.Vide = MessageVide(*o);
    }
  }
  return s;
}

const char* ValeurAttendue(std::string_view nom, bool experience) {
  const OptionAValeur* o = OptionNommee(nom, experience);
  return o ? o->valeur : nullptr;
}

Refus LireJobs(std::string_view texte, int& jobs) {
  uint64_t v = 0;
  // LireNaturel accepts from 0 upwards, hence the separate test for zero.
  if (!LireNaturel(texte, MaxJobs, v) || v == 0)
    return "--jobs : donnez un entier de 1 à " + std::to_string(MaxJobs) + " (reçu " + Guillemets(texte) + ").";
  jobs = static_cast<int>(v);
  return std::nullopt;
}

}  // namespace balsorine::console
