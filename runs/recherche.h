// SPDX-License-Identifier: GPL-3.0-or-later
// The search run: every client 1..NbClients searches every key of the data
// file through InsererCle; per client, the average access count and the
// corrections of its image.
#pragma once

namespace balsorine {

void Verifier();
void Rechercher(int Client);

}  // namespace balsorine
