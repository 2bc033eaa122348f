/*
 * Runs the main window: a scan fills the list with boards as they announce themselves, new or
 * moved rows are pinged, and a row's image holds the state of that check. Menus, tool bar,
 * shortcut and double click go through shared actions, and those that need a board follow the
 * selected row. Configure, Upgrade and Auto IP take the board's ID or address from that row; an
 * acknowledged configuration and a finished Auto IP lead to a new scan. OnIPReply of the one
 * QLPInterface1 is shared with the IP dialog, so it belongs to whoever set it last.
 */
#include "tools/locator/device_form.h"

#include <cstdio>

#include "platform/netcfg/wire.h"
#include "platform/sys/settings.h"
#include "platform/sys/web.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "tools/locator/about_form.h"
#include "tools/locator/form_parts.h"
#include "tools/locator/ip_config_form.h"
#include "tools/locator/locator_app.h"
#include "tools/locator/locator_log.h"
#include "tools/locator/pictures.h"
#include "tools/locator/qlp_binding.h"
#include "tools/locator/upgrade_form.h"

TDeviceForm* DeviceForm = nullptr;

namespace {

using plat::ui::Rect;

constexpr int kScanTicks = 16;  // 2 s of 125 ms
// As long as the IP dialog waits for a board's answer.
constexpr int kAutoIpWaitMs = 3000;

// Menu commands.
enum : unsigned {
  kMenuScan = 101,
  kMenuUpgrade,
  kMenuExit,
  kMenuUndo = 201,
  kMenuCut,
  kMenuCopy,
  kMenuPaste,
  kMenuAbout = 301,
};

// Columns of the list after the name.
enum { kColType = 1, kColIp = 2, kColId = 3, kColInterface = 4 };

constexpr const char* kDefaultWebsite = "https://www.example.com/";

}  // namespace

std::string Locator_Website() { return plat::sys::StringSetting("Locator", "Website", kDefaultWebsite); }

void Locator_OpenWeb(const std::string& address, bool from_settings) {
  const plat::sys::Status s =
      from_settings ? plat::sys::OpenConfiguredWebPage(address) : plat::sys::OpenWebPage(address);
  if (!s.ok()) plat::ui::ShowMessage("An error occured. Please open " + address + " from your browser.");
}

TDeviceForm::TDeviceForm(bool debug) {
  SetCaption(plat::ui::ApplicationTitle());
  SetBounds(Rect{60, 40, 60 + 660, 40 + 440});
  constraints.min_width = 300;
  constraints.min_height = 200;
  color_ = plat::gfx::Rgb{212, 208, 200};

  locator::LoadListImages(ImageList1);
  MainMenu1 = new plat::ui::MenuBar(this);
  ToolBar1 = new locator::IconToolBar(this);
  StatusBar1 = new plat::ui::StatusBar(this);
  StatusBar1->simple_panel = true;
  StatusBar1->auto_hint = true;
  Panel1 = new plat::ui::Panel(this);
  Panel1->bevel_outer = plat::ui::Bevel::None;
  Panel1->SetBounds(Rect{0, 0, 400, 20});
  Panel1->SetAlign(plat::ui::Align::Bottom);
  ProgressBar1 = new plat::ui::ProgressBar(Panel1);
  ProgressBar1->SetBounds(Rect{2, 3, 202, 17});
  ProgressBar1->min = 0;
  ProgressBar1->max = kScanTicks;
  ProgressBar1->SetVisible(false);

  DeviceList = new plat::ui::ListView(this);
  locator::Name(DeviceList, "DeviceList");
  DeviceList->SetAlign(plat::ui::Align::Client);
  DeviceList->columns = {{"Name", 120}, {"Type", 170}, {"IP Address", 100}, {"ID", 120}, {"Interface", 100}};
  DeviceList->Changed();
  DeviceList->small_images = &ImageList1;
  DeviceList->SortBy(0, true);
  DeviceList->on_dbl_click = [this] { WebAction.Execute(); };

  Timer1.SetEnabled(false);
  Timer1.SetInterval(125);
  Timer1.on_timer = [this] { ScanTimer(); };
  AutoIpTimer.SetEnabled(false);
  AutoIpTimer.SetInterval(kAutoIpWaitMs);
  AutoIpTimer.on_timer = [this] { AutoIpSet(); };

  BuildMenus();
  BuildToolBar();
  // Whichever of these is asked to update, the enabled states are worked out together from the
  // selected row. The direct call that follows gives them their first state, with no row selected.
  for (plat::ui::Action* a : {&ScanAction, &ConfigureAction, &UpgradeAction, &WebAction, &AutoIPAction,
                              &WebsiteAction, &ExitAction, &AboutAction})
    a->on_update = [this](plat::ui::Action&) { UpdateActions(); };
  UpdateActions();

  // Returning true claims the key. While a dialog is modal Ctrl+S is left alone, since a scan
  // would clear the list and take over the announcements behind that dialog.
  plat::ui::SetShortcutHook([this](const plat::ui::Message& m) {
    if (m.message != plat::ui::msg::kKeyDown || m.w != 'S' || !plat::ui::IsKeyDown(plat::ui::key::kControl)) return false;
    if (plat::ui::InModalLoop()) return false;
    ScanAction.Execute();
    return true;
  });

  // Made after the list, because its answers are written into the rows. OnPingAnswer is set once
  // here, while each scan sets OnDeviceFound again and each address request sets OnIPReply.
  QLPInterface1 = std::make_unique<TQLPInterface>(debug);
  QLPInterface1->OnPingAnswer = [this](const std::string& ip, bool reachable) { PingAnswered(ip, reachable); };
  on_show = [this] { ScanExecute(); };
  on_close = [](bool&) { plat::ui::Terminate(0); };
  // Handles only the two posted messages, with a result of 0; for others it returns false and
  // leaves `result` as it was.
  on_message = [this](unsigned m, plat::ui::WParam, plat::ui::LParam, plat::ui::LResult& result) {
    if (m == kComeForwardMessage) ComeForward();
    else if (m == kQuitMessage) {
      // Said while the upgrade still stands as the quit found it.
      if (const std::string stage = Locator_UpgradeStage(); !stage.empty())
        std::fprintf(stderr, "locator: %s\n", stage.c_str());
      plat::ui::Terminate(0);
    }
    else return false;
    result = 0;
    return true;
  };
}

TDeviceForm::~TDeviceForm() {
  // The hook holds a pointer to this form, so it is removed before anything is taken down.
  plat::ui::SetShortcutHook(nullptr);
  // Goes before the list, as its callbacks walk the rows. The progress bar is likewise deleted
  // before Panel1, its parent.
  QLPInterface1.reset();
  delete DeviceList;
  delete ProgressBar1;
  delete Panel1;
  delete StatusBar1;
  delete ToolBar1;
  delete MainMenu1;
}

void TDeviceForm::BuildMenus() {
  plat::ui::MenuComponent& file = MainMenu1->AddMenu("&File");
  file.items.Add("&Scan\tCtrl+S", kMenuScan);
  file.items.Add("&Upgrade", kMenuUpgrade);
  file.items.AddSeparator();
  file.items.Add("E&xit", kMenuExit);
  plat::ui::MenuComponent& edit = MainMenu1->AddMenu("&Edit");
  edit.items.Add("&Undo", kMenuUndo, false, false);
  edit.items.AddSeparator();
  edit.items.Add("Cu&t", kMenuCut, false, false);
  edit.items.Add("&Copy", kMenuCopy, false, false);
  edit.items.Add("&Paste", kMenuPaste, false, false);
  plat::ui::MenuComponent& help = MainMenu1->AddMenu("&Help");
  help.items.Add("&About...", kMenuAbout);

  auto command = [this](unsigned c) {
    switch (c) {
      case kMenuScan: ScanAction.Execute(); break;
      case kMenuUpgrade: UpgradeAction.Execute(); break;
      case kMenuExit: ExitAction.Execute(); break;
      case kMenuAbout: AboutAction.Execute(); break;
      default: break;
    }
  };
  file.on_command = command;
  help.on_command = command;
  // Menu items are not bound to the actions as the tool buttons are, so their state is copied each
  // time the menu opens. The captured reference to `file` has to stay valid for as long as the
  // menu can open, also after the later AddMenu calls.
  file.on_popup = [this, &file] {
    file.items.Enable(kMenuScan, ScanAction.enabled());
    file.items.Enable(kMenuUpgrade, UpgradeAction.enabled());
  };
}

// Gives all eight actions their handlers, then makes buttons for six of them; Exit and About are
// reached from the menus. The handlers are set here although the menu commands and the double
// click use them too, so this must run before any action is executed.
void TDeviceForm::BuildToolBar() {
  struct Entry {
    plat::ui::Action* action;
    const char* caption;
    const char* hint;
    int icon;
  };
  ScanAction.on_execute = [this] { ScanExecute(); };
  ConfigureAction.on_execute = [this] { ConfigureExecute(); };
  UpgradeAction.on_execute = [this] { UpgradeExecute(); };
  WebAction.on_execute = [this] { WebExecute(); };
  AutoIPAction.on_execute = [this] { AutoIPExecute(); };
  WebsiteAction.on_execute = [this] { WebsiteExecute(); };
  ExitAction.on_execute = [this] { Close(); };
  AboutAction.on_execute = [] { AboutForm->ShowModal(); };
  const Entry entries[] = {
      {&ScanAction, "Scan", "Scan for devices", locator::kIconScan},
      {&ConfigureAction, "Configure", "Configure network settings", locator::kIconConfigure},
      {&UpgradeAction, "Upgrade", "", locator::kIconUpgrade},
      {&WebAction, "Web", "Load the web configuration interface", locator::kIconWeb},
      {&AutoIPAction, "Auto IP", "Automatically set the IP address of the device", locator::kIconAutoIp},
      {&WebsiteAction, "Website", "About the application", locator::kIconWebsite},
  };
  for (const Entry& e : entries) {
    if (e.action == &WebsiteAction) ToolBar1->AddSpacer();
    e.action->caption = e.caption;
    e.action->hint = e.hint;
    locator::IconToolButton& b = ToolBar1->Add(e.caption, e.hint, locator::ToolIcon(e.icon));
    // Copies the action's pointer, because `e` belongs to a local array that is gone when the
    // button is clicked. The action itself is a member of the form.
    b.on_click = [a = e.action] { a->Execute(); };
    e.action->Bind(&b);
    // The hidden button stays bound to its action; the web page is opened by a double click on a
    // row.
    if (e.action == &WebAction) b.SetVisible(false);
  }
  ToolBar1->Arrange();
}

void TDeviceForm::UpdateActions() {
  const plat::ui::ListItem* row = SelectedRow();
  ScanAction.SetEnabled(true);
  ExitAction.SetEnabled(true);
  ConfigureAction.SetEnabled(row != nullptr);
  UpgradeAction.SetEnabled(row != nullptr);
  WebAction.SetEnabled(row != nullptr);
  // Auto IP is offered only once a ping has failed. A row still being checked, or one that
  // answered, leaves it disabled.
  AutoIPAction.SetEnabled(row != nullptr && row->image_index == kImageUnreachable);
}

void TDeviceForm::ScanExecute() {
  // A scan takes the announcements over: a total upgrade still followed is given up, told.
  if (UpgradeForm != nullptr) UpgradeForm->GiveUp();
  // The ID is copied before Clear removes the row, so that AddDevice can select the same board
  // again when it answers. With no selection the preferred ID is empty.
  const plat::ui::ListItem* row = SelectedRow();
  preferred_id_ = row ? row->Text(kColId) : std::string();
  DeviceList->Clear();
  // Handler, bar and timer are ready before StartScan, so that even an immediate answer finds its
  // handler in place.
  QLPInterface1->OnDeviceFound = [this](TQLPInterface*, const TDeviceInfo& d) { AddDevice(d); };
  ProgressBar1->SetPosition(0);
  ProgressBar1->SetVisible(true);
  Timer1.SetEnabled(true);
  QLPInterface1->StartScan();
}

// Drives the bar only. OnDeviceFound stays set when the 16th tick hides the bar, so a board that
// announces itself after the 2 s is still listed.
void TDeviceForm::ScanTimer() {
  ProgressBar1->SetPosition(ProgressBar1->position() + 1);
  if (ProgressBar1->position() < kScanTicks) return;
  ProgressBar1->SetVisible(false);
  Timer1.SetEnabled(false);
}

void TDeviceForm::AddDevice(const TDeviceInfo& d) {
  for (int i = 0; i < DeviceList->Count(); ++i) {
    plat::ui::ListItem& row = DeviceList->Item(i);
    if (row.Text(kColId) != d.ID) continue;
    // One row per board, at the address it answers from now: a board that has taken a new
    // address since it was listed (Auto IP, a configuration) is listed there, and checked
    // there again.
    if (row.Text(kColIp) != d.IP) {
      row.caption = d.Name;
      row.sub_items = {d.Type, d.IP, d.ID, d.Interface};
      Check(row, d.IP);
    }
    return;
  }
  // Reached only when no row has this ID.
  plat::ui::ListItem& row = DeviceList->AddItem(d.Name, {d.Type, d.IP, d.ID, d.Interface});
  Check(row, d.IP);
  // The first board to answer is selected for want of another, and the board selected before the
  // scan takes the selection over when it appears. With B preferred and answers in the order A, B,
  // C, the selection goes to A, then to B, and C leaves it there. The index is looked up because
  // the list is sorted, so the new row need not be the last.
  if (d.ID == preferred_id_ || !DeviceList->Selected()) DeviceList->SetSelected(DeviceList->IndexOf(&row));
}

// Any host may announce boards at any time: the ping runs off this thread, and the row
// shows that it is being checked until the answer or the time-out.
void TDeviceForm::Check(plat::ui::ListItem& row, const std::string& ip) {
  row.image_index = kImageChecking;
  // A ping that cannot be started brings no answer, so the row is marked unreachable at once; it
  // would otherwise show the checking image until the next scan.
  if (!QLPInterface1->PingDeviceLater(ip)) row.image_index = kImageUnreachable;
  DeviceList->ItemChanged();
}

// Answers carry an address and no ID, so every row at that address still being checked takes the
// result. A late answer for an address the board has left matches no row of that board and is
// dropped, as is one that arrives after the list was cleared. An image index of -1 marks a board
// that answered.
void TDeviceForm::PingAnswered(const std::string& ip, bool reachable) {
  bool changed = false;
  for (int i = 0; i < DeviceList->Count(); ++i) {
    plat::ui::ListItem& row = DeviceList->Item(i);
    if (row.image_index != kImageChecking || row.Text(kColIp) != ip) continue;
    row.image_index = reachable ? -1 : kImageUnreachable;
    changed = true;
  }
  if (changed) DeviceList->ItemChanged();
}

void TDeviceForm::ConfigureExecute() {
  const plat::ui::ListItem* row = SelectedRow();
  if (!row) return;
  // Set before ShowModal, because the dialog asks this board for its settings as it is shown. Its
  // OK means that the board acknowledged the new settings, so the scan can list it at its new
  // address.
  IPConfigForm->device_id = row->Text(kColId);
  if (IPConfigForm->ShowModal() == plat::ui::modal_result::kOk) ScanExecute();
}

void TDeviceForm::UpgradeExecute() {
  const plat::ui::ListItem* row = SelectedRow();
  if (!row) return;
  UpgradeForm->OpenFor(row->Text(kColIp));
}

// Only a dotted quad from the row becomes an address; anything else is refused as the
// platform refuses what it will not open.
void TDeviceForm::WebExecute() {
  const plat::ui::ListItem* row = SelectedRow();
  if (!row) return;
  const std::string ip = row->Text(kColIp);
  const std::string address = "http://" + ip + "/";
  if (!netcfg::IsDottedQuad(ip)) {
    plat::ui::ShowMessage("An error occured. Please open " + address + " from your browser.");
    return;
  }
  Locator_OpenWeb(address, false);
}

void TDeviceForm::AutoIPExecute() {
  const plat::ui::ListItem* row = SelectedRow();
  // Checked again here, since the row's image may have changed since the action was last updated.
  if (!row || row->image_index != kImageUnreachable) return;
  // Copied out of the row, because the reply handler may run after another scan has cleared the
  // list.
  const std::string id_text = row->Text(kColId);
  char ip[16] = {}, subnet[16] = {}, gateway[16] = {};
  const int chosen = Qlp().ChooseIPAddress(row->Text(kColInterface).c_str(), ip, subnet, gateway);
  // A result of 0 ends here with nothing sent to the board. A result of 2 goes on with the chosen
  // address after telling the user what the check could not see.
  if (!chosen) return;
  if (chosen == 2)
    plat::ui::ShowMessage(std::string("Only boards were checked at ") + ip +
                          ": this system allows no ICMP echo, so another device there would not be seen.");
  unsigned char id[8];
  QLPInterface1->MacToID(id_text, id);
  Locator_Log("Auto IP: " + id_text + " set to " + ip + " / " + subnet);
  // The board takes its new address once it has acknowledged it: a scan before that would
  // list the address it leaves. Without an acknowledgement the scan comes after the wait.
  QLPInterface1->OnIPReply = [this, id_text](TQLPInterface*, const TDeviceInfo& d) {
    if (d.ID == id_text) AutoIpSet();
  };
  // Switching off first gives a repeated Auto IP its full 3 s instead of what is left of the
  // previous wait. The timer runs before SetIP is called, so that a prompt acknowledgement can
  // stop it; started afterwards, it would cause a second scan.
  AutoIpTimer.SetEnabled(false);
  AutoIpTimer.SetEnabled(true);
  QLPInterface1->SetIP(id, ip, subnet, gateway, 0);
}

// Reached by the acknowledgement or by the time-out, whichever comes first. Stopping the timer and
// dropping the handler keeps the other route from starting another scan.
void TDeviceForm::AutoIpSet() {
  AutoIpTimer.SetEnabled(false);
  QLPInterface1->OnIPReply = nullptr;
  ScanExecute();
}

void TDeviceForm::WebsiteExecute() { Locator_OpenWeb(Locator_Website(), true); }

void TDeviceForm::ComeForward() {
  // Read before the main window is raised, as that may change which window is active.
  const plat::ui::WindowId popup = plat::ui::GetActiveWindow();
  if (window_state == plat::ui::WindowState::Minimized) SetWindowState(plat::ui::WindowState::Normal);
  plat::ui::BringToFront(Handle());
  // With a dialog open, it is raised after the main window so that it ends up on top, and it gets
  // the activation, because it is the window the modal loop is waiting on.
  if (plat::ui::InModalLoop() && popup != plat::ui::kNoWindow && popup != Handle()) {
    plat::ui::BringToFront(popup);
    plat::ui::SetActiveWindow(popup);
  } else {
    plat::ui::SetActiveWindow(Handle());
  }
}
