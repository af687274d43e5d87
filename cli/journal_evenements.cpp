// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/journal_evenements.h"

#include <cerrno>
#include <cstring>

#include "engine/erreurs.h"
#include "engine/fichier_texte.h"

namespace balsorine::console {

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
    // The lines are gathered here and sent a buffer at a time.
    std::setvbuf(f_, nullptr, _IONBF, 0);
    tampon_.resize(TailleTamponEcriture);
  }
  const std::string premiere = PremiereLigneJson();
  char* p = Tampon(premiere.size());
  std::memcpy(p, premiere.data(), premiere.size());
  Ecrire(p + premiere.size());
}

JournalEvenements::~JournalEvenements() {
  if (!f_) return;
  try {
    Vider();
  } catch (...) {  // the file is closed already
  }
  if (f_ && f_ != stdout) std::fclose(f_);
}

// Room for a line of at most place bytes and its line feed: in the buffer
// of a file, after the lines gathered; for standard output, or a line
// longer than the buffer, at the start of ligne_, which keeps its largest
// size.
char* JournalEvenements::Tampon(size_t place) {
  if (!tampon_.empty()) {
    if (tampon_.size() - plein_ <= place) Vider();
    dansTampon_ = tampon_.size() - plein_ > place;
    if (dansTampon_) return tampon_.data() + plein_;
  }
  if (ligne_.size() <= place) ligne_.resize(place + 1);
  return ligne_.data();
}

// The line that ends at fin, where Tampon put it, and its line feed: kept
// in the buffer, or written at once.
void JournalEvenements::Ecrire(char* fin) {
  if (!f_) return;
  *fin++ = '\n';
  if (dansTampon_) {
    plein_ = static_cast<size_t>(fin - tampon_.data());
    return;
  }
  Envoyer(ligne_.data(), static_cast<size_t>(fin - ligne_.data()));
}

// Sends the lines gathered.
void JournalEvenements::Vider() {
  const size_t n = plein_;
  plein_ = 0;
  if (n > 0) Envoyer(tampon_.data(), n);
}

void JournalEvenements::Envoyer(const char* octets, size_t n) {
  if (!f_) return;
  errno = 0;
  if (std::fwrite(octets, 1, n, f_) != n) {
    const int e = errno ? errno : EIO;
    if (f_ != stdout) std::fclose(f_);
    f_ = nullptr;
    throw ErreurES("écriture", chemin_.string(), e);
  }
}

void JournalEvenements::Recevoir(const TEvenement& e) { Ecrire(EcrireLigneJson(Tampon(PlaceLigneJson(e)), e)); }

void JournalEvenements::RecevoirEclatement(const TEclatementVu& v) { Ecrire(EcrireLigneJson(Tampon(PlaceLigneJson(v)), v)); }

void JournalEvenements::RecevoirNouveauServeur(const TNouveauServeurVu& v) {
  Ecrire(EcrireLigneJson(Tampon(PlaceLigneJson(v)), v));
}

void JournalEvenements::Fermer() {
  if (!f_) return;
  Vider();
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

void JournalEvenements::Finir(char* fin) noexcept {
  try {
    Ecrire(fin);
    Fermer();
  } catch (...) {
  }
}

void JournalEvenements::Interrompu(const std::string& action, int signal) noexcept {
  if (!f_) return;
  try {
    Finir(EcrireLigneInterruption(Tampon(PlaceLigneInterruption(action)), action, signal));
  } catch (...) {  // no room for the line
  }
}

void JournalEvenements::Echoue(const std::string& action, const std::string& texte) noexcept {
  if (!f_) return;
  try {
    Finir(EcrireLigneErreur(Tampon(PlaceLigneErreur(action, texte)), action, texte));
  } catch (...) {  // no room for the line
  }
}

}  // namespace balsorine::console
