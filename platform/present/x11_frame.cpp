/*
 * Keeps one shared-memory XImage for a window and has the server copy parts of it to the screen.
 * Open checks the display and makes the first image; from then on the caller asks Ready, draws
 * through pixels and pitch, and calls Put. Put sets busy_, which falls again when the completion
 * event is handed to Completed or found by TakeCompletion. Once the display is lost, teardown
 * frees only this process's side.
 */
#include "platform/present/x11_frame.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>


#include "platform/present/x11_keys.h"

namespace plat::ui::present {

struct X11Frame::X {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  int completion = 0;  // the completion event's type
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  Size size;
};

namespace {
// Xlib gives an error handler no pointer of the caller's, so the outcome of the attach passes
// through this global.
bool g_attach_failed = false;
int AttachFailed(Display*, XErrorEvent*) {
  g_attach_failed = true;
  return 0;
}
}  // namespace

std::unique_ptr<X11Frame> X11Frame::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* d = info.info.x11.display;
  if (!XShmQueryExtension(d)) return nullptr;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(d, info.info.x11.window, &attributes)) return nullptr;
  const Visual* v = attributes.visual;
  // The picture is written as 0x00RRGGBB words, as the screen image holds it.
  if (!v || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF ||
      (attributes.depth != 24 && attributes.depth != 32) || ImageByteOrder(d) != LSBFirst)
    return nullptr;
  std::unique_ptr<X11Frame> f(new X11Frame);
  f->x_ = std::make_unique<X>();
  X& x = *f->x_;
  x.display = d;
  x.window = info.info.x11.window;
  x.visual = attributes.visual;
  x.depth = attributes.depth;
  x.completion = XShmGetEventBase(d) + ShmCompletion;
  x.gc = XCreateGC(d, x.window, 0, nullptr);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (!f->Make(Size{w, h})) return nullptr;
  // The completions come through SDL's event loop, which passes them on only so.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return f;
}

X11Frame::~X11Frame() {
  if (!x_) return;
  Free();
  if (x_->gc && !X11DisplayLost()) XFreeGC(x_->display, x_->gc);
}

bool X11Frame::Make(Size size) {
  X& x = *x_;
  if (size.width <= 0 || size.height <= 0) return false;
  x.image = XShmCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, nullptr, &x.shm,
                            static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
  if (!x.image) return false;
  if (x.image->bits_per_pixel != 32) {
    XDestroyImage(x.image);
    x.image = nullptr;
    return false;
  }
  // The segment is this user's alone (the server reads it as the display's own).
  x.shm.shmid = ::shmget(IPC_PRIVATE, static_cast<std::size_t>(x.image->bytes_per_line) * x.image->height,
                         IPC_CREAT | 0600);
  if (x.shm.shmid < 0) {
    XDestroyImage(x.image);
    x.image = nullptr;
    return false;
  }
  x.shm.shmaddr = static_cast<char*>(::shmat(x.shm.shmid, nullptr, 0));
  x.shm.readOnly = False;
  bool attached = x.shm.shmaddr != reinterpret_cast<char*>(-1);
  if (attached) {
    x.image->data = x.shm.shmaddr;
    // A display that cannot reach this memory (another machine's) refuses the attach.
    XSync(x.display, False);
    g_attach_failed = false;
    // The sync before this brought in the errors of earlier requests, which went to the previous
    // handler; the sync after the attach brings its refusal while this one is still installed.
    auto* previous = XSetErrorHandler(AttachFailed);
    XShmAttach(x.display, &x.shm);
    XSync(x.display, False);
    XSetErrorHandler(previous);
    attached = !g_attach_failed;
  }
  // Goes when both sides have let it go.
  ::shmctl(x.shm.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (x.shm.shmaddr != reinterpret_cast<char*>(-1)) ::shmdt(x.shm.shmaddr);
    // XDestroyImage would free the data along with the image, and this memory came from shmat, not
    // malloc.
    x.image->data = nullptr;
    XDestroyImage(x.image);
    x.image = nullptr;
    return false;
  }
  x.size = size;
  ++generation_;
  busy_ = false;
  return true;
}

void X11Frame::Free() {
  X& x = *x_;
  if (!x.image) return;
  if (!X11DisplayLost()) XShmDetach(x.display, &x.shm);
  ::shmdt(x.shm.shmaddr);
  x.image->data = nullptr;
  XDestroyImage(x.image);
  x.image = nullptr;
  busy_ = false;
}

bool X11Frame::TakeCompletion() {
  // Either still with Xlib, or already taken into SDL's queue by its last look.
  XEvent e;
  while (busy_ && XCheckTypedEvent(x_->display, x_->completion, &e)) busy_ = false;
  SDL_Event s;
  while (busy_ && SDL_PeepEvents(&s, 1, SDL_GETEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT) == 1) Completed(s.syswm.msg);
  return !busy_;
}

// The completion is settled before Free, as the server may still be reading the segment for the
// last Put. False can also mean that Make failed and no image is left, so pixels and pitch may be
// used only after true.
bool X11Frame::Ready(Size size) {
  if (busy_ && !TakeCompletion()) return false;
  if (x_->image && x_->size == size) return true;
  Free();
  return Make(size);
}

std::uint32_t* X11Frame::pixels() const { return reinterpret_cast<std::uint32_t*>(x_->image->data); }
// In bytes, not pixels: a row of 100 pixels takes at least 400, so a uint32_t pointer moves down a
// row by pitch / 4.
int X11Frame::pitch() const { return x_->image->bytes_per_line; }

// For three parts the flags are False, False, True, so one event answers for them all. An empty
// list leaves busy_ alone, since no event would come to clear it.
void X11Frame::Put(const std::vector<FramePart>& parts) {
  X& x = *x_;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const FramePart& p = parts[i];
    // Only the last asks for its completion: the server takes them in order.
    XShmPutImage(x.display, x.window, x.gc, x.image, p.x, p.y, p.x, p.y, static_cast<unsigned>(p.w),
                 static_cast<unsigned>(p.h), i + 1 == parts.size() ? True : False);
  }
  if (parts.empty()) return;
  XFlush(x.display);
  busy_ = true;
}

bool X11Frame::Completed(const SDL_SysWMmsg* msg) {
  if (!msg || msg->subsystem != SDL_SYSWM_X11 || msg->msg.x11.event.type != x_->completion) return false;
  busy_ = false;
  return true;
}

}  // namespace plat::ui::present
