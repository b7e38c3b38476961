#pragma once
// Asking game servers ourselves: a \status\ query from an ordinary UDP
// socket (no capture rights needed) to every server of a list, and to the
// broadcast address of each local network if asked, in rounds. Knows
// nothing of what a reply means: every datagram that answers one of our
// queries goes to a handler with its source, arrival time and round trip.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

constexpr uint16_t DefaultQueryPort = 8911;

// One server to ask, as the user wrote it.
struct QueryTarget {
  std::string host;
  uint16_t port = DefaultQueryPort;
  bool operator==(const QueryTarget&) const = default;
};

// "host", "host:port", "1.2.3.4:8911". Nothing on a malformed text, with
// `error` saying why.
std::optional<QueryTarget> parseQueryTarget(std::string_view text, std::string& error);
// "host" when the port is the default one, else "host:port".
std::string queryTargetText(const QueryTarget& target);

// A server list: one host[:port] a line, "#" starts a comment, blank lines
// are skipped. Lines that are no target are reported in `errors` ("line 3:
// ...") and skipped.
std::vector<QueryTarget> readServerList(std::istream& in, std::vector<std::string>& errors);
// Writes the list back in the same form.
void writeServerList(std::ostream& out, const std::vector<QueryTarget>& targets);

struct QueryOptions {
  // The user's own servers: asked first in every round, with every retry.
  std::vector<QueryTarget> targets;
  // The community list's: asked after them with what capacity is left, the
  // ones not asked for longest first; one that did not answer is asked in
  // fewer rounds (see ServerQuerier) and with one try.
  std::vector<QueryTarget> listed;
  bool lan = false;  // broadcast on each up IPv4 interface as well
  uint16_t lanPort = DefaultQueryPort;
  std::chrono::milliseconds timeout{2000};  // per try
  int retries = 2;                          // tries after the first
  // Queries that wait for an answer at once: at most this many, and no more
  // than the receive buffer holds answers for. Halved while the socket
  // drops answers, grown again by the answers that come.
  int maxInFlight = 4096;
  // A token bucket: queries (first tries and retries) a second, in bursts
  // of at most sendBurst. 0: no pacing.
  int sendRate = 100000;
  int sendBurst = 1024;
  // The receive buffer asked for, in bytes; the kernel doubles it for its
  // bookkeeping. 0: ServerQuerier::WantedReceiveBuffer.
  int receiveBuffer = 0;
  // From the start of one round to the next. A round ends at the latest
  // when the next is due: what it did not reach is asked first next time.
  std::chrono::milliseconds interval{30000};
  bool once = false;  // one round, then the querier ends
};

// One datagram that answers our query. The payload is valid during the call.
struct QueryAnswer {
  uint32_t address = 0;  // source address bytes in network order, as in a frame
  uint16_t port = 0;     // source port
  std::string_view payload;
  std::chrono::system_clock::time_point time;
  int32_t roundTripMs = -1;  // from the try it answers to its first datagram
};

// A server of a round that was asked and gave no answer: its tries timed
// out, or it could not be reached.
struct UnansweredServer {
  std::string name;      // as the user or the list wrote it
  uint32_t address = 0;  // network order, as in QueryAnswer
  uint16_t port = 0;
  bool operator==(const UnansweredServer&) const = default;
};

struct RoundReport {
  size_t asked = 0;        // servers of the list, after resolving and dropping repeats
  size_t answered = 0;     // those that answered
  size_t lanAnswered = 0;  // servers that answered a broadcast
  int mostInFlight = 0;    // the most queries that waited for an answer at once
  size_t dropped = 0;      // answers the socket dropped with its buffer full
  size_t backedOff = 0;    // listed servers left out: silent in their last rounds
  size_t notReached = 0;   // listed servers the round ended before asking
  std::chrono::milliseconds took{0};
  bool stopped = false;  // the round was cut short by stop()
  // Those asked that did not answer, in the round's order; not the ones it
  // never reached, nor those whose tries it cut short.
  std::vector<UnansweredServer> unanswered;
};

class ServerQuerier {
 public:
  using AnswerHandler = std::function<void(const QueryAnswer&)>;
  // One line for the user: a name that does not resolve, a server that
  // cannot be reached or did not answer, a round cut short.
  using NoticeHandler = std::function<void(const std::string& line)>;
  using RoundHandler = std::function<void(const RoundReport&)>;

  // The handlers run on the querier's own thread.
  ServerQuerier(QueryOptions options, AnswerHandler onAnswer, NoticeHandler onNotice,
                RoundHandler onRound = {});
  ~ServerQuerier();
  ServerQuerier(const ServerQuerier&) = delete;
  ServerQuerier& operator=(const ServerQuerier&) = delete;

  // Opens the socket and starts the first round. False with `error` when no
  // socket could be had.
  bool start(std::string& error);
  // A round now, or once the running one ends. With new lists given to
  // setTargets, the running round ends for it at once (its late answers
  // are still taken).
  void refresh();
  // The lists for the rounds to come, from the next round on.
  void setTargets(std::vector<QueryTarget> own, std::vector<QueryTarget> listed = {});
  // Ends the querier, within the current round if one runs; idempotent.
  void stop();
  // Waits until the rounds are over: the one round with Once (the querier
  // then still takes in late parts of answers until stopped), or a stop.
  void waitUntilDone();
  bool done() const;
  // The local port of the query socket, 0 before start.
  uint16_t localPort() const { return m_localPort; }
  // The receive buffer the kernel granted, in bytes, and the number of
  // queries that may wait for an answer at once with it; 0 before start.
  int receiveBuffer() const { return m_receiveBuffer; }
  int window() const { return m_window; }

  // What the kernel charges the receive buffer for one answer of a few
  // hundred bytes to 1.4 KB: its payload and the buffer's bookkeeping.
  static constexpr int AnswerBufferBytes = 2048;
  // Asked for: room for maxInFlight's default of answers at once.
  static constexpr int WantedReceiveBuffer = 4096 * AnswerBufferBytes;
  // Fewer at once than this is not narrowed to by drops.
  static constexpr int MinWindow = 16;

  // A listed server silent in its last n rounds in a row is asked again
  // only after 2^min(n, MaxBackOffSteps) rounds; one answer ends that.
  static constexpr int MaxBackOffSteps = 3;
  // What is known of a server is forgotten when it was not asked for this
  // many rounds: a late answer after that is nobody's.
  static constexpr uint64_t KeptRounds = uint64_t{1} << MaxBackOffSteps;
  // How many servers are remembered, for the tests of that forgetting.
  size_t knownServers() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    std::string name;  // as the user wrote it, for the lines
    uint32_t address = 0;
    uint16_t port = 0;
    bool own = false;  // one of the user's, not the list's
    int maxTries = 1;
    enum { Waiting, InFlight, Answered, Failed } state = Waiting;
    int tries = 0;
    Clock::time_point sentAt;
    int32_t roundTripMs = -1;
    bool heard = false;     // a datagram came from it in this round
    bool timedOut = false;  // its last try went unanswered
  };

  // What the rounds remember of a server they asked.
  struct Known {
    int32_t roundTripMs = -1;  // the last one measured
    uint64_t lastAsked = 0;    // round number
    int silent = 0;            // rounds in a row it was asked and did not answer
  };

  void run();
  void runRound();
  void planRound(RoundReport& report);
  bool retryTimedOut(Clock::time_point now, Clock::time_point& nextToken);
  int sendFirstTries(Clock::time_point now, Clock::time_point& nextToken, bool& sendQueueFull,
                     size_t& next);
  void endRound(RoundReport& report, size_t next, Clock::time_point start);
  bool dueThisRound(uint64_t key) const;
  bool cutForRefresh() const;
  bool waitForNextRound(Clock::time_point roundStart);
  void pollOnce(Clock::time_point until);
  void noteDrops(uint32_t count);
  void handleDatagram(uint32_t address, uint16_t port, std::string_view payload);
  void broadcast();
  bool sendQuery(uint32_t address, uint16_t port, int& error);
  // One token of the bucket, if there is one now; else when the next comes.
  bool takeToken(Clock::time_point now, Clock::time_point& nextToken);
  void giveBackToken() { m_tokens += 1.0; }
  void finishEntry(Entry& entry, decltype(Entry::state) state);
  bool stopping() const;
  void wake();

  QueryOptions m_options;
  AnswerHandler m_onAnswer;
  NoticeHandler m_onNotice;
  RoundHandler m_onRound;
  int m_socket = -1;
  int m_wake[2] = {-1, -1};
  uint16_t m_localPort = 0;
  std::thread m_thread;

  mutable std::mutex m_lock;
  std::condition_variable m_doneSignal;
  bool m_stop = false;
  bool m_refresh = false;
  bool m_done = false;
  std::optional<std::pair<std::vector<QueryTarget>, std::vector<QueryTarget>>> m_newTargets;

  // Querier thread only.
  std::vector<Entry> m_round;
  std::unordered_map<uint64_t, size_t> m_roundIndex;  // (address, port) -> m_round
  // Every server asked in the last KeptRounds rounds: the later parts of an
  // answer, or a late answer, are still ours.
  std::unordered_map<uint64_t, Known> m_known;
  std::atomic<size_t> m_knownCount{0};
  uint64_t m_roundNumber = 0;
  bool m_roundActive = false;
  int m_inFlight = 0;
  // First tries and retries in the order they were sent: with one timeout
  // for all, the front is the next to time out. Stale items are skipped.
  struct Due {
    size_t index;
    Clock::time_point sentAt;
  };
  std::deque<Due> m_due;
  int m_receiveBuffer = 0;
  std::atomic<int> m_window{0};
  int m_windowCeiling = 0;  // what the receive buffer allows
  double m_tokens = 0;
  Clock::time_point m_tokensAt;
  uint32_t m_dropCount = 0;  // the kernel's count of answers dropped, as last read
  size_t m_roundDropped = 0;
  Clock::time_point m_lanSent;
  bool m_lanListening = false;
  std::unordered_map<uint64_t, int32_t> m_lanHeard;  // broadcast answers of this round
};
