#pragma once
// The headless main window, message boxes and PATCH window the patch and link benchmarks run
// in, made afresh and taken down again.
#include "deskora/toolkit/draw.h"
#include "deskora/app/main_window.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/patch_window.h"
#include "platform/sys/module.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"

inline void OpenPatchForms() {
  plat::ui::ResetWindowSystem();
  plat::ui::SetHeadless(true);
  (void)Draw_LoadScreenImagesFrom(plat::sys::ThisModule());
  MainWindow_Create();
  MsgBox_CreateForms();
  PatchWindow_Create();
}

inline void ClosePatchForms() {
  PatchWindow_Destroy();
  Objects_DestroyForm();
  MsgBox_DestroyForms();
  MainWindow_Destroy();
  plat::ui::ResetWindowSystem();
}
