// SPDX-License-Identifier: GPL-3.0-or-later
// Text files of the working directory: Windows-1252, lines ended by CR LF.
//
// TFichierEcriture gathers what it writes in one buffer of its own and sends
// it to the file in chunks of the buffer's size, with one system call each,
// and the rest when it is closed; every run and every fatal stop closes its
// files, so a file is complete up to any stop. Writing to a file that is not
// open does nothing (the range query runs with no trace file open).
//
// TFichierLecture reads a whole line at a time; it accepts lines ended by
// CR LF or LF alone, and a last line without a line end. Each byte is
// scanned once, and a line is at most LongueurMaxLigne bytes.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/codage.h"

struct iovec;  // <sys/uio.h>

namespace balsorine {

// Bytes a text file gathers before it sends them to the file.
constexpr size_t TailleTamponEcriture = 1 << 16;

// The numbers written to files, with a point and no grouping whatever the
// locale. Reel: fixed notation with 2 decimals, rounded to the nearest
// hundredth, right-aligned to at least w characters. Entier: decimal,
// right-aligned to at least w characters.
std::string Reel(double v, int w);
std::string Entier(long long n, int w);
// Entier written at p, which has room for max(w, 20) characters; returns
// the end of what was written.
char* EcrireEntierEn(char* p, long long n, int w);

// The decimal digits of 0..9999, the numbers a run writes most (server
// numbers and counts): copied rather than computed.
struct TChiffres {
  char c[4];
  uint8_t n;
};
constexpr int NbPetitsNombres = 10000;
extern const std::array<TChiffres, NbPetitsNombres> PetitsNombres;

// n in decimal at p, which has room for 20 characters; returns the end.
inline char* EcrireNombreEn(char* p, long long n) {
  if (n >= 0 && n < NbPetitsNombres) {
    const TChiffres& t = PetitsNombres[static_cast<size_t>(n)];
    std::memcpy(p, t.c, sizeof t.c);
    return p + t.n;
  }
  return std::to_chars(p, p + 20, n).ptr;
}

// A text written often, converted to Windows-1252 once: a hot trace line
// is then copied as bytes rather than converted at every write.
class TTexteFixe {
 public:
  explicit TTexteFixe(std::string_view utf8) : octets_(VersCp1252(utf8)) {}
  std::string_view Octets() const { return octets_; }

 private:
  std::string octets_;
};

// Appends a file's bytes to a string through a pointer, in room made once
// for the longest text the caller may write (it says how much): a listing
// or a dump is dozens of short pieces, and growing the string piece by
// piece costs more than writing them. Texts are converted as a text file
// converts them; their Windows-1252 bytes are never more than their UTF-8
// ones. The string has its final size when the object is gone.
class TAjoutOctets {
 public:
  TAjoutOctets(std::string& o, size_t place) : o_(o) {
    const size_t debut = o.size();
    o.resize(debut + place);
    p_ = o.data() + debut;
  }
  ~TAjoutOctets() { o_.resize(static_cast<size_t>(p_ - o_.data())); }
  TAjoutOctets(const TAjoutOctets&) = delete;
  TAjoutOctets& operator=(const TAjoutOctets&) = delete;

  void Octets(std::string_view s) {
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  void Octet(char c) { *p_++ = c; }
  void Texte(std::string_view s) {
    if (LongueurAscii(s.data(), s.size()) == s.size()) return Octets(s);
    std::string converti;
    VersCp1252(s, converti);
    Octets(converti);
  }
  void Nombre(long long n, int largeur = 0) { p_ = EcrireEntierEn(p_, n, largeur); }
  void FinLigne() { Octets(std::string_view("\r\n", 2)); }

 private:
  std::string& o_;
  char* p_;
};

class TFichierEcriture {
 public:
  TFichierEcriture() = default;
  TFichierEcriture(const TFichierEcriture&) = delete;
  TFichierEcriture& operator=(const TFichierEcriture&) = delete;
  ~TFichierEcriture();

  // Creates the file anew (an existing one is replaced).
  void Creer(const std::filesystem::path& chemin);
  void Fermer();
  // Closes without reporting an error: for the clean-up after a failure.
  void FermerSansErreur() noexcept;
  bool Ouvert() const { return fd_ >= 0; }
  // Sends the buffer to the file.
  void Vider();

  void Ecrire(std::string_view texte) {
    // Most text is ASCII, the same bytes in both code pages: copied as it
    // is when the buffer has room.
    if (texte.size() <= TailleTamponEcriture - plein_ && Ascii(texte)) {
      if (!texte.empty()) std::memcpy(tampon_.get() + plein_, texte.data(), texte.size());
      plein_ += texte.size();
    } else {
      EcrireConverti(texte);
    }
  }
  void Ecrire(const std::string& texte) { Ecrire(std::string_view(texte)); }
  void Ecrire(const char* texte) { Ecrire(std::string_view(texte)); }
  void Ecrire(char c) { Ecrire(std::string_view(&c, 1)); }
  void Ecrire(const TTexteFixe& texte) { EcrireOctets(texte.Octets()); }
  template <typename E, typename = std::enable_if_t<std::is_integral_v<E> && !std::is_same_v<E, char> && !std::is_same_v<E, bool>>>
  void Ecrire(E n) {
    char b[24];
    char* fin;
    if constexpr (std::is_signed_v<E> || sizeof(E) < sizeof(long long))
      fin = EcrireNombreEn(b, static_cast<long long>(n));
    else
      fin = std::to_chars(b, b + sizeof b, n).ptr;
    EcrireOctets(std::string_view(b, static_cast<size_t>(fin - b)));
  }
  // Ends the current line (CR LF).
  void FinLigne() { EcrireOctets(std::string_view("\r\n", 2)); }
  // Bytes already in Windows-1252, the parts one after the other, then the
  // line end: the same file as EcrireOctets of each and FinLigne, with one
  // room check for the whole line when it fits (the sort writes thousands
  // of short lines this way).
  template <typename... A>
  void LigneOctets(const A&... parties) {
    const size_t taille = (std::string_view(parties).size() + ... + 2);
    if (taille <= TailleTamponEcriture - plein_) {
      char* p = tampon_.get() + plein_;
      ((p = Copier(p, std::string_view(parties))), ...);
      p[0] = '\r';
      p[1] = '\n';
      plein_ += taille;
    } else {
      (EcrireOctets(std::string_view(parties)), ...);
      FinLigne();
    }
  }
  // Bytes already in Windows-1252, written as they are.
  void EcrireOctets(std::string_view octets) {
    if (octets.size() <= TailleTamponEcriture - plein_) {
      if (!octets.empty()) std::memcpy(tampon_.get() + plein_, octets.data(), octets.size());
      plein_ += octets.size();
    } else {
      EcrireLong(octets);
    }
  }

  // Bytes already in Windows-1252, the pieces one after the other: the
  // same file as EcrireOctets of each in turn. Pieces that do not fit in
  // the buffer's room go to the file with the buffer before them in
  // gathered writes, straight from where they lie: the partition check
  // sends hundreds of kilobytes at each split, in a few long pieces.
  void EcrireMorceaux(std::span<const std::string_view> morceaux);

  // Writes the parts one after the other, with nothing between them.
  template <typename... A>
  void Ecrire(const A&... parties) requires(sizeof...(A) > 1) {
    (Ecrire(parties), ...);
  }
  // Writes the parts and ends the line.
  template <typename... A>
  void Ligne(const A&... parties) {
    (Ecrire(parties), ...);
    FinLigne();
  }

  const std::filesystem::path& Chemin() const { return chemin_; }

 private:
  static bool Ascii(std::string_view t) { return LongueurAscii(t.data(), t.size()) == t.size(); }
  static char* Copier(char* p, std::string_view t) {
    if (!t.empty()) std::memcpy(p, t.data(), t.size());
    return p + t.size();
  }
  void EcrireConverti(std::string_view texte);
  void EcrireLong(std::string_view octets);
  void Envoyer(const char* p, size_t n);
  void EnvoyerRassembles(::iovec* v, int n);

  // Closed: no descriptor and no buffer room, so that writing sends nothing
  // and the slow paths find the file closed.
  int fd_ = -1;
  std::filesystem::path chemin_;
  std::unique_ptr<char[]> tampon_;
  size_t plein_ = TailleTamponEcriture;
  std::string converti_;
};

// The longest line TFichierLecture accepts (without its line end): far
// above any line the program writes. A longer line is an ErreurES naming
// the file, with the cause CauseLigneTropLongue.
constexpr size_t LongueurMaxLigne = size_t{1} << 20;

class TFichierLecture {
 public:
  TFichierLecture() = default;
  TFichierLecture(const TFichierLecture&) = delete;
  TFichierLecture& operator=(const TFichierLecture&) = delete;
  ~TFichierLecture();

  // Opens the file for reading from its first line.
  void Ouvrir(const std::filesystem::path& chemin);
  void Fermer();
  void FermerSansErreur() noexcept;
  bool Ouvert() const { return f_ != nullptr; }
  // True when no line remains.
  bool Fin() { return f_ && pos_ < tampon_.size() ? false : FinLente(); }
  // Reads the next line (without its line end), as UTF-8 text.
  std::string LireLigne();
  // Reads the next line (without its line end), its bytes as they are in
  // the file, with no copy: the view holds until the next call of Fin,
  // LireLigne or LireLigneOctets, or the file is closed.
  std::string_view LireLigneOctets() {
    // A whole line in the buffer is cut there; the rest (a line that goes
    // on past the buffer, a closed file, a line too long) is the slow
    // path's, from the same place.
    if (f_ && pos_ < tampon_.size()) {
      const char* debut = tampon_.data() + pos_;
      if (const void* lf = std::memchr(debut, '\n', tampon_.size() - pos_)) {
        size_t n = static_cast<size_t>(static_cast<const char*>(lf) - debut);
        const size_t suivante = pos_ + n + 1;
        if (n > 0 && debut[n - 1] == '\r') --n;
        if (n <= LongueurMaxLigne) {
          pos_ = suivante;
          return std::string_view(debut, n);
        }
      }
    }
    return LireLigneOctetsLente();
  }

  const std::filesystem::path& Chemin() const { return chemin_; }

 private:
  bool Remplir();
  bool FinLente();
  std::string_view LireLigneOctetsLente();
  std::FILE* f_ = nullptr;
  std::filesystem::path chemin_;
  std::string tampon_;
  size_t pos_ = 0;
  bool fin_ = false;
};

// Reads a data line "client blank key": the integer after any blanks, then
// the rest of the line with its leading blank. False when the line does not
// begin with an integer.
bool DecouperLigneDonnees(std::string_view ligne, int& client, std::string& reste);

// Name of a file for the error messages: its last component.
std::string NomFichier(const std::filesystem::path& chemin);

// The file nom of a folder, its name matched without regard to the case of
// ASCII letters when no file has it exactly (a folder written on a system
// that changed the case); the exact name when none matches.
std::filesystem::path CheminSansCasse(const std::filesystem::path& dossier, const char* nom);
// The whole content of a file, its bytes as they are. ErreurES names the
// operation and nom.
std::string LireOctetsFichier(const std::filesystem::path& chemin, const char* nom);

}  // namespace balsorine
