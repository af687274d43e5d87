// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/fichier_texte.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/ouverture.h"

namespace balsorine {

namespace {
constexpr size_t TailleTampon = TailleTamponEcriture;

// A file of the working folder opened for reading as OuvrirFichierTravail
// allows.
std::FILE* OuvrirLecture(const std::filesystem::path& chemin, std::string_view nom) {
  const int fd = OuvrirFichierTravail(chemin, TOuverture::Lecture, nom);
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    const int cause = errno;
    ::close(fd);
    throw ErreurES("ouverture", nom, cause);
  }
  return f;
}
}  // namespace

std::string NomFichier(const std::filesystem::path& chemin) { return chemin.filename().string(); }

namespace {

// The decimal digits of a double's exact value m * 2^e, in hundredths
// rounded to the nearest, ties to the even hundredth: the rounding of the
// C library's fixed notation, computed here so that it needs neither the
// C library's locale nor a floating-point std::to_chars.
std::string Centiemes(uint64_t m, int e) {
  if (e >= 0) {
    // An integer: its digits in groups of 9 (least significant first),
    // doubled e times, 29 doublings at a time; then ".00".
    constexpr uint32_t Milliard = 1'000'000'000;
    std::vector<uint32_t> groupes{static_cast<uint32_t>(m % Milliard), static_cast<uint32_t>(m / Milliard % Milliard),
                                  static_cast<uint32_t>(m / Milliard / Milliard)};
    for (int reste = e; reste > 0;) {
      const int k = reste < 29 ? reste : 29;
      reste -= k;
      uint64_t retenue = 0;
      for (uint32_t& g : groupes) {
        const uint64_t x = (uint64_t{g} << k) + retenue;
        g = static_cast<uint32_t>(x % Milliard);
        retenue = x / Milliard;
      }
      if (retenue != 0) groupes.push_back(static_cast<uint32_t>(retenue));
    }
    while (groupes.size() > 1 && groupes.back() == 0) groupes.pop_back();
    std::string s = std::to_string(groupes.back());
    for (size_t i = groupes.size() - 1; i-- > 0;) {
      const std::string g = std::to_string(groupes[i]);
      s.append(9 - g.size(), '0').append(g);
    }
    return s + ".00";
  }
  // m * 100 < 2^60: the hundredths are m * 100 / 2^-e, rounded.
  const uint64_t x = m * 100;
  const int decalage = -e;
  uint64_t q = 0;
  if (decalage < 62) {
    q = x >> decalage;
    const uint64_t r = x & ((uint64_t{1} << decalage) - 1);
    const uint64_t moitie = uint64_t{1} << (decalage - 1);
    if (r > moitie || (r == moitie && (q & 1) != 0)) ++q;
  }  // else x < 2^60 <= half of 2^-e: 0 hundredths
  std::string s = std::to_string(q);
  if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
  s.insert(s.size() - 2, 1, '.');
  return s;
}

}  // namespace

// The point whatever the C library's locale says (the window's toolkit sets
// that locale from the user's environment).
std::string Reel(double v, int w) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int exposant = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  std::string n = (bits >> 63) != 0 ? "-" : "";
  if (exposant == 0x7FF) {
    n += m != 0 ? "nan" : "inf";
  } else if (exposant == 0) {
    n += Centiemes(m, -1074);  // subnormal
  } else {
    n += Centiemes(m | (uint64_t{1} << 52), exposant - 1075);
  }
  if (w > static_cast<int>(n.size())) n.insert(0, static_cast<size_t>(w) - n.size(), ' ');
  return n;
}

constexpr std::array<TChiffres, NbPetitsNombres> PetitsNombres = [] {
  std::array<TChiffres, NbPetitsNombres> t{};
  for (int v = 0; v < NbPetitsNombres; ++v) {
    char inverse[4];
    int n = 0;
    for (int x = v; n == 0 || x > 0; x /= 10) inverse[n++] = static_cast<char>('0' + x % 10);
    for (int k = 0; k < n; ++k) t[static_cast<size_t>(v)].c[k] = inverse[n - 1 - k];
    t[static_cast<size_t>(v)].n = static_cast<uint8_t>(n);
  }
  return t;
}();
static_assert(PetitsNombres[0].n == 1 && PetitsNombres[0].c[0] == '0' && PetitsNombres[9999].n == 4 &&
              PetitsNombres[407].c[0] == '4' && PetitsNombres[407].c[2] == '7');

char* EcrireEntierEn(char* p, long long n, int w) {
  if (w <= 1) return EcrireNombreEn(p, n);  // nothing to pad
  char b[24];
  const auto l = static_cast<int>(EcrireNombreEn(b, n) - b);
  if (w > l) {
    std::memset(p, ' ', static_cast<size_t>(w - l));
    p += w - l;
  }
  std::memcpy(p, b, static_cast<size_t>(l));
  return p + l;
}

std::string Entier(long long n, int w) {
  char b[24];
  const auto l = static_cast<int>(EcrireEntierEn(b, n, 0) - b);
  std::string s;
  if (w > l) s.assign(static_cast<size_t>(w - l), ' ');
  s.append(b, static_cast<size_t>(l));
  return s;
}

// ---- writing

TFichierEcriture::~TFichierEcriture() { FermerSansErreur(); }

void TFichierEcriture::Creer(const std::filesystem::path& chemin) {
  FermerSansErreur();
  chemin_ = chemin;
  if (!tampon_) tampon_ = std::unique_ptr<char[]>(new char[TailleTamponEcriture]);
  fd_ = OuvrirFichierTravail(chemin, TOuverture::Creation, NomFichier(chemin));
  plein_ = 0;
}

void TFichierEcriture::Envoyer(const char* p, size_t n) {
  while (n > 0) {
    errno = 0;
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw ErreurES("écriture", NomFichier(chemin_), w < 0 && errno ? errno : EIO);
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void TFichierEcriture::EnvoyerRassembles(iovec* v, int n) {
  while (n > 0) {
    errno = 0;
    const ssize_t w = ::writev(fd_, v, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw ErreurES("écriture", NomFichier(chemin_), w < 0 && errno ? errno : EIO);
    // A short write: the pieces sent are passed, the one it stopped in
    // resumes where it stopped.
    auto reste = static_cast<size_t>(w);
    while (n > 0 && reste >= v->iov_len) {
      reste -= v->iov_len;
      ++v;
      --n;
    }
    if (n > 0) {
      v->iov_base = static_cast<char*>(v->iov_base) + reste;
      v->iov_len -= reste;
    }
  }
}

void TFichierEcriture::EcrireMorceaux(std::span<const std::string_view> morceaux) {
  if (fd_ < 0) return;
  size_t total = 0;
  for (const std::string_view m : morceaux) total += m.size();
  if (total <= TailleTamponEcriture - plein_) {
    for (const std::string_view m : morceaux) EcrireOctets(m);
    return;
  }
  constexpr int MaxPieces = IOV_MAX;  // the most one writev takes
  iovec v[MaxPieces];
  int n = 0;
  auto ajouter = [&](const char* p, size_t taille) {
    if (taille == 0) return;
    if (n == MaxPieces) {
      EnvoyerRassembles(v, n);
      n = 0;
    }
    v[n++] = iovec{const_cast<char*>(p), taille};
  };
  // The buffer's bytes first; nothing is written into it until they are
  // sent. What could not be sent is dropped, as Vider drops it.
  ajouter(tampon_.get(), plein_);
  plein_ = 0;
  for (const std::string_view m : morceaux) ajouter(m.data(), m.size());
  EnvoyerRassembles(v, n);
}

void TFichierEcriture::Vider() {
  if (fd_ < 0) return;
  const size_t n = plein_;
  // What could not be sent is dropped: the error names the file, and the
  // file is closed after it.
  plein_ = 0;
  Envoyer(tampon_.get(), n);
}

void TFichierEcriture::EcrireLong(std::string_view octets) {
  if (fd_ < 0) return;
  while (!octets.empty()) {
    const size_t n = std::min(octets.size(), TailleTamponEcriture - plein_);
    std::memcpy(tampon_.get() + plein_, octets.data(), n);
    plein_ += n;
    octets.remove_prefix(n);
    if (plein_ == TailleTamponEcriture) Vider();
  }
}

void TFichierEcriture::EcrireConverti(std::string_view texte) {
  if (fd_ < 0) return;
  converti_.clear();
  VersCp1252(texte, converti_);
  EcrireOctets(converti_);
}

void TFichierEcriture::Fermer() {
  if (fd_ < 0) return;
  try {
    Vider();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    plein_ = TailleTamponEcriture;
    throw;
  }
  const int fd = fd_;
  fd_ = -1;
  plein_ = TailleTamponEcriture;
  errno = 0;
  if (::close(fd) != 0) throw ErreurES("fermeture", NomFichier(chemin_), errno ? errno : EIO);
}

void TFichierEcriture::FermerSansErreur() noexcept {
  try {
    Fermer();
  } catch (...) {
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  plein_ = TailleTamponEcriture;
}

// ---- reading

TFichierLecture::~TFichierLecture() { FermerSansErreur(); }

void TFichierLecture::Ouvrir(const std::filesystem::path& chemin) {
  FermerSansErreur();
  chemin_ = chemin;
  tampon_.clear();
  pos_ = 0;
  fin_ = false;
  f_ = OuvrirLecture(chemin, NomFichier(chemin));
}

void TFichierLecture::Fermer() {
  if (!f_) return;
  std::FILE* f = f_;
  f_ = nullptr;
  if (std::fclose(f) != 0) throw ErreurES("fermeture", NomFichier(chemin_), errno ? errno : EIO);
}

void TFichierLecture::FermerSansErreur() noexcept {
  if (f_) std::fclose(f_);
  f_ = nullptr;
}

bool TFichierLecture::Remplir() {
  if (fin_ || !f_) return false;
  if (pos_ > 0) {
    tampon_.erase(0, pos_);
    pos_ = 0;
  }
  char b[TailleTampon];
  errno = 0;
  const size_t n = std::fread(b, 1, sizeof b, f_);
  if (n < sizeof b) {
    if (std::ferror(f_)) throw ErreurES("lecture", NomFichier(chemin_), errno ? errno : EIO);
    fin_ = true;
  }
  tampon_.append(b, n);
  return n > 0;
}

bool TFichierLecture::FinLente() {
  if (!f_) throw ErreurES("lecture", NomFichier(chemin_), EINVAL);
  while (pos_ >= tampon_.size()) {
    if (!Remplir()) return true;
  }
  return false;
}

std::string TFichierLecture::LireLigne() { return DepuisCp1252(LireLigneOctets()); }

std::string_view TFichierLecture::LireLigneOctetsLente() {
  if (!f_) throw ErreurES("lecture", NomFichier(chemin_), EINVAL);
  // vu: bytes of the line already scanned, counted from pos_ (which a
  // refill moves): each byte is looked at once however long the line. A
  // line longer than any the program writes is refused before it fills the
  // memory (a file linked to /dev/zero has no line end at all); the + 1
  // leaves room for the CR of a CR LF end.
  size_t vu = 0;
  size_t lf;
  while ((lf = tampon_.find('\n', pos_ + vu)) == std::string::npos) {
    vu = tampon_.size() - pos_;
    if (vu > LongueurMaxLigne + 1) throw ErreurES("lecture", NomFichier(chemin_), CauseLigneTropLongue);
    if (!Remplir()) break;
  }
  std::string_view ligne;
  if (lf == std::string::npos) {
    ligne = std::string_view(tampon_).substr(pos_);
    pos_ = tampon_.size();
  } else {
    ligne = std::string_view(tampon_).substr(pos_, lf - pos_);
    pos_ = lf + 1;
  }
  if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
  if (ligne.size() > LongueurMaxLigne) throw ErreurES("lecture", NomFichier(chemin_), CauseLigneTropLongue);
  return ligne;
}

bool DecouperLigneDonnees(std::string_view ligne, int& client, std::string& reste) {
  size_t i = 0;
  while (i < ligne.size() && (ligne[i] == ' ' || ligne[i] == '\t')) ++i;
  const size_t debut = i;
  if (i < ligne.size() && (ligne[i] == '+' || ligne[i] == '-')) ++i;
  const size_t chiffres = i;
  long long v = 0;
  while (i < ligne.size() && ligne[i] >= '0' && ligne[i] <= '9') {
    if (v < 1000000000LL) v = v * 10 + (ligne[i] - '0');
    ++i;
  }
  if (i == chiffres) return false;
  if (ligne[debut] == '-') v = -v;
  client = static_cast<int>(v);
  reste.assign(ligne.substr(i));
  return true;
}

namespace {

bool MemeNomSansCasse(std::string_view a, std::string_view b) {
  auto minuscule = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return minuscule(x) == minuscule(y); });
}

}  // namespace

std::filesystem::path CheminSansCasse(const std::filesystem::path& dossier, const char* nom) {
  const std::filesystem::path exact = dossier / nom;
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  for (const auto& entree : std::filesystem::directory_iterator(dossier, ec)) {
    if (MemeNomSansCasse(entree.path().filename().string(), nom)) return entree.path();
  }
  return exact;
}

std::string LireOctetsFichier(const std::filesystem::path& chemin, const char* nom) {
  std::FILE* f = OuvrirLecture(chemin, nom);
  std::string octets;
  char tampon[1 << 16];
  size_t n;
  while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0) octets.append(tampon, n);
  const bool echec = std::ferror(f) != 0;
  const int cause = errno;
  std::fclose(f);
  if (echec) throw ErreurES("lecture", nom, cause);
  return octets;
}

}  // namespace balsorine
