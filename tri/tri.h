// SPDX-License-Identifier: GPL-3.0-or-later
// External merge sort of the key data file "d_fdon1.pas": runs of at most
// 800 lines sorted in memory (a stable sort) and written to "Fichier1".."Fichier5",
// merged into "res.pas", which then replaces the data file.
//
// Lines "client blank key" are sorted as "key blank client": by key, a key
// before its extensions, then by client. Ascending for OrdreInsertion
// InsertionsCroissantes, descending otherwise.
//
// Every file operation is checked and a failure throws ErreurES; the data
// file is left as it was until RemplacerFichier. A data file the sort cannot
// handle (more than 5 runs, that is more than 4000 lines, or a line that does
// not sort between "_" and "|") is refused with ErreurTri before any file is
// written.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/etat.h"
#include "engine/etat_tri.h"
#include "engine/fichier_texte.h"
#include "engine/types.h"

namespace balsorine {

constexpr int MaxLignesTri = TailleMonotonie * MaxMonotonies;

// Head of an exhausted run. A sort line always holds a blank, so it never
// equals the mark.
inline constexpr const char* FinMonotonie = "_";

// A data file the sort does not handle; the message says why, in French.
class ErreurTri : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The sort's own state (engine/etat_tri.h), held by Etat.
inline TEtatTri& EtatTri = Etat.Tri;

// Called once per line written by the merge (the dialog's bar listens).
using ProgressionTri = std::function<void()>;

void TrierFichier(const ProgressionTri& avancer = {});
void CreerMonotonies();
void FusionnerMonotonies(const ProgressionTri& avancer = {});
void RemplacerFichier();

// Path of run file k (1..5).
std::filesystem::path CheminMonotonie(int k);

// "client blank key" -> "key blank client": the text before the first blank
// and the text after it change places. The line holds a blank.
std::string LigneDeTri(std::string_view ligne);
// The reverse: "key blank client" -> "client blank key".
std::string LigneDeDonnees(std::string_view ligneDeTri);

// The merge's steps, on runs 1..NbMonotonies and their heads. With no run,
// or more than 5, the run files are neither opened nor closed, every head
// counts as exhausted and no index is found.
void OuvrirMonotonies();
void FermerMonotonies();
// Next line of run i into Tetes[i], or FinMonotonie at the end of the run.
void LireSuivant(int i);
// Run whose head is the smallest one below "|" (the largest one above "_")
// that is not exhausted; among equal heads the lowest run number. 0 when
// there is none.
int IndiceMin();
int IndiceMax();
bool ToutesEpuisees();

}  // namespace balsorine
