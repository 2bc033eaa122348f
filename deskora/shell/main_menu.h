#pragma once
// The main window's menu.

// Items of the main window's menu that other modules choose.
enum class MenuItem : int {
  None = 0,
  MenuFileEdit,
  MenuPageSave,
  MenuPageLoad,
  MenuPageGoto,
  MenuGridDIO,
  MenuGridPatchIn,
  MenuGridPatchOut,
  MenuGridLinkChannel,
  MenuGridLinkIO,
  MenuGridRelaxChannel,
  MenuGridPanScreen,
  MenuBankSave,
  MenuBankLoad,
  MenuUtilMonitor,
  MenuUtilOverram,
  MenuUtilCopy,
  MenuUtilPaste,
  MenuUtilAutomation,
  MenuUtilKaviMix,
};

// Runs the item's own click handler.
void MainMenu_Click(MenuItem item);
