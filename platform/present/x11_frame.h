#pragma once

// Inside libplatform only: the window's picture on an X display through shared memory,
// sent without waiting for the server. SDL's own window surface waits for the server after
// every update, so a server that stops answering (stopped, hung) would hold the window's
// thread until it answers again, and the events with it; here an update is sent and its
// completion comes later as an event, and until it has come the picture is not touched and
// nothing more is sent.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/ui_types.h"

struct SDL_Window;
struct SDL_SysWMmsg;

namespace plat::ui::present {

struct FramePart {
  int x, y, w, h;
};

class X11Frame {
 public:
  // Null off X, or when the display offers no shared memory to this process (a remote
  // display) or draws in another pixel format: SDL's surface shows the window then.
  static std::unique_ptr<X11Frame> Open(SDL_Window* window);
  ~X11Frame();  // no display call once the display is lost or given up
  X11Frame(const X11Frame&) = delete;
  X11Frame& operator=(const X11Frame&) = delete;

  // Whether a picture of `size` may be drawn now: the server has taken the last one (a
  // completion already read is looked for, without waiting). Made anew when the size
  // changed; then `generation` changes and the whole picture must be drawn.
  bool Ready(Size size);
  std::uint32_t* pixels() const;
  int pitch() const;
  int generation() const { return generation_; }
  // Sends the parts of the picture drawn since Ready; their completion is awaited.
  void Put(const std::vector<FramePart>& parts);
  // A display event SDL passed on: true when it was the completion of the last Put.
  bool Completed(const SDL_SysWMmsg* msg);

 private:
  struct X;
  X11Frame() = default;
  bool Make(Size size);
  void Free();
  bool TakeCompletion();

  std::unique_ptr<X> x_;
  bool busy_ = false;
  int generation_ = 0;
};

}  // namespace plat::ui::present
