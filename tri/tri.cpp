#include "tri/tri.h"

#include <stdexcept>

namespace balsorine {

void TrierFichier(const ProgressionTri&) { throw std::logic_error("tri à venir"); }
int NbMonotonies() { return 0; }

}  // namespace balsorine
