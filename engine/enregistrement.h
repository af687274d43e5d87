// SPDX-License-Identifier: GPL-3.0-or-later
// A server's record in the block file, as bytes: its layout, its encoding
// and decoding, and the checks that a record read from the disk passes
// before the engine uses it.
//
// Record layout (all integers signed 32-bit little-endian):
//
//   offset  size   field
//   0       32     Cles[1..4], 8 bytes each: length byte (0..7), 7 characters
//   32      4      NbCles
//   36      4      NbIntervalles
//   40      160    intervalle[1..10], 16 bytes each: inf (8, as a key), sup (8)
//   200     16000  Arbre.Noeuds[1..2000], 8 bytes each: Feuille (byte),
//                  Digit (byte), 2 unused bytes, Adresse (int32)
//   16200   4      Arbre.NbNoeuds
//
// Entries beyond NbCles, NbIntervalles and NbNoeuds, the characters beyond a
// key's length and the unused node bytes are not meaningful: a record is
// written in full (zeros there) when it is appended; a later write of it
// sends only the meaningful bytes that differ from what the file holds (the
// head, bytes 0..199, and the nodes from the first changed one, then the
// count). docs/formats.md has a worked example.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/types.h"

namespace balsorine {

namespace disque {
constexpr size_t TailleCle = 8;
constexpr size_t TailleIntervalle = 2 * TailleCle;
constexpr size_t TailleNoeud = 8;
constexpr size_t OffsetCles = 0;
constexpr size_t OffsetNbCles = OffsetCles + CapaciteCase * TailleCle;
constexpr size_t OffsetNbIntervalles = OffsetNbCles + 4;
constexpr size_t OffsetIntervalles = OffsetNbIntervalles + 4;
constexpr size_t OffsetNoeuds = OffsetIntervalles + MaxIntervalles * TailleIntervalle;
constexpr size_t OffsetNbNoeuds = OffsetNoeuds + MaxNoeuds * TailleNoeud;
constexpr size_t TailleBloc = OffsetNbNoeuds + 4;

static_assert(OffsetNbCles == 32);
static_assert(OffsetNbIntervalles == 36);
static_assert(OffsetIntervalles == 40);
static_assert(OffsetNoeuds == 200);
static_assert(OffsetNbNoeuds == 16200);
static_assert(TailleBloc == 16204);

constexpr size_t OffsetNoeud(int i) { return OffsetNoeuds + static_cast<size_t>(i - 1) * TailleNoeud; }
constexpr size_t OffsetIntervalle(int k) { return OffsetIntervalles + static_cast<size_t>(k - 1) * TailleIntervalle; }
constexpr size_t OffsetCle(int k) { return OffsetCles + static_cast<size_t>(k - 1) * TailleCle; }
constexpr int64_t OffsetRecord(int numero) { return static_cast<int64_t>(numero) * static_cast<int64_t>(TailleBloc); }

// Little-endian 32-bit integers, and the pieces of a record. Inline: a
// write of a server's trie encodes up to 2000 nodes, and the compiler then
// stores each one in a single move.
inline void PoserEntier(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}
inline int32_t LireEntier(const uint8_t* p) {
  const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(u);
}
inline void PoserNoeud(uint8_t* p, const TNoeud& n) {
  p[0] = n.Feuille;
  p[1] = static_cast<uint8_t>(n.Digit);
  p[2] = 0;
  p[3] = 0;
  PoserEntier(p + 4, n.Adresse);
}
// PoserNoeud of nombre nodes, one after the other. On a little-endian
// machine a node in memory is its 8 bytes in the record but for the two
// between the digit and the address, which are cleared: each node is one
// word copied and masked, a loop the compiler may run on whole vectors.
inline void PoserNoeuds(uint8_t* p, const TNoeud* noeuds, int nombre) {
  if constexpr (std::endian::native == std::endian::little && sizeof(TNoeud) == TailleNoeud &&
                offsetof(TNoeud, Digit) == 1 && offsetof(TNoeud, Adresse) == 4) {
    constexpr uint64_t Masque = 0xFFFFFFFF0000FFFFu;
    for (int i = 0; i < nombre; ++i) {
      uint64_t mot;
      std::memcpy(&mot, noeuds + i, sizeof mot);
      mot &= Masque;
      std::memcpy(p + static_cast<size_t>(i) * TailleNoeud, &mot, sizeof mot);
    }
  } else {
    for (int i = 0; i < nombre; ++i) PoserNoeud(p + static_cast<size_t>(i) * TailleNoeud, noeuds[i]);
  }
}
// The meaningful head of a record: keys, counts and intervals (bytes
// 0..199); decoding it is false when a count is out of its range.
void EncoderEntete(const TBloc& B, uint8_t* record);
bool DecoderEntete(const uint8_t* record, TBloc& B);
}  // namespace disque

// Encodes the whole record of B (zeros where nothing is meaningful).
void EncoderBloc(const TBloc& B, uint8_t* record);
// Decodes a record into B; only the meaningful entries of B are set.
// False when a count is out of its range (a damaged record).
bool DecoderBloc(const uint8_t* record, TBloc& B);

// What is wrong with a record read from the disk, for a file of nbServeurs
// records; empty when the record is sound. A sound record has its counts
// in range (NbCles 0..4, NbIntervalles 1..10, NbNoeuds 2..2000), bucket
// keys of 1 to 7 letters 'a'..'z' in strictly ascending order, bound
// lengths 0..7, node kinds 0 or 1, leaf addresses -1..nbServeurs - 1,
// and a trie in compact preorder form: every leaf closes an open digit,
// paths of at most 10 digits, leaf bounds strictly increasing, the last leaf
// closing the last digit with the bound "||".
std::string DefautEnregistrement(const uint8_t* record, int nbServeurs);

}  // namespace balsorine
