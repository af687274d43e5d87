// Insertion of a key by a client: the one entry point of every run. A key
// already present is only reported and counted (a search is an insertion of
// a present key); otherwise it enters the bucket, splits a full server, or
// gets a new server for a range that its server keeps without keys.
#pragma once

#include <string_view>

namespace balsorine {

void InsererCle(int Client, std::string_view Cle);

}  // namespace balsorine
