#pragma once
// A strip of 2 to 19 tabs, horizontal or vertical, drawn from the tab pictures, each with
// its label, enabled and lit states and an optional colour mark. A click on an enabled tab
// that is not selected selects it and reports it (on_onglet_click); a click exactly on the
// boundary of two tabs selects both in turn, the second last. Selecting from code reports
// nothing.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/gfx/image.h"
#include "platform/ui/form.h"

class TOnglet : public plat::ui::CustomControl {
 public:
  static constexpr int kTabs = 20;  // per-tab entries
  static constexpr int kMinTabs = 2;
  static constexpr int kMaxTabs = 19;
  static constexpr int kMinPitch = 40;
  static constexpr int kMaxPitch = 170;

  explicit TOnglet(plat::ui::WinControl* parent);

  int NbOnglet() const { return count_; }
  int Largeur() const { return pitch_; }
  bool Vertical() const { return vertical_; }
  // Clamped to 2..19; the tabs are made again when it changed.
  void SetNbOnglet(int n);
  // Stored only within 40..170; the tabs are made again in every case.
  void SetLarg(int w);
  void SetVertical(bool on);
  // Selects tab i (0..NbOnglet - 1) without reporting it.
  void SetOngletSelect(int i);
  int ReadOngletSelect() const { return selected_; }

  // Per tab, 0..19; other indexes are ignored, and read as "", false or no colour.
  void SetOngletLabel(int i, std::string text);
  void SetColorLabelEnabled(int i, bool on);
  void SetColorLabel(int i, plat::gfx::Rgb c);
  void SetOngletEnabled(int i, bool on);
  void SetAllume(int i, bool on);
  std::string OngletLabel(int i) const;
  bool ColorLabelEnabled(int i) const;
  std::optional<plat::gfx::Rgb> ColorLabel(int i) const;
  bool OngletEnabled(int i) const;
  bool OngletAllume(int i) const;

  // Makes the tabs again: pictures, size, labels "1".."n" on tabs 0..n - 1. Owners set their
  // labels after changing the number, pitch or direction.
  void CreateOnglet(int n);

  std::function<void(TOnglet& sender, int tab)> on_onglet_click;

  void MouseDown(plat::ui::Button b, unsigned shift, plat::ui::Point p) override;
  void Click() override;
  bool CanFocus() const override { return false; }

 protected:
  void PaintBackground(plat::gfx::Canvas& c) override;

 private:
  struct Tab {
    std::string label;
    bool color_enabled = false;
    plat::gfx::Rgb color{0, 0, 0};
    bool enabled = true;
    bool lit = false;
  };
  static bool InRange(int i) { return i >= 0 && i < kTabs; }
  void PaintTab(plat::gfx::Canvas& c, int k) const;
  int count_ = 2;
  int pitch_ = 135;
  bool vertical_ = false;
  int selected_ = 0;
  std::array<Tab, kTabs> tabs_{};
  plat::gfx::Image enabled_picture_, disabled_picture_;
  plat::gfx::Rgb key_{};
};
