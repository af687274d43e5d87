// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar of the long commands (experience, etude) on standard
// error, drawn only on a terminal:
//
//   [##########....................] 120/360 cellules, écoulé 0:04, reste ~0:08
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace balsorine::console {

// A duration in seconds as m:ss, or h:mm:ss from an hour.
std::string Duree(double secondes);

class BarreProgression {
 public:
  // total: the steps of the whole command; unite: what a step is ("clés");
  // intervalle: the least time between two drawings (the last step is
  // always drawn).
  BarreProgression(int64_t total, const char* unite, bool active,
                   std::chrono::milliseconds intervalle = std::chrono::milliseconds(0));
  BarreProgression(const BarreProgression&) = delete;
  BarreProgression& operator=(const BarreProgression&) = delete;
  // A bar still shown has its line ended, so that what follows starts on a
  // line of its own.
  ~BarreProgression();

  void Dessiner(int64_t faites);
  // Takes the bar off its line (before other lines are written there).
  void Effacer();
  // Draws the last state and ends its line.
  void Finir(int64_t faites);

 private:
  using Horloge = std::chrono::steady_clock;
  int64_t total_;
  const char* unite_;
  bool active_;
  std::chrono::milliseconds intervalle_;
  Horloge::time_point debut_, dernier_{};
  bool visible_ = false;
};

}  // namespace balsorine::console
