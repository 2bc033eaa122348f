#pragma once

// One frame on its way from the loop to the window's thread. The loop puts the screen as it
// stands, with the parts changed since its last put; the thread takes it when the display can
// show another. A frame not yet taken is replaced by a newer one and their changed parts add
// up, so that a display slower than the loop (or stopped) is sent only the latest picture
// and the loop never waits for it.

#include <mutex>
#include <vector>

#include "platform/api.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"

namespace plat::ui::present {

class PLAT_API FrameSlot {
 public:
  // Any thread: the screen now, and the parts of it changed since the last put (all of it
  // when `whole`). True when the slot held no frame (the taker may be asleep).
  bool Put(const gfx::Image& screen, const std::vector<gfx::Rect>& changed, bool whole);
  // Any thread: brings `into` up to the frame put last and gives the parts to send again;
  // `whole` when all of it must be sent (a new size, or a put that said so). False when no
  // frame was put since the last take.
  bool Take(gfx::Image& into, std::vector<gfx::Rect>& changed, bool& whole);
  bool pending() const;

 private:
  mutable std::mutex mutex_;
  gfx::Image image_;
  gfx::AreaParts changed_;
  bool whole_ = false;
  bool pending_ = false;
};

}  // namespace plat::ui::present
