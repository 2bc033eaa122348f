#pragma once
// A vertical fader drawn from a track picture and a knob picture, with a label strip along
// its bottom 13 pixels. It never moves itself: a right press (and every move while the right
// button is held) reports the position under the pointer through on_fader_move, a left
// press reports on_fader_select, and the owner calls SetFaderPos.
//
// The control sizes itself from its pictures: as wide as the wider of track and knob, as
// high as the track plus the label strip. Any other resize is refused.
//
// Built in code: the owner sets the pictures, lists and indexes, then calls Loaded(); until
// then SetFaderIndex and SetQueueIndex only store their index.
#include <functional>
#include <string>

#include "platform/gfx/image.h"
#include "platform/ui/form.h"
#include "platform/ui/pictures.h"

class TFader : public plat::ui::GraphicControl {
 public:
  static constexpr int kLabelStrip = 13;

  explicit TFader(plat::ui::WinControl* parent);

  int FaderPos() const { return pos_; }
  int NbFaderPos() const { return steps_; }
  // Ignored outside 0..NbFaderPos; redraws only the knob's old and new places.
  void SetFaderPos(int p);
  // Ignored unless above 0 and new; the position is lowered to it when above.
  void SetFaderScale(int n);
  const std::string& GetLabel() const { return label_; }
  // Draws the label strip at once when the text changes.
  void SetLabel(std::string text);

  // The pictures (null: the default "FADER" and "QUEUE").
  void SetFBmp(const plat::gfx::Image* picture);
  void SetFQueue(const plat::gfx::Image* picture);
  const plat::gfx::Image& ImageFader() const { return image_fader_; }
  const plat::gfx::Image& ImageQueue() const { return image_queue_; }
  // Lists of knob and track pictures, picked by index; the caller keeps them alive.
  void SetFaderList(const plat::ui::ImageList* list);
  void SetQueueList(const plat::ui::ImageList* list);
  void SetFaderIndex(int i);
  void SetQueueIndex(int i);
  // -1 unless a list is set and the index is below its count.
  int GetFaderIndex() const;
  int GetQueueIndex() const;

  // The end of construction: the indexes stored so far take effect.
  void Loaded();

  std::function<void(TFader& sender)> on_fader_select;
  std::function<void(TFader& sender, int position)> on_fader_move;

  // The knob's top in the control at a position, and the position under a pointer's y.
  int KnobTop(int pos) const;
  int PositionAt(int y) const;
  // The knob's rectangle at a position, in the control's pixels.
  plat::ui::Rect KnobRect(int pos) const;

  void SetBounds(const plat::ui::Rect& r) override;
  void MouseDown(plat::ui::Button b, unsigned shift, plat::ui::Point p) override;
  void MouseMove(unsigned shift, plat::ui::Point p) override;
  void Paint(plat::gfx::Canvas& c) override;

 private:
  plat::gfx::Size KnobSize() const;
  plat::gfx::Size TrackSize() const;
  void Resize();
  // The parent's surface, to draw on at once; null when the control is not showing.
  plat::gfx::Canvas* ParentCanvas();
  // Draws on the parent's surface at once, clipped to `area` of the control; false when
  // the control is not showing.
  bool DrawNow(const plat::ui::Rect& area, const std::function<void(plat::gfx::Canvas&)>& draw);
  void DrawTrack(plat::gfx::Canvas& c) const;
  void DrawKnob(plat::gfx::Canvas& c, int pos) const;
  void DrawLabel(plat::gfx::Canvas& c) const;

  plat::gfx::Image default_knob_, default_track_;
  plat::gfx::Image image_fader_, image_queue_;
  const plat::ui::ImageList* fader_list_ = nullptr;
  const plat::ui::ImageList* queue_list_ = nullptr;
  int fader_index_ = -1;
  int queue_index_ = -1;
  std::string label_;
  int steps_ = 255;
  int pos_ = 0;
  int knob_x_ = 0, track_x_ = 0;
  bool loading_ = true;
  bool may_resize_ = false;
};
