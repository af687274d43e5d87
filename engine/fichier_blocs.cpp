// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/fichier_blocs.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/noms_fichiers.h"
#include "engine/ouverture.h"

namespace balsorine {

namespace {

using namespace disque;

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
    if (r == 0) throw ErreurES("lecture", NomFichierBlocs, CauseTronque);
    p += r;
    n -= static_cast<size_t>(r);
    offset += r;
  }
}

void VerifierOuvert() {
  if (Etat.FichierBlocs.fd < 0 && !Etat.FichierBlocs.enMemoire) throw ErreurES("lecture", NomFichierBlocs, EBADF);
}

}  // namespace

namespace {

// The record of what B holds of a server in memory; none for the default
// set, for the plain way, and for buffers other than the engine's two.
TSynchroBloc* SynchroDe(const TBloc& B) {
  TFichierBlocs& F = Etat.FichierBlocs;
  if (!F.enMemoire || F.cheminSimple) return nullptr;
  if (&B == &Etat.Bloc) return &F.synchro[0];
  if (&B == &Etat.Bloc2) return &F.synchro[1];
  return nullptr;
}

void LireEnMemoire(TFichierBlocs& F, int Numero, TBloc& B);

}  // namespace

void ClesModifiees(const TBloc& B) {
  if (TSynchroBloc* s = SynchroDe(B)) s->cles = false;
}

void CleInseree(const TBloc& B, int Position) {
  TSynchroBloc* s = SynchroDe(B);
  if (s == nullptr || !s->cles) return;
  if (s->cleInseree != 0 || Position < 1)
    s->cles = false;
  else
    s->cleInseree = Position;
}

void IntervallesModifies(const TBloc& B, int Premier, int Dernier) {
  TSynchroBloc* s = SynchroDe(B);
  if (s == nullptr) return;
  if (Premier <= 1) s->premier = false;
  if (Dernier >= 2) s->intervalles = std::min(s->intervalles, std::max(Premier, 2) - 1);
}

void ArbreModifie(const TBloc& B) {
  if (TSynchroBloc* s = SynchroDe(B)) s->arbre = false;
}

namespace {

// Past this many changes, a write stores the whole trie.
constexpr size_t MaxEditions = 16;

void NoterEdition(const TBloc& B, TEditionArbre e) {
  TSynchroBloc* s = SynchroDe(B);
  if (s == nullptr || !s->arbre) return;
  if (s->editions.size() >= MaxEditions) {
    s->arbre = false;
    return;
  }
  s->editions.push_back(e);
}

}  // namespace

void NoeudModifie(const TBloc& B, int i) { NoterEdition(B, {i, 0}); }

void NoeudsInseres(const TBloc& B, int Position, int Nombre) { NoterEdition(B, {Position, Nombre}); }

void CopierBloc(TBloc& dest, const TBloc& src) {
  if (&dest == &src) return;
  if (TSynchroBloc* d = SynchroDe(dest)) {
    // A source that holds a whole server as it is now: dest reads it,
    // which copies only what dest does not hold already.
    const TSynchroBloc* s = SynchroDe(src);
    TFichierBlocs& F = Etat.FichierBlocs;
    if (s != nullptr && s->serveur >= 0 && static_cast<size_t>(s->serveur) < F.serveurs.size()) {
      const TServeurMemoire& m = F.serveurs[static_cast<size_t>(s->serveur)];
      if (m.version == s->version && s->cles && s->cleInseree == 0 && s->premier && s->arbre && s->editions.empty() &&
          s->intervalles >= static_cast<int>(m.intervalles.size()))
        return LireEnMemoire(F, s->serveur, dest);
    }
    d->serveur = -1;
  }
  dest.Cles.Assurer(src.NbCles);
  dest.intervalle.Assurer(src.NbIntervalles);
  dest.Arbre.Noeuds.Assurer(src.Arbre.NbNoeuds);
  for (int k = 1; k <= src.NbCles; ++k) dest.Cles[k] = src.Cles[k];
  dest.NbCles = src.NbCles;
  dest.NbIntervalles = src.NbIntervalles;
  for (int k = 1; k <= src.NbIntervalles; ++k) dest.intervalle[k] = src.intervalle[k];
  const int n = src.Arbre.NbNoeuds;
  if (n > 0) std::memcpy(&dest.Arbre.Noeuds[1], &src.Arbre.Noeuds[1], static_cast<size_t>(n) * sizeof(TNoeud));
  dest.Arbre.NbNoeuds = n;
}

namespace {

// Held records are sent by this many at a time: 64 KB of bytes, the
// record buffer of the writes, stays in the cache.
constexpr int RecordsParEnvoi = 4;

// The held record whose bytes lie at offset, or nullptr.
TRecordTenu* Tenu(TFichierBlocs& F, int64_t offset) {
  const TEcrituresTenues& t = F.tenues;
  const int64_t numero = offset / static_cast<int64_t>(disque::TailleBloc);
  if (numero < t.premier || numero - t.premier >= static_cast<int64_t>(t.records.size())) return nullptr;
  return &F.tenues.records[static_cast<size_t>(numero - t.premier)];
}

// Writes bytes of one record: into memory for a held record, else to the
// file. The bytes lie within the nodes' end or are the node count.
void Envoyer(TFichierBlocs& F, int64_t offset, const uint8_t* p, size_t n) {
  TRecordTenu* r = Tenu(F, offset);
  if (r == nullptr) return EcrireOctets(F.fd, offset, p, n);
  const auto dans = static_cast<size_t>(offset % static_cast<int64_t>(disque::TailleBloc));
  if (dans >= disque::OffsetNbNoeuds) {
    std::memcpy(r->compte + (dans - disque::OffsetNbNoeuds), p, n);
    return;
  }
  if (r->octets.size() < dans + n) r->octets.resize(dans + n);
  std::memcpy(r->octets.data() + dans, p, n);
}

// Writes the held records to the file, a few at a time through a buffer
// kept zero beyond what each record holds.
void Verser(TFichierBlocs& F) {
  using namespace disque;
  TEcrituresTenues& t = F.tenues;
  std::vector<TRecordTenu> records;
  records.swap(t.records);
  const int premier = t.premier;
  t.premier = F.nbRecords;
  F.envoi.resize(RecordsParEnvoi * TailleBloc);
  F.sales.resize(RecordsParEnvoi);
  uint8_t* tampon = F.envoi.data();
  const auto nb = static_cast<int>(records.size());
  for (int debut = 0; debut < nb; debut += RecordsParEnvoi) {
    const int fin = std::min(nb, debut + RecordsParEnvoi);
    for (int i = debut; i < fin; ++i) {
      const std::vector<uint8_t>& o = records[static_cast<size_t>(i)].octets;
      uint8_t* place = tampon + static_cast<size_t>(i - debut) * TailleBloc;
      size_t& sale = F.sales[static_cast<size_t>(i - debut)];
      std::memcpy(place, o.data(), o.size());
      if (sale > o.size()) std::memset(place + o.size(), 0, sale - o.size());
      sale = o.size();
      std::memcpy(place + OffsetNbNoeuds, records[static_cast<size_t>(i)].compte, 4);
    }
    EcrireOctets(F.fd, OffsetRecord(premier + debut), tampon, static_cast<size_t>(fin - debut) * TailleBloc);
  }
}

// The held record appended now as Numero; nullptr when it is written to
// the file instead. A record held must find its room when it is sent: one
// that would pass the size limit of the process, or the share of the free
// space left to holding, ends the holding (the held records are sent) and
// is written as it comes, which meets the failure at the same byte as a
// run that holds nothing.
TRecordTenu* PlaceTenue(TFichierBlocs& F, int Numero) {
  TEcrituresTenues& t = F.tenues;
  if (!t.actif) return nullptr;
  if (disque::OffsetRecord(Numero + 1) > t.limite) {
    t.actif = false;
    Verser(F);
    return nullptr;
  }
  if (t.premier + static_cast<int>(t.records.size()) != Numero) {
    Verser(F);
    t.premier = Numero;
  }
  return &t.records.emplace_back();
}

// A held record given the bytes of B in full (n its node count within
// 0..MaxNoeuds, tete its encoded head).
void TenirEnEntier(TRecordTenu& r, const TBloc& B, int n, const uint8_t* tete) {
  using namespace disque;
  r.octets.resize(OffsetNoeud(n + 1));
  std::memcpy(r.octets.data(), tete, OffsetNoeuds);
  if (n > 0) PoserNoeuds(r.octets.data() + OffsetNoeud(1), &B.Arbre.Noeuds[1], n);
  PoserEntier(r.compte, B.Arbre.NbNoeuds);
}

}  // namespace

TFichierBlocs::~TFichierBlocs() { Fermer(); }

void TFichierBlocs::Fermer() noexcept {
  if (fd >= 0) {
    try {
      Verser(*this);
    } catch (...) {
    }
    ::close(fd);
  }
  tenues = TEcrituresTenues{};
  enMemoire = false;
  serveurs.clear();
  serveurs.shrink_to_fit();
  synchro[0] = synchro[1] = TSynchroBloc{};
  index = TIndexIntervalles{};
  fd = -1;
  nbRecords = 0;
  copie.clear();
  bornes.clear();
}

void TenirEcrituresBlocs() {
  TFichierBlocs& F = Etat.FichierBlocs;
  TEcrituresTenues& t = F.tenues;
  if (F.fd < 0) return;
  // The file may grow, while held, up to the size limit of the process
  // and by a quarter of the free space: the text files of the run and the
  // other writers of the disk keep the rest.
  struct statfs place {};
  if (::fstatfs(F.fd, &place) != 0) return;
  const auto libre = static_cast<unsigned long long>(place.f_bavail) * static_cast<unsigned long long>(place.f_bsize);
  const auto quart = static_cast<int64_t>(std::min<unsigned long long>(libre / 4, INT64_MAX / 2));
  t.limite = disque::OffsetRecord(F.nbRecords) + quart;
  struct rlimit taille {};
  if (::getrlimit(RLIMIT_FSIZE, &taille) == 0 && taille.rlim_cur != RLIM_INFINITY)
    t.limite = std::min<int64_t>(t.limite, static_cast<int64_t>(std::min<rlim_t>(taille.rlim_cur, INT64_MAX / 2)));
  t.premier = F.nbRecords;
  t.actif = true;
}

void VerserEcrituresBlocs() {
  TFichierBlocs& F = Etat.FichierBlocs;
  F.tenues.actif = false;
  if (F.fd >= 0) Verser(F);
}

void CreerFichierBlocs(bool Tenir) {
  TFichierBlocs& F = Etat.FichierBlocs;
  F.Fermer();
  Etat.DernierServeur = 0;
  F.chemin = CheminDe(NomFichierBlocs);
  if (Etat.Limites.ParDefaut() && !Etat.Reglages.ServeursEnMemoire)
    F.fd = OuvrirFichierTravail(F.chemin, TOuverture::LectureEcriture, NomFichierBlocs, 0644);
  else
    F.enMemoire = true;
  if (Tenir) TenirEcrituresBlocs();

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
  if (i >= F.copie.size()) {
    // Room for every server of a run at once: a run adds its servers one
    // by one, and each move of the copy to a larger place copies it and
    // touches new pages. A run of at most 3000 keys makes fewer than 4096
    // servers; the room is taken from the system as it is used.
    if (i >= F.copie.capacity()) {
      const size_t place = std::max({i + 1, 2 * F.copie.capacity(), size_t{4096}});
      F.copie.reserve(place);
      F.bornes.reserve(place);
    }
    F.copie.resize(i + 1);
    F.bornes.resize(i + 1);
  }
  return F.copie[i];
}

// A bound of a record's head as DecoderEntete would give it: the length
// byte, at most LongueurCle, then the characters.
std::string_view BorneDeTete(const uint8_t* tete, size_t offset) {
  const uint8_t* p = tete + offset;
  return std::string_view(reinterpret_cast<const char*>(p + 1), p[0] <= LongueurCle ? p[0] : LongueurCle);
}

// Brings bornes[Numero] in step with copie[Numero], after every change of
// the copy's head or of its being loaded.
void NoterBornes(int Numero) {
  using namespace disque;
  TFichierBlocs& F = Etat.FichierBlocs;
  const auto i = static_cast<size_t>(Numero);
  const TCopieBloc& c = F.copie[i];
  TBornesCopie& b = F.bornes[i];
  if (!c.charge || LireEntier(c.tete + OffsetNbIntervalles) != 1) {
    b = TBornesCopie{};
    return;
  }
  b.inf = BorneComparable(BorneDeTete(c.tete, OffsetIntervalle(1)));
  b.sup = BorneComparable(BorneDeTete(c.tete, OffsetIntervalle(1) + TailleCle));
}

// The copy of a record into a block buffer: the meaningful part only.
void RestituerCopie(const TCopieBloc& c, TBloc& B) {
  DecoderEntete(c.tete, B);
  const auto n = static_cast<int>(c.noeuds.size());
  if (n > 0) std::memcpy(&B.Arbre.Noeuds[1], c.noeuds.data(), static_cast<size_t>(n) * sizeof(TNoeud));
  B.Arbre.NbNoeuds = n;
}

// EncoderBloc of B (n its node count within 0..MaxNoeuds) into the block
// file's record buffer, without clearing the 16 KB of each record: the
// buffer's nodes beyond the last ones encoded are kept zero, so that only
// the nodes a larger record left need clearing.
const uint8_t* EncoderDansTampon(TFichierBlocs& F, const TBloc& B, int n) {
  using namespace disque;
  F.record.resize(TailleBloc);
  uint8_t* record = F.record.data();
  int& sales = F.noeudsSales;
  std::memset(record, 0, OffsetNoeuds);
  EncoderEntete(B, record);
  if (n > 0) PoserNoeuds(record + OffsetNoeud(1), &B.Arbre.Noeuds[1], n);
  if (sales > n) std::memset(record + OffsetNoeud(n + 1), 0, static_cast<size_t>(sales - n) * TailleNoeud);
  sales = n;
  PoserEntier(record + OffsetNbNoeuds, B.Arbre.NbNoeuds);
  return record;
}

bool MemeNoeud(const TNoeud& a, const TNoeud& b) {
  // Only the bytes the file keeps: kind, digit, address.
  return a.Feuille == b.Feuille && a.Digit == b.Digit && a.Adresse == b.Adresse;
}

// The first of the n nodes a[0..n-1] that differs from b's (n when none
// does), MemeNoeud's answer. A write of a large trie compares most of its
// nodes: they are compared four at a time as 8-byte words, the two bytes
// between the digit and the address masked out.
static_assert(sizeof(TNoeud) == 8 && offsetof(TNoeud, Digit) == 1 && offsetof(TNoeud, Adresse) == 4);
int PremierNoeudDifferent(const TNoeud* a, const TNoeud* b, int n) {
  static const uint64_t masque = [] {
    const uint8_t octets[8] = {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    uint64_t m;
    std::memcpy(&m, octets, sizeof m);
    return m;
  }();
  auto mot = [](const TNoeud& x) {
    uint64_t m;
    std::memcpy(&m, &x, sizeof m);
    return m;
  };
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t ecart = 0;
    for (int j = 0; j < 4; ++j) ecart |= (mot(a[i + j]) ^ mot(b[i + j])) & masque;
    if (ecart != 0) break;
  }
  while (i < n && MemeNoeud(a[i], b[i])) ++i;
  return i;
}

}  // namespace

namespace {

// The bounds of server Numero held in memory, as NoterBornes gives them.
void NoterBornesMemoire(TFichierBlocs& F, int Numero) {
  const TServeurMemoire& s = F.serveurs[static_cast<size_t>(Numero)];
  TBornesCopie& b = F.bornes[static_cast<size_t>(Numero)];
  if (s.intervalles.size() != 1) {
    b = TBornesCopie{};
    return;
  }
  b.inf = BorneComparable(s.intervalles[0].inf.Texte());
  b.sup = BorneComparable(s.intervalles[0].sup.Texte());
}

// The index's neighbours a and b (a before b) overlap when b begins below
// a's upper bound.
using TPlaceIndex = std::map<TIndexIntervalles::TPlace, int>::iterator;
int Chevauchent(TPlaceIndex a, TPlaceIndex b) { return b->first.inf < a->first.sup ? 1 : 0; }

// Adds (sens 1) or removes (sens -1) an interval of server Numero in the
// index, keeping the count of overlaps and the server's entry of its
// interval 1 (premier: I is it).
void Indexer(TIndexIntervalles& x, TServeurMemoire& serveur, int Numero, const TIntervalle& I, int sens,
             bool premier = false) {
  const uint64_t inf = BorneComparable(I.inf.Texte()), sup = BorneComparable(I.sup.Texte());
  if (!(inf < sup)) return;
  const TIndexIntervalles::TPlace place{sup, Numero, inf};
  TPlaceIndex it;
  if (sens > 0) {
    // Most intervals enter just after the one entered or changed before.
    it = x.dernierValide ? x.nombre.try_emplace(std::next(x.dernier), place, 0) : x.nombre.try_emplace(place, 0).first;
    x.dernier = it;
    x.dernierValide = true;
    if (premier) {
      serveur.entree = it;
      serveur.indexe = true;
    }
    if (++it->second > 1) {
      // A repeat overlaps its twin.
      x.chevauchements += 1;
      return;
    }
  } else {
    it = x.nombre.find(place);
    if (it == x.nombre.end()) return;
    if (it->second > 1) {
      it->second -= 1;
      x.chevauchements -= 1;
      return;
    }
  }
  const bool avant = it != x.nombre.begin(), apres = std::next(it) != x.nombre.end();
  const int autour = avant && apres ? Chevauchent(std::prev(it), std::next(it)) : 0;
  const int ici = (avant ? Chevauchent(std::prev(it), it) : 0) + (apres ? Chevauchent(it, std::next(it)) : 0);
  x.chevauchements += sens * (ici - autour);
  if (sens < 0) {
    if (serveur.indexe && serveur.entree == it) serveur.indexe = false;
    x.nombre.erase(it);
    x.dernierValide = false;
  }
}

// Interval 1 of server Numero goes from a to b. When only its upper bound
// changes and it keeps its place among its neighbours (a split narrows it),
// its entry is changed where it lies; otherwise it leaves and enters again.
void ChangerPremier(TIndexIntervalles& x, TServeurMemoire& serveur, int Numero, const TIntervalle& a,
                    const TIntervalle& b) {
  const uint64_t inf = BorneComparable(a.inf.Texte()), sup = BorneComparable(a.sup.Texte());
  const uint64_t infB = BorneComparable(b.inf.Texte()), supB = BorneComparable(b.sup.Texte());
  const TIndexIntervalles::TPlace avant{sup, Numero, inf}, apres{supB, Numero, infB};
  TPlaceIndex it = x.nombre.end();
  if (inf < sup && inf == infB && infB < supB)
    it = serveur.indexe && serveur.entree->first == avant ? serveur.entree : x.nombre.find(avant);
  if (it == x.nombre.end() || it->second != 1 ||
      // Without overlaps, the one before ends at or below the unchanged
      // lower bound, so below the new upper bound.
      (x.chevauchements != 0 && it != x.nombre.begin() && !(std::prev(it)->first < apres)) ||
      (std::next(it) != x.nombre.end() && !(apres < std::next(it)->first))) {
    Indexer(x, serveur, Numero, a, -1);
    Indexer(x, serveur, Numero, b, 1, true);
    return;
  }
  // Its lower bound, and so the pair it makes with the one before, stay;
  // so does its place: its upper bound changes where it lies.
  const TPlaceIndex suivant = std::next(it);
  if (suivant != x.nombre.end()) x.chevauchements -= Chevauchent(it, suivant);
  it->first.sup = supB;
  if (suivant != x.nombre.end()) x.chevauchements += Chevauchent(it, suivant);
  x.dernier = it;
  x.dernierValide = true;
  serveur.entree = it;
  serveur.indexe = true;
}

bool MemeIntervalle(const TIntervalle& a, const TIntervalle& b) {
  return a.inf.Texte() == b.inf.Texte() && a.sup.Texte() == b.sup.Texte();
}

// Server Numero's intervals from position Debut (from 1) on become
// nouveaux[Debut - 1 .. n - 1], the index following: the intervals the
// old and new lists share at their start and at their end (an interval
// removed from the middle, intervals appended) stay in the index as they are.
void ChangerIntervalles(TFichierBlocs& F, int Numero, int Debut, const TIntervalle* nouveaux, size_t n) {
  TServeurMemoire& serveur = F.serveurs[static_cast<size_t>(Numero)];
  auto& I = serveur.intervalles;
  size_t d = static_cast<size_t>(Debut - 1);
  if (d > I.size()) d = I.size();
  if (d > n) d = n;
  while (d < I.size() && d < n && MemeIntervalle(I[d], nouveaux[d])) ++d;
  size_t fa = I.size(), fn = n;
  while (fa > d && fn > d && MemeIntervalle(I[fa - 1], nouveaux[fn - 1])) --fa, --fn;
  if (fa == d && fn == d && I.size() == n) return;
  for (size_t k = d; k < fa; ++k) Indexer(F.index, serveur, Numero, I[k], -1);
  for (size_t k = d; k < fn; ++k) Indexer(F.index, serveur, Numero, nouveaux[k], 1, k == 0);
  const size_t avant = I.size();
  if (fn - d != fa - d) {
    // The end shared by both lists moves to its new place.
    if (n > avant) I.resize(n);
    std::memmove(I.data() + fn, I.data() + fa, (avant - fa) * sizeof(TIntervalle));
    I.resize(n);
  }
  std::copy(nouveaux + d, nouveaux + fn, I.data() + d);
  NoterBornesMemoire(F, Numero);
}

// What the buffer of sy holds of server Numero (s): nothing unless it was
// read from or written to it at its present version.
const TSynchroBloc& Tenu(const TSynchroBloc* sy, int Numero, const TServeurMemoire& s) {
  static const TSynchroBloc rien;
  return sy != nullptr && sy->serveur == Numero && sy->version == s.version ? *sy : rien;
}

// The buffer holds all of server Numero at version v.
void Synchroniser(TSynchroBloc& sy, int Numero, uint64_t v, int nbIntervalles) {
  sy.serveur = Numero;
  sy.version = v;
  sy.cles = sy.premier = sy.arbre = true;
  sy.cleInseree = 0;
  sy.intervalles = nbIntervalles;
  sy.editions.clear();
}

// The nodes of a server in memory, 1..NbNoeuds, into the buffer's nodes.
void CopierNoeuds(const TServeurMemoire& s, TNoeuds& N) {
  N.Assurer(s.NbNoeuds());
  const auto fin = s.noeuds.begin() + static_cast<std::ptrdiff_t>(s.trou);
  std::copy(fin + static_cast<std::ptrdiff_t>(s.tailleTrou), s.noeuds.end(),
            std::copy(s.noeuds.begin(), fin, N.Donnees()));
}

// The gap moved to node place p (from 0), at least n places wide.
void PlacerTrou(TServeurMemoire& s, size_t p, size_t n) {
  TNoeud* d = s.noeuds.data();
  if (p < s.trou) {
    std::memmove(d + p + s.tailleTrou, d + p, (s.trou - p) * sizeof(TNoeud));
  } else if (p > s.trou) {
    std::memmove(d + s.trou, d + s.trou + s.tailleTrou, (p - s.trou) * sizeof(TNoeud));
  }
  s.trou = p;
  if (s.tailleTrou >= n) return;
  // A wider gap: the nodes after it move to the end of a larger place.
  const size_t apres = s.noeuds.size() - s.trou - s.tailleTrou;
  const size_t taille = std::max(s.noeuds.size() + n - s.tailleTrou, 2 * s.noeuds.size());
  s.noeuds.resize(taille);
  d = s.noeuds.data();
  std::memmove(d + taille - apres, d + s.trou + s.tailleTrou, apres * sizeof(TNoeud));
  s.tailleTrou = taille - apres - s.trou;
}

// The changes of B's trie made in the server's nodes, the nodes they name
// taken from B. False, with the server's nodes as they were or not, when
// the changes do not lead to B's node count.
bool Editer(TServeurMemoire& s, const TBloc& B, const std::vector<TEditionArbre>& editions) {
  std::vector<int> changes;  // node numbers, in B's numbering once all are made
  for (const TEditionArbre& e : editions) {
    if (e.Position < 1 || e.Position > s.NbNoeuds() + 1 || e.Nombre < 0) return false;
    if (e.Nombre == 0) {
      changes.push_back(e.Position);
      continue;
    }
    for (int& c : changes)
      if (c >= e.Position) c += e.Nombre;
    PlacerTrou(s, static_cast<size_t>(e.Position - 1), static_cast<size_t>(e.Nombre));
    s.trou += static_cast<size_t>(e.Nombre);
    s.tailleTrou -= static_cast<size_t>(e.Nombre);
    for (int k = 0; k < e.Nombre; ++k) changes.push_back(e.Position + k);
  }
  if (s.NbNoeuds() != B.Arbre.NbNoeuds) return false;
  for (const int c : changes) {
    if (c > s.NbNoeuds()) return false;
    const auto i = static_cast<size_t>(c - 1);
    s.noeuds[i < s.trou ? i : i + s.tailleTrou] = B.Arbre.Noeuds[c];
  }
  return true;
}

void LireEnMemoire(TFichierBlocs& F, int Numero, TBloc& B) {
  if (Numero >= static_cast<int>(F.serveurs.size())) throw ErreurES("lecture", NomFichierBlocs, CauseTronque);
  const TServeurMemoire& s = F.serveurs[static_cast<size_t>(Numero)];
  TSynchroBloc* sy = SynchroDe(B);
  const TSynchroBloc& tenu = Tenu(sy, Numero, s);  // what B holds already
  if (!tenu.cles || tenu.cleInseree != 0 || B.NbCles != static_cast<int>(s.cles.size())) {
    const auto nbCles = static_cast<int>(s.cles.size());
    B.Cles.Assurer(nbCles);
    std::copy(s.cles.begin(), s.cles.end(), B.Cles.Donnees());
    B.NbCles = nbCles;
  }
  const auto nbIntervalles = static_cast<int>(s.intervalles.size());
  B.intervalle.Assurer(nbIntervalles);
  if (!tenu.premier && nbIntervalles >= 1) B.intervalle[1] = s.intervalles[0];
  const int depuis = std::max(tenu.intervalles, 1);
  if (depuis < nbIntervalles)
    std::copy(s.intervalles.begin() + depuis, s.intervalles.end(), B.intervalle.Donnees() + depuis);
  B.NbIntervalles = nbIntervalles;
  if (!tenu.arbre || !tenu.editions.empty() || B.Arbre.NbNoeuds != s.NbNoeuds()) {
    CopierNoeuds(s, B.Arbre.Noeuds);
    B.Arbre.NbNoeuds = s.NbNoeuds();
  }
  if (sy != nullptr) Synchroniser(*sy, Numero, s.version, nbIntervalles);
}

void EcrireEnMemoire(TFichierBlocs& F, int Numero, const TBloc& B) {
  if (Numero > static_cast<int>(F.serveurs.size())) throw ErreurES("positionnement", NomFichierBlocs, EINVAL);
  if (Numero == static_cast<int>(F.serveurs.size())) {
    F.serveurs.emplace_back();
    F.bornes.emplace_back();
    F.nbRecords = Numero + 1;
  }
  TServeurMemoire& s = F.serveurs[static_cast<size_t>(Numero)];
  TSynchroBloc* sy = SynchroDe(B);
  const TSynchroBloc& tenu = Tenu(sy, Numero, s);  // what the server holds already of B
  bool change = false;
  // A count that is not the server's is a change, told or not.
  const size_t nbCles = s.cles.size();
  if (tenu.cles && tenu.cleInseree != 0 && B.NbCles == static_cast<int>(nbCles) + 1 &&
      tenu.cleInseree <= B.NbCles) {
    s.cles.inserer(static_cast<size_t>(tenu.cleInseree - 1), B.Cles[tenu.cleInseree]);
    change = true;
  } else if (!tenu.cles || B.NbCles != static_cast<int>(nbCles)) {
    s.cles.assign(B.Cles.Donnees(), B.Cles.Donnees() + std::max(B.NbCles, 0));
    change = true;
  }
  const auto nbIntervalles = static_cast<size_t>(std::max(B.NbIntervalles, 0));
  // Interval 1 is compared whatever the buffer was told: it is read for
  // every key, and compared in a few bytes.
  if (nbIntervalles >= 1 && !s.intervalles.empty() && !MemeIntervalle(s.intervalles[0], B.intervalle[1])) {
    ChangerPremier(F.index, s, Numero, s.intervalles[0], B.intervalle[1]);
    s.intervalles[0] = B.intervalle[1];
    NoterBornesMemoire(F, Numero);
    change = true;
  }
  // Interval 1 is now the server's, unless the list is empty on one side.
  const int depuis = std::max(tenu.intervalles, 1) + 1;
  const bool premierTenu = nbIntervalles >= 1 && !s.intervalles.empty();
  if (!premierTenu || nbIntervalles != s.intervalles.size() || static_cast<size_t>(depuis - 1) < nbIntervalles) {
    ChangerIntervalles(F, Numero, premierTenu ? depuis : 1, B.intervalle.Donnees(), nbIntervalles);
    change = true;
  }
  const bool arbreTenu =
      tenu.arbre && (tenu.editions.empty() ? B.Arbre.NbNoeuds == s.NbNoeuds() : Editer(s, B, tenu.editions));
  if (!arbreTenu) {
    s.noeuds.assign(B.Arbre.Noeuds.Donnees(), B.Arbre.Noeuds.Donnees() + std::max(B.Arbre.NbNoeuds, 0));
    s.trou = s.noeuds.size();
    s.tailleTrou = 0;
    change = true;
  }
  change = change || !tenu.editions.empty();
  if (change) s.version = ++Etat.DerniereVersionBloc;
  if (sy != nullptr) Synchroniser(*sy, Numero, s.version, static_cast<int>(nbIntervalles));
}

}  // namespace

void LireBloc(int Numero, TBloc& B) {
  TFichierBlocs& F = Etat.FichierBlocs;
  VerifierOuvert();
  if (Numero < 0) throw ErreurES("positionnement", NomFichierBlocs, EINVAL);
  if (F.enMemoire) return LireEnMemoire(F, Numero, B);
  // The number is checked against the count before the copy grows to it.
  if (Numero >= F.nbRecords) throw ErreurES("lecture", NomFichierBlocs, CauseTronque);
  TCopieBloc& c = CopieDe(Numero);
  if (!c.charge) {
    // Bytes from the disk are checked once, as they enter the copy; the
    // copy, kept equal to what the program wrote, needs no check on a hit.
    uint8_t record[disque::TailleBloc];
    LireOctets(F.fd, disque::OffsetRecord(Numero), record, sizeof record);
    const std::string defaut = DefautEnregistrement(record, F.nbRecords);
    if (!defaut.empty())
      throw ErreurES("lecture", NomFichierBlocs, CauseEndommage,
                     "enregistrement " + std::to_string(Numero) + ", " + defaut);
    TBloc lu;
    DecoderBloc(record, lu);
    std::memset(c.tete, 0, sizeof c.tete);
    EncoderEntete(lu, c.tete);
    c.noeuds.assign(&lu.Arbre.Noeuds[1], &lu.Arbre.Noeuds[1] + lu.Arbre.NbNoeuds);
    c.charge = true;
    c.version = ++Etat.DerniereVersionBloc;
    NoterBornes(Numero);
  }
  RestituerCopie(c, B);
}

void EcrireBloc(int Numero, const TBloc& B) {
  TFichierBlocs& F = Etat.FichierBlocs;
  if (F.enMemoire) {
    if (Numero < 0) throw ErreurES("positionnement", NomFichierBlocs, EINVAL);
    return EcrireEnMemoire(F, Numero, B);
  }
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
    c.charge = false;
    NoterBornes(Numero);
    TRecordTenu* tenu = Numero == F.nbRecords ? PlaceTenue(F, Numero) : Tenu(F, base);
    if (tenu != nullptr) {
      TenirEnEntier(*tenu, B, n, tete);
    } else {
      EcrireOctets(F.fd, base, EncoderDansTampon(F, B, n), disque::TailleBloc);
    }
    if (Numero == F.nbRecords) F.nbRecords = Numero + 1;
  } else {
    // An existing record: the changed head, the nodes from the first one
    // that differs, and the count when it changed.
    const bool teteChangee = std::memcmp(tete, c.tete, sizeof tete) != 0;
    const int ancien = static_cast<int>(c.noeuds.size());
    const int premier = 1 + PremierNoeudDifferent(&B.Arbre.Noeuds[1], c.noeuds.data(), std::min(n, ancien));
    const bool noeudsChanges = premier <= n;
    if (TRecordTenu* r = Tenu(F, base)) {
      // Held: the changed bytes go in place, and the nodes before the
      // first changed one, the same, are left as they are.
      if (noeudsChanges && r->octets.size() < disque::OffsetNoeud(n + 1)) r->octets.resize(disque::OffsetNoeud(n + 1));
      if (teteChangee) std::memcpy(r->octets.data(), tete, sizeof tete);
      if (noeudsChanges) PoserNoeuds(r->octets.data() + disque::OffsetNoeud(premier), &B.Arbre.Noeuds[premier], n - premier + 1);
      if (n != ancien) PoserEntier(r->compte, B.Arbre.NbNoeuds);
      std::memcpy(c.tete, tete, sizeof tete);
      c.noeuds.resize(static_cast<size_t>(n));
      if (noeudsChanges)
        std::memcpy(c.noeuds.data() + (premier - 1), &B.Arbre.Noeuds[premier], static_cast<size_t>(n - premier + 1) * sizeof(TNoeud));
      c.version = ++Etat.DerniereVersionBloc;
      // The bounds come from the head, the same when it is.
      if (teteChangee) NoterBornes(Numero);
      return;
    }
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
      PoserNoeuds(zone + disque::OffsetNoeud(depuis), &B.Arbre.Noeuds[depuis], n - depuis + 1);
    const size_t fin = noeudsChanges ? disque::OffsetNoeud(n + 1) : disque::OffsetNoeuds;
    if (fin > debut) Envoyer(F, base + static_cast<int64_t>(debut), zone + debut, fin - debut);
    if (n != ancien) {
      uint8_t compte[4];
      PoserEntier(compte, B.Arbre.NbNoeuds);
      Envoyer(F, base + static_cast<int64_t>(disque::OffsetNbNoeuds), compte, 4);
    }
  }
  std::memcpy(c.tete, tete, sizeof tete);
  c.noeuds.assign(&B.Arbre.Noeuds[1], &B.Arbre.Noeuds[1] + n);
  c.charge = true;
  c.version = ++Etat.DerniereVersionBloc;
  NoterBornes(Numero);
}

int IntervalleEnCopie(int Numero, std::string_view Cle) {
  using namespace disque;
  const TFichierBlocs& F = Etat.FichierBlocs;
  if (F.enMemoire) {
    if (Numero < 0 || static_cast<size_t>(Numero) >= F.serveurs.size()) return -1;
    const auto& I = F.serveurs[static_cast<size_t>(Numero)].intervalles;
    int trouve = 0;
    for (size_t k = 0; k < I.size(); ++k)
      if (DansIntervalle(I[k], Cle)) trouve = static_cast<int>(k) + 1;
    return trouve;
  }
  if (F.fd < 0 || Numero < 0 || Numero >= F.nbRecords || static_cast<size_t>(Numero) >= F.copie.size()) return -1;
  const TCopieBloc& c = F.copie[static_cast<size_t>(Numero)];
  if (!c.charge) return -1;
  auto borne = [&](size_t offset) { return BorneDeTete(c.tete, offset); };
  // a < b byte by byte, a proper prefix first, as string_view compares;
  // written out because a multicast asks hundreds of servers and most
  // comparisons end at the first byte.
  auto inferieur = [](std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
      const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  };
  const int32_t nb = LireEntier(c.tete + OffsetNbIntervalles);
  int trouve = 0;
  for (int k = 1; k <= nb && k <= MaxIntervalles; ++k)
    if (inferieur(borne(OffsetIntervalle(k)), Cle) && !inferieur(borne(OffsetIntervalle(k) + TailleCle), Cle))
      trouve = k;
  return trouve;
}

uint64_t BorneComparable(std::string_view S) {
  // Two strings first differ at a byte below both lengths, where the
  // numbers differ too; or one is a prefix of the other, and then the
  // zeros after it are below or equal to the other's bytes, the lengths
  // deciding when all of those are zeros as well.
  uint64_t v = 0;
  for (size_t k = 0; k < static_cast<size_t>(LongueurCle); ++k)
    v = (v << 8) | (k < S.size() ? static_cast<unsigned char>(S[k]) : 0u);
  return (v << 8) | S.size();
}

namespace {

// The first of servers debut..fin whose interval b[s] may hold the key
// number k (inf < k <= sup); fin + 1 when none does. Most servers do not:
// they are passed a group at a time, with no branch inside the group (a
// loop the compiler may run in vector registers where the machine has
// them), and the group that holds one is looked at server by server.
int PremierPossible(const TBornesCopie* b, int debut, int fin, uint64_t k) {
  constexpr int Groupe = 8;
  int s = debut;
  for (; s + Groupe - 1 <= fin; s += Groupe) {
    bool possible = false;
    for (int j = 0; j < Groupe; ++j) possible |= (b[s + j].inf < k) & (k <= b[s + j].sup);
    if (possible) break;
  }
  while (s <= fin && !(b[s].inf < k && k <= b[s].sup)) ++s;
  return s;
}

}  // namespace

int ServeurPossible(int Depuis, int Dernier, std::string_view Cle) {
  if (Cle.empty() || Cle.size() > static_cast<size_t>(LongueurCle)) return Depuis;
  const TFichierBlocs& F = Etat.FichierBlocs;
  if (F.fd < 0 && !F.enMemoire) return Depuis;
  const uint64_t k = BorneComparable(Cle);
  // Beyond the records of the file or of the copy, IntervalleEnCopie
  // answers -1: the scan stops there.
  const int fin = std::min({Dernier, F.nbRecords - 1, static_cast<int>(F.bornes.size()) - 1});
  if (Depuis < 0) return Depuis;
  if (F.enMemoire && !F.cheminSimple && F.index.chevauchements == 0) {
    // Intervals that do not overlap: the one whose upper bound is the
    // first not below the key is the only one that may hold it.
    const auto it = F.index.nombre.lower_bound(TIndexIntervalles::TPlace{k, INT_MIN, 0});
    if (it == F.index.nombre.end() || !(it->first.inf < k)) return fin + 1;
    const int s = it->first.serveur;
    return s >= Depuis && s <= fin ? s : fin + 1;
  }
  return PremierPossible(F.bornes.data(), Depuis, fin, k);
}

void OuvrirSessionBlocs() {
  TFichierBlocs& F = Etat.FichierBlocs;
  VerifierOuvert();
  if (F.enMemoire) return;
  Verser(F);
  F.copie.clear();
  F.bornes.clear();
  struct stat st {};
  if (fstat(F.fd, &st) != 0) throw ErreurES("lecture", NomFichierBlocs, errno);
  const int64_t attendu = disque::OffsetRecord(Etat.DernierServeur + 1);
  if (st.st_size < attendu) throw ErreurES("lecture", NomFichierBlocs, CauseTronque);
  if (st.st_nlink == 0) {
    // The file was removed from the folder while open: its records are
    // still readable, but the loss is reported rather than hidden.
    throw ErreurES("lecture", NomFichierBlocs, ENOENT);
  }
}

}  // namespace balsorine
