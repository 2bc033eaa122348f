/*
 * Draws a vertical fader, with a knob on a track above a label strip, and reports the mouse
 * through callbacks. KnobTop turns a position from 0 to steps_ into the knob's height, and
 * PositionAt turns the pointer's height into a position. The mouse handlers only fire callbacks;
 * the knob moves when SetFaderPos is called. Knob and track come from an image list while its
 * index is valid, otherwise from the fader's own images, and a change of either goes through
 * Resize. SetFaderPos and SetLabel draw straight on the parent's canvas and invalidate when there
 * is none.
 */
#include "deskora/windows/controls/fader.h"

#include <algorithm>
#include <utility>

#include "deskora/windows/controls/control_pictures.h"
#include "platform/ui/window.h"

namespace {
constexpr plat::gfx::Rgb kStrip{128, 128, 128};

// A float outside the int range converts to its nearest end.
int ToIntTruncated(float v) {
  // Written as a negation so that NaN, which fails every comparison, lands here too and gives 0.
  // Casting a value outside the int range would be undefined.
  if (!(v > -2147483648.0f)) return v != v ? 0 : -2147483647 - 1;
  if (v >= 2147483648.0f) return 2147483647;
  return static_cast<int>(v);
}
}  // namespace

TFader::TFader(plat::ui::WinControl* parent) : plat::ui::GraphicControl(parent) {
  default_knob_ = ControlPicture("FADER");
  default_track_ = ControlPicture("QUEUE");
  // The defaults are kept apart from the images in use, so that SetFBmp and SetFQueue can return
  // to them on null.
  image_fader_ = default_knob_;
  image_queue_ = default_track_;
  // Sets the width and the two x offsets. The height is then replaced directly in bounds_, because
  // SetBounds would keep the old size.
  Resize();
  // A fresh control is as high as the default track, without its label strip.
  bounds_.bottom = bounds_.top + default_track_.height();
  Invalidate();
}

plat::gfx::Size TFader::KnobSize() const {
  if (GetFaderIndex() >= 0) return plat::gfx::Size{fader_list_->width(), fader_list_->height()};
  return image_fader_.size();
}

plat::gfx::Size TFader::TrackSize() const {
  if (GetQueueIndex() >= 0) return plat::gfx::Size{queue_list_->width(), queue_list_->height()};
  return image_queue_.size();
}

// Checked against the list at every call: without a list, or with an index outside it, the answer
// is -1 and callers use the fader's own image.
int TFader::GetFaderIndex() const {
  return fader_list_ != nullptr && fader_index_ >= 0 && fader_index_ < fader_list_->Count() ? fader_index_ : -1;
}

int TFader::GetQueueIndex() const {
  return queue_list_ != nullptr && queue_index_ >= 0 && queue_index_ < queue_list_->Count() ? queue_index_ : -1;
}

void TFader::Resize() {
  const plat::gfx::Size track = TrackSize(), knob = KnobSize();
  const int width = std::max(track.width, knob.width);
  // The wider picture starts at x 0 and the narrower is centred on it: a track of 10 and a knob of
  // 24 give a width of 24 and track_x_ = 7.
  if (track.width < knob.width) {
    knob_x_ = 0;
    track_x_ = (width - track.width) / 2;
  } else {
    knob_x_ = (width - knob.width) / 2;
    track_x_ = 0;
  }
  // Permission for the one SetBounds call that follows.
  may_resize_ = true;
  SetBounds(plat::ui::Rect{Left(), Top(), Left() + width, Top() + track.height + kLabelStrip});
}

void TFader::SetBounds(const plat::ui::Rect& r) {
  const plat::ui::Rect n = r.Normalized();
  // The exchange uses up Resize's permission, so later calls from outside can move the fader but
  // not change its size, which follows from the pictures.
  if (std::exchange(may_resize_, false) || (n.Width() == Width() && n.Height() == Height())) {
    plat::ui::GraphicControl::SetBounds(n);
  } else {
    plat::ui::GraphicControl::SetBounds(plat::ui::Rect{n.left, n.top, n.left + Width(), n.top + Height()});
  }
}

int TFader::KnobTop(int pos) const {
  const int travel = Height() - kLabelStrip - KnobSize().height;
  // Position 0 is at the bottom and steps_ at the top. With a travel of 100 pixels and 200 steps,
  // position 50 gives (1 - 0.25) * 100 = 75.
  const double y = (1.0 - static_cast<double>(pos) / steps_) * travel;
  return ToIntTruncated(static_cast<float>(y));
}

int TFader::PositionAt(int y) const {
  // The pointer's scale runs to the knob's middle at the bottom; it is not clamped.
  const int span = Height() - KnobSize().height / 2;
  if (span == 0) return 0;
  const float n = static_cast<float>(steps_);
  // With a span of 100 and 200 steps, y 25 gives 150 and y 125 gives -50, which SetFaderPos
  // ignores. The span includes the label strip, so this is not the exact inverse of KnobTop.
  return ToIntTruncated(n * (1.0f - static_cast<float>(y) / static_cast<float>(span)));
}

plat::ui::Rect TFader::KnobRect(int pos) const {
  const plat::gfx::Size knob = KnobSize();
  const int top = KnobTop(pos);
  return plat::ui::Rect{knob_x_, top, knob_x_ + knob.width, top + knob.height};
}

void TFader::SetFaderPos(int p) {
  // A position outside the scale is ignored, not limited to its nearest end.
  if (p < 0 || p > steps_ || p == pos_) return;
  const int old = pos_;
  pos_ = p;
  plat::gfx::Canvas* c = ParentCanvas();
  if (c == nullptr) {
    // pos_ is already stored, so the next Paint shows the knob in its new place.
    Invalidate();
    return;
  }
  // Only the two places of the knob: the track where it was, the knob where it is. In the
  // parent's pixels, without a mapping: a move is the busiest drawing of a fader.
  const plat::gfx::Point o{Left(), Top()};
  const plat::ui::Rect was = KnobRect(old), now = KnobRect(pos_);
  c->ResetMapping();
  c->SetClipRect(plat::ui::Rect{track_x_, was.top, track_x_ + TrackSize().width, was.bottom}.Offset(o.x, o.y).Intersect(bounds()));
  // A list draws its whole track picture, and the clip cuts it to the rows the knob has left; the
  // plain image is copied for those rows only.
  if (GetQueueIndex() >= 0) {
    queue_list_->Draw(*c, o.x + track_x_, o.y, queue_index_);
  } else {
    c->Copy(plat::gfx::Point{o.x + track_x_, o.y + was.top}, image_queue_,
            plat::gfx::Rect{0, was.top, image_queue_.width(), was.bottom});
  }
  // The knob comes second because its old and new places overlap on a small move, where the track
  // would otherwise cover it.
  c->SetClipRect(now.Offset(o.x, o.y).Intersect(bounds()));
  if (GetFaderIndex() >= 0) {
    fader_list_->Draw(*c, o.x + now.left, o.y + now.top, fader_index_);
  } else {
    c->Copy(plat::gfx::Point{o.x + now.left, o.y + now.top}, image_fader_, image_fader_.bounds());
  }
  c->ResetClip();
}

void TFader::SetFaderScale(int n) {
  if (n <= 0 || n == steps_) return;
  steps_ = n;
  // The position is held to the new top: 180 on a scale cut to 100 becomes 100.
  if (pos_ > n) pos_ = n;
  Invalidate();
}

void TFader::SetLabel(std::string text) {
  if (text == label_) return;
  label_ = std::move(text);
  const plat::ui::Rect strip{0, Height() - kLabelStrip, Width(), Height()};
  // Only the strip is redrawn; DrawNow answers false when it has no canvas to draw on.
  if (!DrawNow(strip, [this](plat::gfx::Canvas& c) { DrawLabel(c); })) Invalidate();
}

void TFader::SetFBmp(const plat::gfx::Image* picture) {
  image_fader_ = picture != nullptr ? *picture : default_knob_;
  Resize();
  Invalidate();
}

void TFader::SetFQueue(const plat::gfx::Image* picture) {
  image_queue_ = picture != nullptr ? *picture : default_track_;
  Resize();
  Invalidate();
}

void TFader::SetFaderList(const plat::ui::ImageList* list) {
  // Only the pointer is kept, so the list must outlive its use here.
  fader_list_ = list;
  Resize();
  if (fader_index_ != -1) Invalidate();
}

void TFader::SetQueueList(const plat::ui::ImageList* list) {
  queue_list_ = list;
  Resize();
  if (queue_index_ != -1) Invalidate();
}

void TFader::SetFaderIndex(int i) {
  // While loading, the index is stored unchecked, since its list may not be set yet; Loaded() then
  // works out the size once.
  if (loading_) {
    fader_index_ = i;
    return;
  }
  if (fader_list_ == nullptr || i >= fader_list_->Count() || i == fader_index_) return;
  fader_index_ = i;
  Resize();
  Invalidate();
}

void TFader::SetQueueIndex(int i) {
  if (loading_) {
    queue_index_ = i;
    return;
  }
  if (queue_list_ == nullptr || i >= queue_list_->Count() || i == queue_index_) return;
  queue_index_ = i;
  Resize();
  Invalidate();
}

void TFader::Loaded() {
  loading_ = false;
  Resize();
  Invalidate();
}

void TFader::MouseDown(plat::ui::Button b, unsigned, plat::ui::Point p) {
  // The control's own handling: on_mouse_down is never fired.
  if (b == plat::ui::Button::Right) {
    if (on_fader_move) on_fader_move(*this, PositionAt(p.y));
  } else if (b == plat::ui::Button::Left) {
    if (on_fader_select) on_fader_select(*this);
  }
}

void TFader::MouseMove(unsigned shift, plat::ui::Point p) {
  // Dragging with the right button held keeps reporting positions, as the first press did.
  if ((shift & plat::ui::shift::kRight) != 0 && on_fader_move) on_fader_move(*this, PositionAt(p.y));
}

// The fader draws on its parent's window, so it has a canvas only while the parent has a window
// and the fader is showing.
plat::gfx::Canvas* TFader::ParentCanvas() {
  if (parent() == nullptr || parent()->Handle() == plat::ui::kNoWindow || !Showing()) return nullptr;
  return &plat::ui::WindowCanvas(parent()->Handle());
}

bool TFader::DrawNow(const plat::ui::Rect& area, const std::function<void(plat::gfx::Canvas&)>& draw) {
  plat::gfx::Canvas* canvas = ParentCanvas();
  if (canvas == nullptr) return false;
  const plat::ui::Rect clip = area.Offset(Left(), Top()).Intersect(bounds());
  // Nothing of the area is visible, so there is nothing to draw, and true spares the caller an
  // Invalidate.
  if (clip.Empty()) return true;
  plat::gfx::Canvas& c = *canvas;
  c.ResetMapping();
  c.SetClipRect(clip);
  // Moves the origin to the fader's corner, so that `draw` can use the same coordinates as Paint.
  // The clip was set before this, in the parent's pixels.
  c.SetMapping(plat::gfx::Point{0, 0}, plat::gfx::Size{1, 1}, plat::gfx::Point{Left(), Top()}, plat::gfx::Size{1, 1});
  draw(c);
  // The canvas belongs to the parent's window; a mapping or clip left behind would affect whatever
  // is drawn there next.
  c.ResetMapping();
  c.ResetClip();
  return true;
}

void TFader::DrawTrack(plat::gfx::Canvas& c) const {
  if (GetQueueIndex() >= 0) {
    queue_list_->Draw(c, track_x_, 0, queue_index_);
  } else {
    c.Copy(plat::gfx::Point{track_x_, 0}, image_queue_, image_queue_.bounds());
  }
}

void TFader::DrawKnob(plat::gfx::Canvas& c, int pos) const {
  const int top = KnobTop(pos);
  if (GetFaderIndex() >= 0) {
    fader_list_->Draw(c, knob_x_, top, fader_index_);
  } else {
    c.Copy(plat::gfx::Point{knob_x_, top}, image_fader_, image_fader_.bounds());
  }
}

void TFader::DrawLabel(plat::gfx::Canvas& c) const {
  const int width = Width(), height = Height();
  // Sets each pen, brush and mode it uses, because the canvas may be the parent's and hold
  // settings from other drawing.
  c.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, plat::gfx::kBlack});
  c.SetBrush(plat::gfx::Brush::Solid(kStrip));
  c.SetRasterOp(plat::gfx::RasterOp::Copy);
  c.Rectangle(plat::ui::Rect{0, height - kLabelStrip, width, height});
  c.SetFont(font());
  c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  c.SetTextColor(plat::gfx::kBlack);
  c.TextOut(1, height - kLabelStrip + 1, label_);
}

void TFader::Paint(plat::gfx::Canvas& c) {
  // From back to front: the knob has to cover the track.
  DrawTrack(c);
  DrawKnob(c, pos_);
  DrawLabel(c);
}
