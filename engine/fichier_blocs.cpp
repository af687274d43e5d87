#include "engine/fichier_blocs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/erreurs.h"
#include "engine/etat.h"

namespace balsorine {

namespace {

const char* const NomFichierBlocs = "fichier.pas";

void PoserEntier(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t LireEntier(const uint8_t* p) {
  const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(u);
}

void PoserCle(uint8_t* p, const TCle& c) {
  p[0] = c.Longueur;
  std::memcpy(p + 1, c.Car, LongueurCle);
}

void LireCle(const uint8_t* p, TCle& c) {
  c.Longueur = p[0] <= LongueurCle ? p[0] : LongueurCle;
  std::memcpy(c.Car, p + 1, LongueurCle);
}

void PoserNoeud(uint8_t* p, const TNoeud& n) {
  p[0] = n.Feuille;
  p[1] = static_cast<uint8_t>(n.Digit);
  p[2] = 0;
  p[3] = 0;
  PoserEntier(p + 4, n.Adresse);
}

// The meaningful head of a record: keys, counts and intervals (bytes 0..199).
void EncoderEntete(const TBloc& B, uint8_t* r) {
  using namespace disque;
  for (int k = 1; k <= CapaciteCase; ++k)
    if (k <= B.NbCles) PoserCle(r + OffsetCle(k), B.Cles[k]);
  PoserEntier(r + OffsetNbCles, B.NbCles);
  PoserEntier(r + OffsetNbIntervalles, B.NbIntervalles);
  for (int k = 1; k <= MaxIntervalles && k <= B.NbIntervalles; ++k) {
    PoserCle(r + OffsetIntervalle(k), B.intervalle[k].inf);
    PoserCle(r + OffsetIntervalle(k) + TailleCle, B.intervalle[k].sup);
  }
}

void Positionner(int fd, int64_t offset) {
  if (lseek(fd, offset, SEEK_SET) < 0) throw ErreurES("positionnement", NomFichierBlocs, errno);
}

void EcrireOctets(int fd, int64_t offset, const uint8_t* p, size_t n) {
  while (n > 0) {
    errno = 0;
    const ssize_t w = pwrite(fd, p, n, offset);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw ErreurES("écriture", NomFichierBlocs, errno ? errno : ENOSPC);
    p += w;
    n -= static_cast<size_t>(w);
    offset += w;
  }
}

void LireOctets(int fd, int64_t offset, uint8_t* p, size_t n) {
  while (n > 0) {
    errno = 0;
    const ssize_t r = pread(fd, p, n, offset);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw ErreurES("lecture", NomFichierBlocs, errno);
    if (r == 0) throw ErreurES("lecture", NomFichierBlocs, -1);
    p += r;
    n -= static_cast<size_t>(r);
    offset += r;
  }
}

void VerifierOuvert() {
  if (Etat.FichierBlocs.fd < 0) throw ErreurES("lecture", NomFichierBlocs, EBADF);
}

}  // namespace

void EncoderBloc(const TBloc& B, uint8_t* r) {
  using namespace disque;
  std::memset(r, 0, TailleBloc);
  EncoderEntete(B, r);
  for (int i = 1; i <= B.Arbre.NbNoeuds && i <= MaxNoeuds; ++i) PoserNoeud(r + OffsetNoeud(i), B.Arbre.Noeuds[i]);
  PoserEntier(r + OffsetNbNoeuds, B.Arbre.NbNoeuds);
}

bool DecoderBloc(const uint8_t* r, TBloc& B) {
  using namespace disque;
  B.NbCles = LireEntier(r + OffsetNbCles);
  B.NbIntervalles = LireEntier(r + OffsetNbIntervalles);
  B.Arbre.NbNoeuds = LireEntier(r + OffsetNbNoeuds);
  if (B.NbCles < 0 || B.NbCles > CapaciteCase || B.NbIntervalles < 0 || B.NbIntervalles > MaxIntervalles ||
      B.Arbre.NbNoeuds < 0 || B.Arbre.NbNoeuds > MaxNoeuds)
    return false;
  for (int k = 1; k <= B.NbCles; ++k) LireCle(r + OffsetCle(k), B.Cles[k]);
  for (int k = 1; k <= B.NbIntervalles; ++k) {
    LireCle(r + OffsetIntervalle(k), B.intervalle[k].inf);
    LireCle(r + OffsetIntervalle(k) + TailleCle, B.intervalle[k].sup);
  }
  for (int i = 1; i <= B.Arbre.NbNoeuds; ++i) {
    const uint8_t* p = r + OffsetNoeud(i);
    B.Arbre.Noeuds[i] = TNoeud{p[0], static_cast<char>(p[1]), LireEntier(p + 4)};
  }
  return true;
}

void CopierBloc(TBloc& dest, const TBloc& src) {
  if (&dest == &src) return;
  for (int k = 1; k <= src.NbCles; ++k) dest.Cles[k] = src.Cles[k];
  dest.NbCles = src.NbCles;
  dest.NbIntervalles = src.NbIntervalles;
  for (int k = 1; k <= src.NbIntervalles; ++k) dest.intervalle[k] = src.intervalle[k];
  const int n = src.Arbre.NbNoeuds;
  if (n > 0) std::memcpy(&dest.Arbre.Noeuds[1], &src.Arbre.Noeuds[1], static_cast<size_t>(n) * sizeof(TNoeud));
  dest.Arbre.NbNoeuds = n;
}

TFichierBlocs::~TFichierBlocs() { Fermer(); }

void TFichierBlocs::Fermer() noexcept {
  if (fd >= 0) ::close(fd);
  fd = -1;
  nbRecords = 0;
  copie.clear();
  charge.clear();
}

void CreerFichierBlocs() {
  TFichierBlocs& F = Etat.FichierBlocs;
  F.Fermer();
  Etat.DernierServeur = 0;
  F.chemin = CheminDe(NomFichierBlocs);
  errno = 0;
  F.fd = ::open(F.chemin.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (F.fd < 0) throw ErreurES("création", NomFichierBlocs, errno);

  TBloc& B = Etat.Bloc;
  B.NbCles = 0;
  B.NbIntervalles = 1;
  B.intervalle[1].inf.Affecter(BorneBasse);
  B.intervalle[1].sup.Affecter(BorneHaute);
  ImageInitiale(B.Arbre);
  EcrireBloc(0, B);
}

int NouveauServeur() { return ++Etat.DernierServeur; }

void LireBloc(int Numero, TBloc& B) {
  TFichierBlocs& F = Etat.FichierBlocs;
  VerifierOuvert();
  if (Numero < 0) throw ErreurES("positionnement", NomFichierBlocs, EINVAL);
  const auto i = static_cast<size_t>(Numero);
  if (i < F.charge.size() && F.charge[i]) {
    CopierBloc(B, F.copie[i]);
    return;
  }
  if (Numero >= F.nbRecords) throw ErreurES("lecture", NomFichierBlocs, -1);
  uint8_t record[disque::TailleBloc];
  Positionner(F.fd, disque::OffsetRecord(Numero));
  LireOctets(F.fd, disque::OffsetRecord(Numero), record, sizeof record);
  if (i >= F.copie.size()) {
    F.copie.resize(i + 1);
    F.charge.resize(i + 1, false);
  }
  if (!DecoderBloc(record, F.copie[i])) throw ErreurES("lecture", NomFichierBlocs, -1);
  F.charge[i] = true;
  CopierBloc(B, F.copie[i]);
}

void EcrireBloc(int Numero, const TBloc& B) {
  TFichierBlocs& F = Etat.FichierBlocs;
  if (F.fd < 0) throw ErreurES("écriture", NomFichierBlocs, EBADF);
  if (Numero < 0 || Numero > F.nbRecords) throw ErreurES("positionnement", NomFichierBlocs, EINVAL);
  const int64_t base = disque::OffsetRecord(Numero);
  Positionner(F.fd, base);
  if (Numero == F.nbRecords) {
    // A new record is written in full.
    uint8_t record[disque::TailleBloc];
    EncoderBloc(B, record);
    EcrireOctets(F.fd, base, record, sizeof record);
    F.nbRecords = Numero + 1;
  } else {
    // An existing record: its head and nodes 1..NbNoeuds, then the count.
    uint8_t tete[disque::OffsetNoeuds + MaxNoeuds * disque::TailleNoeud];
    const int n = B.Arbre.NbNoeuds < 0 ? 0 : (B.Arbre.NbNoeuds > MaxNoeuds ? MaxNoeuds : B.Arbre.NbNoeuds);
    std::memset(tete, 0, disque::OffsetNoeuds);
    EncoderEntete(B, tete);
    for (int k = 1; k <= n; ++k) PoserNoeud(tete + disque::OffsetNoeud(k), B.Arbre.Noeuds[k]);
    EcrireOctets(F.fd, base, tete, disque::OffsetNoeud(n + 1));
    uint8_t compte[4];
    PoserEntier(compte, B.Arbre.NbNoeuds);
    EcrireOctets(F.fd, base + static_cast<int64_t>(disque::OffsetNbNoeuds), compte, 4);
  }
  const auto i = static_cast<size_t>(Numero);
  if (i >= F.copie.size()) {
    F.copie.resize(i + 1);
    F.charge.resize(i + 1, false);
  }
  CopierBloc(F.copie[i], B);
  F.charge[i] = true;
}

void OuvrirSessionBlocs() {
  TFichierBlocs& F = Etat.FichierBlocs;
  VerifierOuvert();
  F.copie.clear();
  F.charge.clear();
  struct stat st {};
  if (fstat(F.fd, &st) != 0) throw ErreurES("lecture", NomFichierBlocs, errno);
  const int64_t attendu = disque::OffsetRecord(Etat.DernierServeur + 1);
  if (st.st_size < attendu) throw ErreurES("lecture", NomFichierBlocs, -1);
  if (st.st_nlink == 0) {
    // The file was removed from the folder while open: its records are
    // still readable, but the loss is reported rather than hidden.
    throw ErreurES("lecture", NomFichierBlocs, ENOENT);
  }
}

}  // namespace balsorine
