/*
 * Shows a modal message box and returns the button that ended it. MessageBox measures the text,
 * lays out the box, runs it through DialogBox with BoxProc and records what was shown and
 * answered. Answers queued by ScriptMessageBoxAnswers are taken one per box and given by clicking
 * the matching button, so they follow the same path as a user's press. The queue and the record
 * share one mutex, which is not held while a box is open.
 */
#include "platform/ui/message_box.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop_state.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box_script.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kMaxTextWidth = 420;
constexpr int kTextId = 0xFFFF;

struct Script {
  std::mutex mutex;
  std::deque<MsgResult> answers;
  std::vector<ShownMessageBox> shown;
};

Script& script() {
  // Never deleted, so it is still usable by a box shown while static objects are being destroyed
  // at exit.
  static auto* s = new Script;
  return *s;
}

// The name is given to the button's window and is what a scripted click looks for; the text is the
// caption, with '&' before the hot key.
struct ButtonDef {
  MsgResult id;
  const char* name;
  const char* text;
};

// The order counts beyond the layout: the first button becomes the default one and is the answer
// given when nobody can be asked.
std::vector<ButtonDef> ButtonsOf(MsgButtons b) {
  const ButtonDef ok{MsgResult::Ok, "OK", "OK"}, cancel{MsgResult::Cancel, "Cancel", "Cancel"},
      abort{MsgResult::Abort, "Abort", "&Abort"}, retry{MsgResult::Retry, "Retry", "&Retry"},
      ignore{MsgResult::Ignore, "Ignore", "&Ignore"}, yes{MsgResult::Yes, "Yes", "&Yes"}, no{MsgResult::No, "No", "&No"};
  switch (b) {
    case MsgButtons::Ok: return {ok};
    case MsgButtons::OkCancel: return {ok, cancel};
    case MsgButtons::AbortRetryIgnore: return {abort, retry, ignore};
    case MsgButtons::YesNoCancel: return {yes, no, cancel};
    case MsgButtons::YesNo: return {yes, no};
    case MsgButtons::RetryCancel: return {retry, cancel};
  }
  // Reached only by a value outside the enumeration; the box then still has a button to close it.
  return {ok};
}

// Lives on MessageBox's stack and is reached from BoxProc by pointer, which works because
// DialogBox returns only after the box has ended.
struct Box {
  std::string text;
  MsgIcon icon;
  std::vector<ButtonDef> buttons;
  Size client;
  Rect text_rect;
};

void DrawIcon(gfx::Canvas& c, MsgIcon icon, Point at) {
  const Rect r{at.x, at.y, at.x + kIconSize, at.y + kIconSize};
  c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, gfx::kBlack});
  gfx::Font f = gfx::MakeFont("Arial", 16, 700);
  c.SetFont(f);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  const char* mark = "";
  switch (icon) {
    case MsgIcon::None: return;
    case MsgIcon::Error:
      c.SetBrush(gfx::Brush::Solid(gfx::Rgb{200, 0, 0}));
      c.Ellipse(r);
      mark = "X";
      break;
    case MsgIcon::Question:
    case MsgIcon::Information:
      c.SetBrush(gfx::Brush::Solid(gfx::Rgb{0, 70, 200}));
      c.Ellipse(r);
      mark = icon == MsgIcon::Question ? "?" : "i";
      break;
    case MsgIcon::Warning: {
      c.SetBrush(gfx::Brush::Solid(gfx::Rgb{250, 200, 0}));
      const Point tri[] = {{at.x + kIconSize / 2, at.y}, {at.x + kIconSize - 1, at.y + kIconSize - 2}, {at.x, at.y + kIconSize - 2}};
      c.Polygon(tri);
      mark = "!";
      break;
    }
  }
  c.SetTextColor(icon == MsgIcon::Warning ? gfx::kBlack : gfx::kWhite);
  // The triangle is widest at the bottom, so its mark sits 3 pixels lower than in the round icons.
  Rect t = r.Offset(0, icon == MsgIcon::Warning ? 3 : 0);
  c.DrawText(t, mark, gfx::text_flags::kCenter | gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
}

LResult BoxProc(WindowId dlg, unsigned m, WParam wp, LParam lp) {
  // Null until kInitDialog has stored the pointer, so the other messages check it first.
  Box* box = reinterpret_cast<Box*>(GetDialogData(dlg));
  switch (m) {
    case msg::kInitDialog: {
      box = reinterpret_cast<Box*>(lp);
      SetDialogData(dlg, lp);
      CreateWindow(CreateParams{kStaticClass, box->text, style::kChild | style::kVisible, box->text_rect, dlg, 0, kTextId});
      const int count = static_cast<int>(box->buttons.size());
      // Three buttons take 3 * 75 + 2 * 6 = 237 pixels; half of what is left of the client width
      // goes on each side.
      const int row = count * kButtonWidth + (count - 1) * kButtonGap;
      int x = (box->client.width - row) / 2;
      const int y = box->client.height - kMargin - kButtonHeight;
      WindowId first = kNoWindow;
      for (const auto& b : box->buttons) {
        unsigned st = style::kChild | style::kVisible | style::kTabStop;
        if (!first) st |= control_style::kDefPushButton;
        WindowId w = CreateWindow(CreateParams{kButtonClass, b.text, st, Rect{x, y, x + kButtonWidth, y + kButtonHeight},
                                               dlg, 0, static_cast<int>(b.id)});
        SetWindowName(w, b.name);
        if (!first) first = w;
        x += kButtonWidth + kButtonGap;
      }
      return 1;
    }
    case msg::kPaint: {
      if (!box || box->icon == MsgIcon::None) return 0;
      PaintSession ps = BeginPaint(dlg);
      if (ps.canvas) DrawIcon(*ps.canvas, box->icon, Point{kMargin, kMargin});
      EndPaint(dlg);
      return 1;
    }
    case msg::kCommand: {
      if (!box) return 0;
      int id = CommandId(wp);
      // Used to accept only ids of buttons that this box really has.
      auto has = [&](MsgResult r) {
        return std::any_of(box->buttons.begin(), box->buttons.end(), [&](const ButtonDef& b) { return b.id == r; });
      };
      // Escape and the close box: Cancel where there is one, OK on a box with OK alone.
      if (id == kIdCancel && !has(MsgResult::Cancel)) {
        if (box->buttons.size() == 1 && box->buttons[0].id == MsgResult::Ok) id = kIdOk;
        else return 1;
      }
      if (has(static_cast<MsgResult>(id))) EndDialog(dlg, id);
      return 1;
    }
    default:
      return 0;
  }
}

// Cancel, else No; a box with neither (OK alone) its first button.
MsgResult UnpressedAnswer(const std::vector<ButtonDef>& buttons) {
  // The outer loop runs over the answers, so Cancel is preferred wherever it stands: Yes, No,
  // Cancel gives Cancel, and Yes, No gives No.
  for (MsgResult safe : {MsgResult::Cancel, MsgResult::No})
    for (const auto& b : buttons)
      if (b.id == safe) return safe;
  // Abort, Retry, Ignore has neither and gives Abort. The list must not be empty, which ButtonsOf
  // ensures.
  return buttons.front().id;
}

}  // namespace

// Puts line breaks into words wider than the width and leaves all other text, spaces and line ends
// as they are. For "ab/cdef" with room for five characters, "ab/cd" fits, the cut moves back
// behind the slash, and the result is "ab/" and "cdef" on two lines.
std::string BreakWideWords(const gfx::Font& font, const std::string& text, int width) {
  gfx::Image scratch(1, 1);
  gfx::Canvas measure(scratch);
  measure.SetFont(font);
  auto fits = [&](std::string_view piece) { return measure.TextWidth(piece) <= width; };
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \r\n", at), text.size());
    const std::string_view word = std::string_view(text).substr(at, end - at);
    for (std::size_t start = 0; start < word.size();) {
      // The longest piece that fits, cut after its last separator when it has one.
      std::size_t fit = start + 1, cut = std::string_view::npos;
      while (fit < word.size() && fits(word.substr(start, fit + 1 - start))) ++fit;
      // Skipped when the rest of the word fits, as it then needs no cut. Since fit starts at start
      // + 1, each piece has at least one character and the loop ends even if a single one is too
      // wide.
      for (std::size_t i = start + 1; i < fit && fit < word.size(); ++i)
        if (word[i] == '/' || word[i] == '\\') cut = i + 1;
      if (cut == std::string_view::npos) cut = fit;
      if (start > 0) out += '\n';
      out += word.substr(start, cut - start);
      start = cut;
    }
    // The space or line end that closed the word is copied unchanged; a run of them gives empty
    // words, so none is lost.
    if (end < text.size()) out += text[end];
    at = end + 1;
  }
  return out;
}

MsgResult MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon) {
  Box box;
  box.text = text;
  box.icon = icon;
  box.buttons = ButtonsOf(buttons);
  const MsgResult first = box.buttons.front().id;

  // Layout: the icon at the left, the text beside it, the buttons centred below.
  gfx::Image scratch(1, 1);
  gfx::Canvas measure(scratch);
  measure.SetFont(DefaultControlFont());
  // A path longer than the line stands whole on lines of its own.
  box.text = BreakWideWords(DefaultControlFont(), text, kMaxTextWidth);
  Rect text_rect{0, 0, kMaxTextWidth, 0};
  // An empty text is measured as a space so that it still takes the height of a line.
  measure.DrawText(text_rect, box.text.empty() ? std::string(" ") : box.text,
                   gfx::text_flags::kWordBreak | gfx::text_flags::kCalcRect);
  // 12 + 32 + 12 = 56 with an icon, 12 without.
  const int text_left = kMargin + (icon != MsgIcon::None ? kIconSize + kMargin : 0);
  const int count = static_cast<int>(box.buttons.size());
  const int row = count * kButtonWidth + (count - 1) * kButtonGap;
  const int top_part = std::max(icon != MsgIcon::None ? kIconSize : 0, text_rect.Height());
  // The widest of three needs: text 100 wide beside an icon needs 56 + 100 + 12 = 168, a lone OK
  // button 75 + 24 = 99, and 160 is the minimum, so the width is 168.
  box.client.width = std::max({text_left + text_rect.Width() + kMargin, row + 2 * kMargin, 160});
  box.client.height = kMargin + top_part + kMargin + kButtonHeight + kMargin;
  // Centres a text lower than the icon: at 16 pixels high it starts at 12 + (32 - 16) / 2 = 20. A
  // higher text starts at the margin.
  const int text_top = kMargin + std::max(0, (top_part - text_rect.Height()) / 2);
  box.text_rect = Rect{text_left, text_top, text_left + text_rect.Width() + 1, text_top + text_rect.Height()};

  const FrameMetrics fm = GetFrameMetrics();
  DialogTemplate t;
  t.style = style::kPopup | style::kCaption | style::kTopmost;
  t.caption = caption;
  // The template takes the outer size, so the borders and the caption are added to the client
  // area.
  t.size = Size{box.client.width + 2 * fm.border, box.client.height + 2 * fm.border + fm.caption};

  // Queued answers are given by pressing their button; with nothing queued and nobody to
  // ask, the first button. A quit that must not wait ends the box at once: it takes no
  // queued answer.
  auto& state = detail::S();
  const bool quitting = state.cancel_modals.load();
  MsgResult queued{};
  bool have_queued = false;
  if (!quitting) {
    auto& s = script();
    // Released before the dialog runs: the mutex is not recursive, and a box opened from within
    // this one locks it too.
    std::lock_guard lock(s.mutex);
    if (!s.answers.empty()) {
      queued = s.answers.front();
      s.answers.pop_front();
      have_queued = true;
    }
  }
  // The returned function holds its own copies of name and answer. When the box has no such
  // button, or the click fails, it ends the box with the answer directly.
  auto press = [&box](MsgResult answer) {
    std::string name;
    for (const auto& b : box.buttons)
      if (b.id == answer) name = b.name;
    return [name, answer](ModalContext& ctx) {
      if (name.empty() || !ctx.Click(name)) ctx.End(static_cast<int>(answer));
    };
  };
  // Scripts already waiting count as somebody to answer, so the box is then left to them.
  const bool nobody = state.headless && state.scripts.empty() && !have_queued;
  if (nobody) std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  // Put at the front so that this box gets its answer ahead of scripts queued earlier for others.
  if (have_queued) state.scripts.push_front(press(queued));
  else if (nobody && !quitting) state.scripts.push_front(press(first));

  const int result = DialogBox(t, GetActiveWindow(), BoxProc, reinterpret_cast<LParam>(&box));
  // Ended without a press (a quit, the program's end): the answer that changes nothing.
  MsgResult answer = UnpressedAnswer(box.buttons);
  for (const auto& b : box.buttons)
    if (static_cast<int>(b.id) == result) answer = b.id;
  // A queued answer without a button here, such as Yes on an OK box, matched nothing in the loop;
  // it is still returned as queued.
  if (have_queued && result == static_cast<int>(queued)) answer = queued;

  auto& s = script();
  std::lock_guard lock(s.mutex);
  // Records the text as the caller passed it, without the added line breaks. Boxes are added as
  // they close, so one opened from within another comes first.
  s.shown.push_back(ShownMessageBox{caption, text, buttons, answer, icon});
  return answer;
}

void ScriptMessageBoxAnswers(std::vector<MsgResult> answers) {
  auto& s = script();
  std::lock_guard lock(s.mutex);
  // Replaces answers left over from an earlier call; they are not added to.
  s.answers.assign(answers.begin(), answers.end());
}

std::vector<ShownMessageBox> TakeShownMessageBoxes() {
  auto& s = script();
  std::lock_guard lock(s.mutex);
  // Hands over the list and leaves it empty, so each shown box is reported once.
  return std::exchange(s.shown, {});
}

}  // namespace plat::ui
