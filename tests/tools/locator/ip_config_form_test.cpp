// The IP dialog and the wait dialog over the fake library, on the virtual clock.

#include <array>

#include "platform/ui/window.h"
#include "tests/tools/locator/locator_fixture.h"
#include "tools/locator/form_parts.h"
#include "tools/locator/device_comm_form.h"
#include "tools/locator/ip_config_form.h"

namespace {

using namespace loctest;
using plat::ui::ModalContext;

// Opens the IP dialog through the main window's configure action and checks what reaches the fake
// library and what comes back into the fields. The action raises two modal windows in turn, the
// wait for the board's reply and then the dialog, so a test queues a script for each in that order
// before executing it. Apply raises the wait again, and the script for that one is queued from
// inside the dialog's script. Board A is the selected row; B is there to send replies under the
// wrong ID.
class IpConfigTest : public LocatorTest {
 protected:
  void SetUp() override {
    LocatorTest::SetUp();
    // The log keeps no lines without the debug switch, and two tests read its last one.
    Start(true);
    fake::Announce(kIdA, "127.0.0.2", "STAGE LEFT");
    fake::Announce(kIdB, "127.0.0.3", "STAGE RIGHT");
    SelectId(kIdA);
    Idle();
  }
  static std::array<std::string, 3> Fields() {
    return {IPConfigForm->IPAddress->Text(), IPConfigForm->SubnetMask->Text(), IPConfigForm->Gateway->Text()};
  }
};

TEST_F(IpConfigTest, TheReplyFillsTheFieldsAndTheRadio) {
  struct Case {
    int dhcp;
    bool automatic;
  };
  for (const Case c : {Case{0, false}, Case{1, true}}) {
    plat::ui::PushModalScript([&](ModalContext& wait) {
      EXPECT_EQ(plat::ui::GetWindowText(wait.window()), "Communicating");
      EXPECT_EQ(fake::L().get_ip.back(), kIdA);
      fake::ReplyIp(kIdA, "127.0.0.2", "255.255.0.0", "127.0.0.254", c.dhcp);
    });
    plat::ui::PushModalScript([&](ModalContext& dialog) {
      EXPECT_EQ(plat::ui::GetWindowText(dialog.window()), "IP Address Properties");
      EXPECT_EQ(Fields(), (std::array<std::string, 3>{"127.0  .0  .2  ", "255.255.0  .0  ", "127.0  .0  .254"}));
      EXPECT_EQ(IPConfigForm->RadioButton1->checked(), c.automatic);
      EXPECT_EQ(IPConfigForm->RadioButton2->checked(), !c.automatic);
      // The fields and their panel are disabled while the address comes automatically.
      EXPECT_EQ(IPConfigForm->Panel1->enabled(), !c.automatic);
      EXPECT_EQ(IPConfigForm->IPAddress->enabled(), !c.automatic);
      dialog.Click("CancelButton");
    });
    DeviceForm->ConfigureAction.Execute();
    // A script left over would mean that a window never opened and that its checks never ran.
    EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
  }
  EXPECT_EQ(LogLines().back(), "Got IP");
}

TEST_F(IpConfigTest, ApplySendsTheFieldsWithoutBlanksAndTheDhcpFlag) {
  struct Case {
    bool automatic;
    int dhcp;
  };
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    fake::L().set_ip.clear();
    // The start and the earlier case have scanned already, so only the increase counts.
    const std::size_t scans = fake::L().discoveries.size();
    // The reply says dhcp 0 in both cases, so a 1 in the recorded call can only come from the
    // radio button. The subnet is not edited below and goes out as it came here.
    plat::ui::PushModalScript([](ModalContext&) { fake::ReplyIp(kIdA, "127.0.0.2", "255.0.0.0", "0.0.0.0", 0); });
    plat::ui::PushModalScript([&](ModalContext& dialog) {
      locator::SetIpText(IPConfigForm->IPAddress, "127.0.0.9");
      locator::SetIpText(IPConfigForm->Gateway, "127.0.0.1");
      (c.automatic ? IPConfigForm->RadioButton1 : IPConfigForm->RadioButton2)->SetChecked(true);
      plat::ui::PushModalScript([](ModalContext&) { fake::AckIp(kIdA, "127.0.0.9"); });
      dialog.Click("ApplyButton");
    });
    DeviceForm->ConfigureAction.Execute();
    EXPECT_EQ(fake::L().set_ip, (std::vector<fake::SetIpCall>{{kIdA, "127.0.0.9", "255.0.0.0", "127.0.0.1", c.dhcp}}));
    EXPECT_EQ(IPConfigForm->modal_result(), plat::ui::modal_result::kOk);
    EXPECT_EQ(fake::L().discoveries.size(), scans + 1);  // scanned again
    fake::Announce(kIdA, "127.0.0.9", "STAGE LEFT");
    Idle();
  }
}

TEST_F(IpConfigTest, AnEmptyAddressIsRefused) {
  // Cancelling the wait does not keep the dialog from opening; its fields are then unfilled, and
  // the address is empty.
  plat::ui::PushModalScript([](ModalContext& wait) { wait.Click("CancelButton"); });
  plat::ui::PushModalScript([](ModalContext& dialog) {
    ASSERT_TRUE(IPConfigForm->RadioButton2->checked());
    plat::ui::ScriptMessageBoxAnswers({plat::ui::MsgResult::Ok});
    // No wait script is queued: the refusal comes before anything is sent.
    IPConfigForm->ApplyClick();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"locator: IP address must be entered."});
    EXPECT_TRUE(fake::L().set_ip.empty());
    EXPECT_TRUE(IPConfigForm->Showing());  // still open
    dialog.Click("CancelButton");
  });
  DeviceForm->ConfigureAction.Execute();
  EXPECT_EQ(IPConfigForm->modal_result(), plat::ui::modal_result::kCancel);
}

TEST_F(IpConfigTest, NoAnswerInThreeSecondsFailsAndTheDialogStaysOpen) {
  // Fields of an earlier opening stay as they were.
  locator::SetIpText(IPConfigForm->IPAddress, "127.0.0.2");
  const auto before = Fields();
  plat::ui::PushModalScript([](ModalContext&) {
    fake::ReplyIp(kIdB, "127.0.0.66", "255.0.0.0", "0.0.0.0", 1);  // another board's answer
    // One millisecond short of the limit: the other board's answer has not ended the wait, and the
    // bar has counted 29 full steps of 100 ms.
    plat::ui::AdvanceTime(2999);
    EXPECT_EQ(DeviceCommForm->modal_result(), plat::ui::modal_result::kNone);
    EXPECT_EQ(DeviceCommForm->ProgressBar1->position(), 29);
    plat::ui::ScriptMessageBoxAnswers({plat::ui::MsgResult::Ok});
    plat::ui::AdvanceTime(1);
  });
  plat::ui::PushModalScript([&](ModalContext& dialog) {
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failure: Communication Failed"});
    EXPECT_EQ(Fields(), before);
    // A write that gets no answer fails the same way, and the dialog stays.
    plat::ui::PushModalScript([](ModalContext&) {
      plat::ui::ScriptMessageBoxAnswers({plat::ui::MsgResult::Ok});
      plat::ui::AdvanceTime(3000);
    });
    IPConfigForm->ApplyClick();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failure: Communication Failed"});
    EXPECT_EQ(IPConfigForm->modal_result(), plat::ui::modal_result::kNone);
    // A timer still running could fail a later wait before its own three seconds are up.
    EXPECT_FALSE(DeviceCommForm->Timer1.enabled());
    dialog.Click("CancelButton");
  });
  DeviceForm->ConfigureAction.Execute();
  // No "Got IP" follows, so the other board's answer was not taken as a reply.
  EXPECT_EQ(LogLines().back(), "Device Comm opened");
}

TEST_F(IpConfigTest, AnAcknowledgementOfAnotherBoardIsIgnored) {
  plat::ui::PushModalScript([](ModalContext&) { fake::ReplyIp(kIdA, "127.0.0.2", "255.0.0.0", "0.0.0.0", 0); });
  plat::ui::PushModalScript([](ModalContext& dialog) {
    plat::ui::PushModalScript([](ModalContext& wait) {
      // The address is board A's own, so the ID alone tells the two acknowledgements apart.
      fake::AckIp(kIdB, "127.0.0.2");
      EXPECT_EQ(DeviceCommForm->modal_result(), plat::ui::modal_result::kNone);
      fake::AckIp(kIdA, "127.0.0.2");
      (void)wait;
    });
    IPConfigForm->ApplyClick();
    EXPECT_EQ(IPConfigForm->modal_result(), plat::ui::modal_result::kOk);
    (void)dialog;
  });
  DeviceForm->ConfigureAction.Execute();
}

}  // namespace
