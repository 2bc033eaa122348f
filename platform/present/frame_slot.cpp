/*
 * Keeps one copy of the screen under a mutex, between the putting and the taking thread. Put
 * copies in the changed parts and lists them; Take copies the listed parts out and empties the
 * list. A full copy stands in for the parts when sizes differ or the whole screen is marked.
 */
#include "platform/present/frame_slot.h"

#include <algorithm>

namespace plat::ui::present {
namespace {

void CopyPart(const gfx::Image& from, gfx::Image& to, const gfx::Rect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    std::copy_n(from.Row(y) + r.left, r.Width(), to.RowUnmarked(y) + r.left);
}

}  // namespace

bool FrameSlot::Put(const gfx::Image& screen, const std::vector<gfx::Rect>& changed, bool whole) {
  std::lock_guard lock(mutex_);
  const bool was_empty = !pending_;
  pending_ = true;
  if (whole || image_.size() != screen.size()) {
    image_ = screen;
    whole_ = true;
    changed_.Clear();
    return was_empty;
  }
  for (const gfx::Rect& c : changed) {
    const gfx::Rect r = c.Intersect(screen.bounds());
    if (r.Empty()) continue;
    CopyPart(screen, image_, r);
    // After a whole put the list stays empty, as Take copies everything anyway; the part itself
    // still had to reach image_.
    if (!whole_) changed_.Add(r);
  }
  return was_empty;
}

bool FrameSlot::Take(gfx::Image& into, std::vector<gfx::Rect>& changed, bool& whole) {
  std::lock_guard lock(mutex_);
  changed.clear();
  if (!pending_) return false;
  whole = whole_ || into.size() != image_.size();
  if (whole) {
    into = image_;
  } else {
    changed = changed_.Parts(image_.bounds());
    for (const gfx::Rect& r : changed) CopyPart(image_, into, r);
  }
  changed_.Clear();
  whole_ = false;
  pending_ = false;
  return true;
}

bool FrameSlot::pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

}  // namespace plat::ui::present
