#pragma once
// The stereo form: the stereo flags of the four rack pairs of one effects board.

// The board the form edits, 0..7.
int Stereo_GetBoard();
// Pair 0..3 of that board's buttons: lit (and the controls beside it) when stereo is set.
void Stereo_ShowPair(int pair, int stereo);
