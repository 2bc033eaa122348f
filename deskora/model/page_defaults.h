#pragma once
// Page defaults: a new or reset page filled field by field through the initialising
// accessors (values clamped, no modified flag, no live mirror), the default names, the
// strip-kind labels, and the show-wide resets of one bus, one mix or the free faders on
// every page. GUI thread only.
#include <string>

// The whole page buffer to defaults, under the given page name. When the page's page group
// is not configured yet, the console builder is asked for and the group's delay lines are
// freed.
void PageInit_ResetPage(int page, const std::string& name);

// While one lives, a page reset asks for no screen: its caller is moving a page or putting
// a copy in its place, never making a new one.
class PageInit_ScreenHold {
 public:
  PageInit_ScreenHold();
  ~PageInit_ScreenHold();
  PageInit_ScreenHold(const PageInit_ScreenHold&) = delete;
  PageInit_ScreenHold& operator=(const PageInit_ScreenHold&) = delete;
};

// The 400 I/O channels (section 3) or processing channels (section 4) with their names.
void PageInit_AllInputs(int page);
void PageInit_AllOutputs(int page);
void PageInit_InputDefaults(int page, int n, const std::string& short_name, const std::string& long_name);
void PageInit_OutputDefaults(int page, int n, const std::string& short_name, const std::string& long_name);

// One record each.
void PageInit_ProcessDefaults(int page, int n);     // processing object (section 5)
void PageInit_MixProcessDefaults(int page, int n);  // both mix-process records (8, 9)
void PageInit_ChannelDefaults(int page, int n);     // strip (section 0)
void PageInit_PageBusDefaults(int page, int n);     // bus, as a page reset leaves it
void PageInit_BusDefaults(int page, int n);         // bus, as the show-wide resets leave it
void PageInit_MixDefaults(int page, int n);         // mix (section 2)

// The 4-character label of a strip kind with its side letter; four spaces for a strip
// above 83 or a kind without a label.
std::string PageInit_StripKindName(int strip, int kind, int side);

// Frees every delay line of the page's page group owned by (group, index).
void PageInit_FreeDelayLine(int page, int group, int index);
// Moves the first bus flagged in console-state key 81 onto bus a, on every page of the
// page's page group. Nothing when no bus is flagged.
void PageInit_MoveFlaggedBus(int page, int a);
// Bus n, or mix n, to defaults on every page and in the live buffer.
void PageInit_ResetBusAllPages(int n);
void PageInit_ResetMixAllPages(int n);
// Ends FADER FREE for every strip, keeping the kind and side each showed.
void PageInit_ResetAllFreeFaders();
// Centres strip a's send pans on every page where it owns an object without a side strip.
void PageInit_CentreSendPansAllPages(int a);
