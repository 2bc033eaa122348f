#pragma once

// The I2p bitmap button ("C_ZR2CTL_I2p_00©Qandor"): a two-image switch, push button,
// radio button or multi-state selector.

#include <cstdint>

#include "plugins/framework/zr2ctl_core.h"

// Style word.
inline constexpr std::uint32_t ZR2CTL_I2P_MULTI = 0x100;
inline constexpr std::uint32_t ZR2CTL_I2P_KEYS_TO_PARENT = 0x200;
inline constexpr std::uint32_t ZR2CTL_I2P_PUSH = 0x1000;
inline constexpr std::uint32_t ZR2CTL_I2P_TOGGLE = 0x2000;
inline constexpr std::uint32_t ZR2CTL_I2P_NO_FOCUS_MARK = 0x4000;
inline constexpr std::uint32_t ZR2CTL_I2P_RADIO = 0x8000;
inline constexpr std::uint32_t ZR2CTL_I2P_MODE_MASK = 0xF100;
inline constexpr std::uint32_t ZR2CTL_I2P_HORIZONTAL = 0x10000;
inline constexpr std::uint32_t ZR2CTL_I2P_AUTO_REPEAT = 0x20000;
inline constexpr std::uint32_t ZR2CTL_I2P_CONSTANT_REPEAT = 0x40000;
inline constexpr std::uint32_t ZR2CTL_I2P_TOUCH = 0x40000000;

// Commands of the multi-state mode menu.
inline constexpr unsigned ZR2CTL_CMD_I2P_SEQUENTIAL = 30;
inline constexpr unsigned ZR2CTL_CMD_I2P_BY_POSITION = 31;
inline constexpr unsigned ZR2CTL_CMD_I2P_GRAB_MOVE = 32;

// Sized from image 0, with a tab stop. Null when the button cannot be made. The images
// must outlive the button.
ZR2CTL_Window ZR2CTL_CreateI2p(ZR2CTL_Window parent, unsigned id, int x, int y, std::uint32_t style,
                               ZR2CTL_Bitmap image0, ZR2CTL_Bitmap image1, ZR2CTL_Bitmap inactive,
                               ZR2CTL_ControlCallback callback, void* user);
// The same without a tab stop (bypass buttons): a click does not take the focus.
ZR2CTL_Window ZR2CTL_CreateI2pState(ZR2CTL_Window parent, unsigned id, int x, int y,
                                    std::uint32_t style, ZR2CTL_Bitmap image0, ZR2CTL_Bitmap image1,
                                    ZR2CTL_Bitmap inactive, ZR2CTL_ControlCallback callback,
                                    void* user);
// The library's check-box pictures, posting WM_COMMAND to the parent: toggle, or push with
// flags 0x1000, or radio with 0x8000; 0x40000000 adds touch and release.
ZR2CTL_Window ZR2CTL_CreateButton(ZR2CTL_Window parent, unsigned id, int x, int y, std::uint32_t flags);
// A multi-state button sized from the first image; `images` holds `states` pictures.
ZR2CTL_Window ZR2CTL_CreateI2pSized(ZR2CTL_Window parent, unsigned id, int x, int y,
                                    std::uint32_t style, const ZR2CTL_Bitmap* images, int states,
                                    int initial_state, ZR2CTL_ControlCallback callback, void* user);
// Draws the images through a circular mask of the button's width.
void ZR2CTL_I2pSetRound(ZR2CTL_Window button, bool round);

plat::ui::LResult ZR2CTL_I2pProc(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                 plat::ui::LParam l);
