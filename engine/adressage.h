// SPDX-License-Identifier: GPL-3.0-or-later
// The client side of every key access: walk the client's image, go to the
// server it names, correct the image (Algorithm A) while that server does
// not hold the key, and fall back to a multicast on a Nil leaf or an
// impasse (followed by Algorithm B when the key is in the found bucket).
//
// On return Etat.Bloc holds server Serveur, and NumIntervalle is the index
// of its interval that holds the key (1: the bucket's range).
#pragma once

#include <string>
#include <string_view>

namespace balsorine {

void AppliquerClient(int Client, std::string_view Cle, int& IndD, int& IndM, int& Serveur, int& NumIntervalle,
                     std::string& CheminInf);

}  // namespace balsorine
