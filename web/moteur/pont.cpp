// SPDX-License-Identifier: GPL-3.0-or-later
// The one function the WebAssembly module exports: a JSON request in, its
// JSON answer out (web/API.md). The progress of a run goes to the
// progression function the page gave the module's factory, when it gave
// one.
#include <emscripten.h>

#include <string>

#include "web/moteur/demandes.h"

namespace {

// clang-format off
EM_JS(void, AppelerProgression, (const char* genre, int fait, int total), {
  if (Module["progression"]) Module["progression"](UTF8ToString(genre), fait, total);
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* balsorine_appeler(const char* demande) {
  static bool demarre = false;
  if (!demarre) {
    balsorine::web::Demarrer(AppelerProgression);
    demarre = true;
  }
  // Kept until the next call: the caller copies it.
  static std::string reponse;
  reponse = balsorine::web::Repondre(demande ? demande : "");
  return reponse.c_str();
}
