/*
 * Numbers the screens with plain integers that leave gaps at 4 and 14, so a loop over the range
 * meets values that name no screen.
 */
#pragma once
// The screens' ids, shared by the screen manager and whatever asks which screen is shown.

inline constexpr int kScreenMix = 0;
inline constexpr int kScreenKavi = 1;
inline constexpr int kScreenBuilder = 2;
inline constexpr int kScreenHelp = 3;
inline constexpr int kScreenEdit = 5;
inline constexpr int kScreenSystemSetup = 6;
inline constexpr int kScreenPan = 7;
inline constexpr int kScreenOverram = 8;
inline constexpr int kScreenPatchInput = 9;
inline constexpr int kScreenPatchOutput = 10;
inline constexpr int kScreenPatchDirect = 11;
inline constexpr int kScreenRelax = 12;
inline constexpr int kScreenPaste = 13;
inline constexpr int kScreenLinkIo = 15;
inline constexpr int kScreenLink = 16;
inline constexpr int kScreenLinkMonitor = 17;
inline constexpr int kScreenFaderStart = 18;
inline constexpr int kScreenMuteMidi = 19;
inline constexpr int kScreenCount = 20;
// Equals kScreenCount, one past the highest id, so it must be ruled out before indexing a table of
// kScreenCount entries.
inline constexpr int kScreenNone = 20;
