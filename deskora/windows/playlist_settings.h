#pragma once
// The play list's settings window.

// Shows it modally.
void PlaylistSettings_ShowModal();
