#include "query/ServerQuerier.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "query/NameLookups.h"
#include "text/EscapeControls.h"

namespace {

constexpr std::string_view StatusQuery = "\\status\\";

// First tries sent between two looks at the answers: the answers of a
// large round are read while it is still sending.
constexpr int BurstBetweenReads = 64;

uint64_t endpointKey(uint32_t address, uint16_t port) {
  return static_cast<uint64_t>(address) << 16 | port;
}

std::string addressText(uint32_t address) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = address;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

}  // namespace

ServerQuerier::ServerQuerier(QueryOptions options, AnswerHandler onAnswer, NoticeHandler onNotice,
                             RoundHandler onRound)
    : m_options(std::move(options)),
      m_onAnswer(std::move(onAnswer)),
      // Its lines name servers from lists that others write: their control
      // characters are shown, never sent to a terminal.
      m_onNotice([notice = std::move(onNotice)](const std::string& line) {
        if (notice) notice(escapeControls(line));
      }),
      m_onRound(std::move(onRound)) {}

ServerQuerier::~ServerQuerier() {
  stop();
  if (m_socket >= 0) close(m_socket);
  for (int fd : m_wake)
    if (fd >= 0) close(fd);
}

bool ServerQuerier::start(std::string& error) {
  if (m_thread.joinable()) return true;
  m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_socket < 0 || pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot open a UDP socket for queries: ") + std::strerror(errno);
    return false;
  }
  // The answers to a window of queries may come back all at once: the
  // buffer is asked for room for all of them (the kernel doubles what it is
  // given, for its bookkeeping). Beyond net.core.rmem_max only with
  // CAP_NET_ADMIN; whatever is granted bounds the window.
  const int wanted =
      m_options.receiveBuffer > 0 ? m_options.receiveBuffer : WantedReceiveBuffer / 2;
  if (setsockopt(m_socket, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted) != 0)
    setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
  socklen_t size = sizeof m_receiveBuffer;
  if (getsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &m_receiveBuffer, &size) != 0)
    m_receiveBuffer = 0;
  m_windowCeiling = std::min(std::max(m_receiveBuffer / AnswerBufferBytes, MinWindow),
                             std::max(1, m_options.maxInFlight));
  m_window = m_windowCeiling;
  // The kernel's count of datagrams it dropped for a full buffer comes with
  // each one read: the window narrows on it.
  const int on = 1;
  setsockopt(m_socket, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
  m_tokens = std::max(1, m_options.sendBurst);
  m_tokensAt = Clock::now();
  if (m_options.lan) {
    setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t length = sizeof local;
  if (bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    error = std::string("cannot bind the query socket: ") + std::strerror(errno);
    return false;
  }
  m_localPort = ntohs(local.sin_port);
  m_thread = std::thread([this] { run(); });
  return true;
}

void ServerQuerier::refresh() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_refresh = true;
  }
  wake();
}

void ServerQuerier::setTargets(std::vector<QueryTarget> own, std::vector<QueryTarget> listed) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_newTargets.emplace(std::move(own), std::move(listed));
}

size_t ServerQuerier::knownServers() const { return m_knownCount; }

void ServerQuerier::stop() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_stop = true;
  }
  wake();
  if (m_thread.joinable()) m_thread.join();
}

void ServerQuerier::waitUntilDone() {
  std::unique_lock<std::mutex> lock(m_lock);
  if (!m_thread.joinable()) return;
  m_doneSignal.wait(lock, [this] { return m_done; });
}

bool ServerQuerier::done() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_done;
}

void ServerQuerier::wake() {
  // A full pipe already wakes the thread.
  if (m_wake[1] >= 0) [[maybe_unused]]
    const ssize_t n = write(m_wake[1], "w", 1);
}

bool ServerQuerier::stopping() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_stop;
}

void ServerQuerier::run() {
  for (;;) {
    const Clock::time_point roundStart = Clock::now();
    runRound();
    if (m_options.once || stopping() || !waitForNextRound(roundStart)) break;
  }
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_done = true;
    m_doneSignal.notify_all();
  }
  // After the one round, the last parts of split answers may still be on
  // their way: they are taken in until the querier is stopped.
  while (m_options.once && !stopping()) pollOnce(Clock::now() + std::chrono::seconds(60));
}

bool ServerQuerier::waitForNextRound(Clock::time_point roundStart) {
  const Clock::time_point next = roundStart + m_options.interval;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_stop) return false;
      if (m_refresh) {
        m_refresh = false;
        return true;
      }
    }
    if (Clock::now() >= next) return true;
    // Late parts of the last answers are still taken in meanwhile.
    pollOnce(next);
  }
}

bool ServerQuerier::dueThisRound(uint64_t key) const {
  const auto known = m_known.find(key);
  if (known == m_known.end() || known->second.silent == 0) return true;
  const int steps = std::min(known->second.silent, MaxBackOffSteps);
  return m_roundNumber - known->second.lastAsked >= (uint64_t{1} << steps);
}

bool ServerQuerier::cutForRefresh() const {
  // Only new lists end a running round: a refresh alone (F5 pressed again
  // and again) waits for it, so that it cannot make a flood of rounds.
  std::lock_guard<std::mutex> lock(m_lock);
  return m_refresh && m_newTargets && !m_options.once;
}

void ServerQuerier::runRound() {
  const Clock::time_point start = Clock::now();
  RoundReport report;
  planRound(report);

  m_lanHeard.clear();
  m_lanListening = false;
  if (m_options.lan && !stopping()) broadcast();

  // The next round is due at the interval: this one ends by then.
  const Clock::time_point deadline = start + m_options.interval;
  size_t next = 0;
  for (;;) {
    if (stopping()) {
      report.stopped = true;
      break;
    }
    Clock::time_point now = Clock::now();
    if (now >= deadline || cutForRefresh()) break;
    // Sending waits for a token, a place in the window, or room in the
    // send queue; whichever comes first ends this pass.
    Clock::time_point nextToken = deadline;
    bool sendQueueFull = retryTimedOut(now, nextToken);
    const int burst = sendFirstTries(now, nextToken, sendQueueFull, next);
    report.mostInFlight = std::max(report.mostInFlight, m_inFlight);
    if (m_lanListening && now >= m_lanSent + m_options.timeout) m_lanListening = false;
    if (next == m_round.size() && m_inFlight == 0 && !m_lanListening) break;

    now = Clock::now();
    Clock::time_point until = std::min(deadline, now + m_options.timeout);
    while (!m_due.empty() && (m_round[m_due.front().index].state != Entry::InFlight ||
                              m_round[m_due.front().index].sentAt != m_due.front().sentAt))
      m_due.pop_front();
    if (!m_due.empty()) until = std::min(until, m_due.front().sentAt + m_options.timeout);
    if (m_lanListening) until = std::min(until, m_lanSent + m_options.timeout);
    const bool firstTriesWait = next < m_round.size() && m_inFlight < m_window;
    if (firstTriesWait) until = std::min(until, burst == BurstBetweenReads ? now : nextToken);
    // A full send queue empties at the link's speed: a look a millisecond on.
    if (sendQueueFull) until = std::min(until, now + std::chrono::milliseconds(1));
    pollOnce(until);
  }
  endRound(report, next, start);
}

// The round's servers: the user's own first, then the listed ones not
// asked for longest; a listed server that backs off is left out.
void ServerQuerier::planRound(RoundReport& report) {
  std::vector<QueryTarget> own, listed;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_refresh = false;
    if (m_newTargets) {
      m_options.targets = std::move(m_newTargets->first);
      m_options.listed = std::move(m_newTargets->second);
      m_newTargets.reset();
    }
    own = m_options.targets;
    listed = m_options.listed;
  }
  ++m_roundNumber;
  std::erase_if(m_known, [this](const auto& known) {
    return m_roundNumber - known.second.lastAsked > KeptRounds;
  });

  m_round.clear();
  m_roundIndex.clear();
  m_due.clear();
  m_inFlight = 0;
  m_roundDropped = 0;
  std::unordered_map<std::string, size_t> lookupIndex;
  const auto lookups = resolveHosts(own, listed, lookupIndex, [this] { return stopping(); });
  std::vector<Entry> listedEntries;
  for (const auto* targets : {&own, &listed}) {
    const bool isOwn = targets == &own;
    for (const QueryTarget& target : *targets) {
      if (stopping()) break;
      const std::string name = queryTargetText(target);
      in_addr address{};
      if (inet_pton(AF_INET, target.host.c_str(), &address) != 1) {
        const Lookup& lookup = lookups->items[lookupIndex.at(target.host)];
        if (lookup.status != 0) {
          m_onNotice("cannot resolve " + name + ": " +
                     (lookup.status == EAI_SYSTEM ? std::strerror(lookup.error)
                                                  : gai_strerror(lookup.status)));
          continue;
        }
        address = lookup.address;
      }
      const uint64_t key = endpointKey(address.s_addr, target.port);
      // The same server twice, or a listed server that is one of the own.
      if (!m_roundIndex.emplace(key, m_round.size() + listedEntries.size()).second) continue;
      Entry entry;
      entry.name = name;
      entry.address = address.s_addr;
      entry.port = target.port;
      entry.own = isOwn;
      const auto known = m_known.find(key);
      const bool wasSilent = known != m_known.end() && known->second.silent > 0;
      // The user's own are asked whatever came before; a listed server
      // that kept silent is asked in fewer rounds, and once.
      entry.maxTries = isOwn || !wasSilent ? 1 + m_options.retries : 1;
      if (!isOwn && !dueThisRound(key)) {
        m_roundIndex.erase(key);
        ++report.backedOff;
        continue;
      }
      (isOwn ? m_round : listedEntries).push_back(std::move(entry));
    }
  }
  // The listed servers not asked for longest go first, so that rounds cut
  // short by their interval still reach every one in turn.
  const auto lastAsked = [this](const Entry& e) {
    const auto known = m_known.find(endpointKey(e.address, e.port));
    return known == m_known.end() ? 0 : known->second.lastAsked;
  };
  std::stable_sort(listedEntries.begin(), listedEntries.end(),
                   [&](const Entry& a, const Entry& b) { return lastAsked(a) < lastAsked(b); });
  for (Entry& entry : listedEntries) m_round.push_back(std::move(entry));
  m_roundIndex.clear();
  for (size_t i = 0; i < m_round.size(); ++i)
    m_roundIndex.emplace(endpointKey(m_round[i].address, m_round[i].port), i);
  report.asked = m_round.size();
  m_roundActive = true;
}

// Tries that timed out, in the order they were sent: each is tried again
// or given up. True when the send queue was full.
bool ServerQuerier::retryTimedOut(Clock::time_point now, Clock::time_point& nextToken) {
  while (!m_due.empty() && now >= m_due.front().sentAt + m_options.timeout) {
    const Due due = m_due.front();
    Entry& entry = m_round[due.index];
    if (entry.state != Entry::InFlight || entry.sentAt != due.sentAt) {
      m_due.pop_front();  // answered, or tried again since
      continue;
    }
    if (entry.heard) {
      // It answered, only not with a last part: nothing to try again.
      m_due.pop_front();
      finishEntry(entry, Entry::Answered);
    } else if (entry.tries < entry.maxTries) {
      if (!takeToken(now, nextToken)) break;
      int error = 0;
      if (!sendQuery(entry.address, entry.port, error)) {
        if (error == EAGAIN || error == ENOBUFS) {
          giveBackToken();
          return true;
        }
        m_due.pop_front();
        m_onNotice("cannot reach " + entry.name + ": " + std::strerror(error));
        finishEntry(entry, Entry::Failed);
        continue;
      }
      m_due.pop_front();
      ++entry.tries;
      entry.sentAt = now;
      m_due.push_back({due.index, now});
    } else {
      m_due.pop_front();
      if (entry.own)
        m_onNotice(entry.name + " did not answer (" + std::to_string(entry.tries) +
                   (entry.tries == 1 ? " try)" : " tries)"));
      finishEntry(entry, Entry::Failed);
      entry.timedOut = true;
      Known& known = m_known[endpointKey(entry.address, entry.port)];
      known.silent = std::min(known.silent + 1, MaxBackOffSteps);
    }
  }
  return false;
}

// First tries, a short burst at a time so that answers are read between.
// Returns how many were sent.
int ServerQuerier::sendFirstTries(Clock::time_point now, Clock::time_point& nextToken,
                                  bool& sendQueueFull, size_t& next) {
  int burst = 0;
  for (; burst < BurstBetweenReads && !sendQueueFull && m_inFlight < m_window &&
         next < m_round.size() && takeToken(now, nextToken);
       ++burst) {
    Entry& entry = m_round[next];
    int error = 0;
    if (!sendQuery(entry.address, entry.port, error)) {
      if (error == EAGAIN || error == ENOBUFS) {
        // The send queue is full: this query goes when it has room.
        giveBackToken();
        sendQueueFull = true;
        break;
      }
      ++next;
      m_onNotice("cannot reach " + entry.name + ": " + std::strerror(error));
      entry.state = Entry::Failed;
      continue;
    }
    ++next;
    entry.tries = 1;
    entry.sentAt = now;
    entry.state = Entry::InFlight;
    m_due.push_back({static_cast<size_t>(&entry - m_round.data()), now});
    m_known[endpointKey(entry.address, entry.port)].lastAsked = m_roundNumber;
    ++m_inFlight;
  }
  return burst;
}

// The round's end: who stayed silent, the report and its lines.
void ServerQuerier::endRound(RoundReport& report, size_t next, Clock::time_point start) {
  m_roundActive = false;
  m_lanListening = false;
  // Cut short, a server that let a try go unanswered had its chance.
  const Clock::time_point end = Clock::now();
  for (Entry& entry : m_round) {
    if (entry.state != Entry::InFlight || entry.heard) continue;
    if (entry.tries < 2 && end < entry.sentAt + m_options.timeout) continue;
    entry.timedOut = true;
    Known& known = m_known[endpointKey(entry.address, entry.port)];
    known.silent = std::min(known.silent + 1, MaxBackOffSteps);
  }
  m_knownCount = m_known.size();

  size_t listedSilent = 0;
  for (const Entry& entry : m_round) {
    const bool answered = entry.state == Entry::Answered || entry.heard;
    if (answered) ++report.answered;
    if (!answered && !entry.own && entry.timedOut) ++listedSilent;
    if (!answered && (entry.timedOut || entry.state == Entry::Failed))
      report.unanswered.push_back({entry.name, entry.address, entry.port});
  }
  report.notReached = m_round.size() - std::min(next, m_round.size());
  report.dropped = m_roundDropped;
  if (m_roundDropped > 0)
    m_onNotice("the query socket's buffer was full: " + std::to_string(m_roundDropped) +
               " answers were lost and asked again; " + std::to_string(m_window) +
               " queries at once from now on");
  report.lanAnswered = m_lanHeard.size();
  report.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  if (report.stopped)
    m_onNotice("query round stopped: " + std::to_string(report.answered) + " of " +
               std::to_string(report.asked) + " servers had answered");
  // The list's silent servers are many and nobody's own: one line for all.
  if (listedSilent > 0)
    m_onNotice(std::to_string(listedSilent) + " of the community list's servers did not answer");
  if (report.notReached > 0 && !report.stopped)
    m_onNotice("the round ended before asking " + std::to_string(report.notReached) +
               " of the community list's servers; they come first in the next");
  if (m_onRound) m_onRound(report);
}

bool ServerQuerier::takeToken(Clock::time_point now, Clock::time_point& nextToken) {
  if (m_options.sendRate <= 0) return true;
  const double burst = std::max(1, m_options.sendBurst);
  m_tokens = std::min(burst, m_tokens + std::chrono::duration<double>(now - m_tokensAt).count() *
                                            m_options.sendRate);
  m_tokensAt = now;
  if (m_tokens >= 1.0) {
    m_tokens -= 1.0;
    return true;
  }
  const auto wait = std::chrono::duration<double>((1.0 - m_tokens) / m_options.sendRate);
  nextToken = std::min(nextToken, now + std::chrono::ceil<Clock::duration>(wait));
  return false;
}

void ServerQuerier::finishEntry(Entry& entry, decltype(Entry::state) state) {
  if (entry.state == Entry::InFlight) --m_inFlight;
  entry.state = state;
}

bool ServerQuerier::sendQuery(uint32_t address, uint16_t port, int& error) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  to.sin_port = htons(port);
  if (sendto(m_socket, StatusQuery.data(), StatusQuery.size(), 0,
             reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0)
    return true;
  error = errno;
  return false;
}

void ServerQuerier::broadcast() {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) {
    m_onNotice(std::string("cannot list the network interfaces: ") + std::strerror(errno));
    return;
  }
  int sent = 0;
  for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_broadaddr) continue;
    if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_BROADCAST) ||
        (i->ifa_flags & IFF_LOOPBACK))
      continue;
    const uint32_t address =
        reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr;
    int error = 0;
    if (sendQuery(address, m_options.lanPort, error))
      ++sent;
    else
      m_onNotice(std::string("cannot broadcast on ") + i->ifa_name + " (" + addressText(address) +
                 "): " + std::strerror(error));
  }
  freeifaddrs(interfaces);
  if (sent == 0) m_onNotice("no up IPv4 interface with a broadcast address: the LAN is not asked");
  m_lanSent = Clock::now();
  m_lanListening = sent > 0;
}

void ServerQuerier::pollOnce(Clock::time_point until) {
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
  pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
  // Rounded up, so that a deadline a fraction of a millisecond away does
  // not turn into a busy loop.
  const int timeout = static_cast<int>(std::clamp<long long>(wait.count() + 1, 0, 60000));
  if (poll(fds, 2, timeout) <= 0) return;
  if (fds[1].revents) {
    char drain[64];
    while (read(m_wake[0], drain, sizeof drain) > 0) {
    }
  }
  if (!(fds[0].revents & POLLIN)) return;
  // Larger than any UDP payload, so that nothing is cut.
  static thread_local char buffer[65536];
  for (;;) {
    sockaddr_in from{};
    iovec part{buffer, sizeof buffer};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint32_t))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = recvmsg(m_socket, &message, 0);
    if (size < 0) return;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
        uint32_t dropped = 0;
        std::memcpy(&dropped, CMSG_DATA(c), sizeof dropped);
        noteDrops(dropped);
      }
    handleDatagram(from.sin_addr.s_addr, ntohs(from.sin_port),
                   std::string_view(buffer, static_cast<size_t>(size)));
  }
}

void ServerQuerier::noteDrops(uint32_t count) {
  if (count == m_dropCount) return;
  // Answers were lost to a full buffer: fewer at once. Their servers are
  // asked again at their timeout, as for a loss on the way.
  m_roundDropped += count - m_dropCount;
  m_dropCount = count;
  m_window = std::min(m_windowCeiling, std::max(MinWindow, m_window / 2));
}

void ServerQuerier::handleDatagram(uint32_t address, uint16_t port, std::string_view payload) {
  const Clock::time_point now = Clock::now();
  const uint64_t key = endpointKey(address, port);
  int32_t roundTrip = -1;
  const auto sinceMs = [&](Clock::time_point then) {
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now - then).count());
  };

  const auto inRound = m_roundActive ? m_roundIndex.find(key) : m_roundIndex.end();
  if (inRound != m_roundIndex.end() && m_round[inRound->second].state != Entry::Waiting) {
    Entry& entry = m_round[inRound->second];
    // Measured from the latest try: an answer to an earlier one reads short,
    // which a lost query makes rare.
    const bool firstPart = !entry.heard;
    if (firstPart) entry.roundTripMs = sinceMs(entry.sentAt);
    entry.heard = true;
    roundTrip = entry.roundTripMs;
    Known& known = m_known[key];
    known.roundTripMs = roundTrip;
    known.silent = 0;
    // The last part has come: the server is done with.
    if (entry.state == Entry::InFlight && payload.find("\\final\\") != std::string_view::npos)
      finishEntry(entry, Entry::Answered);
    // Each first answer widens a window that drops narrowed, up to what the
    // buffer holds.
    if (firstPart && m_window < m_windowCeiling) ++m_window;
  } else if (auto known = m_known.find(key); known != m_known.end()) {
    // A late answer, or one to a round cut short: still ours, and the
    // server is not silent.
    known->second.silent = 0;
    roundTrip = known->second.roundTripMs;
  } else if (m_options.lan && port == m_options.lanPort) {
    // An answer to a broadcast comes from the server's own address.
    auto heard = m_lanHeard.find(key);
    if (heard == m_lanHeard.end())
      heard = m_lanHeard.emplace(key, m_lanListening ? sinceMs(m_lanSent) : -1).first;
    roundTrip = heard->second;
  } else {
    return;  // not an answer to anything we asked
  }
  QueryAnswer answer;
  answer.address = address;
  answer.port = port;
  answer.payload = payload;
  answer.time = std::chrono::system_clock::now();
  answer.roundTripMs = roundTrip;
  m_onAnswer(answer);
}
