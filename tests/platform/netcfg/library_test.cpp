// The network configuration library against the simulated boards on loopback: real
// sockets, bounded real waits, debug on, and no datagram sent beyond loopback.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/netcfg/qlp.h"
#include "platform/netcfg/wire.h"
#include "platform/ui/test_hooks.h"
#include "tests/platform/netcfg/net_fixture.h"
#include "tests/platform/sys/test_support.h"

namespace {

using namespace nettest;
using Clock = std::chrono::steady_clock;

// One record for all event types, with its own copies of the texts, so a test can read them long
// after the callback returned. What text and number hold depends on the type: number is a progress
// count, a ping's reachability or an upgrade result.
struct Seen {
  int type;
  std::vector<std::string> text;
  int dhcp = 0;
  int kind = 0, number = 0;
  bool on_gui_thread;
  bool inside_upgrade;
};

// The callback receives only a type and an event, with no pointer to a test, so what it collects
// has to be global. SetUp empties both lists for each test. No lock guards them; TearDown checks
// that events came on the GUI thread, which is the thread that reads them.
std::vector<Seen> g_events;
std::vector<std::string> g_log;
std::thread::id g_gui_thread;
bool g_inside_upgrade = false;

// Installed as the library's callback. It turns each event into a Seen and appends it in order of
// arrival; a type without a case is kept too, with empty details.
void Record(int type, const void* event) {
  // The values follow the declaration order of Seen, so a new or moved field has to be matched
  // here. Thread and upgrade flag are taken now because they describe the moment of the call.
  Seen s{type, {}, 0, 0, 0, std::this_thread::get_id() == g_gui_thread, g_inside_upgrade};
  switch (type) {
    case QLP_EVENT_LOG:
      g_log.push_back(static_cast<const QLPLogEvent*>(event)->text);
      s.text = {g_log.back()};
      break;
    case QLP_EVENT_DEVICE: {
      auto* e = static_cast<const QLPDeviceEvent*>(event);
      // The address is at index 2 here and in the IP_CONFIG case; tests rely on that position when
      // they sort or compare.
      s.text = {e->id, e->interface_name, e->ip, e->name, e->type};
      break;
    }
    case QLP_EVENT_IP_CONFIG: {
      auto* e = static_cast<const QLPIPConfigEvent*>(event);
      s.text = {e->id, e->interface_name, e->ip, e->subnet, e->gateway};
      s.dhcp = e->dhcp;
      break;
    }
    case QLP_EVENT_IP_SET: {
      auto* e = static_cast<const QLPIPSetEvent*>(event);
      s.text = {e->id, e->ip};
      break;
    }
    case QLP_EVENT_PROGRESS: {
      auto* e = static_cast<const QLPProgressEvent*>(event);
      s.kind = e->kind;
      s.number = e->number;
      break;
    }
    case QLP_EVENT_PING: {
      auto* e = static_cast<const QLPPingEvent*>(event);
      s.text = {e->ip};
      s.number = e->reachable;
      break;
    }
    case QLP_EVENT_UPGRADE_END:
      s.number = static_cast<const QLPUpgradeEndEvent*>(event)->result;
      break;
  }
  g_events.push_back(s);
}

// Returns copies in arrival order, so a result stays valid when further pumping appends to
// g_events.
std::vector<Seen> Of(int type) {
  std::vector<Seen> out;
  for (const auto& e : g_events)
    if (e.type == type) out.push_back(e);
  return out;
}

class LibraryTest : public ::testing::Test {
 protected:
  // The lists are emptied before the callback is installed, so nothing left from an earlier test
  // is counted. The boards have to run before the library is pointed at them. If they do not
  // start, the assertion leaves SetUp before boards_ is dereferenced.
  void SetUp() override {
    plat::ui::ResetWindowSystem();
    g_events.clear();
    g_log.clear();
    g_gui_thread = std::this_thread::get_id();
    boards_ = StartBoards(ThreeBoards());
    ASSERT_TRUE(boards_);
    PointLibraryAt(*boards_);
    QLPSetApplicationCallback(&Record, 1);
  }
  // Pumping comes first because log lines arrive through the loop: a send still waiting there
  // would escape the loopback check. The two checks run after every test of this fixture and of
  // those derived from it.
  void TearDown() override {
    plat::ui::ProcessMessages();
    QLPSetApplicationCallback(nullptr, 0);
    for (const auto& line : DestinationsOffLoopback(g_log)) ADD_FAILURE() << "sent beyond loopback: " << line;
    for (const auto& e : g_events) EXPECT_TRUE(e.on_gui_thread) << "event " << e.type << " off the GUI thread";
    boards_.reset();
    plat::ui::ResetWindowSystem();
  }

  // Discovers and waits for the three announcements.
  void DiscoverAll() {
    // The call only sends the request; announcements reach g_events while the loop is pumped. A
    // failed assertion leaves this helper, not the test that called it.
    ASSERT_EQ(QLPDiscover(), 1);
    ASSERT_TRUE(PumpUntil([] { return Of(QLP_EVENT_DEVICE).size() >= 3; }));
  }

  static std::vector<unsigned char> Id(const char* text) {
    std::vector<unsigned char> id(8);
    EXPECT_EQ(QLPMacToID(text, id.data()), 1);
    return id;
  }

  systest::ScopedSettings settings_;
  std::unique_ptr<sim::NetBoards> boards_;
};

TEST_F(LibraryTest, DiscoveryGivesOneAnnouncementPerBoardOnTheLoopbackInterface) {
  DiscoverAll();
  // DiscoverAll stops at the third announcement. One more pass lets a surplus one that is already
  // waiting arrive, so the exact count below means something.
  plat::ui::ProcessMessages();
  auto found = Of(QLP_EVENT_DEVICE);
  ASSERT_EQ(found.size(), 3u);
  // Boards may answer in any order, so they are sorted by address. Comparing as text is enough
  // while the last numbers have one digit.
  std::sort(found.begin(), found.end(), [](const Seen& a, const Seen& b) { return a.text[2] < b.text[2]; });
  EXPECT_EQ(found[0].text, (std::vector<std::string>{kId1, "lo", "127.0.0.2", "STAGE LEFT", "NEX IO 16"}));
  EXPECT_EQ(found[1].text, (std::vector<std::string>{kId2, "lo", "127.0.0.3", "STAGE RIGHT", "NEX IO 8"}));
  EXPECT_EQ(found[2].text, (std::vector<std::string>{kId3, "lo", "127.0.0.4", "MONITORS", "NEX OUT 16"}));
  EXPECT_EQ(boards_->Discoveries().size(), 1u);
  // Debug: the request is logged with its destination.
  EXPECT_EQ(CountSends(g_log), 1);
  EXPECT_NE(g_log.at(0).find("to 127.0.0.1:" + std::to_string(boards_->port())), std::string::npos) << g_log[0];
}

TEST_F(LibraryTest, IpReadAndWriteAreAnsweredWithinTheTimeOut) {
  DiscoverAll();
  const auto id = Id(kId2);
  const auto asked = Clock::now();
  ASSERT_EQ(QLPGetIP(id.data()), 1);
  ASSERT_TRUE(PumpUntil([] { return !Of(QLP_EVENT_IP_CONFIG).empty(); }, 300));
  EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(300));
  const Seen reply = Of(QLP_EVENT_IP_CONFIG).at(0);
  EXPECT_EQ(reply.text, (std::vector<std::string>{kId2, "lo", "127.0.0.3", "255.0.0.0", "0.0.0.0"}));
  EXPECT_EQ(reply.dhcp, 0);

  ASSERT_EQ(QLPSetIP(id.data(), "127.0.0.9", "255.255.0.0", "", 0), 1);
  ASSERT_TRUE(PumpUntil([] { return !Of(QLP_EVENT_IP_SET).empty(); }, 300));
  EXPECT_EQ(Of(QLP_EVENT_IP_SET).at(0).text, (std::vector<std::string>{kId2, "127.0.0.9"}));
  // Boards are numbered from 0, so 1 is the board with kId2. Its record shows what arrived,
  // independent of what the library reported.
  const auto writes = boards_->IpWrites(1);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].ip, "127.0.0.9");
  EXPECT_EQ(writes[0].subnet, "255.255.0.0");
  EXPECT_EQ(writes[0].gateway, "0.0.0.0");  // empty means none
  EXPECT_EQ(boards_->AnnouncedIp(1), "127.0.0.9");

  // Refused before anything is sent: a board never announced, an address that is none.
  const int sends = CountSends(g_log);
  const auto stranger = Id("00-00-00-00-00-00-00-99");
  EXPECT_EQ(QLPGetIP(stranger.data()), 0);
  EXPECT_EQ(QLPSetIP(id.data(), "127.0.0.300", "255.0.0.0", "0.0.0.0", 0), 0);
  // A send would show up in g_log only once the loop has run, so the count is compared after
  // pumping.
  plat::ui::ProcessMessages();
  EXPECT_EQ(CountSends(g_log), sends);
}

// A board that answers the way a test wants, from a socket of the test's.
class HandMadeBoard {
 public:
  // Binds to a loopback address of its own, with port 0 so that the system picks a free one. The
  // library then sees this address as the sender. The one-second receive limit turns a missing
  // datagram into a failed test instead of a hang.
  explicit HandMadeBoard(const char* address) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address, &a.sin_addr);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    timeval tv{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~HandMadeBoard() { close(fd_); }
  void SendTo(const sockaddr_in& to, const netcfg::Message& m) const {
    const auto bytes = netcfg::Encode(m);
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  void SendRaw(const sockaddr_in& to, const std::vector<std::uint8_t>& bytes) const {
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // Returns nothing both when no datagram came within the limit and when Decode refuses what came.
  std::optional<netcfg::Message> Receive(sockaddr_in* from = nullptr) const {
    std::uint8_t buffer[2048];
    sockaddr_in f{};
    socklen_t len = sizeof f;
    const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&f), &len);
    if (n < 0) return std::nullopt;
    if (from) *from = f;
    return netcfg::Decode(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
  }

 private:
  int fd_ = -1;
};

// The library's own socket, as the boards saw it send a discovery.
sockaddr_in LibraryEndpoint(const sim::NetBoards& boards) {
  const std::string e = boards.Discoveries().at(0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, e.substr(0, e.find(':')).c_str(), &a.sin_addr);
  a.sin_port = htons(static_cast<std::uint16_t>(std::stoi(e.substr(e.find(':') + 1))));
  return a;
}

TEST_F(LibraryTest, AReplyIsTakenOnlyFromTheAddressAskedWithItsRequestNumberAndId) {
  DiscoverAll();
  const sockaddr_in library = LibraryEndpoint(*boards_);
  HandMadeBoard board("127.0.0.20"), other("127.0.0.21");
  netcfg::Message hello;
  hello.kind = netcfg::Kind::Announce;
  hello.id = "00-50-C2-1A-00-00-00-20";
  hello.ip = "127.0.0.20";
  hello.name = "HAND MADE";
  hello.type = "NEX IO";
  // The library refuses to ask a board it has not heard of, so the hand-made one announces itself
  // first and becomes the fourth device.
  board.SendTo(library, hello);
  ASSERT_TRUE(PumpUntil([] { return Of(QLP_EVENT_DEVICE).size() == 4; }));

  const auto id = Id(hello.id.c_str());
  ASSERT_EQ(QLPGetIP(id.data()), 1);
  const auto request = board.Receive();
  ASSERT_TRUE(request);
  ASSERT_EQ(request->kind, netcfg::Kind::GetIp);
  netcfg::Message reply;
  reply.kind = netcfg::Kind::IpConfig;
  reply.id = hello.id;
  reply.subnet = "255.0.0.0";
  reply.gateway = "0.0.0.0";
  struct Case {
    const char* what;
    const HandMadeBoard* from;
    std::uint32_t request;
    const char* id;
    const char* ip;
  };
  // Each case is wrong in one respect: sender, request number or ID. Each also carries an address
  // of its own, so an answer taken by mistake can be recognised in the event.
  const Case ignored[] = {
      {"another address", &other, request->request, hello.id.c_str(), "127.0.0.21"},
      {"another request number", &board, request->request + 1, hello.id.c_str(), "127.0.0.22"},
      {"another ID", &board, request->request, kId1, "127.0.0.23"},
  };
  // The wrong answers go out before the right one, while the request is still open; afterwards
  // they would be dropped as late and prove nothing.
  for (const Case& c : ignored) {
    reply.request = c.request;
    reply.id = c.id;
    reply.ip = c.ip;
    c.from->SendTo(library, reply);
  }
  reply.request = request->request;
  reply.id = hello.id;
  reply.ip = "127.0.0.20";
  board.SendTo(library, reply);
  ASSERT_TRUE(PumpUntil([] { return !Of(QLP_EVENT_IP_CONFIG).empty(); }));
  // The condition is never met, so this pumps for the whole 50 ms and gives a wrongly accepted
  // answer time to appear.
  PumpUntil([] { return false; }, 50);
  const auto replies = Of(QLP_EVENT_IP_CONFIG);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].text[2], "127.0.0.20");
  int dropped = 0;
  for (const auto& line : g_log) dropped += line.find("not asked for") != std::string::npos;
  EXPECT_EQ(dropped, 3);
  // A second answer to the same request comes too late.
  board.SendTo(library, reply);
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(Of(QLP_EVENT_IP_CONFIG).size(), 1u);
}

TEST_F(LibraryTest, PingAnswersForReachableBoardsOnly) {
  EXPECT_EQ(QLPPingDevice("127.0.0.2"), 1);
  const auto start = Clock::now();
  EXPECT_EQ(QLPPingDevice("127.0.0.4"), 0);  // announces but does not answer
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(600));
  EXPECT_EQ(QLPPingDevice("127.0.0.77"), 0);  // nobody there
  plat::ui::ProcessMessages();
  const int sends = CountSends(g_log);
  // All three pings were sent, also the two without an answer; the refused texts below must leave
  // this count as it is.
  EXPECT_EQ(sends, 3);
  // Never sent at all.
  for (const char* none : {"0.0.0.0", "", "127.0.0", "localhost", "127.0.0.2; reboot"}) EXPECT_EQ(QLPPingDevice(none), 0) << none;
  EXPECT_EQ(QLPPingDevice(nullptr), 0);
  plat::ui::ProcessMessages();
  EXPECT_EQ(CountSends(g_log), sends);
}

TEST_F(LibraryTest, PingsStartedLaterAnswerTogetherThroughTheLoop) {
  // Twenty for a board that announces but never answers, one for a board that does.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(QLPPingDeviceLater("127.0.0.4"), 1);
  ASSERT_EQ(QLPPingDeviceLater("127.0.0.2"), 1);
  for (const char* none : {"0.0.0.0", "", "127.0.0.2; reboot"}) EXPECT_EQ(QLPPingDeviceLater(none), 0) << none;
  EXPECT_EQ(QLPPingDeviceLater(nullptr), 0);
  EXPECT_TRUE(Of(QLP_EVENT_PING).empty()) << "answers come only through the loop";
  // Twenty silent pings and one answered make 21 events; a ping that gets no answer is reported as
  // well, with number 0.
  ASSERT_TRUE(PumpUntil([] { return Of(QLP_EVENT_PING).size() >= 21; }));
  int reachable = 0;
  for (const Seen& e : Of(QLP_EVENT_PING)) {
    EXPECT_EQ(e.number, e.text[0] == "127.0.0.2" ? 1 : 0) << e.text[0];
    reachable += e.number;
  }
  EXPECT_EQ(reachable, 1);
}

TEST_F(LibraryTest, ChooseProposesTheFirstLoopbackAddressNothingAnswers) {
  DiscoverAll();
  char ip[16] = "x", subnet[16] = "x", gateway[16] = "x";
  // 127.0.0.1 is the PC's, .2 to .4 are announced. Every other loopback address answers an
  // ICMP echo: where the system lets this process send one, none is free.
  const int icmp = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  // The socket only shows whether this process may send echoes; nothing is sent on it. Both
  // outcomes are valid, so the test follows whichever the system gives.
  if (icmp >= 0) {
    close(icmp);
    EXPECT_EQ(QLPChooseIPAddress("lo", ip, subnet, gateway), 0);
  } else {
    ASSERT_EQ(QLPChooseIPAddress("lo", ip, subnet, gateway), 2) << "only boards were checked";
    EXPECT_STREQ(ip, "127.0.0.5");
    EXPECT_STREQ(subnet, "255.0.0.0");
    EXPECT_STREQ(gateway, "0.0.0.0");
  }
  EXPECT_EQ(QLPChooseIPAddress("no-such-interface", ip, subnet, gateway), 0);
}

class UpgradeTest : public LibraryTest {
 protected:
  // The fixed seed gives the same contents on each run. image_ keeps a copy to compare with what a
  // board received and belongs to the file written last.
  std::string WriteFile(const char* name, std::size_t size) {
    std::vector<char> bytes(size);
    std::mt19937 random(7);
    for (auto& b : bytes) b = static_cast<char>(random());
    const auto path = (folder_ / name).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed on.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    image_.assign(bytes.begin(), bytes.end());
    return path;
  }
  int Upgrade(const std::string& file, const char* ip) {
    // Record copies this flag into each event, which tells events delivered during the call from
    // those the loop brings later.
    g_inside_upgrade = true;
    const int r = QLPUpgradeDevice(file.c_str(), ip);
    g_inside_upgrade = false;
    return r;
  }
  systest::TempFolder folder_;
  std::vector<std::uint8_t> image_;
};

TEST_F(UpgradeTest, SendsTheFileByteForByteWithProgressOnTheCallingThread) {
  const auto file = WriteFile("pump.rev.bin", 5000);
  ASSERT_EQ(Upgrade(file, "127.0.0.2"), 0);
  // Progress was called from inside the call; log lines waited for the loop.
  std::vector<std::pair<int, int>> progress;
  // The loop has not run since the call, so g_events holds nothing but what came from inside it;
  // pumping earlier would mix in log events.
  for (const auto& e : g_events) {
    EXPECT_EQ(e.type, QLP_EVENT_PROGRESS) << "only progress comes inside the call";
    EXPECT_TRUE(e.inside_upgrade);
    progress.emplace_back(e.kind, e.number);
  }
  // Kind 0 announces the number of blocks and kind 1 reports each block. 5000 bytes in blocks of
  // 1024 are four full ones and a rest of 904, so five.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 5}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}));
  plat::ui::ProcessMessages();
  EXPECT_EQ(CountSends(g_log), 7);  // start, five blocks, end
  const auto images = boards_->Images(0);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].name, "pump.rev.bin");
  EXPECT_EQ(images[0].bytes, image_);
}

TEST_F(UpgradeTest, ResultsFollowTheBoard) {
  const auto file = WriteFile("board.bin", 1500);
  // The board answers its attempts from this list in turn: the first sending gets 1, the second 0.
  boards_->Update(0, [](sim::NetBoardConfig& c) { c.upgrade_results = {1, 0}; });
  boards_->Update(1, [](sim::NetBoardConfig& c) { c.upgrade_results = {2}; });
  EXPECT_EQ(Upgrade(file, "127.0.0.2"), 1);  // worth a retry
  EXPECT_EQ(Upgrade(file, "127.0.0.2"), 0);
  EXPECT_EQ(Upgrade(file, "127.0.0.3"), 2);  // refused
  EXPECT_EQ(boards_->Images(1).size(), 0u);
  // Nothing sent for a file that cannot be read or an address that is none.
  plat::ui::ProcessMessages();
  const int sends = CountSends(g_log);
  EXPECT_EQ(Upgrade((folder_ / "missing.bin").string(), "127.0.0.2"), 2);
  EXPECT_EQ(Upgrade(file, "0.0.0.0"), 2);
  plat::ui::ProcessMessages();
  EXPECT_EQ(CountSends(g_log), sends);
  // Nobody listening: worth a retry, at once.
  const auto start = Clock::now();
  EXPECT_EQ(Upgrade(file, "127.0.0.77"), 1);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300));
}

// An empty file, and one above the bound, are refused before anything is sent, by both ways
// of sending.
TEST_F(UpgradeTest, FilesOutsideTheBoundAreRefusedBeforeAnythingIsSent) {
  const auto empty = WriteFile("empty.bin", 0);
  const auto large = WriteFile("large.bin", 10);
  // Growing the ten-byte file puts it one byte over the bound without the test producing that much
  // data.
  std::filesystem::resize_file(large, std::uintmax_t{QLP_MAX_UPGRADE_FILE} + 1);
  plat::ui::ProcessMessages();
  const int sends = CountSends(g_log);
  for (const auto& file : {empty, large, folder_.path().string()}) {
    // The two ways refuse differently: the waiting call returns the result 2, the later one
    // returns 0 for not started, and so no end event follows.
    EXPECT_EQ(Upgrade(file, "127.0.0.2"), 2) << file;
    EXPECT_EQ(QLPUpgradeDeviceLater(file.c_str(), "127.0.0.2"), 0) << file;
  }
  EXPECT_EQ(QLPUpgradeDeviceLater(empty.c_str(), "0.0.0.0"), 0);
  plat::ui::ProcessMessages();
  EXPECT_EQ(CountSends(g_log), sends);
  EXPECT_TRUE(Of(QLP_EVENT_UPGRADE_END).empty());
  EXPECT_TRUE(boards_->Images(0).empty());
}

// Sent by the library's own thread: the caller returns at once, a second sending waits for
// the first, and progress and the result come through the loop.
TEST_F(UpgradeTest, ASendingLaterReportsThroughTheLoop) {
  // 300 full blocks and one of 10 bytes give the 301 steps expected below.
  const auto file = WriteFile("pump.rev.bin", 300 * 1024 + 10);
  ASSERT_EQ(QLPUpgradeDeviceLater(file.c_str(), "127.0.0.2"), 1);
  // The loop has not run in between, so the end of the first sending has not been reported; even
  // another board is refused meanwhile.
  EXPECT_EQ(QLPUpgradeDeviceLater(file.c_str(), "127.0.0.3"), 0) << "one sending at a time";
  ASSERT_TRUE(PumpUntil([] { return !Of(QLP_EVENT_UPGRADE_END).empty(); }));
  EXPECT_EQ(Of(QLP_EVENT_UPGRADE_END)[0].number, 0);
  const auto progress = Of(QLP_EVENT_PROGRESS);
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front().kind, QLP_PROGRESS_START);
  EXPECT_EQ(progress.front().number, 301);
  EXPECT_EQ(progress.back().kind, QLP_PROGRESS_STEP);
  EXPECT_EQ(progress.back().number, 301) << "the last step always comes";
  for (const auto& e : progress) EXPECT_FALSE(e.inside_upgrade);
  const auto images = boards_->Images(0);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].bytes, image_);
  EXPECT_TRUE(boards_->Images(1).empty());

  // The board's answer is the result; the next sending may start once one has ended.
  boards_->Update(0, [](sim::NetBoardConfig& c) { c.upgrade_results = {0, 2}; });  // its second attempt
  ASSERT_EQ(QLPUpgradeDeviceLater(file.c_str(), "127.0.0.2"), 1);
  ASSERT_TRUE(PumpUntil([] { return Of(QLP_EVENT_UPGRADE_END).size() == 2; }));
  EXPECT_EQ(Of(QLP_EVENT_UPGRADE_END)[1].number, 2);
}

// ---- The datagram parser ----

TEST(WireTest, IdAndAddressForms) {
  std::uint8_t id[8];
  ASSERT_TRUE(netcfg::ParseId("00-50-c2-1a-00-00-00-ff", id));
  EXPECT_EQ(netcfg::FormatId(id), "00-50-C2-1A-00-00-00-FF");
  for (const char* bad : {"", "00-50-C2-1A-00-00-00", "00-50-C2-1A-00-00-00-FF-", "00:50:C2:1A:00:00:00:FF",
                          "0-050-C2-1A-00-00-00-FF", "00-50-C2-1A-00-00-00-FG"})
    EXPECT_FALSE(netcfg::ParseId(bad, id)) << bad;
  // Filled with ones, so the zeros afterwards show that a refused text clears the output.
  unsigned char out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(QLPMacToID("nonsense", out), 0);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 8), std::vector<unsigned char>(8, 0));

  EXPECT_TRUE(netcfg::IsDottedQuad("192.168.0.255"));
  for (const char* bad : {"192.168.0.256", "192.168.0", "192.168.00.1", "1.2.3.4 ", " 1.2.3.4", "1.2.3.4.5", "a.b.c.d"})
    EXPECT_FALSE(netcfg::IsDottedQuad(bad)) << bad;
  // IsDottedQuad refuses leading zeros, whereas CanonicalIpv4 accepts and drops them, reading the
  // numbers as decimal: 010 becomes 10, not 8.
  EXPECT_EQ(netcfg::CanonicalIpv4("010.000.001.009"), "10.0.1.9");
  EXPECT_FALSE(netcfg::CanonicalIpv4("10.0.1"));
}

TEST(WireTest, EveryKindRoundTrips) {
  netcfg::Message m;
  m.request = 0xA1B2C3D4;
  m.id = "00-50-C2-1A-00-00-00-01";
  m.ip = "127.0.0.2";
  m.subnet = "255.0.0.0";
  m.gateway = "0.0.0.0";
  m.name = "STAGE";
  m.type = "FPGA is Upgrading";
  m.dhcp = 1;
  m.status = netcfg::UpgradeStatus::Refused;
  m.number = 77;
  m.size = 4096;
  m.block_size = 1024;
  m.data = {1, 2, 3};
  for (int k = 1; k <= 12; ++k) {
    m.kind = static_cast<netcfg::Kind>(k);
    std::string why;
    auto back = netcfg::Decode(netcfg::Encode(m), &why);
    ASSERT_TRUE(back) << netcfg::KindName(m.kind) << ": " << why;
    EXPECT_EQ(netcfg::Encode(*back), netcfg::Encode(m)) << netcfg::KindName(m.kind);
  }
}

// Mutated datagrams from a fixed seed: none may crash the parser, and whatever it accepts
// holds only checked fields.
TEST(WireTest, MutatedDatagramsAreRefusedOrClean) {
  std::mt19937 random(20240611);
  netcfg::Message seed;
  seed.id = "00-50-C2-1A-00-00-00-01";
  seed.ip = seed.subnet = seed.gateway = "127.0.0.2";
  seed.name = seed.type = "NEX";
  seed.block_size = 1024;
  seed.data = {9, 9, 9, 9};
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    seed.kind = static_cast<netcfg::Kind>(1 + random() % 12);
    auto bytes = netcfg::Encode(seed);
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // The edits overwrite a byte, cut to a length from 0 up to the present one, insert a byte,
      // or append up to 1999 equal bytes.
      switch (random() % 4) {
        case 0: bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random()); break;
        case 1: bytes.resize(random() % (bytes.size() + 1)); break;
        case 2: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(random() % (bytes.size() + 1)),
                             static_cast<std::uint8_t>(random())); break;
        case 3: bytes.resize(bytes.size() + random() % 2000, static_cast<std::uint8_t>(random())); break;
      }
      // The next edit may take a remainder by the size, which must not be 0.
      if (bytes.empty()) bytes.push_back(0);
    }
    auto m = netcfg::Decode(bytes);
    if (!m) continue;
    ++accepted;
    EXPECT_TRUE(netcfg::IsPrintableText(m->name) && netcfg::IsPrintableText(m->type));
    std::uint8_t raw[8];
    if (!m->id.empty()) {
      EXPECT_TRUE(netcfg::ParseId(m->id, raw));
    }
    for (const auto* a : {&m->ip, &m->subnet, &m->gateway}) {
      if (!a->empty()) {
        EXPECT_TRUE(netcfg::IsDottedQuad(*a)) << *a;
      }
    }
  }
  // Without this the test would also pass if the parser refused everything.
  EXPECT_GT(accepted, 0);
}

// The same mutations sent to the running library: dropped and logged, never passed on.
TEST_F(LibraryTest, MalformedAnnouncementsAreDroppedAndLogged) {
  DiscoverAll();
  const sockaddr_in library = LibraryEndpoint(*boards_);
  HandMadeBoard rogue("127.0.0.30");
  std::mt19937 random(99);
  netcfg::Message m;
  m.kind = netcfg::Kind::Announce;
  m.id = "00-50-C2-1A-00-00-00-30";
  m.ip = "127.0.0.30";
  m.name = "ROGUE";
  m.type = "NEX IO";
  const auto good = netcfg::Encode(m);
  int sent = 0;
  for (int round = 0; round < 300; ++round) {
    auto bytes = good;
    // The first nine bytes stay as they are. XOR with 1 to 255 changes the byte chosen, so no
    // datagram equals the valid one.
    bytes[9 + random() % (bytes.size() - 9)] ^= static_cast<std::uint8_t>(1 + random() % 255);
    rogue.SendRaw(library, bytes);
    ++sent;
  }
  // Texts the checks refuse outright.
  for (const std::string& name : {std::string("line\nbreak"), std::string("tab\there"), std::string(64, 'N')}) {
    m.name = name;
    rogue.SendTo(library, m);
    ++sent;
  }
  m.name = "ROGUE";
  m.ip = "127.0.0.256";
  rogue.SendTo(library, m);
  PumpUntil([] { return false; }, 200);
  // Some altered datagrams may still be valid announcements; their events are allowed, provided
  // these fields pass the checks.
  for (const auto& e : Of(QLP_EVENT_DEVICE)) {
    std::uint8_t raw[8];
    EXPECT_TRUE(netcfg::ParseId(e.text[0], raw)) << e.text[0];
    EXPECT_TRUE(netcfg::IsDottedQuad(e.text[2])) << e.text[2];
    EXPECT_TRUE(netcfg::IsPrintableText(e.text[3]) && netcfg::IsPrintableText(e.text[4]));
  }
  int dropped = 0;
  for (const auto& line : g_log) dropped += line.rfind("dropped", 0) == 0;
  // 300 altered datagrams, three bad names and one bad address were sent, 304 in all; most must be
  // dropped, but the test does not demand all.
  EXPECT_GT(dropped, 200);
  // Still answering.
  const auto before = Of(QLP_EVENT_DEVICE).size();
  ASSERT_EQ(QLPDiscover(), 1);
  EXPECT_TRUE(PumpUntil([&] { return Of(QLP_EVENT_DEVICE).size() >= before + 3; }));
}

}  // namespace
