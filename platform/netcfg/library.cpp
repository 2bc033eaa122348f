/*
 * Finds, pings, configures and upgrades boards over UDP and reports to one application callback.
 * Requests leave either through a shared socket, whose answers a receiver thread matches against
 * pending requests, or through short-lived connected sockets whose caller waits for the answer.
 * Events pass through a bounded queue and a posted window message, so the callback runs from the
 * window procedure; only progress of a synchronous upgrade goes to it directly. One mutex guards
 * the queue, the pending requests and the address tables, and it is released before a post or a
 * callback. Events raised while no callback is set are discarded.
 */
#include "platform/netcfg/library.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/sys/module.h"
#include "platform/sys/settings.h"
#include "platform/ui/window.h"

namespace netcfg {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kWindowClass = "QLPEvents";
constexpr unsigned kDrainMessage = plat::ui::msg::kUser + 1;
// How long an IP read or write waits for its answer to be accepted.
constexpr auto kReplyWindow = std::chrono::seconds(5);
constexpr int kUpgradeAttempts = 5;  // sends of one upgrade datagram before giving up
constexpr int kChooseProbes = 32;    // pings QLPChooseIPAddress makes at most
// When the queue is full, new events are dropped and the queued ones stay, so an application that
// stops handling messages cannot make it grow without end.
constexpr std::size_t kMaxQueue = 65536;

// Endpoints hold host byte order throughout; the conversion to network order for sending is made
// here.
sockaddr_in SockAddr(Endpoint e) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(e.addr);
  a.sin_port = htons(e.port);
  return a;
}

std::string EndpointText(Endpoint e) { return Ipv4Text(e.addr) + ":" + std::to_string(e.port); }

// A socket connected to one peer: the kernel then passes on nothing from anyone else.
int ConnectedSocket(Endpoint to) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in a = SockAddr(to);
  // Connecting a UDP socket sends nothing. It also makes the kernel report a closed port as
  // ECONNREFUSED on a later call, which Exchange and PingAll use to stop waiting early.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void CopyText(char out[16], const std::string& s) { std::snprintf(out, 16, "%s", s.c_str()); }

// Rounds toward zero, so less than a millisecond left reads as 0, which the callers take as
// expired.
long long MsLeft(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

// Waits until the socket can be read (true) or the deadline passes (false).
bool WaitReadable(int fd, Clock::time_point deadline) {
  for (;;) {
    const long long left = MsLeft(deadline);
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    // A signal only interrupts the wait: the time left is worked out again, so the deadline does
    // not move.
    if (r < 0 && errno == EINTR) continue;
    // Also true for an error on the socket, so the recv that follows may fail instead of giving
    // data.
    return r > 0;
  }
}

// Whether anything at `addr` answers an ICMP echo within the time-out, through the ICMP
// datagram socket Linux gives processes whose group net.ipv4.ping_group_range names;
// nothing when the system lets this process send no echo.
std::optional<bool> IcmpEchoAnswered(std::uint32_t addr, int timeout_ms) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) return std::nullopt;
  // Each probe gets its own sequence number, so a late reply to an earlier one is not taken for
  // this one's. Number 258 puts 1 in byte 6 and 2 in byte 7, the bytes compared below.
  static std::atomic<std::uint16_t> next_sequence{1};
  const std::uint16_t sequence = next_sequence.fetch_add(1);
  // Type 8 (echo request), code 0; the kernel fills in the identifier and the sum.
  std::uint8_t packet[16] = {8, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(sequence >> 8),
                             static_cast<std::uint8_t>(sequence), 'Q', 'L', 'P', 'C', 'H', 'O', 'S', 'E'};
  const sockaddr_in a = SockAddr(Endpoint{addr, 0});
  if (sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a) != sizeof packet) {
    // Read before close, which may change errno. Only a missing permission means that nothing
    // could be asked; any other send failure counts as no answer.
    const bool refused = errno == EPERM || errno == EACCES;
    close(fd);
    if (refused) return std::nullopt;
    return false;
  }
  std::uint8_t reply[256];
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  bool answered = false;
  while (WaitReadable(fd, deadline)) {
    const ssize_t n = recv(fd, reply, sizeof reply, MSG_DONTWAIT);
    // Type 0 (echo reply) with our sequence number.
    if (n >= 8 && reply[0] == 0 && reply[6] == packet[6] && reply[7] == packet[7]) {
      answered = true;
      break;
    }
  }
  close(fd);
  return answered;
}

}  // namespace

Settings ReadSettings() {
  Settings s;
  const std::string list = plat::sys::StringSetting(kSettingsKey, "Discovery addresses", "255.255.255.255");
  std::string word;
  auto take = [&] {
    if (word.empty()) return;
    if (auto v = Ipv4Value(word)) s.discovery.push_back(*v);
    else s.problems.push_back(word);
    word.clear();
  };
  for (char c : list) {
    if (c == ' ' || c == ',' || c == '\t') take();
    else word.push_back(c);
  }
  // The last word has no separator after it and would be lost without this call.
  take();
  // A port outside 1 to 65535 is ignored and the default stays, whereas the time-out below is
  // clamped: 3 becomes 10 and 60000 becomes 5000.
  if (auto port = plat::sys::ReadDwordSetting(kSettingsKey, "Port"); port && *port >= 1 && *port <= 65535)
    s.port = static_cast<std::uint16_t>(*port);
  if (auto ms = plat::sys::ReadDwordSetting(kSettingsKey, "Ping time-out"))
    s.ping_ms = static_cast<int>(std::clamp<std::uint32_t>(*ms, 10, 5000));
  return s;
}

// A local static is built once even when several threads make the first call together, and is
// destroyed at normal process exit, which is when the threads are joined.
Library& Library::Get() {
  static Library library;
  return library;
}

Library::~Library() {
  {
    // Set under the mutex so that the ping thread cannot test stopping_, miss the change and then
    // sleep through the notification.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_upload_ = true;
  ping_wake_.notify_all();
  if (pinger_.joinable()) pinger_.join();
  // The upload looks at stop_upload_ between blocks, so this join may last as long as the exchange
  // under way: with the default time-out, five attempts of 300 ms.
  if (uploader_.joinable()) uploader_.join();
  if (receiver_.joinable()) {
    // The receiver polls without a time limit; a byte in the pipe is what wakes it.
    const char stop = 1;
    [[maybe_unused]] auto n = write(stop_pipe_[1], &stop, 1);
    receiver_.join();
  }
  // Closed only after the threads have ended, since the receiver still polls these descriptors and
  // a closed number could be reused by another open.
  for (int fd : {socket_, stop_pipe_[0], stop_pipe_[1]})
    if (fd >= 0) close(fd);
}

void Library::SetCallback(QLPCallback callback, bool debug) {
  debug_ = debug;
  bool post = false;
  {
    std::lock_guard lock(mutex_);
    callback_ = callback;
    // Without a callback nobody will take the waiting events. The window and the socket stay for a
    // later call.
    if (!callback) queue_.clear();
    // The window system may have been reset since (tests): a window of our own again.
    if (callback && !plat::ui::IsWindow(window_)) {
      const plat::sys::ModuleId module = plat::sys::ThisModule();
      plat::ui::RegisterWindowClassFor(module, plat::ui::WindowClass{kWindowClass, &Library::WindowProc});
      plat::ui::CreateParams p;
      p.class_name = kWindowClass;
      p.text = kWindowClass;
      window_ = plat::ui::CreateWindowFor(module, p);
      // Messages posted to the old window are gone with it. The flag is cleared so that Queue
      // posts again, and events already waiting get a message of their own.
      post = !queue_.empty();
      post_pending_ = false;
    }
  }
  if (post) plat::ui::PostMessage(window_, kDrainMessage);
  // Called outside the block above because EnsureSocket locks the same non-recursive mutex. Its
  // result is not needed here: Discover and SendRequest try again.
  if (callback) EnsureSocket();
}

// Opens the shared socket and starts the receiver on first use; later calls find the socket and
// return at once. Holding the mutex throughout keeps two callers from starting two receivers.
bool Library::EnsureSocket() {
  std::lock_guard lock(mutex_);
  if (socket_ >= 0) return true;
  // The pipe survives a failure further down, so a retry finds it and does not open a second one.
  if (stop_pipe_[0] < 0 && pipe2(stop_pipe_, O_CLOEXEC) != 0) return false;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int on = 1;
  // Without this option Linux refuses to send to a broadcast address such as the default
  // 255.255.255.255.
  setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  // Makes the kernel attach the arrival interface to each datagram, from which Receive gets the
  // interface name.
  setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
  const sockaddr_in any = SockAddr(Endpoint{INADDR_ANY, 0});
  if (bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
    close(fd);
    return false;
  }
  socket_ = fd;
  std::random_device seed;
  // A random start makes it unlikely that a late answer to an earlier run carries a number in use
  // now.
  next_request_ = seed();
  // Started last, because the thread reads socket_ and stop_pipe_ without the lock and relies on
  // both being set before it begins.
  receiver_ = std::thread([this] { Receive(); });
  return true;
}

void Library::Receive() {
  // The spare byte lets a datagram one byte over the limit reach Decode with its true size; longer
  // ones are cut and caught by the MSG_TRUNC test.
  std::uint8_t buffer[kMaxDatagram + 1];
  for (;;) {
    pollfd fds[2] = {{socket_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tested before the socket so that steady traffic cannot delay the shutdown.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    sockaddr_in from{};
    iovec iov{buffer, sizeof buffer};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr mh{};
    mh.msg_name = &from;
    mh.msg_namelen = sizeof from;
    mh.msg_iov = &iov;
    mh.msg_iovlen = 1;
    mh.msg_control = control;
    mh.msg_controllen = sizeof control;
    // Linux may report a socket readable and then discard the datagram, for instance for a bad
    // checksum. A blocking read would then hang where the stop pipe cannot reach it.
    const ssize_t n = recvmsg(socket_, &mh, MSG_DONTWAIT);
    if (n < 0) continue;
    std::string interface_name;
    for (cmsghdr* c = CMSG_FIRSTHDR(&mh); c; c = CMSG_NXTHDR(&mh, c)) {
      if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
      in_pktinfo info;
      // Copied out because CMSG_DATA does not promise suitable alignment for the structure.
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      char name[IF_NAMESIZE + 1] = {};
      if (if_indextoname(static_cast<unsigned>(info.ipi_ifindex), name)) interface_name = name;
    }
    const Endpoint e{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
    if (mh.msg_flags & MSG_TRUNC) {
      if (debug_) Log("dropped an oversized datagram from " + EndpointText(e));
      continue;
    }
    HandleDatagram(buffer, static_cast<std::size_t>(n), e, interface_name);
  }
}

// Runs on the receiver thread. Announcements are accepted unasked, configurations and set-IP
// acknowledgements only against a pending request, and other kinds are dropped. The mutex is held
// just for the tables, since Queue and Log lock it themselves.
void Library::HandleDatagram(const std::uint8_t* data, std::size_t size, Endpoint from,
                             const std::string& interface_name) {
  std::string why;
  auto m = Decode(std::span<const std::uint8_t>(data, size), &why);
  if (!m) {
    if (debug_) Log("dropped a datagram from " + EndpointText(from) + ": " + why);
    return;
  }
  if (m->kind == Kind::Announce) {
    {
      std::lock_guard lock(mutex_);
      // The latest announcement wins. Later requests go to the address the datagram came from, not
      // the one it states; the stated one goes to announced_, so that Choose does not offer it.
      known_[m->id] = from;
      if (auto v = Ipv4Value(m->ip)) announced_.insert(*v);
    }
    Event e{QLP_EVENT_DEVICE, {m->id, interface_name, m->ip, m->name, m->type}};
    Queue(std::move(e));
    return;
  }
  if (m->kind == Kind::IpConfig || m->kind == Kind::SetIpAck) {
    bool asked = false;
    {
      std::lock_guard lock(mutex_);
      const auto now = Clock::now();
      // Expired requests go first, so an answer arriving six seconds after its request no longer
      // finds a match.
      std::erase_if(pending_, [&](const Pending& p) { return p.expires < now; });
      // The shared socket takes datagrams from any sender, so number, endpoint, kind and ID must
      // all agree.
      auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) {
        return p.request == m->request && p.to == from && p.answer == m->kind && p.id == m->id;
      });
      if (it != pending_.end()) {
        // Each request accepts one answer; a duplicate finds no entry and is dropped as not asked
        // for.
        pending_.erase(it);
        asked = true;
      }
    }
    if (!asked) {
      if (debug_) Log("dropped a " + std::string(KindName(m->kind)) + " from " + EndpointText(from) + " not asked for");
      return;
    }
    Event e;
    if (m->kind == Kind::IpConfig) {
      // The order of the texts is a contract with Drain, which hands them out by index.
      e = Event{QLP_EVENT_IP_CONFIG, {m->id, interface_name, m->ip, m->subnet, m->gateway}, m->dhcp};
    } else {
      e = Event{QLP_EVENT_IP_SET, {m->id, m->ip}};
    }
    Queue(std::move(e));
    return;
  }
  if (debug_) Log("dropped a " + std::string(KindName(m->kind)) + " from " + EndpointText(from));
}

void Library::Queue(Event e) {
  plat::ui::WindowId window;
  {
    std::lock_guard lock(mutex_);
    if (!callback_ || queue_.size() >= kMaxQueue) return;
    queue_.push_back(std::move(e));
    // One message is enough for any number of events because Drain empties the queue: three events
    // queued before it runs cause a single post.
    if (post_pending_) return;
    post_pending_ = true;
    window = window_;
  }
  plat::ui::PostMessage(window, kDrainMessage);
}

// Locks the mutex through Queue, so it must not be called while mutex_ is held.
void Library::Log(const std::string& text) { Queue(Event{QLP_EVENT_LOG, {text}}); }

plat::ui::LResult Library::WindowProc(plat::ui::WindowId w, unsigned m, plat::ui::WParam wp, plat::ui::LParam lp) {
  if (m == kDrainMessage) {
    Get().Drain();
    return 0;
  }
  return plat::ui::DefaultWindowProc(w, m, wp, lp);
}

// One event at a time, without the lock: a handler may call back into the library, or run
// a modal loop that drains the rest itself.
void Library::Drain() {
  {
    std::lock_guard lock(mutex_);
    // Cleared before the queue is emptied. If it were cleared afterwards, an event added after the
    // last empty check would get no message and wait there until another one came.
    post_pending_ = false;
  }
  for (;;) {
    Event e;
    QLPCallback callback;
    {
      std::lock_guard lock(mutex_);
      // Looked at again for every event, so a handler that removes or replaces the callback
      // affects the very next one.
      if (queue_.empty() || !callback_) return;
      e = std::move(queue_.front());
      queue_.pop_front();
      callback = callback_;
    }
    switch (e.type) {
      case QLP_EVENT_LOG: {
        // The record points into the strings of e, so its pointers are good only until the
        // callback returns; this holds for the other text events too.
        const QLPLogEvent r{e.text[0].c_str()};
        callback(e.type, &r);
        break;
      }
      case QLP_EVENT_DEVICE: {
        const QLPDeviceEvent r{e.text[0].c_str(), e.text[1].c_str(), e.text[2].c_str(), e.text[3].c_str(),
                               e.text[4].c_str()};
        callback(e.type, &r);
        break;
      }
      case QLP_EVENT_IP_CONFIG: {
        const QLPIPConfigEvent r{e.text[0].c_str(), e.text[1].c_str(), e.text[2].c_str(),
                                 e.text[3].c_str(), e.text[4].c_str(), e.dhcp};
        callback(e.type, &r);
        break;
      }
      case QLP_EVENT_IP_SET: {
        const QLPIPSetEvent r{e.text[0].c_str(), e.text[1].c_str()};
        callback(e.type, &r);
        break;
      }
      case QLP_EVENT_PING: {
        const QLPPingEvent r{e.text[0].c_str(), e.reachable};
        callback(e.type, &r);
        break;
      }
      case QLP_EVENT_PROGRESS: {
        const QLPProgressEvent r{e.reachable, e.number};
        callback(e.type, &r);
        break;
      }
      case QLP_EVENT_UPGRADE_END: {
        const QLPUpgradeEndEvent r{e.reachable};
        callback(e.type, &r);
        break;
      }
      default: break;
    }
  }
}

bool Library::Send(int fd, const Message& m, Endpoint to) {
  const std::vector<std::uint8_t> bytes = Encode(m);
  if (debug_)
    Log("send " + std::string(KindName(m.kind)) + " #" + std::to_string(m.request) + " to " + EndpointText(to) +
        " (" + std::to_string(bytes.size()) + " bytes)");
  ssize_t n;
  // The shared socket is not connected and needs the address with each datagram; the other sockets
  // already have their peer. True means that the system took the datagram, not that it arrived.
  if (fd == socket_) {
    const sockaddr_in a = SockAddr(to);
    n = sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  } else {
    n = send(fd, bytes.data(), bytes.size(), 0);
  }
  if (n != static_cast<ssize_t>(bytes.size())) {
    if (debug_) Log("sending to " + EndpointText(to) + " failed: " + std::strerror(errno));
    return false;
  }
  return true;
}

// Sends a request on a connected socket and waits for its answer, sending it again after
// each time-out. Only an answer of the expected kind with the request's number counts.
std::optional<Message> Library::Exchange(int fd, const Message& request, Endpoint to, Kind answer,
                                         int timeout_ms, int attempts) {
  std::uint8_t buffer[kMaxDatagram + 1];
  // Repeats carry the same number, so a late answer to the first copy still counts during the
  // second wait. Five attempts of 300 ms can block the caller for 1.5 seconds.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (!Send(fd, request, to)) return std::nullopt;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (WaitReadable(fd, deadline)) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0) {
        if (errno == ECONNREFUSED) return std::nullopt;  // nothing listens there
        continue;
      }
      std::string why;
      auto m = Decode(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)), &why);
      if (!m) {
        if (debug_) Log("dropped a datagram from " + EndpointText(to) + ": " + why);
        continue;
      }
      // An answer to an earlier request is passed over and the wait goes on with the same
      // deadline.
      if (m->kind == answer && m->request == request.request) return m;
    }
  }
  return std::nullopt;
}

int Library::Discover() {
  const Settings s = ReadSettings();
  if (debug_)
    for (const auto& p : s.problems) Log("discovery address \"" + p + "\" is not an IPv4 address");
  if (!EnsureSocket()) return 0;
  int sent = 0;
  for (std::uint32_t addr : s.discovery) {
    Message m;
    m.kind = Kind::Discover;
    m.request = NextRequest();
    // One successful send is enough for a result of 1. Boards answer later, as device events
    // through the receiver.
    if (Send(socket_, m, Endpoint{addr, s.port})) sent = 1;
  }
  return sent;
}

int Library::Ping(const char* ip) {
  if (!ip) return 0;
  const auto addr = Ipv4Value(ip);
  if (!addr || *addr == 0) return 0;
  const Settings s = ReadSettings();
  return PingAll({Endpoint{*addr, s.port}}, s.ping_ms).front() ? 1 : 0;
}

int Library::PingLater(const char* ip) {
  if (!ip) return 0;
  const auto addr = Ipv4Value(ip);
  if (!addr || *addr == 0) return 0;
  // Read here, on the calling thread, as every other entry reads them.
  const Settings s = ReadSettings();
  {
    std::lock_guard lock(mutex_);
    // The caller's text is stored as given and comes back unchanged in the ping event, so the
    // application can match the two.
    ping_queue_.push_back(PingRequest{ip, Endpoint{*addr, s.port}, s.ping_ms});
    // Started by the first request; checking under the mutex keeps two callers from starting two
    // threads.
    if (!pinger_.joinable()) pinger_ = std::thread([this] { PingLoop(); });
  }
  ping_wake_.notify_one();
  return 1;
}

void Library::PingLoop() {
  for (;;) {
    std::vector<PingRequest> batch;
    {
      std::unique_lock lock(mutex_);
      // The condition covers both spurious wake-ups and requests queued before this wait began.
      ping_wake_.wait(lock, [&] { return stopping_ || !ping_queue_.empty(); });
      if (stopping_) return;
      // Takes everything waiting in one go. Addresses that come in while these are pinged gather
      // for the next batch.
      batch.swap(ping_queue_);
    }
    std::vector<Endpoint> to;
    int timeout_ms = 0;
    for (const PingRequest& r : batch) {
      to.push_back(r.to);
      // The batch shares the longest time-out, so with 300 and 500 both may wait 500 ms. Events
      // follow once the whole batch is settled, so one silent address holds back the others'
      // results.
      timeout_ms = std::max(timeout_ms, r.timeout_ms);
    }
    const std::vector<bool> answered = PingAll(to, timeout_ms);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      Event e{QLP_EVENT_PING, {batch[i].ip}};
      e.reachable = answered[i] ? 1 : 0;
      Queue(std::move(e));
    }
  }
}

// Gives each address its own connected socket and polls them all together against one deadline, so
// many silent addresses take no longer than one. Results keep the order of `to`; an address whose
// socket or send fails counts as not answered.
std::vector<bool> Library::PingAll(const std::vector<Endpoint>& to, int timeout_ms) {
  struct Probe {
    int fd = -1;
    Message request;
    bool waiting = false;
  };
  std::vector<Probe> probes(to.size());
  std::vector<bool> answered(to.size(), false);
  for (std::size_t i = 0; i < to.size(); ++i) {
    Probe& p = probes[i];
    p.fd = ConnectedSocket(to[i]);
    if (p.fd < 0) continue;
    p.request.kind = Kind::Echo;
    p.request.request = NextRequest();
    // Eight bytes derived from the request number, which the reply must bring back. Number
    // 0x01020304 gives 04 02 00 02 00 06 04 06.
    for (int b = 0; b < 8; ++b)
      p.request.data.push_back(static_cast<std::uint8_t>(p.request.request >> (b % 4 * 8)) ^ std::uint8_t(b));
    p.waiting = Send(p.fd, p.request, to[i]);
  }
  std::uint8_t buffer[kMaxDatagram + 1];
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    std::vector<pollfd> fds;
    // Only probes still waiting are polled, so positions in fds and probes differ. Once probe 0 of
    // three has answered, fds[0] belongs to probe 1, and which[0] says so.
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < probes.size(); ++i)
      if (probes[i].waiting) {
        fds.push_back(pollfd{probes[i].fd, POLLIN, 0});
        which.push_back(i);
      }
    if (fds.empty()) break;
    const long long left = MsLeft(deadline);
    if (left <= 0) break;
    const int r = poll(fds.data(), fds.size(), static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    for (std::size_t k = 0; k < fds.size(); ++k) {
      if (!fds[k].revents) continue;
      Probe& p = probes[which[k]];
      const ssize_t n = recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0) {
        if (errno == ECONNREFUSED) p.waiting = false;  // nothing listens there
        continue;
      }
      std::string why;
      auto m = Decode(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)), &why);
      if (!m) {
        if (debug_) Log("dropped a datagram from " + EndpointText(to[which[k]]) + ": " + why);
        continue;
      }
      if (m->kind == Kind::EchoReply && m->request == p.request.request && m->data == p.request.data) {
        p.waiting = false;
        answered[which[k]] = true;
      }
    }
  }
  // Settled probes keep their sockets until here, so each descriptor is closed once, however its
  // probe ended.
  for (const Probe& p : probes)
    if (p.fd >= 0) close(p.fd);
  return answered;
}

// Shared by GetIp and SetIp. It returns 1 once the request is sent, and the board's answer comes
// later as an event. The board must have announced itself before, because its endpoint comes from
// known_.
int Library::SendRequest(const unsigned char id[8], Message m, Kind answer) {
  if (!id || !EnsureSocket()) return 0;
  m.id = FormatId(id);
  Endpoint to;
  bool known = false;
  {
    std::lock_guard lock(mutex_);
    if (auto it = known_.find(m.id); it != known_.end()) {
      known = true;
      to = it->second;
      m.request = NextRequest();
      // Recorded before sending, because the receiver thread may see the answer before Send
      // returns.
      pending_.push_back(Pending{m.request, to, answer, m.id, Clock::now() + kReplyWindow});
      // New entries go to the back, so the first is the oldest. A 65th open request pushes it out,
      // and its answer would then be dropped.
      if (pending_.size() > 64) pending_.erase(pending_.begin());
    }
  }
  if (!known) {
    if (debug_) Log("no board " + m.id + " has announced itself");
    return 0;
  }
  return Send(socket_, m, to) ? 1 : 0;
}

int Library::GetIp(const unsigned char id[8]) {
  Message m;
  m.kind = Kind::GetIp;
  return SendRequest(id, std::move(m), Kind::IpConfig);
}

int Library::SetIp(const unsigned char id[8], const char* ip, const char* subnet, const char* gateway,
                   unsigned char dhcp) {
  auto address = [](const char* text, bool empty_is_zero) -> std::optional<std::string> {
    if (!text || (empty_is_zero && (!*text || std::string_view(text) == "..."))) return std::string("0.0.0.0");
    return CanonicalIpv4(text);
  };
  const auto a = address(ip, false), s = address(subnet, true), g = address(gateway, true);
  if (!a || !s || !g || dhcp > 1) {
    if (debug_) Log("set ip refused: not an IPv4 configuration");
    return 0;
  }
  Message m;
  m.kind = Kind::SetIp;
  m.ip = *a;
  m.subnet = *s;
  m.gateway = *g;
  m.dhcp = dhcp;
  return SendRequest(id, std::move(m), Kind::SetIpAck);
}

// Looks for an address on the interface's network that nobody seems to use. Returns 1 when neither
// a board nor an ICMP echo answered, 2 when the system allowed no ICMP echo and only the board
// ping was silent, and 0 when none was found. The output buffers are written only on success.
int Library::Choose(const char* interface_name, char ip[16], char subnet[16], char gateway[16]) {
  if (!interface_name || !ip || !subnet || !gateway) return 0;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  std::optional<std::uint32_t> own, mask;
  std::set<std::uint32_t> pc;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    const std::uint32_t v = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    // Addresses of every interface are collected, not just the named one, so that none of this
    // computer's own is offered.
    pc.insert(v);
    // The first IPv4 address of the named interface decides the network; further ones are ignored.
    if (!own && a->ifa_netmask && std::strcmp(a->ifa_name, interface_name) == 0) {
      own = v;
      mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
    }
  }
  freeifaddrs(list);
  // Masks of 31 or 32 bits leave no host address between the network and broadcast addresses.
  if (!own || *mask >= 0xFFFFFFFEu) return 0;
  std::set<std::uint32_t> announced;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the mutex is free during the slow probing; Ping may log, which locks it.
    announced = announced_;
  }
  const std::uint32_t network = *own & *mask, broadcast = network | ~*mask;
  const int timeout_ms = ReadSettings().ping_ms;
  int probes = 0;
  // Addresses skipped as known do not use up the limit. Each probe may wait twice, for the board
  // and for ICMP, so 32 of them at 300 ms can block for about 19 seconds.
  for (std::uint32_t v = network + 1; v < broadcast && probes < kChooseProbes; ++v) {
    if (pc.count(v) || announced.count(v)) continue;
    ++probes;
    const std::string text = Ipv4Text(v);
    if (Ping(text.c_str())) continue;
    // Not a board: a router or any other device may still hold the address.
    const std::optional<bool> other = IcmpEchoAnswered(v, timeout_ms);
    if (other.value_or(false)) continue;
    CopyText(ip, text);
    CopyText(subnet, Ipv4Text(*mask));
    CopyText(gateway, "0.0.0.0");
    return other ? 1 : 2;
  }
  return 0;
}

// Runs the callback on the thread that called Upgrade. If that thread also serves the window,
// queued events would not be seen until the upgrade was over. The pointer is copied and the lock
// released first, so a handler may call the library.
void Library::Progress(int kind, int number) {
  QLPCallback callback;
  {
    std::lock_guard lock(mutex_);
    callback = callback_;
  }
  const QLPProgressEvent r{kind, number};
  if (callback) callback(QLP_EVENT_PROGRESS, &r);
}

std::optional<Library::Upload> Library::PrepareUpload(const char* file_name, const char* ip) {
  if (!file_name || !ip) return std::nullopt;
  const auto addr = Ipv4Value(ip);
  if (!addr || *addr == 0) {
    if (debug_) Log(std::string("upgrade refused: \"") + ip + "\" is not an IPv4 address");
    return std::nullopt;
  }
  auto refuse = [&](const char* why) -> std::optional<Upload> {
    if (debug_) Log(std::string("upgrade refused: \"") + file_name + "\" " + why);
    return std::nullopt;
  };
  std::error_code ec;
  // The error_code forms report failure through ec or the result and do not throw, which matters
  // behind a C interface.
  if (!std::filesystem::is_regular_file(file_name, ec)) return refuse("is not a file that can be read");
  const std::uintmax_t size = std::filesystem::file_size(file_name, ec);
  if (ec) return refuse("cannot be read");
  if (size == 0) return refuse("is empty");
  // Checked before the buffer is allocated, so a huge file costs no memory.
  if (size > QLP_MAX_UPGRADE_FILE) return refuse("is larger than an upgrade may be");
  std::ifstream in(file_name, std::ios::binary);
  Upload u;
  u.bytes.resize(static_cast<std::size_t>(size));
  // The size was taken earlier, so the file may have changed since: a shorter one fails the read,
  // and a longer one still has a byte at peek. Either is refused.
  if (!in || !in.read(reinterpret_cast<char*>(u.bytes.data()), static_cast<std::streamsize>(u.bytes.size())) ||
      in.peek() != std::char_traits<char>::eof())
    return refuse("cannot be read whole");
  // The board learns the name's last part, bounded and printable.
  u.name = std::filesystem::path(file_name).filename().string();
  // Keeps the end of a long name, so the extension survives.
  if (u.name.size() > kMaxText) u.name = u.name.substr(u.name.size() - kMaxText);
  for (char& c : u.name)
    if (!IsPrintableText(std::string(1, c))) c = '_';
  const Settings s = ReadSettings();
  u.to = Endpoint{*addr, s.port};
  u.timeout_ms = s.ping_ms;
  return u;
}

// Sends start, data blocks and end in turn, each only after the previous one was answered. A
// missing answer gives 1 and a refusal 2. The progress function runs on the calling thread.
int Library::Transfer(const Upload& u, const std::function<void(int, int)>& progress) {
  const int fd = ConnectedSocket(u.to);
  if (fd < 0) return 1;
  // Closes the socket on every return below.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};

  auto result = [](const std::optional<Message>& reply) {
    if (!reply) return 1;
    return reply->status == UpgradeStatus::Refused ? 2 : 1;
  };
  Message start;
  start.kind = Kind::UpgradeStart;
  start.request = NextRequest();
  start.size = static_cast<std::uint32_t>(u.bytes.size());
  start.block_size = static_cast<std::uint32_t>(kMaxBlock);
  start.name = u.name;
  auto reply = Exchange(fd, start, u.to, Kind::UpgradeReply, u.timeout_ms, kUpgradeAttempts);
  if (!reply || reply->status != UpgradeStatus::Ok) return result(reply);

  // Rounds up: kMaxBlock + 1 bytes make two blocks, the second holding one byte. PrepareUpload
  // refuses empty files, so there is at least one.
  const std::size_t blocks = (u.bytes.size() + kMaxBlock - 1) / kMaxBlock;
  progress(QLP_PROGRESS_START, static_cast<int>(blocks));
  for (std::size_t b = 0; b < blocks; ++b) {
    if (stop_upload_) return 1;
    Message data;
    data.kind = Kind::UpgradeData;
    data.request = NextRequest();
    data.number = static_cast<std::uint32_t>(b);
    const std::size_t from = b * kMaxBlock, to_byte = std::min(u.bytes.size(), from + kMaxBlock);
    data.data.assign(u.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                     u.bytes.begin() + static_cast<std::ptrdiff_t>(to_byte));
    reply = Exchange(fd, data, u.to, Kind::UpgradeReply, u.timeout_ms, kUpgradeAttempts);
    // The reply must also name this block. One that is accepted but names another ends the
    // transfer with 1.
    if (!reply || reply->status != UpgradeStatus::Ok || reply->number != b) return result(reply);
    // Counts finished blocks from 1, so the last step equals the number announced at the start.
    progress(QLP_PROGRESS_STEP, static_cast<int>(b + 1));
  }
  if (stop_upload_) return 1;
  Message end;
  end.kind = Kind::UpgradeEnd;
  end.request = NextRequest();
  // The end message carries the checksum of the whole file in its number field.
  end.number = Crc32(0, u.bytes);
  reply = Exchange(fd, end, u.to, Kind::UpgradeReply, u.timeout_ms, kUpgradeAttempts);
  if (!reply) return 1;
  return static_cast<int>(reply->status);
}

// Blocks until the transfer is over. A file or address refused here gives 2, as a refusal by the
// board does, but nothing has been sent.
int Library::Upgrade(const char* file_name, const char* ip) {
  const auto upload = PrepareUpload(file_name, ip);
  if (!upload) return 2;
  return Transfer(*upload, [this](int kind, int number) { Progress(kind, number); });
}

int Library::UpgradeLater(const char* file_name, const char* ip) {
  std::thread ended;
  bool busy = false;
  {
    std::lock_guard lock(mutex_);
    busy = uploading_;
    // The finished thread is taken over under the lock but joined outside it, since it may still
    // need the mutex to queue its last event.
    if (!busy) ended = std::move(uploader_);
  }
  if (busy) {
    if (debug_) Log("upgrade refused: another one is being sent");
    return 0;
  }
  if (ended.joinable()) ended.join();  // its last event may still be on its way
  auto upload = PrepareUpload(file_name, ip);
  if (!upload) return 0;
  std::lock_guard lock(mutex_);
  // Tested again because the lock was free while the file was read, and another call may have
  // started an upload meanwhile.
  if (stopping_ || uploading_) return 0;
  uploading_ = true;
  uploader_ = std::thread([this, u = std::move(*upload)] {
    // A bar moves at most a few times a second: a step is queued only after a pause, or
    // when it is the last one.
    auto last = Clock::now() - std::chrono::seconds(1);
    int steps = 0;
    const int result = Transfer(u, [&](int kind, int number) {
      if (kind == QLP_PROGRESS_START) steps = number;
      const auto now = Clock::now();
      // With 200 blocks, a step 40 ms after the last queued event is skipped and one 120 ms after
      // it goes out. Step 200 is queued in any case, so the bar reaches its end.
      if (kind == QLP_PROGRESS_STEP && number != steps && now - last < std::chrono::milliseconds(100)) return;
      last = now;
      Event e;
      e.type = QLP_EVENT_PROGRESS;
      e.reachable = kind;
      e.number = number;
      Queue(std::move(e));
    });
    Event e;
    e.type = QLP_EVENT_UPGRADE_END;
    e.reachable = result;
    {
      std::lock_guard lock(mutex_);
      // Cleared before the end event is queued, so a handler that starts the next upgrade on that
      // event is not turned away as busy.
      uploading_ = false;
    }
    Queue(std::move(e));
  });
  return 1;
}

}  // namespace netcfg
