#pragma once
// The pan bar of the pan panel, beside its knob.

// Draws the bar for a knob position (0..192) in the area x 645..699, y 312..323, with
// "L" and "R" above it: a send pan from the centre toward the owner strip's pan with a
// cursor at the position, or the range of the strip's send pans moved by the position.
void Pan_DrawKnob(int position);
