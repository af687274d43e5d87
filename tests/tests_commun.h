// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the tests: a fresh working folder, file access, tries
// and blocks written as text, and the error a call must throw.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/erreurs.h"
#include "engine/etat.h"

namespace balsorine::test {

// Every byte a trie or a block holds, cells beyond the counts included: two
// of them are equal when nothing in them changed.
inline std::string OctetsDe(const TArbre& A) {
  std::string o(reinterpret_cast<const char*>(A.Noeuds.Donnees()), static_cast<size_t>(A.Noeuds.Taille()) * sizeof(TNoeud));
  o.append(reinterpret_cast<const char*>(&A.NbNoeuds), sizeof A.NbNoeuds);
  return o;
}
inline std::string OctetsDe(const TBloc& B) {
  std::string o(reinterpret_cast<const char*>(B.Cles.Donnees()), static_cast<size_t>(B.Cles.Taille()) * sizeof(TCle));
  o.append(reinterpret_cast<const char*>(B.intervalle.Donnees()),
           static_cast<size_t>(B.intervalle.Taille()) * sizeof(TIntervalle));
  o.append(reinterpret_cast<const char*>(&B.NbCles), sizeof B.NbCles);
  o.append(reinterpret_cast<const char*>(&B.NbIntervalles), sizeof B.NbIntervalles);
  return o + OctetsDe(B.Arbre);
}

// A new empty folder under the system's temporary folder; the engine's
// state is reset and works in it. Removed at the end of the test.
class DossierTemporaire {
 public:
  DossierTemporaire() {
    static int compteur = 0;
    chemin_ = std::filesystem::temp_directory_path() /
              ("balsorine-test-" + std::to_string(::getpid()) + "-" + std::to_string(++compteur));
    std::filesystem::remove_all(chemin_);
    std::filesystem::create_directories(chemin_);
    Etat.Dossier = chemin_;
    ReinitialiserEtat();
  }
  ~DossierTemporaire() {
    ReinitialiserEtat();
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }
  const std::filesystem::path& Chemin() const { return chemin_; }
  std::filesystem::path operator/(const char* nom) const { return chemin_ / nom; }

 private:
  std::filesystem::path chemin_;
};

// Whole content of a file, as bytes.
inline std::string LireOctets(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Lines of a CR LF text file, as bytes (without the line ends).
inline std::vector<std::string> LireLignes(const std::filesystem::path& p) {
  const std::string o = LireOctets(p);
  std::vector<std::string> lignes;
  size_t d = 0;
  while (d < o.size()) {
    size_t f = o.find("\r\n", d);
    if (f == std::string::npos) {
      lignes.push_back(o.substr(d));
      break;
    }
    lignes.push_back(o.substr(d, f - d));
    d = f + 2;
  }
  return lignes;
}

// A trie written as in the dumps: one character a digit node, a bare
// integer a leaf to that server, "Nil" a Nil leaf; e.g. "m 0 | 1".
inline TArbre ArbreDe(const std::string& texte) {
  TArbre T;
  std::istringstream s(texte);
  std::string mot;
  int i = 0;
  while (s >> mot) {
    ++i;
    if (mot == "Nil")
      T.Noeuds[i] = NoeudFeuille(Nil);
    else if (mot.size() == 1 && !(mot[0] >= '0' && mot[0] <= '9'))
      T.Noeuds[i] = NoeudDigit(mot[0]);
    else
      T.Noeuds[i] = NoeudFeuille(std::stoi(mot));
  }
  T.NbNoeuds = i;
  return T;
}

// The trie written back in the same form.
inline std::string TexteArbre(const TArbre& T) {
  std::string r;
  for (int i = 1; i <= T.NbNoeuds; ++i) {
    if (i > 1) r += ' ';
    const TNoeud& n = T.Noeuds[i];
    if (!n.EstFeuille())
      r += n.Digit;
    else if (n.Adresse == Nil)
      r += "Nil";
    else
      r += std::to_string(n.Adresse);
  }
  return r;
}

// A server block from its keys, its intervals (inf, sup) and its trie.
inline TBloc BlocDe(std::initializer_list<const char*> cles,
                    std::initializer_list<std::pair<const char*, const char*>> intervalles, const char* arbre) {
  TBloc B;
  for (const char* c : cles) B.Cles[++B.NbCles].Affecter(c);
  for (auto [inf, sup] : intervalles) {
    ++B.NbIntervalles;
    B.intervalle[B.NbIntervalles].inf.Affecter(inf);
    B.intervalle[B.NbIntervalles].sup.Affecter(sup);
  }
  B.Arbre = ArbreDe(arbre);
  return B;
}

// The ErreurES that f throws. When f throws none, the test fails, and the
// error returned names no operation and no file, so that the caller's checks
// on it fail as well instead of being skipped.
template <typename F>
ErreurES ErreurESDe(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const ErreurES& e) {
    return e;
  }
  ADD_FAILURE() << "pas d'erreur";
  return ErreurES("", "", 0);
}

}  // namespace balsorine::test
