#pragma once

// A minimal plug-in library for kavi's host tests, exporting the plug-in interface by hand.
// Tests reach its state through TestPlug_State (the same library, opened again).

#include <cstdint>

#include "plugins/framework/fxgui_api.h"

struct TestPlugObject {
  std::uint8_t type_id[16];  // first bytes, as the interface's handle check wants
  int channels;
  FXGUI_HostCallback callback;
  void* user;
  bool destroyed;
};

struct TestPlugState {
  int init_calls = 0;
  int create_calls = 0;
  int destroy_calls = 0;
  int info_calls = 0;
  int provide_kinds[32] = {};
  int provide_count = 0;
  float last_tempo = 0.0f;
  // The block handed out by AskForAll (whole) and AskForNew (as `next_kinds`).
  int ask_new_result = -1;
  std::uint32_t next_kinds = 0;
  int a_length = 0;
  std::uint8_t a[2048] = {};
  int b_length = 0;
  std::uint8_t b[2048] = {};
  int rt_count = 0;
  int rt_received = -1;
  std::uint8_t rt_bytes[1024] = {};
  TestPlugObject* last = nullptr;
};

using TestPlug_State_Fn = TestPlugState* (*)();
