/*
 * Keeps windows as records in one shared state and hands out ids instead of pointers. A call finds
 * the record, changes it, marks the screen area dirty and, where the window must know, sends it a
 * message at once. A handler may destroy windows, so a record pointer can be stale after any
 * message and has to be looked up again. Drawing goes into a surface per window: Invalidate
 * gathers an area, UpdateWindow sends kPaint, BeginPaint hands out a clipped canvas and EndPaint
 * clears the area. Posted messages wait in a queue under its own lock.
 */
#include "platform/ui/window.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/ui/builtin.h"
#include "platform/ui/desktop_state.h"
#include "platform/ui/frame.h"
#include "platform/ui/screen.h"

namespace plat::ui {
namespace detail {

State& S() {
  static State* s = new State();  // windows may be touched while statics go away
  return *s;
}

// Ids index the table directly. An id past its end or of a destroyed window gives null, which is
// how callers learn, after a message, whether the window survived.
WindowRec* Find(WindowId w) {
  const auto& index = S().by_id;
  return w < index.size() ? index[w] : nullptr;
}

// Thickness of each frame part for a style. A size frame counts only together with a caption, a
// tool window takes the small caption, and the client edge wins when both edges are set.
FrameParts FramePartsOf(unsigned st) {
  FrameMetrics m = GetFrameMetrics();
  FrameParts p;
  p.border = (st & (style::kBorder | style::kCaption)) ? m.border : 0;
  if ((st & style::kCaption) && (st & style::kSizeFrame)) p.border = m.size_border;
  p.caption = (st & style::kCaption) ? ((st & style::kToolWindow) ? m.tool_caption : m.caption) : 0;
  p.edge = (st & style::kClientEdge) ? 2 : (st & style::kStaticEdge) ? 1 : 0;
  p.vscroll = (st & style::kVScroll) ? ScrollBarWidth() : 0;
  p.hscroll = (st & style::kHScroll) ? ScrollBarWidth() : 0;
  return p;
}

// The result is four thicknesses, not a rectangle. With a border of 1, a client edge of 2, a
// caption of 18 and a vertical bar of 16 it is {3, 21, 19, 3}: bars take space at the right and
// bottom, the caption at the top.
Rect FrameInsets(unsigned st) {
  FrameParts p = FramePartsOf(st);
  const int side = p.border + p.edge;
  return Rect{side, side + p.caption, side + p.vscroll, side + p.hscroll};
}

// A child's rect is relative to its parent's client area, so this and ClientScreenRectOf call each
// other up the parents until a window without one, whose rect is already in screen coordinates.
Rect ScreenRectOf(const WindowRec& w) {
  if (w.parent == kNoWindow) return w.rect;
  WindowRec* p = Find(w.parent);
  if (!p) return w.rect;
  Rect c = ClientScreenRectOf(*p);
  return w.rect.Offset(c.left, c.top);
}

// A frame larger than the window leaves an empty client area, not one of negative size.
Rect ClientScreenRectOf(const WindowRec& w) {
  Rect r = ScreenRectOf(w);
  Rect in = FrameInsets(w.style);
  return Rect{r.left + in.left, r.top + in.top, std::max(r.left + in.left, r.right - in.right),
              std::max(r.top + in.top, r.bottom - in.bottom)};
}

void MarkDirty(const Rect& r) {
  auto& s = S();
  s.dirty.Add(r);
}

void MarkWindowDirty(WindowId id) {
  if (WindowRec* w = Find(id)) MarkDirty(ScreenRectOf(*w));
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(sys::SteadyNow().time_since_epoch())
      .count();
}

sys::VirtualClock* VirtualClockInUse() { return dynamic_cast<sys::VirtualClock*>(&sys::Time()); }

namespace {

// A window is seen only if it and its parents are shown. One being destroyed counts as hidden, so
// it cannot be activated again while its handlers run.
bool Visible(const WindowRec& w) {
  const WindowRec* p = &w;
  while (p) {
    if (!p->visible || p->destroying) return false;
    p = p->parent ? Find(p->parent) : nullptr;
  }
  return true;
}

bool EnabledChain(const WindowRec& w) {
  const WindowRec* p = &w;
  while (p) {
    if (!p->enabled) return false;
    p = p->parent ? Find(p->parent) : nullptr;
  }
  return true;
}

// A stay-on-top window, or one owned by such a window (a dialog it opens stays above it).
bool StaysOnTop(const WindowRec* w) {
  // The bound ends the walk whatever the owner links look like.
  for (int depth = 0; w != nullptr && depth < 64; ++depth) {
    if (w->style & style::kTopmost) return true;
    w = w->owner ? Find(w->owner) : nullptr;
  }
  return false;
}

// Keeps stay-on-top windows in front of the others.
void PlaceInOrder(std::vector<WindowId>& order, WindowId id, bool front) {
  // Index 0 is the front. With stay-on-top T1, T2 and ordinary A, B in the order T1 T2 A B, a new
  // ordinary window goes to index 2 at the front or 4 at the back; a new stay-on-top one goes to 0
  // or 2.
  order.erase(std::remove(order.begin(), order.end(), id), order.end());
  WindowRec* w = Find(id);
  bool top = StaysOnTop(w);
  std::size_t at = 0;
  if (!top) {
    while (at < order.size()) {
      WindowRec* o = Find(order[at]);
      if (!StaysOnTop(o)) break;
      ++at;
    }
  }
  if (!front) {
    at = order.size();
    if (top) {
      at = 0;
      while (at < order.size()) {
        WindowRec* o = Find(order[at]);
        if (!StaysOnTop(o)) break;
        ++at;
      }
    }
  }
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), id);
}

bool CanActivate(const WindowRec& w) {
  return !(w.style & style::kNoActivate) && !(w.style & style::kChild) && w.enabled && Visible(w);
}

// After the active window goes: its owner, else the frontmost other window that can be.
void ActivateSuccessor(WindowId gone) {
  auto& s = S();
  WindowRec* g = Find(gone);
  WindowId owner = g ? g->owner : kNoWindow;
  if (WindowRec* o = Find(owner); o && CanActivate(*o)) {
    SetActiveWindow(owner);
    return;
  }
  for (WindowId t : s.top_levels) {
    if (t == gone) continue;
    WindowRec* w = Find(t);
    if (w && CanActivate(*w)) {
      // Activation reorders top_levels, the list being walked, so the loop must end right here.
      SetActiveWindow(t);
      return;
    }
  }
  // With no successor the field is cleared directly and no kActivate message goes out.
  s.active = kNoWindow;
}

bool InSubtree(WindowId root, WindowId w) {
  while (w) {
    if (w == root) return true;
    WindowRec* r = Find(w);
    w = r ? r->parent : kNoWindow;
  }
  return false;
}

}  // namespace

constexpr int kSurfaceScreens = 4;

// Records only the wanted size; Surface makes the pixels when they are first needed. With a screen
// 1024 wide, a client area 5000 wide is held to 4096.
void ResizeSurface(WindowRec& w) {
  Rect c = ClientScreenRectOf(w);
  // A window may reach past the screen (a scrolled child), but a size from a damaged file
  // must not cost gigabytes: beyond a few screens the rest is never drawn.
  const Size limit{kSurfaceScreens * S().screen_size.width, kSurfaceScreens * S().screen_size.height};
  const Size size{std::clamp(c.Width(), 0, limit.width), std::clamp(c.Height(), 0, limit.height)};
  // A plain move stops here, so it keeps the pixels and causes no repaint.
  if (w.surface_size == size) return;
  w.surface_size = size;
  w.invalid = Rect{0, 0, size.width, size.height};
  w.erase = true;
  S().paint_wanted = true;
}

gfx::Image& Surface(WindowRec& w) {
  // Made late, since most windows of a program are created hidden at its start and many are
  // never shown: until then the pixels would be the background only.
  if (w.canvas && w.surface.size() == w.surface_size) return w.surface;
  // Pixels common to the old and new size are kept and the rest takes the class background.
  // Growing from 100x50 to 120x60, rows 0 to 49 copy 100 pixels and fill 20, and rows 50 to 59 are
  // filled whole.
  const Size size = w.surface_size;
  const std::uint32_t background = w.cls->cls.background.ToPixel();
  gfx::Image next = gfx::Image::Uninitialized(size.width, size.height);
  const int kept_width = std::min(size.width, w.surface.width());
  const int kept_height = std::min(size.height, w.surface.height());
  for (int y = 0; y < size.height; ++y) {
    std::uint32_t* row = next.Row(y);
    const int kept = y < kept_height ? kept_width : 0;
    if (kept > 0) std::memcpy(row, w.surface.Row(y), sizeof(std::uint32_t) * kept);
    std::fill(row + kept, row + size.width, background);
  }
  w.surface = std::move(next);
  // This replaces the earlier canvas, so a reference to it must not be kept across a change of
  // size.
  w.canvas = std::make_unique<gfx::Canvas>(w.surface);
  return w.surface;
}

// Region parts are relative to the window's outer corner, frame included. An empty region means
// the whole window.
bool InRegion(const WindowRec& w, Point p) {
  if (w.region.empty()) return true;
  Rect r = ScreenRectOf(w);
  for (const Rect& part : w.region)
    if (part.Offset(r.left, r.top).Contains(p)) return true;
  return false;
}

// Goes through the top-level windows from front to back; the first that is visible there and not
// passed over decides. From it the search descends into children, and a point on its own frame
// returns it at once.
WindowId HitTest(Point p, bool* non_client) {
  auto& s = S();
  if (non_client) *non_client = false;
  for (WindowId t : s.top_levels) {
    WindowRec* w = Find(t);
    if (!w || !Visible(*w) || !ScreenRectOf(*w).Contains(p) || !InRegion(*w, p)) continue;
    // A notice that takes neither the activation nor input lets the mouse through to what
    // stands under it.
    if (!w->enabled && (w->style & style::kNoActivate)) continue;
    if (!ClientScreenRectOf(*w).Contains(p)) {
      if (non_client) *non_client = true;
      return t;
    }
    WindowId found = t;
    for (;;) {
      WindowRec* cur = Find(found);
      WindowId next = kNoWindow;
      // Children are kept frontmost first, so the first hit is the one on top. Disabled children
      // are found too: the caller has to check for that.
      for (WindowId c : cur->children) {
        WindowRec* cw = Find(c);
        if (cw && cw->visible && !cw->destroying && ScreenRectOf(*cw).Contains(p) && InRegion(*cw, p)) {
          next = c;
          break;
        }
      }
      if (!next) break;
      found = next;
    }
    // A child's own frame (edges, scroll bars) is its non-client part.
    if (found != t && non_client)
      if (WindowRec* f = Find(found)) *non_client = !ClientScreenRectOf(*f).Contains(p);
    return found;
  }
  return kNoWindow;
}

}  // namespace detail

using namespace detail;

// ---- Classes ----

bool RegisterWindowClassFor(sys::ModuleId module, const WindowClass& c) {
  auto& s = S();
  // A name has to be unique within its module only; two modules may each register the same one.
  if (c.name.empty() || !c.proc) return false;
  for (const auto& k : s.classes)
    if (k->module == module && k->cls.name == c.name) return false;
  s.classes.push_back(std::make_shared<const ClassRec>(ClassRec{module, c}));
  return true;
}

bool UnregisterWindowClassFor(sys::ModuleId module, std::string_view name) {
  auto& s = S();
  for (auto it = s.classes.begin(); it != s.classes.end(); ++it)
    if ((*it)->module == module && (*it)->cls.name == name) {
      // Windows of this class share ownership of its record, so the class data they use outlives
      // the removal.
      s.classes.erase(it);
      return true;
    }
  return false;
}

// ---- Windows ----

WindowId CreateWindowFor(sys::ModuleId module, const CreateParams& p) {
  auto& s = S();
  std::shared_ptr<const ClassRec> cls;
  sys::ModuleId platform = sys::ThisModule();
  // The calling module's own class comes first, then one registered by the platform module, then a
  // built-in one, so a module can replace a standard class for its own windows.
  for (const auto& k : s.classes)
    if (k->cls.name == p.class_name && k->module == module) cls = k;
  if (!cls)
    for (const auto& k : s.classes)
      if (k->cls.name == p.class_name && k->module == platform) cls = k;
  if (!cls) cls = FindBuiltinClass(p.class_name);
  if (!cls) return kNoWindow;
  const bool child = (p.style & style::kChild) != 0;
  if (child && !Find(p.parent)) return kNoWindow;

  auto rec = std::make_unique<WindowRec>();
  WindowId id = s.next_id++;
  rec->id = id;
  rec->cls = cls;
  rec->proc = cls->cls.proc;
  // Visibility is kept in its own field, not in the stored style; ShowWindow sets it once kCreate
  // has succeeded.
  rec->style = p.style & ~style::kVisible;
  rec->parent = child ? p.parent : kNoWindow;
  // For a window that is not a child, the given parent means an owner. It is raised to its
  // top-level window, so a dialog opened from a button belongs to the button's form.
  rec->owner = child ? kNoWindow : (Find(p.parent) ? GetTopLevel(p.parent) : kNoWindow);
  rec->rect = p.rect.Normalized();
  rec->text = p.text;
  rec->enabled = !(p.style & style::kDisabled);
  rec->cursor = cls->cls.cursor;
  rec->control_id = p.id;
  rec->data.assign(static_cast<std::size_t>(std::max(0, cls->cls.data_slots)), 0);
  WindowRec* w = rec.get();
  s.windows.emplace(id, std::move(rec));
  if (s.by_id.size() <= id) s.by_id.resize(id + 1, nullptr);
  s.by_id[id] = w;
  s.live_records.push_back(w);
  {
    // PostMessage checks the live set under this same lock, so it can tell whether a window exists
    // without touching the window table.
    std::lock_guard lock(s.post_mutex);
    s.live.insert(id);
  }
  // A new child goes in front of its siblings.
  if (child) Find(p.parent)->children.insert(Find(p.parent)->children.begin(), id);
  else PlaceInOrder(s.top_levels, id, true);
  ResizeSurface(*w);

  // The record is already findable and in the order, so the handler can use the id. It may refuse
  // with -1 or destroy the window itself; the second lookup covers that case.
  if (SendMessage(id, msg::kCreate, 0, p.param) == -1) {
    DestroyWindow(id);
    return kNoWindow;
  }
  if (!Find(id)) return kNoWindow;
  if (p.style & style::kVisible) ShowWindow(id, Show::Show);
  return id;
}

bool DestroyWindow(WindowId id) {
  auto& s = S();
  WindowRec* w = Find(id);
  if (!w || w->destroying) return false;
  // Set before anything is sent: a handler that destroys the same window again gets false instead
  // of starting over.
  w->destroying = true;
  MarkDirty(ScreenRectOf(*w));
  if (s.capture && InSubtree(id, s.capture)) s.capture = kNoWindow;
  if (s.dragging && InSubtree(id, s.dragging)) s.dragging = kNoWindow;
  if (s.focus && InSubtree(id, s.focus)) s.focus = kNoWindow;
  for (auto& m : s.modals)
    if (m.window == id && !m.ended) {
      // Ending the entry here gives the modal run the same result, 2, as closing its window does.
      m.ended = true;
      m.result = 2;
    }
  // Owned windows go with their owner.
  std::vector<WindowId> owned;
  // The ids are gathered first, because each destruction erases from the map being walked.
  for (const auto& [oid, o] : s.windows)
    if (o->owner == id && !o->destroying) owned.push_back(oid);
  for (WindowId o : owned) DestroyWindow(o);

  // The window hears of its end while its record and children still exist. Children follow after
  // it, and the record is looked up again after each step since handlers run in between.
  SendMessage(id, msg::kDestroy);
  w = Find(id);
  if (!w) return true;
  std::vector<WindowId> children = w->children;
  for (WindowId c : children) DestroyWindow(c);
  w = Find(id);
  if (!w) return true;
  const bool was_active = s.active == id;
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                [&](const TimerRec& t) { return t.window == id; }),
                 s.timers.end());
  if (WindowRec* p = Find(w->parent))
    p->children.erase(std::remove(p->children.begin(), p->children.end(), id), p->children.end());
  s.top_levels.erase(std::remove(s.top_levels.begin(), s.top_levels.end(), id), s.top_levels.end());
  {
    std::lock_guard lock(s.post_mutex);
    s.live.erase(id);
  }
  // The owner is copied and the raw pointer taken out of live_records before the erase below frees
  // the record.
  WindowId owner = w->owner;
  std::erase(s.live_records, s.by_id[id]);
  s.windows.erase(id);
  s.by_id[id] = nullptr;
  if (was_active) {
    s.active = kNoWindow;
    // The record is gone, so ActivateSuccessor can no longer read its owner; the owner therefore
    // gets its turn here first.
    if (WindowRec* o = Find(owner); o && CanActivate(*o)) SetActiveWindow(owner);
    else ActivateSuccessor(id);
  }
  return true;
}

bool IsWindow(WindowId w) { return Find(w) != nullptr; }

WindowProc SetWindowProc(WindowId id, WindowProc proc) {
  WindowRec* w = Find(id);
  if (!w || !proc) return nullptr;
  // Returns the former procedure, so a replacement can pass messages on through CallWindowProc.
  // Null means that nothing was changed.
  return std::exchange(w->proc, proc);
}

LResult CallWindowProc(WindowProc proc, WindowId w, unsigned m, WParam wp, LParam lp) {
  return proc ? proc(w, m, wp, lp) : DefaultWindowProc(w, m, wp, lp);
}

LResult DefaultWindowProc(WindowId id, unsigned m, WParam wp, LParam lp) {
  WindowRec* w = Find(id);
  if (!w) return 0;
  switch (m) {
    case msg::kClose:
      // Closing a window that runs modally ends that run with result 2 and leaves the window
      // itself in place; other windows are destroyed.
      for (const auto& modal : S().modals)
        if (modal.window == id && !modal.ended) {
          EndModal(id, 2);
          return 0;
        }
      DestroyWindow(id);
      return 0;
    case msg::kSysKeyDown:
      FrameSysKey(id, static_cast<int>(wp));
      return 0;
    case msg::kSysCommand:
      // The low four bits are masked off before comparing: 0xF012 becomes 0xF010 and so counts as
      // kMove.
      if ((wp & 0xFFF0) == sys_command::kKeyMenu && !w->parent) OpenSystemMenu(id);
      if ((wp & 0xFFF0) == sys_command::kClose) SendMessage(id, msg::kClose);
      if ((wp & 0xFFF0) == sys_command::kMove && (S().buttons & mouse_flags::kLeft) && !w->parent) {
        // Moves with the mouse until the button is released.
        S().dragging = id;
        S().drag_offset = Point{S().cursor.x - w->rect.left, S().cursor.y - w->rect.top};
      }
      return 0;
    case msg::kPaint:
      // Even a window that draws nothing needs this pair: it erases the background and clears the
      // invalid area.
      BeginPaint(id);
      EndPaint(id);
      return 0;
    case msg::kEraseBackground: {
      const Rect all = Surface(*w).bounds();
      gfx::Canvas& c = *w->canvas;
      // During a paint just the invalid part is filled; with nothing invalid the whole surface is.
      c.FillRect(w->invalid.Empty() ? all : w->invalid, w->cls->cls.background);
      MarkDirty(ScreenRectOf(*w));
      return 1;
    }
    case msg::kMouseActivate:
      return 1;
    case msg::kMouseWheel:
      // A window with a vertical bar scrolls three lines per notch.
      if (w->style & style::kVScroll) {
        // The wheel delta is the signed high half, 120 to a notch. A delta of -240 gives -2
        // notches and so six kLineDown messages. A window without a vertical bar passes the wheel
        // up to its parent.
        const int notches = static_cast<std::int16_t>((wp >> 16) & 0xFFFF) / 120;
        const int code = notches > 0 ? scroll::kLineUp : scroll::kLineDown;
        for (int i = 0; i < 3 * std::abs(notches); ++i) SendMessage(id, msg::kVScroll, static_cast<WParam>(code));
        return 0;
      }
      if (WindowId parent = w->parent) return SendMessage(parent, m, wp, lp);
      return 0;
    default:
      return 0;
  }
}

LParam GetWindowData(WindowId id, int slot) {
  WindowRec* w = Find(id);
  // An unknown window or a slot outside the class's data_slots reads as 0, the same as a slot not
  // yet set.
  if (!w || slot < 0 || slot >= static_cast<int>(w->data.size())) return 0;
  return w->data[static_cast<std::size_t>(slot)];
}

LParam SetWindowData(WindowId id, int slot, LParam v) {
  WindowRec* w = Find(id);
  if (!w || slot < 0 || slot >= static_cast<int>(w->data.size())) return 0;
  return std::exchange(w->data[static_cast<std::size_t>(slot)], v);
}

std::string GetWindowText(WindowId id) {
  WindowRec* w = Find(id);
  return w ? w->text : std::string();
}

void SetWindowText(WindowId id, std::string_view text) {
  WindowRec* w = Find(id);
  if (!w) return;
  w->text = std::string(text);
  // Marked before sending, since the kSetText handler may destroy the window.
  MarkDirty(ScreenRectOf(*w));
  SendMessage(id, msg::kSetText, 0, 0);
}

void SetWindowName(WindowId id, std::string_view name) {
  if (WindowRec* w = Find(id)) w->name = std::string(name);
}

std::string GetWindowName(WindowId id) {
  WindowRec* w = Find(id);
  return w ? w->name : std::string();
}

// Matches the name, the text, or the text without its '&' marks: "&Save" is found by "Save" as
// well as by "&Save". Direct children are all tried before the search goes deeper.
WindowId FindChild(WindowId parent, std::string_view key) {
  WindowRec* p = Find(parent);
  if (!p) return kNoWindow;
  for (WindowId c : p->children) {
    WindowRec* w = Find(c);
    if (!w) continue;
    std::string text;
    for (char ch : w->text)
      if (ch != '&') text.push_back(ch);
    if (w->name == key || w->text == key || text == key) return c;
  }
  for (WindowId c : p->children)
    if (WindowId f = FindChild(c, key)) return f;
  return kNoWindow;
}

WindowId GetParent(WindowId id) {
  WindowRec* w = Find(id);
  return w ? w->parent : kNoWindow;
}

WindowId GetOwner(WindowId id) {
  WindowRec* w = Find(id);
  return w ? w->owner : kNoWindow;
}

WindowId GetTopLevel(WindowId id) {
  // Follows parents, not owners: an owned dialog is its own top-level window.
  WindowRec* w = Find(id);
  while (w && w->parent) w = Find(w->parent);
  return w ? w->id : kNoWindow;
}

std::vector<WindowId> GetChildren(WindowId id) {
  WindowRec* w = Find(id);
  return w ? w->children : std::vector<WindowId>{};
}

std::vector<WindowId> GetTopLevelWindows() { return S().top_levels; }

unsigned GetWindowStyle(WindowId id) {
  WindowRec* w = Find(id);
  return w ? w->style : 0;
}

void SetWindowStyle(WindowId id, unsigned st) {
  WindowRec* w = Find(id);
  if (!w) return;
  const unsigned keep = style::kChild;
  // Whether a window is a child is fixed at creation, and kVisible is dropped because ShowWindow
  // governs it.
  st = (st & ~(keep | style::kVisible)) | (w->style & keep);
  if (st == w->style) return;
  MarkDirty(ScreenRectOf(*w));
  // The client size has to be read before the style changes: adding a scroll bar shrinks the
  // client area while the outer rect stays, and the window then needs a kSize.
  const Rect before = GetClientRect(id);
  w->style = st;
  ResizeSurface(*w);
  MarkDirty(ScreenRectOf(*w));
  const Rect after = GetClientRect(id);
  if (before.Width() != after.Width() || before.Height() != after.Height())
    SendMessage(id, msg::kSize, 0, PointParam(after.Width(), after.Height()));
}

int GetControlId(WindowId id) {
  WindowRec* w = Find(id);
  return w ? w->control_id : 0;
}

void SetControlId(WindowId id, int control_id) {
  if (WindowRec* w = Find(id)) w->control_id = control_id;
}

// Looks at direct children only and passes over those being destroyed, so an id can be used again
// at once.
WindowId GetDlgItem(WindowId parent, int control_id) {
  WindowRec* p = Find(parent);
  if (!p) return kNoWindow;
  for (WindowId c : p->children)
    if (WindowRec* w = Find(c); w && !w->destroying && w->control_id == control_id) return c;
  return kNoWindow;
}

std::string GetClassName(WindowId id) {
  WindowRec* w = Find(id);
  return w ? w->cls->cls.name : std::string();
}

// ---- Geometry ----

Rect GetWindowRect(WindowId id) {
  WindowRec* w = Find(id);
  return w ? ScreenRectOf(*w) : Rect{};
}

Rect GetClientRect(WindowId id) {
  WindowRec* w = Find(id);
  if (!w) return Rect{};
  Rect c = ClientScreenRectOf(*w);
  return Rect{0, 0, c.Width(), c.Height()};
}

Point ClientToScreen(WindowId id, Point p) {
  WindowRec* w = Find(id);
  if (!w) return p;
  Rect c = ClientScreenRectOf(*w);
  return Point{p.x + c.left, p.y + c.top};
}

Point ScreenToClient(WindowId id, Point p) {
  WindowRec* w = Find(id);
  if (!w) return p;
  Rect c = ClientScreenRectOf(*w);
  return Point{p.x - c.left, p.y - c.top};
}

void MoveWindow(WindowId id, const Rect& rect) {
  WindowRec* w = Find(id);
  if (!w) return;
  Rect r = rect.Normalized();
  if (r == w->rect) return;
  // The handler may alter the rect or destroy the window, so both are checked again. A handler
  // that puts the old rect back cancels the move.
  SendMessage(id, msg::kWindowPosChanging, 0, reinterpret_cast<LParam>(&r));
  if ((w = Find(id)) == nullptr) return;
  r = r.Normalized();
  if (r == w->rect) return;
  // The old place is marked here and the new one after the change, so that what was uncovered is
  // drawn again too.
  MarkDirty(ScreenRectOf(*w));
  const bool moved = r.left != w->rect.left || r.top != w->rect.top;
  const bool sized = r.Width() != w->rect.Width() || r.Height() != w->rect.Height();
  w->rect = r;
  ResizeSurface(*w);
  MarkDirty(ScreenRectOf(*w));
  if (moved) SendMessage(id, msg::kMove, 0, PointParam(r.left, r.top));
  if (sized) {
    // kSize carries the client size, not the outer one. Should the kMove handler have destroyed
    // the window, this rect is empty and the message goes nowhere.
    Rect c = GetClientRect(id);
    SendMessage(id, msg::kSize, 0, PointParam(c.Width(), c.Height()));
  }
}

Rect GetWindowPlacement(WindowId id) {
  WindowRec* w = Find(id);
  // The rect as stored, relative to the parent for a child; GetWindowRect gives screen
  // coordinates.
  return w ? w->rect : Rect{};
}

// ---- Visibility, state, order ----

void ShowWindow(WindowId id, Show how) {
  auto& s = S();
  WindowRec* w = Find(id);
  if (!w || w->destroying) return;
  if (how == Show::Hide) {
    if (!w->visible) return;
    // Cleared before the successor is chosen, so this window can no longer qualify.
    w->visible = false;
    MarkDirty(ScreenRectOf(*w));
    SendMessage(id, msg::kShowWindow, 0);
    if (s.capture && InSubtree(id, s.capture)) s.capture = kNoWindow;
    if (s.focus && InSubtree(id, s.focus)) SetFocus(kNoWindow);
    if (s.active == id) ActivateSuccessor(id);
    return;
  }
  if (!w->visible) {
    w->visible = true;
    s.paint_wanted = true;
    MarkDirty(ScreenRectOf(*w));
    SendMessage(id, msg::kShowWindow, 1);
    if ((w = Find(id)) == nullptr) return;
    if (!w->invalid.Empty()) w->erase = true;
  }
  if (how == Show::Show && !w->parent) {
    BringToFront(id);
    // A window shown while a modal one runs goes behind it: the box waiting for its answer
    // stays in sight and keeps the keyboard.
    const bool modal = std::any_of(s.modals.begin(), s.modals.end(), [id](const ModalRec& m) { return m.window == id; });
    bool behind = false;
    for (const auto& m : s.modals) {
      // When the window being shown is itself modal, every entry is skipped and it is activated
      // normally. Otherwise the visible modal windows that have not ended are raised above it.
      if (modal || m.ended || !IsWindowVisible(m.window)) continue;
      BringToFront(m.window);
      behind = true;
    }
    if (!behind && CanActivate(*w)) SetActiveWindow(id);
  }
}

bool IsWindowVisible(WindowId id) {
  WindowRec* w = Find(id);
  return w && Visible(*w);
}

void EnableWindow(WindowId id, bool enabled) {
  auto& s = S();
  WindowRec* w = Find(id);
  if (!w || w->enabled == enabled) return;
  w->enabled = enabled;
  if (!enabled) {
    if (s.focus && InSubtree(id, s.focus)) SetFocus(kNoWindow);
    if (s.capture && InSubtree(id, s.capture)) s.capture = kNoWindow;
  }
  MarkDirty(ScreenRectOf(*w));
  SendMessage(id, msg::kEnable, enabled ? 1 : 0);
}

bool IsWindowEnabled(WindowId id) {
  WindowRec* w = Find(id);
  // Input needs the whole chain of parents enabled, while DrawnEnabled looks at the window's own
  // flag: a control on a disabled form is drawn as enabled but cannot take the focus.
  return w && EnabledChain(*w);
}

bool detail::DrawnEnabled(WindowId id) {
  WindowRec* w = Find(id);
  return w && w->enabled;
}

void BringToFront(WindowId id) {
  auto& s = S();
  WindowRec* w = Find(id);
  if (!w) return;
  if (w->parent) {
    WindowRec* p = Find(w->parent);
    p->children.erase(std::remove(p->children.begin(), p->children.end(), id), p->children.end());
    p->children.insert(p->children.begin(), id);
  } else {
    if (!s.top_levels.empty() && s.top_levels.front() == id) return;
    PlaceInOrder(s.top_levels, id, true);
    // Owned windows stay in front of their owner.
    std::vector<WindowId> owned;
    for (WindowId t : s.top_levels)
      if (WindowRec* o = Find(t); o && o->owner == id && o->visible) owned.push_back(t);
    // Placed from the last to the first, they keep their order: owned D1 before D2 are inserted as
    // D2, then D1, which gives D1, D2, owner.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) PlaceInOrder(s.top_levels, *it, true);
  }
  MarkDirty(ScreenRectOf(*w));
}

void SetWindowRegion(WindowId id, std::vector<Rect> rects) {
  WindowRec* w = Find(id);
  if (!w) return;
  MarkDirty(ScreenRectOf(*w));
  w->region = std::move(rects);
}

void SetTopmost(WindowId id, bool topmost) {
  auto& s = S();
  WindowRec* w = Find(id);
  if (!w || w->parent) return;
  if (topmost) w->style |= style::kTopmost;
  else w->style &= ~style::kTopmost;
  // PlaceInOrder reads the style, so the flag has to be changed first. A window that loses it
  // lands behind those that stay on top.
  PlaceInOrder(s.top_levels, id, true);
  MarkDirty(ScreenRectOf(*w));
}

// ---- Messages ----

LResult SendMessage(WindowId id, unsigned m, WParam wp, LParam lp) {
  // Runs the handler at once on the caller's stack. An unknown window answers 0, which is also a
  // common ordinary answer.
  WindowRec* w = Find(id);
  if (!w) return 0;
  WindowProc proc = w->proc;  // the record may go while the handler runs
  return proc(id, m, wp, lp);
}

bool PostMessage(WindowId id, unsigned m, WParam wp, LParam lp) {
  auto& s = S();
  {
    // Checking and queueing under one lock means that a window leaving the live set cannot slip in
    // between. The loop is woken after the lock is released.
    std::lock_guard lock(s.post_mutex);
    if (!s.live.count(id)) return false;
    s.posted.push_back(Message{id, m, wp, lp});
  }
  s.post_cv.notify_all();
  WakeLoop();
  return true;
}

// ---- Input state ----

WindowId SetCapture(WindowId id) {
  auto& s = S();
  WindowId prev = s.capture;
  if (id && !Find(id)) return prev;
  // Stored before the former holder is told, so its handler already sees the new one from
  // GetCapture.
  s.capture = id;
  if (prev && prev != id) SendMessage(prev, msg::kCaptureChanged, 0, static_cast<LParam>(id));
  return prev;
}

void ReleaseCapture() { SetCapture(kNoWindow); }
WindowId GetCapture() { return S().capture; }

WindowId SetFocus(WindowId id) {
  auto& s = S();
  WindowId prev = s.focus;
  if (id) {
    WindowRec* w = Find(id);
    if (!w || !EnabledChain(*w)) return prev;
  }
  if (prev == id) return prev;
  // Set before any message goes out. SetActiveWindow below then finds the focus already inside the
  // window it activates and does not clear it.
  s.focus = id;
  if (prev) SendMessage(prev, msg::kKillFocus, static_cast<WParam>(id));
  // The kKillFocus handler may have moved the focus elsewhere; then this window is not told that
  // it has it.
  if (id && S().focus == id) {
    WindowId top = GetTopLevel(id);
    if (top != s.active) SetActiveWindow(top);
    SendMessage(id, msg::kSetFocus, static_cast<WParam>(prev));
  }
  return prev;
}

WindowId GetFocus() { return S().focus; }
WindowId GetActiveWindow() { return S().active; }

bool SetActiveWindow(WindowId id) {
  auto& s = S();
  if (id == kNoWindow) {
    WindowId old = std::exchange(s.active, kNoWindow);
    if (old) {
      SendMessage(old, msg::kActivate, 0);
      MarkWindowDirty(old);
    }
    return true;
  }
  WindowRec* w = Find(id);
  if (!w || !CanActivate(*w)) return false;
  if (s.active == id) return true;
  // The new window is stored before the old one hears of its loss, so GetActiveWindow called from
  // that handler gives the new one.
  WindowId old = std::exchange(s.active, id);
  if (old) {
    SendMessage(old, msg::kActivate, 0);
    MarkWindowDirty(old);
  }
  BringToFront(id);
  MarkWindowDirty(id);
  // Focus left in another top-level window is dropped. Nothing is focused in its place here; the
  // kActivate handler can do that.
  if (s.focus && GetTopLevel(s.focus) != id) SetFocus(kNoWindow);
  SendMessage(id, msg::kActivate, 1);
  return true;
}

bool IsKeyDown(int vk) { return S().keys_down.count(vk) > 0; }
bool KeyIsRepeat() { return S().key_repeat; }

void SetKeyDown(int vk, bool down) {
  if (down) S().keys_down.insert(vk);
  else S().keys_down.erase(vk);
}

WParam MouseButtonsDown() { return S().buttons; }
Point GetCursorPos() { return S().cursor; }
void SetCursorPos(Point p) {
  S().cursor = p;
  if (Presenter* pr = CurrentPresenter()) pr->WarpPointer(p);
}

void SetWindowCursor(WindowId id, Cursor c) {
  if (WindowRec* w = Find(id)) w->cursor = c;
}

void SetCursor(Cursor c) { S().cursor_shape = c; }
Cursor GetCursor() { return S().cursor_shape; }

// ---- Timers ----

bool SetTimer(WindowId id, unsigned timer, int ms) {
  auto& s = S();
  if (!Find(id)) return false;
  ms = std::max(ms, 1);
  // A timer is known by window and id together. Setting it again changes the period and counts
  // from now instead of adding a second one.
  for (auto& t : s.timers)
    if (t.window == id && t.id == timer) {
      t.period = ms;
      t.due = Now() + ms;
      return true;
    }
  s.timers.push_back(TimerRec{id, timer, ms, Now() + ms});
  return true;
}

bool KillTimer(WindowId id, unsigned timer) {
  auto& s = S();
  auto it = std::find_if(s.timers.begin(), s.timers.end(),
                         [&](const TimerRec& t) { return t.window == id && t.id == timer; });
  if (it == s.timers.end()) return false;
  s.timers.erase(it);
  return true;
}

// ---- Painting and surfaces ----

gfx::Canvas& WindowCanvas(WindowId id) {
  WindowRec* w = Find(id);
  if (!w) {
    // An unknown window gets a shared canvas on an empty image, so callers need not test for one.
    static gfx::Image nothing;
    static gfx::Canvas none(nothing);
    return none;
  }
  // Drawing here happens outside a paint and may reach anywhere, so the whole window is marked.
  MarkDirty(ScreenRectOf(*w));
  Surface(*w);
  return *w->canvas;
}

const gfx::Image* WindowSurface(WindowId id) {
  WindowRec* w = Find(id);
  return w ? &Surface(*w) : nullptr;
}

void Invalidate(WindowId id, const Rect* r, bool erase) {
  WindowRec* w = Find(id);
  if (!w) return;
  const Rect all{0, 0, w->surface_size.width, w->surface_size.height};
  Rect add = r ? r->Normalized().Intersect(all) : all;
  if (add.Empty()) return;
  S().paint_wanted = true;
  // The area is a single bounding rectangle: {0,0,10,10} joined with {50,50,60,60} becomes
  // {0,0,60,60}. A wish to erase stays set until the next paint, even if later calls do not ask
  // for it.
  w->invalid = w->invalid.Empty() ? add
                                  : Rect{std::min(w->invalid.left, add.left), std::min(w->invalid.top, add.top),
                                         std::max(w->invalid.right, add.right),
                                         std::max(w->invalid.bottom, add.bottom)};
  w->erase = w->erase || erase;
}

Rect InvalidRect(WindowId id) {
  WindowRec* w = Find(id);
  return w ? w->invalid : Rect{};
}

void ValidateWindow(WindowId id) {
  if (WindowRec* w = Find(id)) {
    w->invalid = Rect{};
    w->erase = false;
  }
}

void UpdateWindow(WindowId id) {
  WindowRec* w = Find(id);
  // A hidden window keeps its invalid area and is painted once it is shown.
  if (!w || w->invalid.Empty() || !Visible(*w)) return;
  SendMessage(id, msg::kPaint);
  // Clears the area even if the handler did not call BeginPaint; otherwise it would stay pending
  // and be painted again.
  ValidateWindow(id);
}

PaintSession BeginPaint(WindowId id) {
  WindowRec* w = Find(id);
  if (!w) return {};
  Rect r = w->invalid.Empty() ? Rect{} : w->invalid;
  if (w->erase) {
    // Cleared before the message so the erase is not repeated. The invalid area itself must stay
    // until EndPaint, since the erase handler fills just that part.
    w->erase = false;
    SendMessage(id, msg::kEraseBackground);
    if ((w = Find(id)) == nullptr) return {};
  }
  w->paint_canvas = std::make_unique<gfx::Canvas>(Surface(*w));
  w->paint_canvas->SetClipRect(r);
  // The paint reaches only the invalid part (clipped): the screen is composed again there.
  const Rect client = ClientScreenRectOf(*w);
  MarkDirty(r.Offset(client.left, client.top).Intersect(client));
  // The window's record owns this canvas: the pointer is good until the next BeginPaint for the
  // window or its destruction.
  return PaintSession{w->paint_canvas.get(), r};
}

void EndPaint(WindowId id) {
  ValidateWindow(id);
}

}  // namespace plat::ui
