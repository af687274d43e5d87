// SPDX-License-Identifier: GPL-3.0-or-later
// Work that a widget leaves until it is first shown (or its result asked
// for): a chart laid out, a list filled, a file read. Set again before it
// has run, the newer work replaces the older; done, it is dropped, so it
// runs at most once.
#ifndef BALSORINE_UI_TRAVAIL_DIFFERE_H
#define BALSORINE_UI_TRAVAIL_DIFFERE_H

#include <functional>
#include <utility>

namespace balsorine {

class TravailDiffere {
 public:
  // travail runs now when visible, else at the next Faire.
  void Differer(std::function<void()> travail, bool visible) {
    travail_ = std::move(travail);
    if (visible) Faire();
  }
  // Runs the pending work, if any. It is taken out first: the work may
  // call Oublier or Differer itself.
  void Faire() {
    if (!travail_) return;
    const std::function<void()> travail = std::move(travail_);
    travail_ = nullptr;
    travail();
  }
  void Oublier() { travail_ = nullptr; }
  bool EnAttente() const { return static_cast<bool>(travail_); }

 private:
  std::function<void()> travail_;
};

}  // namespace balsorine

#endif
