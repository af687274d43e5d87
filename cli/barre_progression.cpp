// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/barre_progression.h"

#include <cstdio>

namespace balsorine::console {

// Draws a one-line progress bar on stderr, redrawn in place, with the elapsed time and an estimate
// of what remains. Time counts from construction, and visible_ records whether an unfinished bar
// is on the line: Dessiner sets it, Effacer and Finir clear it, and the destructor ends the line
// only if it is still set. With active false nothing is written. Durations are rounded to the
// nearest second before being split, so 59.5 gives 1:00.
std::string Duree(double secondes) {
  const long s = static_cast<long>(secondes + 0.5);
  char b[32];
  if (s >= 3600)
    std::snprintf(b, sizeof b, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(b, sizeof b, "%ld:%02ld", s / 60, s % 60);
  return b;
}

BarreProgression::BarreProgression(int64_t total, const char* unite, bool active, std::chrono::milliseconds intervalle)
    : total_(total), unite_(unite), active_(active), intervalle_(intervalle), debut_(Horloge::now()) {}

BarreProgression::~BarreProgression() {
  if (!visible_) return;
  std::fputs("\n", stderr);
  std::fflush(stderr);
}

void BarreProgression::Dessiner(int64_t faites) {
  if (!active_) return;
  const auto maintenant = Horloge::now();
  // Skips a redraw that comes too soon, except when no bar is shown or the last step is reached.
  if (visible_ && faites < total_ && maintenant - dernier_ < intervalle_) return;
  dernier_ = maintenant;
  const double ecoule = std::chrono::duration<double>(maintenant - debut_).count();
  constexpr int64_t largeur = 30;
  // Integer division rounds down: 120 of 360 fills 10 of the 30 places. A total of 0 gives a full
  // bar. faites must stay within 0..total_, or the count of dots below would go negative.
  const int64_t plein = total_ ? faites * largeur / total_ : largeur;
  std::string t = "\r\033[K[";
  t.append(static_cast<size_t>(plein), '#');
  t.append(static_cast<size_t>(largeur - plein), '.');
  t += "] " + std::to_string(faites) + "/" + std::to_string(total_) + " " + unite_ + ", écoulé " + Duree(ecoule);
  if (faites > 0 && faites < total_)
    t += ", reste ~" + Duree(ecoule / static_cast<double>(faites) * static_cast<double>(total_ - faites));
  std::fputs(t.c_str(), stderr);
  std::fflush(stderr);
  visible_ = true;
}

void BarreProgression::Effacer() {
  if (!active_ || !visible_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  // The next Dessiner then redraws at once, whatever the interval.
  visible_ = false;
}

void BarreProgression::Finir(int64_t faites) {
  if (!active_) return;
  Dessiner(faites);
  std::fputs("\n", stderr);
  std::fflush(stderr);
  visible_ = false;
}

}  // namespace balsorine::console
