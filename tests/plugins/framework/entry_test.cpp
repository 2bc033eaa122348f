/*
 * Drives the pop-up text editor and the time dialog from scripts that run inside their modal
 * loops. A test queues a script, makes the blocking call, and the script types, clicks and reads
 * fields until it closes the window. Results are checked in three places: the returned value, the
 * texts of the fields, and the dialog context, which outlives a dialog and so carries tempo, notes
 * and focus into the next one.
 */
#include <bit>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/screen.h"

namespace fwtest {
namespace {

class Entry : public ControlLibrary {
 protected:
  void SetUp() override {
    ControlLibrary::SetUp();
    Start();
    Host();
  }
  // The editor with a script run inside it.
  std::string Edit(std::function<void(ui::ModalContext&)> script, const char* initial = "1.000") {
    // The script has to be queued first, because the next call does not return until the editor
    // has ended.
    ui::PushModalScript(std::move(script));
    return ZR2CTL_EditText(host_, 0x7E0, 200, 200, 100, 20, initial);
  }
  float Time(float seconds, std::function<void(ui::ModalContext&)> script) {
    ui::PushModalScript(std::move(script));
    return ZR2CTL_EnterTime(host_, 0x7E0, 100, 100, seconds);
  }
  static std::string Field(ui::ModalContext& m, int id) { return ui::GetDlgItemText(m.window(), id); }
  // Typed into a field: focused, all selected, replaced.
  static void Type(ui::ModalContext& m, int id, const char* text) {
    ui::WindowId f = ui::GetDlgItem(m.window(), id);
    ui::SetFocus(f);
    // The range 0 to -1 selects the whole text, so the injected characters replace it instead of
    // being inserted.
    ui::EditSetSelection(f, 0, -1);
    ui::InjectText(text);
    ui::ProcessMessages();
  }
  static void ClickAt(ui::ModalContext& m, int x, int y) {
    ui::InjectClick(ui::ClientToScreen(m.window(), ui::Point{x, y}));
    ui::ProcessMessages();
  }
  // The note cells form a grid of five columns, 32 pixels apart, starting at (180, 25); adding 16
  // aims at the middle of a cell. Index 12 is column 2, row 2, so the click lands at (260, 105).
  static void ClickNote(ui::ModalContext& m, int index) {
    ClickAt(m, 180 + (index % 5) * 32 + 16, 25 + (index / 5) * 32 + 16);
  }
  static void Press(ui::ModalContext& m, const char* button) {
    // The messages are processed before returning so that the script can read the updated fields
    // straight away.
    m.Click(button);
    ui::ProcessMessages();
  }
};

TEST_F(Entry, TheEditorGivesTheTypedTextOnEnter) {
  const std::string typed = Edit([](ui::ModalContext& m) {
    const ui::Rect r = ui::GetWindowRect(m.window());
    int frame = 0;
    // The requested 100 x 20 is the inner size; the window is larger by the frame on both sides.
    ZR2CTL_GetFrameMetrics(&frame, nullptr, nullptr);
    EXPECT_EQ(r, (ui::Rect{200, 200, 200 + 100 + 2 * frame, 200 + 20 + 2 * frame}));
    EXPECT_EQ(ui::GetClassName(ui::GetFocus()), ui::kEditClass);
    int start = -1, end = -1;
    ui::EditGetSelection(ui::GetFocus(), &start, &end);
    EXPECT_EQ(start, 0);  // all selected: typing replaces it
    EXPECT_EQ(end, 5);
    ui::InjectText("0.25");
    ui::InjectKey(ui::key::kReturn);
  });
  EXPECT_EQ(typed, "0.25");
  EXPECT_EQ(ZR2CTL_EditTextWindow(), ui::kNoWindow);
  // Enter taken on its release alone.
  EXPECT_EQ(Edit([](ui::ModalContext&) { ui::InjectKeyUp(ui::key::kReturn); }, "7"), "7");
}

TEST_F(Entry, AbandonedEditsGiveAnEmptyText) {
  // Different ways to leave the editor without Enter: Escape, closing, a cancel-mode message, a
  // system command, F4 as a system key, and losing the focus.
  const std::function<void(ui::ModalContext&)> ways[] = {
      [](ui::ModalContext&) { ui::InjectKey(ui::key::kEscape); },
      [](ui::ModalContext& m) { m.Close(); },
      [](ui::ModalContext& m) { ui::SendMessage(m.window(), ui::msg::kCancelMode); },
      [](ui::ModalContext& m) { ui::SendMessage(m.window(), ui::msg::kSysCommand, ui::sys_command::kMove); },
      [](ui::ModalContext& m) { ui::SendMessage(m.window(), ui::msg::kSysKeyDown, ui::key::kF1 + 3); },
      [](ui::ModalContext&) {
        // The focus goes to a window that is not the popup.
        ui::WindowId other = ui::CreateWindow(
            ui::CreateParams{"Host", "other", ui::style::kVisible, ui::Rect{0, 0, 50, 50}, ui::kNoWindow, 0});
        ui::SetFocus(other);
      },
  };
  int i = 0;
  for (const auto& way : ways) {
    EXPECT_EQ(Edit([&way](ui::ModalContext& m) {
                // Typing first means there is an edit to throw away: neither "99" nor the initial
                // "1.000" may come back.
                ui::InjectText("99");
                ui::ProcessMessages();
                way(m);
              }),
              "")
        << "way " << i++;
  }
}

TEST_F(Entry, LongTextsAreCutTo1023Characters) {
  const std::string typed = Edit([](ui::ModalContext& m) {
    // The text is set directly on the edit child, with no typing involved, so the cut to 1023 is
    // tested on the way out.
    ui::SetWindowText(ui::GetChildren(m.window()).front(), std::string(2000, '7'));
    ui::InjectKey(ui::key::kReturn);
  });
  EXPECT_EQ(typed, std::string(1023, '7'));
}

// The values for 2.5 s follow from the defaults: 1 / 2.5 = 0.4 Hz, 60 / 2.5 = 24 bpm, 2.5 x 330 =
// 825 metres, 2.5 x 44100 = 110250 samples and 2.5 x 25 = 62.5 frames. At 120 bpm it lasts five
// beats, one bar of four and one beat more; bars and beats count from 1, which gives bar 2, beat
// 2.
TEST_F(Entry, EveryFieldShowsTheDuration) {
  struct Case {
    float seconds;
    std::vector<std::pair<int, const char*>> fields;
  } cases[] = {
      {0.0f,  // no frequency, no tempo
       {{ZR2CTL_TIME_SECONDS, "0.000000"}, {ZR2CTL_TIME_HZ, "0.000"}, {ZR2CTL_TIME_BPM, "0.000"},
        {ZR2CTL_TIME_SAMPLES, "0"}, {ZR2CTL_TIME_TEMPO, "120.000"}, {ZR2CTL_TIME_TICKS, "0096"}}},
      {2.5f,
       {{ZR2CTL_TIME_SECONDS, "2.500000"}, {ZR2CTL_TIME_MS, "2500.000"}, {ZR2CTL_TIME_HZ, "0.400"},
        {ZR2CTL_TIME_BPM, "24.000"}, {ZR2CTL_TIME_METRES, "825.000"}, {ZR2CTL_TIME_SAMPLES, "110250"},
        {ZR2CTL_TIME_POSITION, "     2 /  2 /     0"},  // bar 2, beat 2, tick 0
        {ZR2CTL_TIME_FRAMES, "62.500"}}},
  };
  for (const Case& c : cases) {
    const float s = Time(c.seconds, [&c](ui::ModalContext& m) {
      for (const auto& [id, text] : c.fields) EXPECT_EQ(Field(m, id), text) << c.seconds << " field " << id;
      // The field of the context has the focus, all selected.
      EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(m.window(), ZR2CTL_TIME_SECONDS));
      EXPECT_EQ(ui::GetWindowRect(m.window()).Width(), 544 + 2 * (ui::GetFrameMetrics().border + 2));
      Press(m, "OK");
    });
    // OK without an edit must return the exact float passed in, not one read back from a rounded
    // field.
    EXPECT_EQ(s, c.seconds);
  }
}

TEST_F(Entry, ApplyTakesTheMusicalDuration) {
  std::string shown;
  const float s = Time(3.0f, [&](ui::ModalContext& m) {
    // Apply drops the 3 s passed in and takes the length of the context's notes at its tempo: 60 /
    // 120 = 0.5 s.
    Press(m, "Apply");
    shown = Field(m, ZR2CTL_TIME_SECONDS);
    Press(m, "OK");
  });
  EXPECT_EQ(shown, "0.500000");  // one quarter note at 120 bpm
  EXPECT_EQ(s, 0.5f);
}

TEST_F(Entry, TypingOneFieldRewritesTheOthers) {
  const float s = Time(1.0f, [](ui::ModalContext& m) {
    Type(m, ZR2CTL_TIME_MS, "1.5");
    EXPECT_EQ(Field(m, ZR2CTL_TIME_SECONDS), "0.001500");
    // 0.0015 s x 44100 is 66.15 samples, shown as 66.
    EXPECT_EQ(Field(m, ZR2CTL_TIME_SAMPLES), "66");
    EXPECT_EQ(Field(m, ZR2CTL_TIME_MS), "1.5");  // the edited field keeps what was typed
    Type(m, ZR2CTL_TIME_HZ, "4");
    EXPECT_EQ(Field(m, ZR2CTL_TIME_SECONDS), "0.250000");
    // Positions start at 1 / 1 / 0, so beat 3 of bar 1 is two beats in, 2 x 0.5 s.
    Type(m, ZR2CTL_TIME_POSITION, "1 / 3 / 0");  // two beats at 120 bpm
    EXPECT_EQ(Field(m, ZR2CTL_TIME_SECONDS), "1.000000");
    Type(m, ZR2CTL_TIME_METRES, "-5");  // negative reads as 0
    EXPECT_EQ(Field(m, ZR2CTL_TIME_SECONDS), "0.000000");
    Type(m, ZR2CTL_TIME_SAMPLES, "22050");
    ui::InjectKey(ui::key::kReturn);  // the default button
  });
  // 22050 samples at 44100 per second. The samples field was the last one used, so its id stays in
  // the context.
  EXPECT_EQ(s, 0.5f);
  EXPECT_EQ(ZR2CTL_GetDialCtx().focus_id, static_cast<std::uint32_t>(ZR2CTL_TIME_SAMPLES));
}

TEST_F(Entry, NotesAppendReplaceAndStartAfresh) {
  Dial_tCtx ctx;
  // Zero in replace means append mode. The five note slots are filled here so that the next note
  // finds no room; 0xFFFF marks an empty slot.
  ctx.replace = 0;
  ctx.notes = {2, 2, 2, 2, 2};
  ZR2CTL_StoreDialCtx(ctx);
  Time(1.0f, [](ui::ModalContext& m) {
    ClickNote(m, 3);  // a sixth note in append mode: only that note
    EXPECT_EQ(ZR2CTL_GetDialCtx().notes, (std::array<std::uint16_t, 5>{3, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(Field(m, ZR2CTL_TIME_SECONDS), "0.250000");
    // At 120 bpm the eighth lasts 0.25 s and the dotted quarter 0.75 s, together 1 s.
    ClickNote(m, 12);  // appended: an eighth and a dotted quarter
    EXPECT_EQ(ZR2CTL_GetDialCtx().notes, (std::array<std::uint16_t, 5>{3, 12, 0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(Field(m, ZR2CTL_TIME_SECONDS), "1.000000");
    // A press released over another cell takes nothing.
    ui::InjectMouseDown(ui::ClientToScreen(m.window(), ui::Point{196, 41}));
    ui::InjectMouseMove(ui::ClientToScreen(m.window(), ui::Point{260, 41}));
    ui::InjectMouseUp(ui::ClientToScreen(m.window(), ui::Point{260, 41}));
    ui::ProcessMessages();
    EXPECT_EQ(ZR2CTL_GetDialCtx().notes[2], 0xFFFF);
    // The replace button: a note then replaces the duration.
    ClickAt(m, 321, 132);
    EXPECT_EQ(ZR2CTL_GetDialCtx().replace, 1u);
    ClickNote(m, 0);
    EXPECT_EQ(ZR2CTL_GetDialCtx().notes[0], 0);
    EXPECT_EQ(ZR2CTL_GetDialCtx().notes[1], 0xFFFF);
    m.Close();
  });
}

// Out-of-range input is pulled to the nearest limit instead of being refused: tempo to 20 or 400,
// ticks per quarter to 1 or 99999. The limited value goes into the context at once, while the
// dialog is still open.
TEST_F(Entry, TempoTicksAndSignatureAreLimitedAndStored) {
  Time(1.0f, [](ui::ModalContext& m) {
    Type(m, ZR2CTL_TIME_TEMPO, "1000");
    EXPECT_EQ(ZR2CTL_GetDialCtx().tempo, 400.0f);
    EXPECT_EQ(Field(m, ZR2CTL_TIME_SECONDS), "0.150000");  // from the notes: a quarter at 400 bpm
    // The limit of 20 bpm makes the quarter note 60 / 20 = 3 s long, the duration that the frames
    // check below relies on.
    Type(m, ZR2CTL_TIME_TEMPO, "5");
    EXPECT_EQ(ZR2CTL_GetDialCtx().tempo, 20.0f);
    Type(m, ZR2CTL_TIME_TICKS, "0");
    EXPECT_EQ(ZR2CTL_GetDialCtx().ticks_per_quarter, 1);
    Type(m, ZR2CTL_TIME_TICKS, "250000");
    EXPECT_EQ(ZR2CTL_GetDialCtx().ticks_per_quarter, 99999);
    Type(m, ZR2CTL_TIME_FPS, "30");
    EXPECT_EQ(ZR2CTL_GetDialCtx().fps, 30.0f);
    EXPECT_EQ(Field(m, ZR2CTL_TIME_FRAMES), "90.000");  // 3 s at 30 frames per second
    // The lists: item 0 is 64 beats, the last denominator 1.
    ui::WindowId numerators = ui::GetDlgItem(m.window(), ZR2CTL_TIME_NUMERATOR);
    // The list counts down from 64, so item 60 stands for 4 beats, and one step down selects 3.
    EXPECT_EQ(ui::ListBoxSelection(numerators), 60);
    ui::SetFocus(numerators);
    ui::InjectKey(ui::key::kDown);
    ui::ProcessMessages();
    EXPECT_EQ(ZR2CTL_GetDialCtx().numerator, 3);
    m.Close();
  });
}

// With one tick per quarter, a sixteenth beat is a quarter of a tick, less than one whole tick.
// The position must still be formatted; its exact text is not checked.
TEST_F(Entry, TinyTicksWithSixteenthsFormat) {
  Dial_tCtx ctx;
  ctx.ticks_per_quarter = 1;
  ctx.denominator = 16;
  ZR2CTL_StoreDialCtx(ctx);
  Time(2.5f, [](ui::ModalContext& m) {
    EXPECT_FALSE(Field(m, ZR2CTL_TIME_POSITION).empty());
    m.Close();
  });
}

// Both ways out return the cancelled value, but they treat the context differently: Cancel
// restores the tempo of 120 from the opening, while closing the window leaves the typed 90 in
// place.
TEST_F(Entry, CancelPutsTheContextBackAndCloseKeepsIt) {
  EXPECT_EQ(Time(1.0f, [](ui::ModalContext& m) {
              Type(m, ZR2CTL_TIME_TEMPO, "90");
              EXPECT_EQ(ZR2CTL_GetDialCtx().tempo, 90.0f);
              Press(m, "Cancel");
            }),
            ZR2CTL_kTimeCancelled);
  EXPECT_EQ(ZR2CTL_GetDialCtx().tempo, 120.0f);
  EXPECT_EQ(Time(1.0f, [](ui::ModalContext& m) {
              Type(m, ZR2CTL_TIME_TEMPO, "90");
              m.Close();
            }),
            ZR2CTL_kTimeCancelled);
  EXPECT_EQ(ZR2CTL_GetDialCtx().tempo, 90.0f);
  EXPECT_EQ(Time(1.0f, [](ui::ModalContext&) { ui::InjectKey(ui::key::kEscape); }), ZR2CTL_kTimeCancelled);
}

TEST_F(Entry, ANewHostTempoCancelsTheOpenDialog) {
  const float s = Time(1.0f, [](ui::ModalContext& m) {
    Type(m, ZR2CTL_TIME_TEMPO, "90");
    // The tempo is passed as the bit pattern of a float, hence the cast. It arrives after 90 was
    // typed, so three tempos compete: the opening one, the typed one and the new one, which must
    // win.
    ZR2CTL_SetTempo(std::bit_cast<std::uint32_t>(133.0f));
    EXPECT_EQ(ZR2CTL_EnterTimeWindow(), m.window());  // ends when its loop unwinds
  });
  EXPECT_EQ(s, ZR2CTL_kTimeCancelled);
  EXPECT_EQ(ZR2CTL_GetDialCtx().tempo, 133.0f);  // not the opening 120 put back by the cancel
  EXPECT_EQ(ZR2CTL_EnterTimeWindow(), ui::kNoWindow);
}

TEST_F(Entry, TheLastFieldUsedHasTheFocusNextTime) {
  Time(1.0f, [](ui::ModalContext& m) {
    ClickAt(m, 40, 70);  // the Hz field
    m.Close();
  });
  EXPECT_EQ(ZR2CTL_GetDialCtx().focus_id, static_cast<std::uint32_t>(ZR2CTL_TIME_HZ));
  Time(1.0f, [](ui::ModalContext& m) {
    EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(m.window(), ZR2CTL_TIME_HZ));
    m.Close();
  });
}

TEST_F(Entry, AFixedTempoIsAStatic) {
  // With this option set to 1 the tempo is shown in a static control, which takes no typing.
  ZR2CTL_SetOption(ZR2CTL_Option::EditOptions, 1);
  Time(1.0f, [](ui::ModalContext& m) {
    EXPECT_EQ(ui::GetClassName(ui::GetDlgItem(m.window(), ZR2CTL_TIME_TEMPO)), ui::kStaticClass);
    EXPECT_EQ(Field(m, ZR2CTL_TIME_TEMPO), "120.000");
    m.Close();
  });
}

TEST_F(Entry, TheDialogIsDraggedByItsEmptyArea) {
  Time(1.0f, [](ui::ModalContext& m) {
    const ui::Rect before = ui::GetWindowRect(m.window());
    const ui::Point from = ui::ClientToScreen(m.window(), ui::Point{100, 10});
    // Taken before the press, this picture is the baseline that the outline is compared with.
    const plat::gfx::Image screen = ui::ComposeScreen();
    ui::InjectMouseDown(from);
    ui::InjectMouseMove(ui::Point{from.x + 30, from.y + 40});
    ui::ProcessMessages();
    // The outline shows where the dialog will go (its bottom edge below the dialog); the
    // dialog stays until the release.
    EXPECT_EQ(ui::GetWindowRect(m.window()), before);
    // The outline is moved 40 down, so its last row is 39 below the old bottom edge. Of the 40
    // pixels sampled there, more than 10 must differ, which lets a broken line pass too.
    int changed = 0;
    for (int x = before.left + 40; x < before.left + 80; ++x)
      changed += ui::ComposeScreen().At(x, before.bottom + 39) != screen.At(x, before.bottom + 39);
    EXPECT_GT(changed, 10);
    ui::InjectMouseUp(ui::Point{from.x + 30, from.y + 40});
    ui::ProcessMessages();
    // The release moves the dialog by the drag distance and must give up the mouse capture.
    EXPECT_EQ(ui::GetWindowRect(m.window()), before.Offset(30, 40));
    EXPECT_EQ(ui::GetCapture(), ui::kNoWindow);
    m.Close();
  });
}

}  // namespace
}  // namespace fwtest
