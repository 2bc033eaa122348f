/*
 * Recognises the boards, downloads firmware to the selected one and manages the three forms around
 * that work. Recognition fills the slot table, a selection picks an index into it, and a download
 * erases, writes and records in board_left how far it got. That state is plain data for the GUI
 * thread. A quit may come from another thread, so it travels through atomics and a message posted
 * to the warning form. The unique_ptrs own the forms, and Form1 to Form3 are plain pointers that
 * must be cleared whenever their form goes.
 */
#include "tools/firmware/loader.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/gfx/pictures.h"
#include "platform/present/present.h"
#include "platform/sys/process.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/window.h"
#include "tools/firmware/board_loader_form.h"
#include "tools/firmware/download_form.h"
#include "tools/firmware/kavi_host.h"
#include "tools/firmware/warning_form.h"

TForm3* Form3 = nullptr;
TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

namespace {

// What a download left its board with.
enum class BoardLeft { NoDownload, Untouched, EraseFailed, WriteFailed, Written };

// download_slot and download_type are saved when a download starts, so a later report names the
// board that was worked on even if the selection has moved since.
struct LoaderState {
  Firmware_SlotTable slots{};
  int selected_slot = 0;
  Firmware_SelectedFile file;
  std::string restart_program;
  int progress_repaints = 0;
  BoardLeft board_left = BoardLeft::NoDownload;
  int download_slot = 0, download_type = 0;
};

std::atomic<bool> g_quit_asked{false};
std::atomic<bool> g_downloading{false};
// The warning form's window, for the quit posted from the signals' thread.
std::atomic<plat::ui::WindowId> g_warning_window{plat::ui::kNoWindow};

LoaderState& State() {
  static LoaderState state;
  return state;
}

std::unique_ptr<TForm3> warning_form;
std::unique_ptr<TForm1> board_loader_form;
std::unique_ptr<TForm2> download_form;
// Forms taken away inside one of their own handlers: freed once that message is done.
std::vector<std::unique_ptr<plat::ui::Form>> retired_forms;

// An erased flash byte reads as 0xFF, so a major version of 255 means that no version was
// programmed.
constexpr std::int32_t kErasedVersion = 255;
constexpr std::int32_t kErasedShownMajor = 1;
constexpr std::int32_t kErasedShownMinor = 19;
constexpr std::int32_t kDspVersionMajorAddress = 0xFFFFE;
constexpr std::int32_t kDspVersionMinorAddress = 0xFFFFF;
constexpr int kDspMinimumProgress = 10;
constexpr const char* kConsoleProgram = "..\\DESKORA\\deskora.exe";

// The global is cleared first, so code that tests it treats the form as gone at once, while the
// object lives on in retired_forms for a handler that may still be running. Without a warning form
// nothing is posted, and the form waits there until the list is next cleared. A second call finds
// no form and does nothing.
template <class T>
void Retire(std::unique_ptr<T>& form, T*& instance) {
  instance = nullptr;
  if (!form) return;
  form->Hide();
  retired_forms.push_back(std::move(form));
  if (Form3) plat::ui::PostMessage(Form3->Handle(), kFirmwareFreeFormsMessage);
}

// The third number may be passed to a pattern that does not print it, as printf ignores surplus
// arguments. Text beyond 95 characters is cut.
std::string Format(const char* pattern, const std::string& name, int a, int b, int c = 0) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, name.c_str(), a, b, c);
  return text;
}

void Progress(void*, std::int32_t percent) { Firmware_MoveProgress(percent); }

// The pointers are cleared before the forms are destroyed, so code that runs during a destructor
// finds null and not a half-destroyed form.
void DestroyForms() {
  g_warning_window = plat::ui::kNoWindow;
  Form1 = nullptr;
  Form2 = nullptr;
  Form3 = nullptr;
  download_form.reset();
  board_loader_form.reset();
  warning_form.reset();
  retired_forms.clear();
  plat::ui::Form::SetMainForm(nullptr);
}

}  // namespace

void Firmware_FreeRetiredForms() { retired_forms.clear(); }

Firmware_SlotTable& Firmware_Slots() { return State().slots; }
int Firmware_SelectedSlot() { return State().selected_slot; }
Firmware_SelectedFile& Firmware_File() { return State().file; }
const std::string& Firmware_RestartProgram() { return State().restart_program; }

// Starts at 1 to leave out the loader's own name: the arguments "prog" and "7" give "prog 7". A
// run without arguments stores an empty string, which also replaces an earlier program.
void Firmware_SetRestartProgram(int argc, const char* const* argv) {
  std::string program;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) program += ' ';
    program += argv[i];
  }
  State().restart_program = program;
}

plat::gfx::Image Firmware_WarningPicture() {
  auto picture = plat::gfx::LoadPicture(plat::sys::ThisModule(), "WARNING");
  return picture ? std::move(picture).value() : plat::gfx::Image();
}

// Type 0, negative types and the gaps between the listed numbers all end in the default.
std::string Hardreco_Board_Name(int type) {
  switch (type) {
    case 1: return "PW8D";
    case 2: return "GN8D";
    case 3: return "QY8";
    case 4: return "JQ8";
    case 5: return "KX8D";
    case 6: return "QB8";
    case 7: return "RK8";
    case 8: return "QB8ZR";
    case 14: return "WT64";
    case 15: return "DSP Vr";
    default: return "NO BOARD";
  }
}

// Board slots map by offset from 'A', so slot 3 is "SLOT D". The argument is not range checked: it
// must lie within 0..9.
std::string Firmware_SlotName(int slot) {
  if (slot == 8) return "SLOT CTRL";
  if (slot == kFirmwareDspSlot) return "SLOT DSP";
  return std::string("SLOT ") + static_cast<char>('A' + slot);
}

int Firmware_Main(int argc, const char* const* argv) {
  Firmware_SetRestartProgram(argc, argv);
  plat::ui::SetApplicationTitle("Firmware");
  plat::ui::SetExceptionReporter([](const std::string& what) { plat::ui::ShowException(what); });
  // Stays 1 when an exception ends the program before the message loop has returned a code.
  int code = 1;
  try {
    Firmware_CreateWarningForm();
    code = plat::ui::Run();
  } catch (const std::exception& e) {
    plat::ui::ShowException(e.what());
  } catch (...) {
    plat::ui::ShowException("unknown exception");
  }
  // The forms go while the window system is still there.
  DestroyForms();
  return code;
}

// Form3 is set before FormCreate because the link check made there writes its notice into Form3.
// The window is published before g_quit_asked is read, while Firmware_AskToQuit sets the flag
// before it reads the window. Whichever way the two threads interleave, at least one of them posts
// the quit; swapping either pair could lose it.
void Firmware_CreateWarningForm() {
  warning_form = std::make_unique<TForm3>();
  Form3 = warning_form.get();
  plat::ui::Form::SetMainForm(Form3);
  Form3->FormCreate();
  Form3->Show();
  g_warning_window = Form3->Handle();
  // A quit asked for before the form was there.
  if (g_quit_asked) plat::ui::PostMessage(Form3->Handle(), kFirmwareQuitMessage);
}

// Both pointers are set before the matching FormCreate, so code called from there can reach its
// form. After a link problem the owners are empty, and CONTINUE builds both forms anew.
void Firmware_CreateLoaderForms() {
  board_loader_form = std::make_unique<TForm1>();
  Form1 = board_loader_form.get();
  Form1->FormCreate();
  download_form = std::make_unique<TForm2>();
  Form2 = download_form.get();
  Form2->FormCreate();
}

bool Firmware_Link_Check() {
  if (kavi_call::status_kavi() != KAVI_STATUS_NO_SYSTEM) return true;
  Firmware_Link_Problem();
  return false;
}

// Can be called from deep inside a download. On return Form1 and Form2 are null, so callers must
// test them before use. Repeating the call does no harm, because Retire skips forms that are
// already gone.
void Firmware_Link_Problem() {
  if (Form3) {
    Form3->Memo1.Clear();
    Form3->Memo1.Add("check the link and retry");
    Form3->Memo1.Add("Communication problem beetween PC and hardware system");
    Form3->Show();
  }
  Retire(board_loader_form, Form1);
  Retire(download_form, Form2);
  kavi_call::status_kavi_put(KAVI_STATUS_INIT);
}

void Firmware_SetupGrids() {
  if (!Form1) return;
  auto& grid = Form1->SystemGrid;
  grid.SetCellText(0, 0, "board to update");
  grid.SetCellText(0, 1, "board slot");
  grid.SetCellText(0, 2, "current version");
  grid.SetCellText(0, 3, "new version");
  Form1->StringGrid_Reco.hint = "double click to select file to donwload";
}

// Overwrites all ten entries, the DSP slot included, so a version read earlier from the DSP flash
// is lost until Firmware_Dsp_Version runs again.
void Hardreco_Copy() {
  kavi_call::Reco();
  const Rack_Record& rack = Firmware_KaviRecord().racks[0];
  for (int s = 0; s < kFirmwareSlots; ++s) {
    const Slot_Record& slot = rack.slots[s];
    Firmware_Slot& entry = State().slots[static_cast<std::size_t>(s)];
    // Kept as a signed byte: a board type of 255 becomes -1, which has no name of its own.
    entry.type = static_cast<std::int8_t>(slot.board_type);
    entry.major = slot.version[0];
    entry.minor = slot.version[1];
    entry.build = slot.version[2];
  }
}

// Once UpdateFlash_ModeProg_DSP has succeeded, each way out passes through
// UpdateFlash_Fin_ModeProg_DSP; a new early return must do so too. An FPGA version of 0 skips the
// flash read and keeps the slot as recognised, yet still counts as success.
bool Firmware_Dsp_Version() {
  if (!kavi_call::UpdateFlash_ModeProg_DSP()) return false;
  std::uint8_t fpga = 0;
  if (!kavi_call::UpdateFlash_Version_FPGA_DSP(fpga)) {
    kavi_call::UpdateFlash_Fin_ModeProg_DSP();
    return false;
  }
  Firmware_Slot& dsp = State().slots[kFirmwareDspSlot];
  if (fpga != 0) {
    // Read into locals first, so a failure on the second byte leaves the slot's old version whole.
    std::uint8_t major = 0, minor = 0;
    const bool read = kavi_call::UpdateFlash_ReadFlash_DSP(kDspVersionMajorAddress, major) &&
                      kavi_call::UpdateFlash_ReadFlash_DSP(kDspVersionMinorAddress, minor);
    if (!read) {
      kavi_call::UpdateFlash_Fin_ModeProg_DSP();
      return false;
    }
    dsp.type = kFamilyDsp;
    dsp.major = major;
    dsp.minor = minor;
  }
  kavi_call::UpdateFlash_Fin_ModeProg_DSP();
  // Only major and minor are replaced: 255.255 with build 0 becomes 1.19.0 in the grid.
  if (dsp.major == kErasedVersion) {
    dsp.major = kErasedShownMajor;
    dsp.minor = kErasedShownMinor;
  }
  return true;
}

void Firmware_FillRecoGrid() {
  if (!Form1) return;
  auto& grid = Form1->StringGrid_Reco;
  for (int c = 0; c < kFirmwareSlots; ++c) {
    const Firmware_Slot& slot = State().slots[static_cast<std::size_t>(c)];
    const std::string name = Hardreco_Board_Name(slot.type);
    std::string text;
    // The type decides how much of the version is shown. With version 2.5.1, type 1 shows "PW8D",
    // type 6 "QB8 2.5" and type 7 "RK8 2.5.1". Type 0 leaves the cell empty and does not write "NO
    // BOARD".
    switch (slot.type) {
      case 0: break;
      case 1:
      case 2: text = name; break;
      case 7:
      case 8:
      case 14:
      case 15: text = Format("%s %d.%d.%d", name, slot.major, slot.minor, slot.build); break;
      default: text = Format("%s %d.%d", name, slot.major, slot.minor); break;
    }
    grid.SetCellText(c, 0, Firmware_SlotName(c));
    grid.SetCellText(c, 1, text);
  }
}

// The copy has to come first, as it would overwrite the DSP version. The DSP result is not needed
// here: if the read fails, the grid shows what recognition gave.
void Firmware_Recognise() {
  Hardreco_Copy();
  Firmware_Dsp_Version();
  Firmware_FillRecoGrid();
}

// The other routines index the slot table without a check, so the value is forced into range here:
// -1 becomes 0 and 12 becomes 9.
void Firmware_SelectSlot(int slot) { State().selected_slot = std::clamp(slot, 0, kFirmwareSlots - 1); }

namespace {

// Runs erase and write for the board's type and keeps board_left in step, so a report made
// afterwards tells the state of the flash. Types outside the two branches leave the board alone
// and return true with Untouched. Form2 is tested at each step because a link problem may have
// taken it away.
bool DownloadSteps(int s, int type, const Firmware_SelectedFile& file) {
  auto step = [](const char* text) {
    if (Form2) Form2->ShowStep(text);
  };
  auto link_test = [] {
    if (kavi_call::status_kavi() == KAVI_STATUS_NO_SYSTEM) Firmware_Link_Problem();
  };
  BoardLeft& left = State().board_left;
  left = BoardLeft::Untouched;
  bool result = true;
  if (type == 6 || type == 7 || type == 8) {
    step(" Flash erasing ... ");
    // The board address is the slot times 8, so slot 3 is addressed as 24; the highest slot gives
    // 72, well within a byte.
    if (!kavi_call::UpdateFlash_EraseFlash_QB8(static_cast<std::uint8_t>(s * 8))) {
      left = BoardLeft::EraseFailed;
      plat::ui::ShowMessage(" ERASING FLASH FAILED !!!! ");
      link_test();
      return false;
    }
    step(" Download in progress ... ");
    result = Firmware_Download_QB8(file);
    // The erase is already done, so any failure from here on, even an unreadable image file,
    // leaves the board without firmware and counts as WriteFailed.
    left = result ? BoardLeft::Written : BoardLeft::WriteFailed;
    link_test();
  } else if (type == kFamilyDsp) {
    // Its answer is not needed: a board that refused shows as an erase failure.
    kavi_call::UpdateFlash_ModeProg_DSP();
    step(" Flash erasing ... ");
    if (!kavi_call::UpdateFlash_EraseFlash_DSP()) {
      left = BoardLeft::EraseFailed;
      plat::ui::ShowMessage(" ERASING FLASH FAILED !!!! ");
      link_test();
      result = false;
    } else {
      step(" Download in progress ... ");
      if (!Firmware_Download_Dsp(file)) {
        left = BoardLeft::WriteFailed;
        plat::ui::ShowMessage(" DOWNLOAD FAILED !!!! ");
        link_test();
        result = false;
      } else {
        left = BoardLeft::Written;
      }
    }
    // Reached after a failed erase or write as well, so the UpdateFlash_ModeProg_DSP above is
    // matched on all three outcomes.
    kavi_call::UpdateFlash_Fin_ModeProg_DSP();
  }
  return result;
}

}  // namespace

bool Firmware_Download() {
  const int s = State().selected_slot;
  const int type = State().slots[static_cast<std::size_t>(s)].type;
  // A copy, so the whole download works from one selection even if State().file changes while a
  // message box is open.
  const Firmware_SelectedFile file = State().file;
  // A quit asked for before the click was taken: the board is not touched.
  if (g_quit_asked) return false;
  // Stored before g_downloading is raised: Firmware_AskToQuit reads both from its own thread once
  // it sees the flag.
  State().download_slot = s;
  State().download_type = type;
  g_downloading = true;
  const bool result = DownloadSteps(s, type, file);
  g_downloading = false;
  if (g_quit_asked) std::fprintf(stderr, "Firmware: %s\n", Firmware_BoardStateText().c_str());
  return result;
}

// The flag goes up first, so a form created just afterwards still notices the quit. The message is
// posted and not acted on here, which lets a running download finish before the message loop takes
// it. With no warning window yet, Firmware_CreateWarningForm does the posting.
void Firmware_AskToQuit() {
  g_quit_asked = true;
  // The boxes that a quit must not wait on end as by their close box.
  plat::ui::CancelModalLoops(true);
  if (g_downloading) {
    const LoaderState& st = State();
    std::fprintf(stderr, "Firmware: asked to end during the download to %s (%s): it goes on to its end first\n",
                 Firmware_SlotName(st.download_slot).c_str(), Hardreco_Board_Name(st.download_type).c_str());
  }
  if (const plat::ui::WindowId w = g_warning_window.load()) plat::ui::PostMessage(w, kFirmwareQuitMessage);
}

bool Firmware_QuitAsked() { return g_quit_asked.load(); }

std::string Firmware_BoardStateText() {
  const LoaderState& st = State();
  const std::string board =
      Firmware_SlotName(st.download_slot) + " (" + Hardreco_Board_Name(st.download_type) + ")";
  switch (st.board_left) {
    case BoardLeft::NoDownload: return {};
    case BoardLeft::Untouched: return board + " was not touched: it keeps its firmware";
    case BoardLeft::EraseFailed:
      return board + ": the flash erase failed, the board's firmware may be damaged: download it again before the "
                     "rack is switched off";
    case BoardLeft::WriteFailed:
      return board + ": the flash was erased and not written whole, the board has no usable firmware: download it "
                     "again before the rack is switched off";
    case BoardLeft::Written: return board + " holds its new firmware";
  }
  return {};
}

bool Firmware_Download_QB8(const Firmware_SelectedFile& file) {
  // Erased and written at the same address: the slot's own.
  const auto board = static_cast<std::uint8_t>(State().selected_slot * 8);
  auto buffer = NewFirmwareBuffer();
  if (!Image_File_Read(file, *buffer)) return false;
  if (!kavi_call::HasWriteFlash_QB8()) return false;
  // Hands over kBoardImageSize bytes whatever file.length is, unlike the DSP download, which stops
  // at the file's length. kavi reports its progress through the callback.
  if (!kavi_call::UpdateFlash_WriteFlash_QB8(board, buffer->data(), kBoardImageSize, &Progress, nullptr)) {
    if (kavi_call::status_kavi() == KAVI_STATUS_NO_SYSTEM) Firmware_Link_Problem();
    return false;
  }
  // Sets the end of the bar itself and does not rely on the callback having reached 100.
  Firmware_MoveProgress(100);
  return true;
}

// Writes one byte per call, from address 0 up, and stops at the first failure. A length of 0 skips
// the loop, and with it the division by n.
bool Firmware_Download_Dsp(const Firmware_SelectedFile& file) {
  auto buffer = NewFirmwareBuffer();
  if (!Dsp_File_Read(file, *buffer)) return false;
  if (!kavi_call::HasWriteFlash_DSP()) return false;
  const std::uint32_t n = file.length;
  for (std::uint32_t a = 0; a < n; ++a) {
    // Widened to 64 bits because a * 100 would wrap in 32 once a passes 42,949,672. With n = 1000,
    // byte 57 gives 5 and is shown as the minimum of 10, while byte 250 gives 25.
    const auto percent = static_cast<int>(std::uint64_t{a} * 100 / n);
    Firmware_MoveProgress(std::max(percent, kDspMinimumProgress));
    if (!kavi_call::UpdateFlash_WriteFlash_DSP(static_cast<std::int32_t>(a), (*buffer)[a])) return false;
  }
  // The version goes in after the last image byte, so an image write that breaks off never gets as
  // far as recording the new version. Firmware_Dsp_Version reads it back from these two addresses.
  if (!kavi_call::UpdateFlash_WriteFlash_DSP(kDspVersionMajorAddress, static_cast<std::uint8_t>(file.major)) ||
      !kavi_call::UpdateFlash_WriteFlash_DSP(kDspVersionMinorAddress, static_cast<std::uint8_t>(file.minor))) {
    return false;
  }
  Firmware_MoveProgress(100);
  return true;
}

void Firmware_MoveProgress(int percent) {
  if (!Form2) return;
  auto& bar = Form2->ProgressBar1;
  // The DSP download calls this for each byte. Its values run from 10 to 100, so this test limits
  // it to 91 repaints at most, however long the file is.
  if (bar.position() == percent) return;
  bar.SetPosition(percent);
  bar.Repaint();
  Form2->downloadPercent.SetText(std::to_string(bar.position()) + " %");
  Form2->downloadPercent.Repaint();
  ++State().progress_repaints;
  Firmware_ShowNow();
}

void Firmware_ShowNow() {
  // Not held back to the display's refresh: the flash call that follows holds the loop.
  if (auto* presenter = plat::ui::GetPresenter()) presenter->PresentNow();
}

// On the console PC the program given as argument is ignored. A program that fails to start is
// only reported, and the close goes on.
void Firmware_StartOnClose() {
  std::string program;
  if (plat::sys::IsConsolePc()) {
    program = kConsoleProgram;
  } else {
    program = State().restart_program;
  }
  if (program.empty()) return;
  if (const auto started = plat::sys::StartProgram(program, {}); !started.ok()) {
    std::fprintf(stderr, "Firmware: %s\n", started.error().c_str());
  }
}

void Firmware_ResetForTests() {
  DestroyForms();
  State() = LoaderState{};
  g_quit_asked = false;
  g_downloading = false;
  // Takes back the cancel made by Firmware_AskToQuit, so that a quit in one test does not end the
  // message boxes of the next.
  plat::ui::CancelModalLoops(false);
  Firmware_KaviRecord() = Kavi_System_Record{};
}

int Firmware_ProgressRepaints() { return State().progress_repaints; }
