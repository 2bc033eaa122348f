#pragma once
// Test-only view of the temporary definitions that the gain senders, the crossfade, the
// lock and page navigation call (pending.cpp). Calls without a value worth keeping are
// recorded as text in pending_show::calls; the rest is here. Each goes away with the
// module that replaces it.
#include <cstdint>
#include <vector>

namespace pending_nav {

// Whether the play list's preview form is open (Playlist_GetPreviewForm not null).
extern bool preview_form_open;

// Restores every default answer and clears the records.
void Reset();

}  // namespace pending_nav
