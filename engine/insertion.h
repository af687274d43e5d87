// SPDX-License-Identifier: GPL-3.0-or-later
// Insertion of a key by a client: the one entry point of every run. A key
// already present is only reported and counted (a search is an insertion of
// a present key); otherwise it enters the bucket, splits a full server, or
// gets a new server for a range that its server keeps without keys.
#pragma once

#include <string_view>

namespace balsorine {

void InsererCle(int Client, std::string_view Cle);

// The servers' intervals cover the keys made of the letters 'a'..'z'; a key
// with any other character could fall outside every interval or put marks
// into the tries. Such a key (the empty one included) is refused with
// ErreurCle before anything is changed.
void ControlerCle(std::string_view Cle);

}  // namespace balsorine
