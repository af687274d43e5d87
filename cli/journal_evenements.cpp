#include "cli/journal_evenements.h"

#include <cerrno>
#include <nlohmann/json.hpp>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_texte.h"

namespace balsorine::console {

namespace {

using nlohmann::ordered_json;

ordered_json Bornes(const TBornes& b) { return ordered_json{{"inf", b.inf}, {"sup", b.sup}}; }

}  // namespace

std::string LigneJson(const TEvenement& e) {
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
  // The engine's texts are UTF-8; a byte that is not is replaced rather
  // than losing the line.
  return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

JournalEvenements::JournalEvenements(const std::filesystem::path& chemin) : chemin_(chemin) {
  if (chemin == "-") {
    // Standard output, shared with the lines of suivre: one stream keeps
    // every line whole and in its place.
    f_ = stdout;
    chemin_ = "sortie standard";
  } else {
    errno = 0;
    f_ = std::fopen(chemin.c_str(), "wb");
    if (!f_) throw ErreurES("création", chemin.string(), errno);
    tampon_.resize(1 << 16);
    std::setvbuf(f_, tampon_.data(), _IOFBF, tampon_.size());
  }
  Ecrire(ordered_json{{"format", FormatEvenements}, {"version", VersionEvenements}}.dump());
}

JournalEvenements::~JournalEvenements() {
  if (f_ && f_ != stdout) std::fclose(f_);
}

void JournalEvenements::Ecrire(const std::string& ligne) {
  if (!f_) return;
  errno = 0;
  if (std::fwrite(ligne.data(), 1, ligne.size(), f_) != ligne.size() || std::fputc('\n', f_) == EOF) {
    const int e = errno ? errno : EIO;
    if (f_ != stdout) std::fclose(f_);
    f_ = nullptr;
    throw ErreurES("écriture", chemin_.string(), e);
  }
}

void JournalEvenements::Recevoir(const TEvenement& e) { Ecrire(LigneJson(e)); }

void JournalEvenements::Fermer() {
  if (!f_) return;
  std::FILE* f = f_;
  f_ = nullptr;
  errno = 0;
  const bool erreur = std::fflush(f) != 0 || std::ferror(f);
  const int e = errno ? errno : EIO;
  if (f == stdout) {
    if (erreur) throw ErreurES("écriture", chemin_.string(), e);
    return;
  }
  if (std::fclose(f) != 0 || erreur) throw ErreurES("écriture", chemin_.string(), erreur ? e : (errno ? errno : EIO));
}

namespace {

// The fields every line starts with, from where the runs stand, and the
// action under way.
ordered_json Contexte(const char* type, const std::string& action) {
  ordered_json j;
  j["type"] = type;
  j["run"] = NomRun(Etat.Evenements.Run);
  j["ligne"] = Etat.Evenements.Ligne;
  if (!action.empty()) j["action"] = action;
  return j;
}

}  // namespace

void JournalEvenements::Finir(const std::string& ligne) noexcept {
  try {
    Ecrire(ligne);
    Fermer();
  } catch (...) {
  }
}

void JournalEvenements::Interrompu(const std::string& action, int signal) noexcept {
  if (!f_) return;
  ordered_json j = Contexte("interruption", action);
  j["signal"] = signal;
  Finir(j.dump());
}

void JournalEvenements::Echoue(const std::string& action, const std::string& texte) noexcept {
  if (!f_) return;
  ordered_json j = Contexte("erreur", action);
  j["texte"] = texte;
  Finir(j.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

}  // namespace balsorine::console
