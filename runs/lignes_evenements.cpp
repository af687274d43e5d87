// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/lignes_evenements.h"

#include <array>
#include <cassert>
#include <cstring>

#include "engine/etat.h"
#include "engine/fichier_texte.h"

namespace balsorine {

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

// Room for a text of n bytes as a JSON string: its quotes, and at most 6
// bytes for each of its bytes (\u00xx; U+FFFD takes 3 for 1 or more).
constexpr size_t PlaceTexte(size_t n) { return 2 + 6 * n; }
// Room for everything in a line but its texts and arrays: names, numbers,
// punctuation.
constexpr size_t PlaceFixe = 1024;

char* Copier(char* p, std::string_view t) {
  std::memcpy(p, t.data(), t.size());
  return p + t.size();
}

// The bytes a JSON string holds as they are: printable ASCII but the quote
// and the backslash.
constexpr std::array<bool, 256> Ordinaires = [] {
  std::array<bool, 256> o{};
  for (int c = 0x20; c < 0x80; ++c) o[static_cast<size_t>(c)] = c != '"' && c != '\\';
  return o;
}();

// A JSON string at p: the text between quotes, with \" \\ \b \f \n \r \t and
// \u00xx (lowercase) for the other bytes below 0x20, every other character
// as it is, and U+FFFD in place of each run of bytes that is not UTF-8 (a
// byte that starts no character, or a sequence as far as it went). The
// texts are short (keys, paths, bounds): ordinary bytes are copied one by
// one as they are read.
char* EcrireTexte(char* p, std::string_view t) {
  static constexpr char Hex[] = "0123456789abcdef";
  *p++ = '"';
  size_t i = 0;
  while (i < t.size()) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (Ordinaires[c]) {
      *p++ = static_cast<char>(c);
      ++i;
      continue;
    }
    if (c >= 0x80) {
      size_t suite = 0;
      if (const size_t n = LongueurUtf8(t, i, &suite)) {
        p = Copier(p, t.substr(i, n));
        i += n;
      } else {
        p = Copier(p, "\xEF\xBF\xBD");
        i = suite;
      }
      continue;
    }
    *p++ = '\\';
    switch (c) {
      case '"': *p++ = '"'; break;
      case '\\': *p++ = '\\'; break;
      case '\b': *p++ = 'b'; break;
      case '\f': *p++ = 'f'; break;
      case '\n': *p++ = 'n'; break;
      case '\r': *p++ = 'r'; break;
      case '\t': *p++ = 't'; break;
      default: {
        const char u[] = {'u', '0', '0', Hex[c >> 4], Hex[c & 0xF]};
        p = Copier(p, std::string_view(u, sizeof u));
      }
    }
    ++i;
  }
  *p++ = '"';
  return p;
}

// {"inf":...,"sup":...}
char* EcrireBornes(char* p, std::string_view inf, std::string_view sup) {
  p = EcrireTexte(Copier(p, "{\"inf\":"), inf);
  p = EcrireTexte(Copier(p, ",\"sup\":"), sup);
  *p++ = '}';
  return p;
}
constexpr size_t PlaceBornes(size_t inf, size_t sup) { return 16 + PlaceTexte(inf) + PlaceTexte(sup); }

// The names of the kinds and of the runs between their quotes, ready to be
// copied whole: the room of a line has the slack.
struct NomFixe {
  char c[24];
  size_t n;
};

// One JSON object written field after field at p, without blanks, in room
// made beforehand. Field names, and the names of kinds and runs, are plain
// ASCII and copied as they are.
class Objet {
 public:
  explicit Objet(char* p) : p_(p) { *p_++ = '{'; }
  Objet(const Objet&) = delete;
  Objet& operator=(const Objet&) = delete;
  // Closes the object; gives its end.
  char* Fin() {
    *p_++ = '}';
    return p_;
  }

  void Entier(std::string_view nom, long long n) { p_ = EcrireNombreEn(Nom(nom), n); }
  void Booleen(std::string_view nom, bool v) { p_ = Copier(Nom(nom), v ? std::string_view("true") : "false"); }
  void Texte(std::string_view nom, std::string_view t) { p_ = EcrireTexte(Nom(nom), t); }
  void NomSimple(std::string_view nom, std::string_view t) {
    Nom(nom);
    *p_++ = '"';
    p_ = Copier(p_, t);
    *p_++ = '"';
  }
  void NomSimple(std::string_view nom, const NomFixe& t) {
    std::memcpy(Nom(nom), t.c, sizeof t.c);
    p_ += t.n;
  }
  void Bornes(std::string_view nom, std::string_view inf, std::string_view sup) { p_ = EcrireBornes(Nom(nom), inf, sup); }
  // An array of n elements, the i-th written by element(p, i), which gives
  // its end.
  template <typename F>
  void Tableau(std::string_view nom, size_t n, F element) {
    Nom(nom);
    *p_++ = '[';
    for (size_t i = 0; i < n; ++i) {
      if (i > 0) *p_++ = ',';
      p_ = element(p_, i);
    }
    *p_++ = ']';
  }

 private:
  char* Nom(std::string_view nom) {
    if (!premier_) *p_++ = ',';
    premier_ = false;
    *p_++ = '"';
    p_ = Copier(p_, nom);
    *p_++ = '"';
    *p_++ = ':';
    return p_;
  }
  char* p_;
  bool premier_ = true;
};

// The names of the kinds and of the runs, made once.
template <size_t N, typename F>
std::array<NomFixe, N> NomsFixes(F nom) {
  std::array<NomFixe, N> noms{};
  for (size_t i = 0; i < N; ++i) {
    const std::string_view t = nom(i);
    assert(t.size() + 2 <= sizeof noms[i].c);
    noms[i].c[0] = '"';
    std::memcpy(noms[i].c + 1, t.data(), t.size());
    noms[i].c[t.size() + 1] = '"';
    noms[i].n = t.size() + 2;
  }
  return noms;
}

const NomFixe& NomDuType(TTypeEvenement t) {
  static const auto noms =
      NomsFixes<NbTypesEvenements>([](size_t i) { return std::string_view(NomType(static_cast<TTypeEvenement>(i))); });
  return noms[static_cast<size_t>(t)];
}

const NomFixe& NomDuRun(TRun r) {
  static const auto noms = NomsFixes<static_cast<size_t>(TRun::Chemin) + 1>(
      [](size_t i) { return std::string_view(NomRun(static_cast<TRun>(i))); });
  return noms[static_cast<size_t>(r)];
}

// The fields every event starts with.
void Debut(Objet& j, TTypeEvenement type, TRun run, int32_t ligne, int32_t client, std::string_view cle) {
  j.NomSimple("type", NomDuType(type));
  j.NomSimple("run", NomDuRun(run));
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
  j.Tableau("cles_deplacees", cles.size(), [&](char* p, size_t i) { return EcrireTexte(p, texteCle(cles[i])); });
  j.Tableau("intervalles_gardes", gardes.size(), [&](char* p, size_t i) { return bornes(p, gardes[i]); });
}

}  // namespace

// The room a line needs: its fixed part, its texts and its arrays.
size_t PlaceLigneJson(const TEvenement& e) {
  size_t n = PlaceFixe + PlaceTexte(e.Cle.size()) + PlaceTexte(e.Chemin.size()) +
             PlaceBornes(e.Intervalle.inf.size(), e.Intervalle.sup.size()) +
             PlaceBornes(e.IntervalleNouveau.inf.size(), e.IntervalleNouveau.sup.size()) +
             PlaceTexte(std::strlen(e.Cause)) + PlaceTexte(e.Texte.size());
  for (const std::string& c : e.ClesDeplacees) n += 1 + PlaceTexte(c.size());
  for (const TBornes& b : e.IntervallesPartages) n += 1 + PlaceBornes(b.inf.size(), b.sup.size());
  return n;
}

size_t PlaceLigneJson(const TEclatementVu& v) {
  return PlaceFixe + PlaceTexte(Etat.Evenements.Cle.size()) + PlaceTexte(v.Chemin.size()) +
         2 * PlaceBornes(LongueurCle, LongueurCle) + v.ClesDeplacees.size() * (1 + PlaceTexte(LongueurCle)) +
         v.IntervallesPartages.size() * (1 + PlaceBornes(LongueurCle, LongueurCle));
}

size_t PlaceLigneJson(const TNouveauServeurVu&) {
  return PlaceFixe + PlaceTexte(Etat.Evenements.Cle.size()) + PlaceBornes(LongueurCle, LongueurCle);
}

char* EcrireLigneJson(char* p, const TEvenement& e) {
  Objet j(p);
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
          [](char* q, const TBornes& b) { return EcrireBornes(q, b.inf, b.sup); });
      break;
    case TTypeEvenement::NouveauServeur:
      j.Entier("serveur", e.Serveur);
      j.Entier("nouveau", e.Nouveau);
      j.Bornes("intervalle", e.Intervalle.inf, e.Intervalle.sup);
      break;
    case TTypeEvenement::Arret: j.Texte("texte", e.Texte); break;
  }
  return j.Fin();
}

char* EcrireLigneJson(char* p, const TEclatementVu& v) {
  const TContexteEvenements& c = Etat.Evenements;
  Objet j(p);
  Debut(j, TTypeEvenement::Eclatement, c.Run, c.Ligne, c.Client, c.Cle);
  Eclatement(
      j, v.Serveur, v.Nouveau, v.Chemin, v.Intervalle.inf.Texte(), v.Intervalle.sup.Texte(),
      v.IntervalleNouveau.inf.Texte(), v.IntervalleNouveau.sup.Texte(), v.ClesDeplacees, v.IntervallesPartages,
      [](const TCle& k) { return k.Texte(); },
      [](char* q, const TIntervalle& I) { return EcrireBornes(q, I.inf.Texte(), I.sup.Texte()); });
  return j.Fin();
}

char* EcrireLigneJson(char* p, const TNouveauServeurVu& v) {
  const TContexteEvenements& c = Etat.Evenements;
  Objet j(p);
  Debut(j, TTypeEvenement::NouveauServeur, c.Run, c.Ligne, c.Client, c.Cle);
  j.Entier("serveur", v.Serveur);
  j.Entier("nouveau", v.Nouveau);
  j.Bornes("intervalle", v.Intervalle.inf.Texte(), v.Intervalle.sup.Texte());
  return j.Fin();
}

namespace {

// The line of an event appended to s.
template <typename E>
void Ajouter(std::string& s, const E& e) {
  const size_t debut = s.size(), place = PlaceLigneJson(e);
  s.resize(debut + place);
  char* const fin = EcrireLigneJson(s.data() + debut, e);
  assert(static_cast<size_t>(fin - (s.data() + debut)) <= place);
  s.resize(static_cast<size_t>(fin - s.data()));
}

}  // namespace

void AjouterLigneJson(std::string& s, const TEvenement& e) { Ajouter(s, e); }
void AjouterLigneJson(std::string& s, const TEclatementVu& v) { Ajouter(s, v); }
void AjouterLigneJson(std::string& s, const TNouveauServeurVu& v) { Ajouter(s, v); }

std::string LigneJson(const TEvenement& e) {
  std::string s;
  AjouterLigneJson(s, e);
  return s;
}

std::string PremiereLigneJson() {
  std::string s(PlaceFixe, '\0');
  Objet j(s.data());
  j.NomSimple("format", FormatEvenements);
  j.Entier("version", VersionEvenements);
  s.resize(static_cast<size_t>(j.Fin() - s.data()));
  return s;
}

size_t PlaceLigneInterruption(std::string_view action) { return PlaceFixe + PlaceTexte(action.size()); }

// The last lines start as every line does, from where the runs stand, with
// the action under way.
char* EcrireLigneInterruption(char* p, std::string_view action, int signal) {
  Objet j(p);
  j.NomSimple("type", "interruption");
  j.NomSimple("run", NomRun(Etat.Evenements.Run));
  j.Entier("ligne", Etat.Evenements.Ligne);
  if (!action.empty()) j.Texte("action", action);
  j.Entier("signal", signal);
  return j.Fin();
}

size_t PlaceLigneErreur(std::string_view action, std::string_view texte) {
  return PlaceFixe + PlaceTexte(action.size()) + PlaceTexte(texte.size());
}

char* EcrireLigneErreur(char* p, std::string_view action, std::string_view texte) {
  Objet j(p);
  j.NomSimple("type", "erreur");
  j.NomSimple("run", NomRun(Etat.Evenements.Run));
  j.Entier("ligne", Etat.Evenements.Ligne);
  if (!action.empty()) j.Texte("action", action);
  j.Texte("texte", texte);
  return j.Fin();
}

}  // namespace balsorine
