#pragma once
// The input object panel of the patch windows.

// The blink phase (0 or 1) that alternating displays follow.
int Objects_GetBlink();
