#pragma once
// Moving between the pages of the show, the off-line preview, and asking to save modified
// pages. GUI thread only; the questions run the main loop while they are open.
#include <cstdint>
#include <string>

// The next page: with a crossfade switched on, a fade time on the next page and allow_fade
// set, a crossfade to it; otherwise, after "Goto page next" when asked and page changes are
// confirmed, the page change. Leaves the preview first when its form is open.
void Page_GotoNext(int ask, int allow_fade);
// The previous page, the same way (there is no crossfade backwards).
void Page_GotoPrevious(int ask);
// Enters the off-line preview (nothing is sent to the hardware) on the current page, or
// leaves it, back on the page shown in preview.
void Page_TogglePreview();

// PAGE Load and the play list's LOAD: goes to the page `chosen` (a page change may be
// refused at its question), offers a change of it for saving, then reads the page alone
// from its file: only while it is still the page on, named `name`, after the questions.
void Page_LoadAgain(std::uint32_t chosen, const std::string& name);

class PageAnswers;

// PageFile_AskSave (page_files.h) for every page of the show, in order: "save <page name>"
// for each modified page, saved under its own name in the current show on OK. False as
// soon as a question had no operator's answer, or a save failed (told: "<page> was not
// saved: <undone>"): the caller then does not do its act.
[[nodiscard]] bool PageFile_AskSaveCurrent(const std::string& undone);
// The same over the pages `answers` has still to offer: a round asked again later asks
// only about pages changed since their answers. With cancel_stops, Cancel ends it (false).
[[nodiscard]] bool PageFile_AskSaveRound(PageAnswers& answers, const std::string& undone, bool cancel_stops);
