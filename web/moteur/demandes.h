// SPDX-License-Identifier: GPL-3.0-or-later
// The engine of the web edition, driven by JSON requests: one request in,
// one answer out, both UTF-8 JSON texts (web/API.md describes every
// request and answer). The page's worker sends them; nothing else of the
// simulator is seen from JavaScript.
//
// The engine runs in this one process as in the window: one state, the
// working folder in the module's memory file system, one run at a time
// (each request returns when its run has returned). After a fatal stop
// every run is refused with the stop's text until the module is loaded
// again.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace balsorine::web {

// The working folder in the module's memory file system.
inline constexpr const char* DossierTravail = "/travail";

// Progress of the key generation ("generation") and of the sort ("tri"):
// phase, lines done, lines in all.
using Progression = std::function<void(const char* genre, int fait, int total)>;

// Prepares the working folder (made when missing), the services of the
// runs and the event log; called once, before the first request.
void Demarrer(Progression progression, const char* dossier = DossierTravail);

// A fresh engine, as a module loaded again gives: the state, the log, the
// buttons, an empty working folder. (The page loads the module again
// instead; the tests start each case afresh with this.)
void Recommencer();

// The answer to one request.
std::string Repondre(std::string_view demande);

}  // namespace balsorine::web
