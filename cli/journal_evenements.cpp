#include "cli/journal_evenements.h"

#include <cerrno>
#include <string_view>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_texte.h"

namespace balsorine::console {

namespace {

// The bytes of one UTF-8 character starting at t[i] when it is well formed
// (1 to 4), else 0; at 0, *suite is where the text goes on: past a byte that
// starts no character, or on the byte that broke a sequence, which may start
// one itself (a sequence cut by the end of the text goes on at the end).
size_t LongueurUtf8(std::string_view t, size_t i, size_t* suite) {
  const auto octet = [&](size_t k) { return static_cast<unsigned char>(t[k]); };
  const unsigned char c = octet(i);
  size_t n;
  unsigned char bas = 0x80, haut = 0xBF;  // the range of the second byte
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) bas = 0xA0;       // no overlong form
    if (c == 0xED) haut = 0x9F;      // no surrogate
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) bas = 0x90;       // no overlong form
    if (c == 0xF4) haut = 0x8F;      // nothing above U+10FFFF
  } else {
    *suite = i + 1;
    return 0;
  }
  for (size_t k = 1; k < n; ++k) {
    if (i + k >= t.size()) {
      *suite = t.size();
      return 0;
    }
    const unsigned char o = octet(i + k);
    if (o < (k == 1 ? bas : 0x80) || o > (k == 1 ? haut : 0xBF)) {
      *suite = i + k;
      return 0;
    }
  }
  return n;
}

// A JSON string: the text between quotes, with \" \\ \b \f \n \r \t and
// \u00xx (lowercase) for the other bytes below 0x20, every other character
// as it is, and U+FFFD in place of each run of bytes that is not UTF-8 (a
// byte that starts no character, or a sequence as far as it went).
void AjouterTexte(std::string& s, std::string_view t) {
  static constexpr char Hex[] = "0123456789abcdef";
  s += '"';
  size_t i = 0, debut = 0;  // t[debut, i) is copied as it is
  while (i < t.size()) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      size_t suite = 0;
      if (const size_t n = LongueurUtf8(t, i, &suite)) {
        i += n;
        continue;
      }
      s.append(t.data() + debut, i - debut);
      s += "\xEF\xBF\xBD";
      i = debut = suite;
      continue;
    }
    s.append(t.data() + debut, i - debut);
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\b': s += "\\b"; break;
      case '\f': s += "\\f"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      default: {
        const char u[] = {'\\', 'u', '0', '0', Hex[c >> 4], Hex[c & 0xF]};
        s.append(u, sizeof u);
      }
    }
    debut = ++i;
  }
  s.append(t.data() + debut, i - debut);
  s += '"';
}

// One JSON object written field after field into a line, without blanks.
// Field names are plain ASCII and written as they are.
class Objet {
 public:
  explicit Objet(std::string& s) : s_(s) { s_ += '{'; }
  ~Objet() { s_ += '}'; }
  Objet(const Objet&) = delete;
  Objet& operator=(const Objet&) = delete;

  void Entier(std::string_view nom, long long n) {
    Nom(nom);
    char b[24];
    s_.append(b, static_cast<size_t>(EcrireNombreEn(b, n) - b));
  }
  void Booleen(std::string_view nom, bool v) {
    Nom(nom);
    s_ += v ? "true" : "false";
  }
  void Texte(std::string_view nom, std::string_view t) {
    Nom(nom);
    AjouterTexte(s_, t);
  }
  void Bornes(std::string_view nom, std::string_view inf, std::string_view sup) {
    Nom(nom);
    BornesSeules(s_, inf, sup);
  }
  // An array of n elements, the i-th written by element(s, i).
  template <typename F>
  void Tableau(std::string_view nom, size_t n, F element) {
    Nom(nom);
    s_ += '[';
    for (size_t i = 0; i < n; ++i) {
      if (i > 0) s_ += ',';
      element(s_, i);
    }
    s_ += ']';
  }
  static void BornesSeules(std::string& s, std::string_view inf, std::string_view sup) {
    Objet b(s);
    b.Texte("inf", inf);
    b.Texte("sup", sup);
  }

 private:
  void Nom(std::string_view nom) {
    if (!premier_) s_ += ',';
    premier_ = false;
    s_ += '"';
    s_.append(nom);
    s_ += "\":";
  }
  std::string& s_;
  bool premier_ = true;
};

// The fields every event starts with.
void Debut(Objet& j, TTypeEvenement type, TRun run, int32_t ligne, int32_t client, std::string_view cle) {
  j.Texte("type", NomType(type));
  j.Texte("run", NomRun(run));
  j.Entier("ligne", ligne);
  if (client != 0) j.Entier("client", client);
  if (!cle.empty()) j.Texte("cle", cle);
}

// A split, from the event or from the engine's views: the same fields.
template <typename Cles, typename Gardes, typename TexteCle, typename BornesDe>
void Eclatement(Objet& j, int32_t serveur, int32_t nouveau, std::string_view chaine, std::string_view inf,
                std::string_view sup, std::string_view infNouveau, std::string_view supNouveau, const Cles& cles,
                const Gardes& gardes, TexteCle texteCle, BornesDe bornes) {
  j.Entier("serveur", serveur);
  j.Entier("nouveau", nouveau);
  j.Texte("chaine", chaine);
  j.Bornes("intervalle", inf, sup);
  j.Bornes("intervalle_nouveau", infNouveau, supNouveau);
  j.Tableau("cles_deplacees", cles.size(), [&](std::string& s, size_t i) { AjouterTexte(s, texteCle(cles[i])); });
  j.Tableau("intervalles_gardes", gardes.size(), [&](std::string& s, size_t i) { bornes(s, gardes[i]); });
}

}  // namespace

void AjouterLigneJson(std::string& s, const TEvenement& e) {
  Objet j(s);
  Debut(j, e.Type, e.Run, e.Ligne, e.Client, e.Cle);
  switch (e.Type) {
    case TTypeEvenement::Image:
      j.Entier("serveur", e.Serveur);
      j.Entier("feuille", e.Feuille);
      j.Texte("chemin", e.Chemin);
      break;
    case TTypeEvenement::Aller:
      j.Entier("serveur", e.Serveur);
      j.Bornes("intervalle", e.Intervalle.inf, e.Intervalle.sup);
      j.Booleen("couvre", e.Oui);
      break;
    case TTypeEvenement::AlgoA:
      j.Entier("serveur", e.Serveur);
      j.Booleen("modifie", e.Oui);
      j.Entier("noeuds_transferes", e.Noeuds);
      j.Entier("noeuds_avant", e.NoeudsAvant);
      j.Entier("noeuds_apres", e.NoeudsApres);
      break;
    case TTypeEvenement::Impasse: j.Entier("serveur", e.Serveur); break;
    case TTypeEvenement::Nil: j.Entier("feuille", e.Feuille); break;
    case TTypeEvenement::Multicast:
      j.Texte("cause", e.Cause);
      j.Entier("serveur", e.Serveur);
      j.Entier("num_intervalle", e.NumIntervalle);
      j.Bornes("intervalle", e.Intervalle.inf, e.Intervalle.sup);
      j.Entier("feuille", e.Feuille);
      break;
    case TTypeEvenement::AlgoB:
      j.Entier("serveur", e.Serveur);
      j.Texte("chemin", e.Chemin);
      j.Entier("noeuds_transferes", e.Noeuds);
      j.Entier("noeuds_avant", e.NoeudsAvant);
      j.Entier("noeuds_apres", e.NoeudsApres);
      break;
    case TTypeEvenement::Insertion:
      j.Entier("serveur", e.Serveur);
      j.Booleen("deja", e.Oui);
      break;
    case TTypeEvenement::Recherche:
      j.Entier("serveur", e.Serveur);
      j.Booleen("trouvee", e.Oui);
      break;
    case TTypeEvenement::Eclatement:
      Eclatement(
          j, e.Serveur, e.Nouveau, e.Chemin, e.Intervalle.inf, e.Intervalle.sup, e.IntervalleNouveau.inf,
          e.IntervalleNouveau.sup, e.ClesDeplacees, e.IntervallesPartages,
          [](const std::string& c) { return std::string_view(c); },
          [](std::string& s, const TBornes& b) { Objet::BornesSeules(s, b.inf, b.sup); });
      break;
    case TTypeEvenement::NouveauServeur:
      j.Entier("serveur", e.Serveur);
      j.Entier("nouveau", e.Nouveau);
      j.Bornes("intervalle", e.Intervalle.inf, e.Intervalle.sup);
      break;
    case TTypeEvenement::Arret: j.Texte("texte", e.Texte); break;
  }
}

void AjouterLigneJson(std::string& s, const TEclatementVu& v) {
  const TContexteEvenements& c = Etat.Evenements;
  Objet j(s);
  Debut(j, TTypeEvenement::Eclatement, c.Run, c.Ligne, c.Client, c.Cle);
  Eclatement(
      j, v.Serveur, v.Nouveau, v.Chemin, v.Intervalle.inf.Texte(), v.Intervalle.sup.Texte(),
      v.IntervalleNouveau.inf.Texte(), v.IntervalleNouveau.sup.Texte(), v.ClesDeplacees, v.IntervallesPartages,
      [](const TCle& k) { return k.Texte(); },
      [](std::string& s, const TIntervalle& I) { Objet::BornesSeules(s, I.inf.Texte(), I.sup.Texte()); });
}

void AjouterLigneJson(std::string& s, const TNouveauServeurVu& v) {
  const TContexteEvenements& c = Etat.Evenements;
  Objet j(s);
  Debut(j, TTypeEvenement::NouveauServeur, c.Run, c.Ligne, c.Client, c.Cle);
  j.Entier("serveur", v.Serveur);
  j.Entier("nouveau", v.Nouveau);
  j.Bornes("intervalle", v.Intervalle.inf.Texte(), v.Intervalle.sup.Texte());
}

std::string LigneJson(const TEvenement& e) {
  std::string s;
  AjouterLigneJson(s, e);
  return s;
}

std::string PremiereLigneJson() {
  std::string s;
  {
    Objet j(s);
    j.Texte("format", FormatEvenements);
    j.Entier("version", VersionEvenements);
  }
  return s;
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
  ligne_ = PremiereLigneJson();
  Ecrire();
}

JournalEvenements::~JournalEvenements() {
  if (f_ && f_ != stdout) std::fclose(f_);
}

// Writes ligne_ and its line feed.
void JournalEvenements::Ecrire() {
  if (!f_) return;
  ligne_ += '\n';
  errno = 0;
  if (std::fwrite(ligne_.data(), 1, ligne_.size(), f_) != ligne_.size()) {
    const int e = errno ? errno : EIO;
    if (f_ != stdout) std::fclose(f_);
    f_ = nullptr;
    throw ErreurES("écriture", chemin_.string(), e);
  }
}

void JournalEvenements::Recevoir(const TEvenement& e) {
  ligne_.clear();
  AjouterLigneJson(ligne_, e);
  Ecrire();
}

void JournalEvenements::RecevoirEclatement(const TEclatementVu& v) {
  ligne_.clear();
  AjouterLigneJson(ligne_, v);
  Ecrire();
}

void JournalEvenements::RecevoirNouveauServeur(const TNouveauServeurVu& v) {
  ligne_.clear();
  AjouterLigneJson(ligne_, v);
  Ecrire();
}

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

void JournalEvenements::Finir() noexcept {
  try {
    Ecrire();
    Fermer();
  } catch (...) {
  }
}

// The last line starts as every line does, from where the runs stand, with
// the action under way.
void JournalEvenements::Interrompu(const std::string& action, int signal) noexcept {
  if (!f_) return;
  ligne_.clear();
  {
    Objet j(ligne_);
    j.Texte("type", "interruption");
    j.Texte("run", NomRun(Etat.Evenements.Run));
    j.Entier("ligne", Etat.Evenements.Ligne);
    if (!action.empty()) j.Texte("action", action);
    j.Entier("signal", signal);
  }
  Finir();
}

void JournalEvenements::Echoue(const std::string& action, const std::string& texte) noexcept {
  if (!f_) return;
  ligne_.clear();
  {
    Objet j(ligne_);
    j.Texte("type", "erreur");
    j.Texte("run", NomRun(Etat.Evenements.Run));
    j.Entier("ligne", Etat.Evenements.Ligne);
    if (!action.empty()) j.Texte("action", action);
    j.Texte("texte", texte);
  }
  Finir();
}

}  // namespace balsorine::console
