// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the tests of failing files: the files of a folder compared
// with those of a run that did not fail, a folder that cannot be written, a
// small file system that fills up, and a limit on the size of files.
//
// Mounts are made in a mount namespace of the test program's own, so that
// they go away with it whatever happens; a machine that refuses them makes
// the tests that need them skip.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "engine/fichier_blocs.h"

namespace balsorine::test {

// Every entry of a folder: a file and its bytes, or a folder.
struct Entree {
  bool dossier = false;
  std::string octets;
  bool operator==(const Entree&) const = default;
};
using Fichiers = std::map<std::string, Entree>;

inline Fichiers LireDossier(const std::filesystem::path& d) {
  Fichiers m;
  for (const auto& e : std::filesystem::directory_iterator(d)) {
    Entree& x = m[e.path().filename().string()];
    x.dossier = e.is_directory();
    if (!x.dossier) {
      std::ifstream f(e.path(), std::ios::binary);
      std::ostringstream s;
      s << f.rdbuf();
      x.octets = s.str();
    }
  }
  return m;
}

// After a failed command: the folder holds the files of the reference (the
// same command where nothing failed), byte for byte, and nothing else; but
// the files left aside (the failing one), and the files the command had
// begun to write before it failed, which hold a beginning of the
// reference's file.
inline void ComparerAuReference(const Fichiers& reference, const Fichiers& apres, const std::set<std::string>& ecartes,
                                const std::set<std::string>& commences = {}) {
  std::set<std::string> noms;
  for (const auto& [n, e] : reference) noms.insert(n);
  for (const auto& [n, e] : apres) noms.insert(n);
  for (const std::string& n : noms) {
    if (ecartes.count(n)) continue;
    SCOPED_TRACE(n);
    const auto r = reference.find(n), a = apres.find(n);
    if (r == reference.end() || a == apres.end()) {
      ADD_FAILURE() << (r == reference.end() ? "fichier en trop" : "fichier disparu");
      continue;
    }
    EXPECT_EQ(a->second.dossier, r->second.dossier);
    const std::string& ref = r->second.octets;
    const std::string& lu = a->second.octets;
    if (commences.count(n)) {
      EXPECT_TRUE(lu.size() <= ref.size() && ref.compare(0, lu.size(), lu) == 0)
          << lu.size() << " octets qui ne commencent pas les " << ref.size() << " de la référence";
    } else {
      size_t k = 0;
      while (k < lu.size() && k < ref.size() && lu[k] == ref[k]) ++k;
      EXPECT_TRUE(lu == ref) << lu.size() << " octets au lieu des " << ref.size()
                             << " de la référence, le premier qui diffère à " << k;
    }
  }
}

// The block file by what its records mean: the bytes that do not count
// (characters beyond a key's length, entries beyond the counts, the unused
// fields of a node) set to zero. Within one program they keep what the
// buffers held before, so two runs of the same keys may differ there.
inline std::string BlocsSignificatifs(const std::string& octets) {
  std::string r;
  size_t debut = 0;
  for (; debut + disque::TailleBloc <= octets.size(); debut += disque::TailleBloc) {
    const auto* record = reinterpret_cast<const uint8_t*>(octets.data() + debut);
    TBloc B;
    if (!DecoderBloc(record, B)) {
      r.append(octets, debut, disque::TailleBloc);
      continue;
    }
    auto nettoyer = [](TCle& c) {
      for (int i = c.Longueur; i < LongueurCle; ++i) c.Car[i] = 0;
    };
    for (int k = 1; k <= B.NbCles; ++k) nettoyer(B.Cles[k]);
    for (int k = 1; k <= B.NbIntervalles; ++k) {
      nettoyer(B.intervalle[k].inf);
      nettoyer(B.intervalle[k].sup);
    }
    for (int i = 1; i <= B.Arbre.NbNoeuds; ++i) {
      TNoeud& n = B.Arbre.Noeuds[i];
      n = n.EstFeuille() ? NoeudFeuille(n.Adresse) : NoeudDigit(n.Digit);
    }
    uint8_t propre[disque::TailleBloc];
    EncoderBloc(B, propre);
    r.append(reinterpret_cast<const char*>(propre), sizeof propre);
  }
  r.append(octets, debut, std::string::npos);
  return r;
}

// The files of a folder, the block file by what it means.
inline Fichiers LireDossierSelonLeSens(const std::filesystem::path& d) {
  Fichiers f = LireDossier(d);
  const auto b = f.find("fichier.pas");
  if (b != f.end() && !b->second.dossier) b->second.octets = BlocsSignificatifs(b->second.octets);
  return f;
}

// The test program in a mount namespace of its own (once); false when the
// machine does not allow it.
inline bool EspaceDeMontagePrive() {
  static const bool fait = [] {
    if (::geteuid() != 0) return false;
    if (::unshare(CLONE_NEWNS) != 0) return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return fait;
}

// A mount on an existing folder, taken away at the end of the scope.
class Montage {
 public:
  Montage(const Montage&) = delete;
  Montage& operator=(const Montage&) = delete;
  ~Montage() {
    if (fait_) ::umount2(lieu_.c_str(), MNT_DETACH);
  }
  bool Fait() const { return fait_; }
  const std::filesystem::path& Lieu() const { return lieu_; }

  // A file system of that many bytes at the folder.
  static Montage Tmpfs(const std::filesystem::path& lieu, long octets) {
    Montage m(lieu);
    const std::string options = "size=" + std::to_string(octets);
    m.fait_ = EspaceDeMontagePrive() && ::mount("tmpfs", lieu.c_str(), "tmpfs", 0, options.c_str()) == 0;
    return m;
  }
  // The folder seen again at its place, read-only: what was in it stays
  // readable, and files already open stay open as they were.
  static Montage LectureSeule(const std::filesystem::path& lieu) {
    Montage m(lieu);
    if (!EspaceDeMontagePrive() || ::mount(lieu.c_str(), lieu.c_str(), nullptr, MS_BIND, nullptr) != 0) return m;
    m.fait_ = true;
    if (::mount(nullptr, lieu.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      ::umount2(lieu.c_str(), MNT_DETACH);
      m.fait_ = false;
    }
    return m;
  }
  Montage(Montage&& o) noexcept : lieu_(std::move(o.lieu_)), fait_(std::exchange(o.fait_, false)) {}

 private:
  explicit Montage(std::filesystem::path lieu) : lieu_(std::move(lieu)) {}
  std::filesystem::path lieu_;
  bool fait_ = false;
};

// Fills the file system of the folder: a file that takes all the room left.
inline void Remplir(const std::filesystem::path& fichier) {
  std::FILE* f = std::fopen(fichier.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::setvbuf(f, nullptr, _IONBF, 0);
  const std::string bloc(4096, 'x');
  while (std::fwrite(bloc.data(), 1, bloc.size(), f) == bloc.size()) {
  }
  std::fclose(f);
}

// A limit on the size of the files this process writes, for the scope:
// writes past it fail with EFBIG (the signal that would end the process is
// ignored meanwhile).
class LimiteTailleFichiers {
 public:
  explicit LimiteTailleFichiers(rlim_t octets) {
    ::getrlimit(RLIMIT_FSIZE, &ancienne_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &ancienSignal_);
    rlimit r = ancienne_;
    r.rlim_cur = octets;
    ::setrlimit(RLIMIT_FSIZE, &r);
  }
  ~LimiteTailleFichiers() {
    ::setrlimit(RLIMIT_FSIZE, &ancienne_);
    ::sigaction(SIGXFSZ, &ancienSignal_, nullptr);
  }
  LimiteTailleFichiers(const LimiteTailleFichiers&) = delete;
  LimiteTailleFichiers& operator=(const LimiteTailleFichiers&) = delete;

 private:
  rlimit ancienne_{};
  struct sigaction ancienSignal_ {};
};

}  // namespace balsorine::test
