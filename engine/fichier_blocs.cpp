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
uint64_t derniereVersion = 0;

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

// A key's characters, then zeros up to its 7 places: what lies beyond the
// length is not meaningful, and writing zeros keeps the bytes of a file
// the same whatever the buffers held before.
void PoserCle(uint8_t* p, const TCle& c) {
  p[0] = c.Longueur;
  std::memcpy(p + 1, c.Car, c.Longueur);
  std::memset(p + 1 + c.Longueur, 0, LongueurCle - c.Longueur);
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

namespace {
// The head of a record (bytes 0..199) into B; false when a count is out of
// its range.
bool DecoderEntete(const uint8_t* r, TBloc& B) {
  using namespace disque;
  B.NbCles = LireEntier(r + OffsetNbCles);
  B.NbIntervalles = LireEntier(r + OffsetNbIntervalles);
  if (B.NbCles < 0 || B.NbCles > CapaciteCase || B.NbIntervalles < 0 || B.NbIntervalles > MaxIntervalles)
    return false;
  for (int k = 1; k <= B.NbCles; ++k) LireCle(r + OffsetCle(k), B.Cles[k]);
  for (int k = 1; k <= B.NbIntervalles; ++k) {
    LireCle(r + OffsetIntervalle(k), B.intervalle[k].inf);
    LireCle(r + OffsetIntervalle(k) + TailleCle, B.intervalle[k].sup);
  }
  return true;
}

TNoeud DecoderNoeud(const uint8_t* p) { return TNoeud{p[0], static_cast<char>(p[1]), LireEntier(p + 4)}; }
}  // namespace

bool DecoderBloc(const uint8_t* r, TBloc& B) {
  using namespace disque;
  if (!DecoderEntete(r, B)) return false;
  B.Arbre.NbNoeuds = LireEntier(r + OffsetNbNoeuds);
  if (B.Arbre.NbNoeuds < 0 || B.Arbre.NbNoeuds > MaxNoeuds) return false;
  for (int i = 1; i <= B.Arbre.NbNoeuds; ++i) B.Arbre.Noeuds[i] = DecoderNoeud(r + OffsetNoeud(i));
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

namespace {

TCopieBloc& CopieDe(int Numero) {
  TFichierBlocs& F = Etat.FichierBlocs;
  const auto i = static_cast<size_t>(Numero);
  if (i >= F.copie.size()) F.copie.resize(i + 1);
  return F.copie[i];
}

// The copy of a record into a block buffer: the meaningful part only.
void RestituerCopie(const TCopieBloc& c, TBloc& B) {
  DecoderEntete(c.tete, B);
  const auto n = static_cast<int>(c.noeuds.size());
  if (n > 0) std::memcpy(&B.Arbre.Noeuds[1], c.noeuds.data(), static_cast<size_t>(n) * sizeof(TNoeud));
  B.Arbre.NbNoeuds = n;
}

bool MemeNoeud(const TNoeud& a, const TNoeud& b) {
  // Only the bytes the file keeps: kind, digit, address.
  return a.Feuille == b.Feuille && a.Digit == b.Digit && a.Adresse == b.Adresse;
}

}  // namespace

void LireBloc(int Numero, TBloc& B) {
  TFichierBlocs& F = Etat.FichierBlocs;
  VerifierOuvert();
  if (Numero < 0) throw ErreurES("positionnement", NomFichierBlocs, EINVAL);
  TCopieBloc& c = CopieDe(Numero);
  if (!c.charge) {
    if (Numero >= F.nbRecords) throw ErreurES("lecture", NomFichierBlocs, -1);
    uint8_t record[disque::TailleBloc];
    LireOctets(F.fd, disque::OffsetRecord(Numero), record, sizeof record);
    TBloc lu;
    if (!DecoderBloc(record, lu)) throw ErreurES("lecture", NomFichierBlocs, -1);
    std::memset(c.tete, 0, sizeof c.tete);
    EncoderEntete(lu, c.tete);
    c.noeuds.assign(&lu.Arbre.Noeuds[1], &lu.Arbre.Noeuds[1] + lu.Arbre.NbNoeuds);
    c.charge = true;
    c.version = ++derniereVersion;
  }
  RestituerCopie(c, B);
}

void EcrireBloc(int Numero, const TBloc& B) {
  TFichierBlocs& F = Etat.FichierBlocs;
  if (F.fd < 0) throw ErreurES("écriture", NomFichierBlocs, EBADF);
  if (Numero < 0 || Numero > F.nbRecords) throw ErreurES("positionnement", NomFichierBlocs, EINVAL);
  const int n = B.Arbre.NbNoeuds < 0 ? 0 : (B.Arbre.NbNoeuds > MaxNoeuds ? MaxNoeuds : B.Arbre.NbNoeuds);
  const int64_t base = disque::OffsetRecord(Numero);
  TCopieBloc& c = CopieDe(Numero);
  uint8_t tete[disque::OffsetNoeuds];
  std::memset(tete, 0, sizeof tete);
  EncoderEntete(B, tete);

  if (Numero == F.nbRecords || !c.charge) {
    // A new record (or one this session has not read) is written in full.
    uint8_t record[disque::TailleBloc];
    EncoderBloc(B, record);
    c.charge = false;
    EcrireOctets(F.fd, base, record, sizeof record);
    if (Numero == F.nbRecords) F.nbRecords = Numero + 1;
  } else {
    // An existing record: the changed head, the nodes from the first one
    // that differs, and the count when it changed.
    const bool teteChangee = std::memcmp(tete, c.tete, sizeof tete) != 0;
    const int ancien = static_cast<int>(c.noeuds.size());
    int premier = 1;
    while (premier <= n && premier <= ancien && MemeNoeud(B.Arbre.Noeuds[premier], c.noeuds[premier - 1])) ++premier;
    const bool noeudsChanges = premier <= n;
    uint8_t zone[disque::OffsetNoeuds + MaxNoeuds * disque::TailleNoeud];
    size_t debut = noeudsChanges ? disque::OffsetNoeud(premier) : disque::OffsetNoeuds;
    if (teteChangee) {
      std::memcpy(zone, tete, sizeof tete);
      debut = 0;
    }
    // The bytes sent are contiguous: with the head, the nodes before the
    // first changed one go too.
    const int depuis = teteChangee ? 1 : premier;
    if (noeudsChanges)
      for (int k = depuis; k <= n; ++k) PoserNoeud(zone + disque::OffsetNoeud(k), B.Arbre.Noeuds[k]);
    const size_t fin = noeudsChanges ? disque::OffsetNoeud(n + 1) : disque::OffsetNoeuds;
    if (fin > debut) EcrireOctets(F.fd, base + static_cast<int64_t>(debut), zone + debut, fin - debut);
    if (n != ancien) {
      uint8_t compte[4];
      PoserEntier(compte, B.Arbre.NbNoeuds);
      EcrireOctets(F.fd, base + static_cast<int64_t>(disque::OffsetNbNoeuds), compte, 4);
    }
  }
  std::memcpy(c.tete, tete, sizeof tete);
  c.noeuds.assign(&B.Arbre.Noeuds[1], &B.Arbre.Noeuds[1] + n);
  c.charge = true;
  c.version = ++derniereVersion;
}

void OuvrirSessionBlocs() {
  TFichierBlocs& F = Etat.FichierBlocs;
  VerifierOuvert();
  F.copie.clear();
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
