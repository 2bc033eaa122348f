#pragma once
// The fader test form: settings on the right, a cell per fader and pair of positions in
// DGrid, the fader numbers in IGrid and the failure percentages under DGrid.
#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "platform/ui/components.h"
#include "platform/ui/grid.h"

class TForm1 : public plat::ui::Form {
 public:
  TForm1();
  ~TForm1() override;

  plat::ui::ComboBox* cardSel;
  plat::ui::Edit* nv;
  plat::ui::Edit* portcomedit;
  plat::ui::SpinEdit* ivErrorSpin;
  plat::ui::SpinEdit* TimeSpin;
  plat::ui::PushButton* confirmbtn;
  plat::ui::PushButton* DrawGridBtn;
  plat::ui::Gauge* tbar;
  plat::ui::DrawGrid* DGrid;
  plat::ui::StringGrid* IGrid;
  plat::ui::Timer fasttime;
  std::array<plat::ui::Label*, 80> percent_labels{};

  // The handlers.
  void confirmbtnClick();
  void DrawGridBtnClick();
  void ivErrorSpinChange();
  void TimeSpinChange();
  void fasttimeTimer();
  void FormClose();
  // The surface let go and the test stopped: the close without starting the console.
  void ReleaseSurface();

  // The spins' rules over a text, as the handlers apply them.
  void ApplyMargin(const std::string& text);
  void ApplyInterval(const std::string& text);

  // Form state.
  int fader_count() const { return fader_count_; }
  int positions() const { return positions_; }
  int port() const { return port_; }
  int margin() const { return margin_; }
  int interval() const { return interval_; }
  int tick_count() const { return tick_count_; }
  int elapsed_ms() const { return elapsed_; }
  int total_ms() const { return total_; }
  bool running() const { return running_; }

 private:
  void Build();
  void DrawNumber(plat::gfx::Canvas& c, int col, const plat::ui::Rect& r);
  void Redraw();
  void EnableSettings(bool on);
  void StopTest(bool keep_gauge);
  void ShowPercentages();

  std::vector<std::unique_ptr<plat::ui::Control>> owned_;
  int fader_count_ = 80;
  int positions_ = 256;
  int port_ = 1;
  int margin_ = 0;
  int interval_ = 1000;
  int tick_count_ = 0;
  int elapsed_ = 0;
  int total_ = 0;
  bool running_ = false;
  bool test_ran_ = false;
  int answered_tests_ = 0;  // the last test at which a fader reported where it went
};

extern TForm1* Form1;

// The surface library's callback: type 1 reports where a fader is. Any thread.
void Faders_Callback(int32_t type, int32_t ignored, int32_t fader, int32_t value);
// Reports taken since start (tests use it to know the library's thread has caught up).
int Faders_ReportCount();

// Start-up: the random source seeded from the time, the form, the binding, 80 faders.
void Faders_Start();
// From any thread: asks the program to end (a stop signal).
void Faders_PostQuit();
// After the loop: when a stop signal ended it with the form still open, the surface is
// closed (and no program started); then the form is freed.
void Faders_End();
void Faders_DestroyForms();
