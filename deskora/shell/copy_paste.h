#pragma once
// Copy and paste of strips.

// Copies strip `strip`; quiet also opens the paste screen at once.
void CopyPaste_Copy(int strip, int quiet);
