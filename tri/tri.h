// External merge sort of the key data file "d_fdon1.pas": runs of at most
// 800 lines sorted in memory (exchange sort) and written to "Fichier1".."Fichier5",
// merged into "res.pas", which then replaces the data file.
//
// Lines "client blank key" are sorted as "key blank client": by key, a key
// before its extensions, then by client. Ascending for OrdreInsertion 1,
// descending otherwise.
#pragma once

#include <functional>
#include <string>

namespace balsorine {

constexpr int TailleMonotonie = 800;
constexpr int MaxMonotonies = 5;

// Called once per line written by the merge (the dialog's bar listens).
using ProgressionTri = std::function<void()>;

void TrierFichier(const ProgressionTri& avancer = {});
void CreerMonotonies();
void FusionnerMonotonies(const ProgressionTri& avancer = {});
void RemplacerFichier();

// Number of run files written by the last sort.
int NbMonotonies();

}  // namespace balsorine
