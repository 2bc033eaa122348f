#pragma once
// The diagnostics window "Debug": thirteen statistics graphs of the link to the hardware and
// of the main loop, fed by their producers whether the window is shown or not, refreshed by
// the main loop while it is visible. GUI thread only.
#include <array>
#include <cstdint>

#include "deskora/engine/interface_port.h"
#include "deskora/windows/controls/statistic_graph.h"
#include "platform/ui/buttons.h"
#include "platform/ui/form.h"

class TDebug : public plat::ui::Form {
 public:
  TDebug();
  ~TDebug() override;

  // Every graph, in the order of DebugGraph.
  TStatisticGraph& Graph(DebugGraph g) { return *graphs_[static_cast<std::size_t>(g)]; }

  // "Save": the screen as a JPEG named after the date and time in the folder "Debug"; a
  // failure throws its reason to the exception box.
  void Button1Click();
  // "Remotes": toggles the remote test mode and shows it on the glyph.
  void Button2Click();
  // "RAZ": every graph back to its start.
  void Button3Click();
  // The glyph of the remote test flag as it stands.
  void ShowRemoteGlyph();

  plat::ui::PushButton* Button1;
  plat::ui::GlyphButton* Button2;
  plat::ui::PushButton* Button3;

 private:
  std::array<TStatisticGraph*, kDebugGraphCount> graphs_{};
};

void Debug_CreateForm();
void Debug_DestroyForm();
// The window, null before it is created.
TDebug* Debug_Form();

// Adds one sample to a graph (dropped while the window does not exist).
void Debug_AddSample(DebugGraph graph, std::int32_t value);
// Refreshes the graphs while the window is visible (every main-loop pass).
void Debug_RefreshGraphs();
// Shows the window.
void Debug_Show();
// Closes the window.
void Debug_Close();
