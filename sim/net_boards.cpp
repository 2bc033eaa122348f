/*
 * Simulates a group of network boards on loopback UDP sockets: one socket per board and one for
 * discovery, all on the same port. ParseNetBoards reads the configuration; Start binds the sockets
 * and then starts one thread. In that thread Run waits for datagrams, Handle answers them, and
 * Tick carries out phase ends and address moves that are due. The mutex guards the boards and
 * their records between the thread and the public calls, but once started only the thread replaces
 * a board's socket. The destructor wakes and joins the thread before it closes the descriptors.
 */
#include "sim/net_boards.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;
using netcfg::Kind;
using netcfg::Message;
using netcfg::UpgradeStatus;

// Announced in place of the board's own type, which is how a program watching the board follows
// its FPGA upgrade.
constexpr const char* kUpgrading = "FPGA is Upgrading";
constexpr const char* kDone = "FPGA Upgrade Done";
constexpr const char* kError = "FPGA upgrade Error";

// Dropping \r as well lets files with CRLF line ends parse. A blank string gives an empty one.
std::string Trim(std::string_view s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  const auto b = s.find_last_not_of(" \t\r");
  return std::string(s.substr(a, b - a + 1));
}

// The whole word must be the number: "12x" stops after two characters and is refused. Out-of-range
// values are caught too, as both exceptions of stoi are logic errors.
std::optional<int> Int(const std::string& word) {
  try {
    std::size_t used = 0;
    const int v = std::stoi(word, &used, 10);
    if (used != word.size()) return std::nullopt;
    return v;
  } catch (const std::logic_error&) {
    return std::nullopt;
  }
}

// The tail must be given in lower case, since only the characters of s are lowered.
bool EndsWithNoCase(const std::string& s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
  return true;
}

// Address and port are in host byte order, and port 0 lets the system choose. The error text is
// optional and is built before close can change errno.
int Bind(std::uint32_t addr, std::uint16_t port, std::string* error) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return -1;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(addr);
  a.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    if (error) *error = netcfg::Ipv4Text(addr) + ":" + std::to_string(port) + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

std::string EndpointText(std::uint32_t addr, std::uint16_t port) {
  return netcfg::Ipv4Text(addr) + ":" + std::to_string(port);
}

}  // namespace

// Reads one setting per line and stops at the first bad one, naming it in the error. Settings
// after a "board" line belong to that board until the next one.
std::optional<NetBoardsConfig> ParseNetBoards(std::string_view text, std::string* error) {
  NetBoardsConfig c;
  auto fail = [&](const std::string& line, const std::string& why) -> std::optional<NetBoardsConfig> {
    if (error) *error = why + ": \"" + line + "\"";
    return std::nullopt;
  };
  auto loopback = [](const std::string& a) {
    auto v = netcfg::Ipv4Value(a);
    return v && netcfg::IsDottedQuad(a) && netcfg::IsLoopback(*v);
  };
  std::istringstream in{std::string(text)};
  std::string raw;
  while (std::getline(in, raw)) {
    // A '#' cuts the line wherever it stands, inside a name too; with none, find gives npos and
    // the whole line is kept.
    std::string line = Trim(raw.substr(0, raw.find('#')));
    if (line.empty()) continue;
    const auto space = line.find_first_of(" \t");
    const std::string key = line.substr(0, space);
    // Kept next to the split words because names and types may contain blanks.
    const std::string rest = space == std::string::npos ? std::string() : Trim(line.substr(space));
    std::istringstream words(rest);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    // Fetched anew for each line, as adding a board may move the vector's elements.
    NetBoardConfig* b = c.boards.empty() ? nullptr : &c.boards.back();
    if (key == "discovery") {
      if (w.size() != 1 || !loopback(w[0])) return fail(line, "discovery must be one address in 127.0.0.0/8");
      c.discovery = w[0];
    } else if (key == "port") {
      auto p = w.size() == 1 ? Int(w[0]) : std::nullopt;
      if (!p || *p < 0 || *p > 65535) return fail(line, "bad port");
      c.port = *p;
    } else if (key == "board") {
      std::uint8_t raw_id[8];
      if (w.size() != 2 || !netcfg::ParseId(w[0], raw_id)) return fail(line, "board needs an ID and an address");
      if (!loopback(w[1])) return fail(line, "a board's address must lie in 127.0.0.0/8");
      NetBoardConfig nb;
      // Stored in one spelling, whatever the file used, because Handle compares IDs as text.
      nb.id = netcfg::FormatId(raw_id);
      nb.address = w[1];
      c.boards.push_back(nb);
    } else if (!b) {
      // The keys tested above stand on their own; those below write through b and need a board.
      return fail(line, "a board setting before any board");
    } else if (key == "name" || key == "type") {
      if (rest.empty() || !netcfg::IsPrintableText(rest)) return fail(line, "bad text");
      (key == "name" ? b->name : b->type) = rest;
    } else if (key == "subnet" || key == "gateway") {
      if (w.size() != 1 || !netcfg::IsDottedQuad(w[0])) return fail(line, "bad address");
      (key == "subnet" ? b->subnet : b->gateway) = w[0];
    } else if (key == "dhcp") {
      if (w.size() != 1 || (w[0] != "0" && w[0] != "1")) return fail(line, "dhcp is 0 or 1");
      b->dhcp = w[0] == "1";
    } else if (key == "fault") {
      if (w.size() != 1) return fail(line, "one fault per line");
      if (w[0] == "unreachable") b->unreachable = true;
      else if (w[0] == "no_ip_reply") b->no_ip_reply = true;
      else if (w[0] == "dhcp_zero") b->dhcp_zero = true;
      else if (w[0] == "announce_meanwhile") b->announce_meanwhile = true;
      else return fail(line, "unknown fault");
    } else if (key == "upgrade_results") {
      // One result per transfer attempt, in order. Handle takes 0 for attempts past the end, so an
      // empty list means success throughout.
      b->upgrade_results.clear();
      for (const auto& x : w) {
        auto r = Int(x);
        if (!r || *r < 0 || *r > 2) return fail(line, "results are 0, 1 or 2");
        b->upgrade_results.push_back(*r);
      }
    } else if (key == "fpga") {
      auto ms = w.size() == 2 ? Int(w[0]) : std::nullopt;
      // A time of -1 skips the upgrading phase and goes straight to done or error. ms is empty
      // unless there are two words, so w[1] is not read without one.
      if (!ms || *ms < -1 || (w[1] != "done" && w[1] != "error")) return fail(line, "fpga MS done|error");
      b->fpga_upgrading_ms = *ms;
      b->fpga_error = w[1] == "error";
    } else if (key == "silent" || key == "writing" || key == "address_delay") {
      auto ms = w.size() == 1 ? Int(w[0]) : std::nullopt;
      if (!ms || *ms < 0) return fail(line, "bad time");
      (key == "silent" ? b->silent_ms : key == "writing" ? b->writing_ms : b->address_delay_ms) = *ms;
    } else {
      return fail(line, "unknown setting");
    }
  }
  // The boards and the discovery socket share one port, so each needs its own address. Checked at
  // the end, since "discovery" may come after the boards.
  std::set<std::string> addresses{c.discovery};
  for (const auto& b : c.boards)
    if (!addresses.insert(b.address).second) return fail(b.address, "two sockets on one address");
  return c;
}

struct NetBoards::Thread {
  std::thread thread;
};

struct NetBoards::Board {
  // An FPGA image leads from Upgrading to Done or Error, which last until a power cycle or another
  // image. Other images lead through Writing and Silent back to Normal.
  enum class Phase { Normal, Upgrading, Done, Error, Writing, Silent };
  NetBoardConfig config;
  int fd = -1;
  // The address fd is bound to. announced_ip can differ from it, as when a DHCP board reports
  // 0.0.0.0.
  std::uint32_t bound = 0;
  std::string announced_ip;
  Phase phase = Phase::Normal;
  // End of the current phase; it has meaning only while Timed is true.
  Clock::time_point until{};
  std::string writing_type;  // what it announces while it writes its firmware
  // A fixed address acknowledged and not taken yet.
  std::string moving_to;
  Clock::time_point move_at{};
  // Index of the next entry in upgrade_results. A repeated start request does not count as a new
  // attempt.
  int attempts = 0;
  // The transfer in progress.
  bool receiving = false;
  // Where the transfer was started from; data and end requests from elsewhere do not count towards
  // it.
  std::uint32_t peer_addr = 0;
  std::uint16_t peer_port = 0;
  std::uint32_t block_size = 0;
  std::string image_name;
  std::vector<std::uint8_t> image;
  // One flag per block, so blocks may come in any order or more than once.
  std::vector<bool> got;
  // Chosen when the transfer starts and reported when it ends.
  int result = 0;
  // The last start and end with their answers, so that a repeated request gets the same answer
  // without being carried out twice.
  std::uint32_t start_request = 0, end_request = 0;
  UpgradeStatus start_status{}, end_status{};
  bool start_seen = false, end_seen = false;
  // Records.
  std::vector<ReceivedRequest> requests;
  std::vector<IpWrite> writes;
  std::vector<ReceivedImage> images;

  std::string Type() const {
    switch (phase) {
      case Phase::Upgrading: return kUpgrading;
      case Phase::Done: return kDone;
      case Phase::Error: return kError;
      case Phase::Writing: return writing_type;
      // Covers Normal, and Silent too, during which nothing is announced anyway.
      default: return config.type;
    }
  }
  bool Timed() const { return phase == Phase::Upgrading || phase == Phase::Writing || phase == Phase::Silent; }
};

// Binds everything before the thread starts, so the thread sees a finished set of boards. Returns
// null if an address lies outside loopback or the sockets cannot be had.
std::unique_ptr<NetBoards> NetBoards::Start(const NetBoardsConfig& config, std::string* error) {
  auto discovery = netcfg::Ipv4Value(config.discovery);
  if (!discovery || !netcfg::IsLoopback(*discovery)) {
    if (error) *error = "discovery must lie in 127.0.0.0/8";
    return nullptr;
  }
  for (const auto& b : config.boards) {
    auto a = netcfg::Ipv4Value(b.address);
    if (!a || !netcfg::IsLoopback(*a)) {
      if (error) *error = "board address " + b.address + " outside 127.0.0.0/8";
      return nullptr;
    }
  }
  // A free port is taken on the discovery address; the boards may find it used on theirs.
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::unique_ptr<NetBoards> set(new NetBoards);
    set->discovery_addr_ = *discovery;
    set->discovery_fd_ = Bind(*discovery, static_cast<std::uint16_t>(config.port), error);
    if (set->discovery_fd_ < 0) return nullptr;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // With port 0 configured, this is how the port the system chose becomes known; the boards must
    // then bind to that same one.
    getsockname(set->discovery_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    set->port_ = ntohs(a.sin_port);
    bool bound = true;
    for (const auto& bc : config.boards) {
      auto board = std::make_unique<Board>();
      board->config = bc;
      board->bound = *netcfg::Ipv4Value(bc.address);
      board->announced_ip = bc.address;
      board->fd = Bind(board->bound, set->port_, error);
      const bool ok = board->fd >= 0;
      // Stored even when its socket failed: the fd of -1 is skipped when the set is destroyed.
      set->boards_.push_back(std::move(board));
      if (!ok) {
        bound = false;
        break;
      }
    }
    if (!bound) {
      // A fixed port would fail the same way again; only a port chosen by the system is worth
      // another try.
      if (config.port != 0) return nullptr;
      continue;  // the destructor closes what was bound
    }
    if (pipe2(set->stop_pipe_, O_CLOEXEC) != 0) return nullptr;
    set->thread_ = std::make_unique<Thread>();
    // The unique_ptr moves to the caller but the object stays where it is, so the thread can keep
    // the plain pointer.
    NetBoards* self = set.get();
    set->thread_->thread = std::thread([self] { self->Run(); });
    // An earlier attempt may have left its message here.
    if (error) error->clear();
    return set;
  }
  return nullptr;
}

NetBoards::~NetBoards() {
  // The byte wakes a poll that may have no timeout. Joining comes before closing, or Run could
  // poll descriptors that are gone. There is no thread if Start gave up early.
  if (thread_) {
    const char stop = 1;
    [[maybe_unused]] auto n = write(stop_pipe_[1], &stop, 1);
    thread_->thread.join();
  }
  for (auto& b : boards_)
    if (b->fd >= 0) close(b->fd);
  for (int fd : {discovery_fd_, stop_pipe_[0], stop_pipe_[1]})
    if (fd >= 0) close(fd);
}

int NetBoards::count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(boards_.size());
}

// Returns a copy, since the thread goes on appending. An index out of range, negative ones
// included, makes at() throw.
std::vector<ReceivedRequest> NetBoards::Requests(int i) const {
  std::lock_guard lock(mutex_);
  return boards_.at(static_cast<std::size_t>(i))->requests;
}

std::vector<IpWrite> NetBoards::IpWrites(int i) const {
  std::lock_guard lock(mutex_);
  return boards_.at(static_cast<std::size_t>(i))->writes;
}

std::vector<ReceivedImage> NetBoards::Images(int i) const {
  std::lock_guard lock(mutex_);
  return boards_.at(static_cast<std::size_t>(i))->images;
}

std::vector<std::string> NetBoards::Discoveries() const {
  std::lock_guard lock(mutex_);
  return discoveries_;
}

std::string NetBoards::AnnouncedIp(int i) const {
  std::lock_guard lock(mutex_);
  return boards_.at(static_cast<std::size_t>(i))->announced_ip;
}

std::string NetBoards::AnnouncedType(int i) const {
  std::lock_guard lock(mutex_);
  return boards_.at(static_cast<std::size_t>(i))->Type();
}

// The change runs under the mutex, so it must not call back into this object. A new address in the
// config does not move the board, as its socket was bound in Start.
void NetBoards::Update(int i, const std::function<void(NetBoardConfig&)>& change) {
  std::lock_guard lock(mutex_);
  change(boards_.at(static_cast<std::size_t>(i))->config);
}

// The thread takes the phase's end at the next datagram it receives (the discoveries of
// whoever watches the board).
void NetBoards::SwitchOffAndOn(int i, int off_ms) {
  std::lock_guard lock(mutex_);
  Board& b = *boards_.at(static_cast<std::size_t>(i));
  // Silent ends in Normal, so a power cycle also cuts short Upgrading or Writing and clears Done
  // or Error.
  b.phase = Board::Phase::Silent;
  b.until = Clock::now() + std::chrono::milliseconds(off_ms);
  // The image in transfer is lost: later blocks are refused until a new start.
  b.receiving = false;
}

void NetBoards::Run() {
  // The extra byte makes an over-long datagram arrive larger than kMaxDatagram instead of passing
  // for a full-sized one.
  std::uint8_t buffer[netcfg::kMaxDatagram + 1];
  for (;;) {
    // Rebuilt on each turn because a move changes a board's descriptor. The order is fixed: stop
    // pipe, discovery, then the boards, so entry k is board k - 2 and discovery gives -1.
    std::vector<pollfd> fds;
    int timeout = -1;
    {
      std::lock_guard lock(mutex_);
      fds.push_back(pollfd{stop_pipe_[0], POLLIN, 0});
      fds.push_back(pollfd{discovery_fd_, POLLIN, 0});
      const auto now = Clock::now();
      for (const auto& b : boards_) {
        fds.push_back(pollfd{b->fd, POLLIN, 0});
        auto wait_for = [&](Clock::time_point at) {
          // The cast rounds down, so one is added to wake after the moment and not just before it:
          // with 7.6 ms left it waits 8.
          const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - now).count() + 1;
          // An overdue moment must give 0, because a negative timeout makes poll wait without
          // limit.
          timeout = timeout < 0 ? static_cast<int>(std::max<long long>(left, 0))
                                : std::min(timeout, static_cast<int>(std::max<long long>(left, 0)));
        };
        if (b->Timed()) wait_for(b->until);
        if (!b->moving_to.empty()) wait_for(b->move_at);
      }
    }
    const int r = poll(fds.data(), fds.size(), timeout);
    // After an interrupted poll revents is still zero, so the turn goes on to Tick without
    // reading.
    if (r < 0 && errno != EINTR) return;
    if (fds[0].revents) return;
    for (std::size_t k = 1; k < fds.size(); ++k) {
      if (!(fds[k].revents & POLLIN)) continue;
      for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        // Never waits: a board moved to another address closes this descriptor, whose number
        // another thread's socket may take at once.
        const ssize_t n =
            recvfrom(fds[k].fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) break;
        Handle(static_cast<int>(k) - 2, buffer, static_cast<std::size_t>(n), ntohl(from.sin_addr.s_addr),
               ntohs(from.sin_port));
        // A SetIp just handled may have closed this descriptor, so it must not be read again. The
        // mutex is not needed here, as no other thread changes fd.
        if (k >= 2 && boards_.at(k - 2)->fd != fds[k].fd) break;
      }
    }
    Tick();
  }
}

namespace {

// The caller picks the fd, and so the address the answer comes from. A failed send is ignored,
// like a datagram lost on the way.
void SendFrom(int fd, const Message& m, std::uint32_t addr, std::uint16_t port) {
  if (fd < 0 || !netcfg::IsLoopback(addr)) return;  // never answers beyond loopback
  const auto bytes = netcfg::Encode(m);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(addr);
  a.sin_port = htons(port);
  sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
}

Message AnnounceOf(const std::string& id, const std::string& ip, const std::string& name, const std::string& type,
                   std::uint32_t request) {
  Message m;
  m.kind = Kind::Announce;
  m.request = request;
  m.id = id;
  m.ip = ip;
  m.name = name;
  m.type = type;
  return m;
}

}  // namespace

// A board whose timed phase is over moves on, and says so to whoever last looked for boards.
void NetBoards::Advance(Board& b) {
  // Expects the mutex held. Handle calls it before answering, so that an answer does not show a
  // phase whose time has run out.
  if (!b.Timed() || Clock::now() < b.until) return;
  if (b.phase == Board::Phase::Writing) {
    // Its firmware written, it restarts: nothing to say until it is back.
    b.phase = Board::Phase::Silent;
    // Counted from the end of the writing, not from now. With 1000 ms of writing and 500 of
    // silence, a call at 1600 finds until at 1500 and goes on to Normal at once.
    b.until += std::chrono::milliseconds(b.config.silent_ms);
    if (Clock::now() < b.until) return;
  }
  // Only Silent and Upgrading get this far, since Writing has just become Silent.
  b.phase = b.phase == Board::Phase::Silent ? Board::Phase::Normal
            : b.config.fpga_error           ? Board::Phase::Error
                                            : Board::Phase::Done;
  // Port 0 means that nobody has looked for boards yet.
  if (!last_discoverer_port_) return;
  for (auto& other : boards_) {
    // Boards with announce_meanwhile speak up as well, so the watcher gets announcements from
    // others mixed in. Request 0 marks them as answering no request.
    if (other.get() != &b && !(other->config.announce_meanwhile && other->phase != Board::Phase::Silent)) continue;
    SendFrom(other->fd, AnnounceOf(other->config.id, other->announced_ip, other->config.name, other->Type(), 0),
             last_discoverer_addr_, last_discoverer_port_);
  }
}

void NetBoards::Tick() {
  std::lock_guard lock(mutex_);
  for (auto& b : boards_) {
    Advance(*b);
    // moving_to is emptied before the attempt, so a move that fails is given up; left set, it
    // would keep the poll timeout at 0.
    if (!b->moving_to.empty() && Clock::now() >= b->move_at) TakeAddress(*b, std::exchange(b->moving_to, {}));
  }
}

// Expects the mutex held and an address that parses. The new socket is bound before the old one is
// closed, so a failed bind leaves the board reachable where it was.
void NetBoards::TakeAddress(Board& b, const std::string& ip) {
  const std::uint32_t to = *netcfg::Ipv4Value(ip);
  // For the address it already has, only the announcement changes, for instance back from 0.0.0.0.
  if (to != b.bound) {
    const int fd = Bind(to, port_, nullptr);
    if (fd < 0) return;
    close(b.fd);
    b.fd = fd;
    b.bound = to;
  }
  b.announced_ip = ip;
}

void NetBoards::Handle(int index, const std::uint8_t* data, std::size_t size, std::uint32_t addr, std::uint16_t port) {
  // Datagrams from beyond loopback, and below those that do not decode, are dropped without being
  // recorded.
  if (!netcfg::IsLoopback(addr)) return;
  auto m = netcfg::Decode(std::span<const std::uint8_t>(data, size));
  if (!m) return;
  std::lock_guard lock(mutex_);
  const std::string sender = EndpointText(addr, port);
  auto answer_discovery = [&](Board& b) {
    if (b.phase == Board::Phase::Silent) return;
    SendFrom(b.fd, AnnounceOf(b.config.id, b.announced_ip, b.config.name, b.Type(), m->request), addr, port);
  };
  if (index < 0) {
    if (m->kind != Kind::Discover) return;
    // Done before the new discoverer is noted, so a phase change found here is announced to the
    // previous one.
    for (auto& b : boards_) Advance(*b);
    discoveries_.push_back(sender);
    last_discoverer_addr_ = addr;
    last_discoverer_port_ = port;
    // Each board answers from its own socket, so the sender's address tells them apart.
    for (auto& b : boards_) answer_discovery(*b);
    return;
  }
  Board& b = *boards_.at(static_cast<std::size_t>(index));
  Advance(b);
  // Recorded before the fault checks, so requests that get no answer show up too.
  b.requests.push_back(ReceivedRequest{m->kind, sender});
  const bool silent = b.phase == Board::Phase::Silent;
  Message reply;
  reply.request = m->request;
  switch (m->kind) {
    case Kind::Discover:
      last_discoverer_addr_ = addr;
      last_discoverer_port_ = port;
      answer_discovery(b);
      return;
    case Kind::Echo:
      if (b.config.unreachable || silent) return;
      reply.kind = Kind::EchoReply;
      reply.data = m->data;
      SendFrom(b.fd, reply, addr, port);
      return;
    case Kind::GetIp:
      // A request naming another board's ID gets no answer, not even a refusal.
      if (m->id != b.config.id || b.config.no_ip_reply || silent) return;
      reply.kind = Kind::IpConfig;
      reply.id = b.config.id;
      reply.ip = b.announced_ip;
      reply.subnet = b.config.subnet;
      reply.gateway = b.config.gateway;
      reply.dhcp = static_cast<std::uint8_t>(b.config.dhcp);
      SendFrom(b.fd, reply, addr, port);
      return;
    case Kind::SetIp: {
      if (m->id != b.config.id) return;
      // Recorded even if the board then keeps quiet, in which case the settings are not applied.
      b.writes.push_back(IpWrite{m->ip, m->subnet, m->gateway, m->dhcp});
      if (b.config.no_ip_reply || silent) return;
      reply.kind = Kind::SetIpAck;
      reply.id = b.config.id;
      reply.ip = m->ip;
      SendFrom(b.fd, reply, addr, port);
      // Applied after the answer, which leaves from the old address.
      b.config.subnet = m->subnet;
      b.config.gateway = m->gateway;
      b.config.dhcp = m->dhcp;
      if (m->dhcp) {
        // With DHCP on, the socket stays where it is; at most the announced address changes.
        if (b.config.dhcp_zero) b.announced_ip = "0.0.0.0";
        return;
      }
      const std::uint32_t to = *netcfg::Ipv4Value(m->ip);
      // The subnet and gateway above are kept even when the address is not taken.
      if (!netcfg::IsLoopback(to) || to == discovery_addr_) return;  // stays where it is
      if (b.config.address_delay_ms > 0) {
        // Tick makes the move once the time is up. Another delayed write before then replaces the
        // target.
        b.moving_to = m->ip;
        b.move_at = Clock::now() + std::chrono::milliseconds(b.config.address_delay_ms);
        return;
      }
      TakeAddress(b, m->ip);
      return;
    }
    case Kind::UpgradeStart: {
      reply.kind = Kind::UpgradeReply;
      if (b.start_seen && m->request == b.start_request) {
        reply.status = b.start_status;  // the same start again: its answer was lost
        SendFrom(b.fd, reply, addr, port);
        return;
      }
      const std::size_t k = static_cast<std::size_t>(b.attempts++);
      // With results "1 0" the first transfer ends with 1, the second with 0, and later ones with
      // 0 as well.
      b.result = k < b.config.upgrade_results.size() ? b.config.upgrade_results[k] : 0;
      b.start_seen = true;
      b.start_request = m->request;
      // Otherwise an end request reusing the old number would get the previous transfer's answer.
      b.end_seen = false;
      if (b.result == 2 || silent) {
        b.receiving = false;
        b.start_status = UpgradeStatus::Refused;
      } else {
        b.receiving = true;
        b.peer_addr = addr;
        b.peer_port = port;
        b.block_size = m->block_size;
        b.image_name = m->name;
        b.image.assign(m->size, 0);
        // Rounds up to count a short last block: 2500 bytes in blocks of 1024 give 3523 / 1024 =
        // 3.
        b.got.assign((m->size + m->block_size - 1) / m->block_size, false);
        b.start_status = UpgradeStatus::Ok;
      }
      reply.status = b.start_status;
      SendFrom(b.fd, reply, addr, port);
      return;
    }
    case Kind::UpgradeData: {
      reply.kind = Kind::UpgradeReply;
      reply.number = m->number;
      const bool ours = b.receiving && addr == b.peer_addr && port == b.peer_port;
      const std::size_t at = static_cast<std::size_t>(m->number) * b.block_size;
      // The block number is checked first, as image.size() - at would wrap for one past the end.
      // With 2500 bytes and blocks of 1024, block 2 must bring 2500 - 2048 = 452 bytes; the others
      // bring 1024.
      const std::size_t expected = ours && m->number < b.got.size() ? std::min<std::size_t>(b.block_size, b.image.size() - at) : 0;
      if (!ours || expected == 0 || m->data.size() != expected) {
        reply.status = UpgradeStatus::Refused;
      } else {
        std::copy(m->data.begin(), m->data.end(), b.image.begin() + static_cast<std::ptrdiff_t>(at));
        b.got[m->number] = true;
      }
      SendFrom(b.fd, reply, addr, port);
      return;
    }
    case Kind::UpgradeEnd: {
      reply.kind = Kind::UpgradeReply;
      // The stored answer goes out again without a second image record or a restarted phase.
      if (b.end_seen && m->request == b.end_request) {
        reply.status = b.end_status;
        SendFrom(b.fd, reply, addr, port);
        return;
      }
      const bool ours = b.receiving && addr == b.peer_addr && port == b.peer_port;
      // In an end request, number carries the CRC-32 of the whole image. Both tests are needed: a
      // missing block leaves zeros, which the image may really contain.
      const bool complete = ours && std::all_of(b.got.begin(), b.got.end(), [](bool g) { return g; }) &&
                            netcfg::Crc32(0, b.image) == m->number;
      b.end_seen = true;
      b.end_request = m->request;
      // Closed whatever the outcome, so after Retry the sender must begin again with a new start.
      b.receiving = false;
      if (!complete) {
        b.end_status = UpgradeStatus::Retry;
      } else {
        b.end_status = static_cast<UpgradeStatus>(b.result);
        // Complete images are recorded whatever the configured result, but only result 0 changes
        // the board's phase.
        b.images.push_back(ReceivedImage{b.image_name, b.image, b.result});
        if (b.result == 0) {
          // The name's ending alone decides between an FPGA upgrade and firmware that ends in a
          // restart.
          if (EndsWithNoCase(b.image_name, ".fpga")) {
            if (b.config.fpga_upgrading_ms < 0) {
              b.phase = b.config.fpga_error ? Board::Phase::Error : Board::Phase::Done;
            } else {
              b.phase = Board::Phase::Upgrading;
              b.until = Clock::now() + std::chrono::milliseconds(b.config.fpga_upgrading_ms);
            }
          } else {
            // Taken before the phase changes, because Type depends on it: a board showing Done
            // keeps showing it while it writes.
            b.writing_type = b.Type();
            b.phase = Board::Phase::Writing;
            b.until = Clock::now() + std::chrono::milliseconds(b.config.writing_ms);
          }
        }
      }
      reply.status = b.end_status;
      SendFrom(b.fd, reply, addr, port);
      return;
    }
    // Other kinds, such as the replies boards send themselves, are recorded above and otherwise
    // ignored.
    default:
      return;
  }
}

}  // namespace sim
