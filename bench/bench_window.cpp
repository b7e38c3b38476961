// The main window's costs on a real display, with figures printed one per
// line ("name value unit"):
//
//   bench_window history N   a watch history of N replies shown: the window's
//                            peak resident memory, the time the watch view
//                            takes to show and to take one more reply, and
//                            the picture's size
//   bench_window cpu         a 1,000-reply history shown while 50 other
//                            servers reply 5 times a second: the process's
//                            CPU share over 10 s
//   bench_window spoof       live capture on lo (run it inside a network
//                            namespace of its own): 50 spoofed replies of
//                            1,024 player slots each among 20 real servers
//                            replying 25 times; memory, real replies lost,
//                            and the longest hold of the table's lock by a
//                            redraw
//   bench_window flood       live capture on lo (inside a network namespace
//                            of its own): 20 s of distinct forged replies of
//                            about 2 KB at a watched address whose view is
//                            shown, among 20 watched real servers replying
//                            10 times a second; peak memory, the flooded
//                            history, and the real replies kept
//
// Run it under a display (tests/e2e/own_display.sh). Replies other than
// the live ones go through the server table's handlePayload, as the
// capture thread hands them on.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "FrameBuilder.h"
#include "RecordingPlatform.h"
#include "UiTestSupport.h"
#include "ui/MainWindow.h"
#include "ui/ServerListView.h"
#include "ui/WatchBar.h"

namespace {

// A reply text of a server with `players` player slots in four teams.
std::string replyText(const std::string& host, int players, int serial) {
  std::string text = "\\gamename\\giants\\gamever\\1.400\\hostname\\" + host +
                     "\\hostport\\19711\\mapname\\Three Way Island I\\gametype\\Team Deathmatch"
                     "\\numplayers\\" +
                     std::to_string(players) + "\\maxplayers\\" + std::to_string(players) +
                     "\\gamemode\\openplaying\\timelimit\\" + std::to_string(serial % 60);
  static const char* teams[] = {"Mecc", "Reaper", "Kabuto", ""};
  for (int i = 0; i < players; ++i) {
    const std::string n = std::to_string(i);
    text += "\\player_" + n + "\\P" + n + "\\frags_" + n + "\\" + std::to_string(serial % 50) +
            "\\team_" + n + "\\" + teams[i % 4];
  }
  return text + "\\final\\";
}

std::array<uint8_t, 4> ipOf(uint32_t n) {
  return {10, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
}

uint32_t addressOf(std::array<uint8_t, 4> bytes) {
  uint32_t address;
  std::memcpy(&address, bytes.data(), sizeof address);
  return address;
}

void feed(ServerTable& table, std::array<uint8_t, 4> source, const std::string& text) {
  table.handlePayload(addressOf(source), ReplyPort, text);
}

long statusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  return -1;
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for `ms` milliseconds.
void runFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void figure(const char* name, double value, const char* unit) {
  std::printf("%s %.3f %s\n", name, value, unit);
  std::fflush(stdout);
}

void pictureFigures(const ServerListView& list) {
  const QImage& picture = list.picture();
  const double viewportPixels = double(list.viewport()->width()) * list.viewport()->height() *
                                list.devicePixelRatioF() * list.devicePixelRatioF();
  figure("picture_bytes", static_cast<double>(picture.sizeInBytes()), "B");
  figure("picture_pixels_per_viewport_pixel",
         double(picture.width()) * picture.height() / viewportPixels, "");
  figure("list_height", list.listHeight(), "px");
}

// A window showing the watch history of one server, `kept` replies long.
void showHistory(MainWindow& window, int kept, uint32_t& watched) {
  ServerTable& table = window.serverTable();
  const auto source = ipOf(1);
  watched = addressOf(source);
  window.watchBar()->restoreWatch(watched);
  {
    // Every reply is kept, past a history's bound: the figures are those
    // of a history this long.
    const auto guard = table.lock();
    table.watches()[static_cast<size_t>(table.watchIndexOf(watched))].history.setMaxBytes(SIZE_MAX);
  }
  // The replies arrive between redraw ticks, a hundred a tick, while the
  // server list is on screen.
  for (int i = 0; i < kept; ++i) {
    feed(table, source, replyText("Watched", 16, i));
    if (i % 100 == 99) window.redrawIfDirty();
  }
  window.redrawIfDirty();
  window.watchBar()->buttons()[0]->click();
}

int history(MainWindow& window, int kept) {
  const long before = statusKb("VmHWM:");
  uint32_t watched = 0;
  showHistory(window, kept, watched);
  QElapsedTimer timer;
  timer.start();
  window.redrawIfDirty();
  figure("watch_view_shown", timer.nsecsElapsed() / 1e6, "ms");
  ServerListView& list = *window.listView();
  list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
  runFor(500);
  // One more reply of the watched server, drawn as the timer would.
  feed(window.serverTable(), ipOf(1), replyText("Watched", 16, kept));
  timer.restart();
  window.redrawIfDirty();
  figure("watch_view_next_reply", timer.nsecsElapsed() / 1e6, "ms");
  // Away to the server list and back, as a user switches views.
  window.findChild<QToolButton*>("allViewButton")->click();
  window.redrawIfDirty();
  runFor(200);
  window.watchBar()->buttons()[0]->click();
  timer.restart();
  window.redrawIfDirty();
  figure("watch_view_shown_again", timer.nsecsElapsed() / 1e6, "ms");
  runFor(300);
  figure("peak_rss_before_history", before / 1024.0, "MB");
  const long peak = statusKb("VmHWM:");
  figure("peak_rss", peak / 1024.0, "MB");
  figure("kb_per_kept_reply", double(peak - before) / (kept + 1), "KB");
  pictureFigures(list);
  return 0;
}

int cpu(MainWindow& window) {
  uint32_t watched = 0;
  showHistory(window, 1000, watched);
  runFor(1000);
  std::atomic<bool> stop{false};
  std::thread others([&] {
    // 50 servers, each 5 times a second: one reply every 4 ms in turn.
    int serial = 0;
    auto next = std::chrono::steady_clock::now();
    while (!stop) {
      const int k = serial % 50;
      feed(window.serverTable(), ipOf(100 + k), replyText("Other " + std::to_string(k), 8, serial));
      ++serial;
      next += std::chrono::milliseconds(4);
      std::this_thread::sleep_until(next);
    }
  });
  const int draws = window.listView()->wholeDrawings();
  const double cpuBefore = cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  runFor(10000);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double used = cpuSeconds() - cpuBefore;
  stop = true;
  others.join();
  figure("cpu_share", 100 * used / wall, "%");
  figure("redraws_in_10s", window.listView()->wholeDrawings() - draws, "");
  return 0;
}

// Sends from 127.0.x.y:8911 as a game server would answer.
class Sender {
 public:
  explicit Sender(const std::string& from) {
    m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(8911);
    inet_pton(AF_INET, from.c_str(), &address.sin_addr);
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot bind " + from);
  }
  ~Sender() { ::close(m_socket); }
  void send(const std::string& text) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(40000);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ::sendto(m_socket, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }

 private:
  int m_socket = -1;
};

int spoof(MainWindow& window) {
  if (!window.capture() || !window.capture()->isActive()) {
    std::cerr << "bench_window: no live capture on lo (run inside a network namespace as root)\n";
    return 77;
  }
  constexpr int RealServers = 20, RepliesEach = 25, Spoofed = 50;
  std::vector<uint32_t> real;
  for (int k = 0; k < RealServers; ++k) {
    real.push_back(addressOf({127, 0, 1, uint8_t(k + 1)}));
    window.watchBar()->restoreWatch(real.back());
  }
  // "All": every server in the table is shown, the spoofed ones too.
  window.findChild<QToolButton*>("allViewButton")->click();
  runFor(500);
  const long before = statusKb("VmHWM:");
  std::thread senders([&] {
    std::vector<std::unique_ptr<Sender>> reals, spoofs;
    for (int k = 0; k < RealServers; ++k)
      reals.push_back(std::make_unique<Sender>("127.0.1." + std::to_string(k + 1)));
    for (int k = 0; k < Spoofed; ++k)
      spoofs.push_back(std::make_unique<Sender>("127.0.2." + std::to_string(k + 1)));
    for (int round = 0; round < RepliesEach; ++round) {
      // Spoofed replies twice in the first rounds, among the real ones.
      if (round < 2)
        for (int k = 0; k < Spoofed; ++k)
          spoofs[k]->send(replyText("Spoof " + std::to_string(k), 1024, round));
      for (int k = 0; k < RealServers; ++k)
        reals[k]->send(replyText("Real " + std::to_string(k), 16, round));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  runFor(4000);
  senders.join();
  runFor(1500);
  window.serverTable().flushReplies();
  size_t received = 0;
  {
    const auto guard = window.serverTable().lock();
    for (uint32_t address : real)
      if (const auto* kept = window.serverTable().historyOf(address)) received += kept->size();
  }
  ServerListView& list = *window.listView();
  figure("peak_rss_before", before / 1024.0, "MB");
  figure("peak_rss", statusKb("VmHWM:") / 1024.0, "MB");
  figure("real_replies_sent", RealServers * RepliesEach, "");
  figure("real_replies_lost", RealServers * RepliesEach - double(received), "");
  figure("worst_redraw_lock_hold", list.worstLockHoldNs() / 1e3, "us");
  pictureFigures(list);
  return 0;
}

int flood(MainWindow& window) {
  if (!window.capture() || !window.capture()->isActive()) {
    std::cerr << "bench_window: no live capture on lo (run inside a network namespace as root)\n";
    return 77;
  }
  constexpr int RealServers = 20, Seconds = 20, RepliesPerSecond = 10;
  const uint32_t flooded = addressOf({127, 0, 1, 1});
  std::vector<uint32_t> real;
  window.watchBar()->restoreWatch(flooded);
  for (int k = 0; k < RealServers; ++k) {
    real.push_back(addressOf({127, 0, 1, uint8_t(k + 2)}));
    window.watchBar()->restoreWatch(real.back());
  }
  window.watchBar()->buttons()[0]->click();  // the flooded history on screen
  runFor(500);
  const long before = statusKb("VmHWM:");
  std::atomic<bool> stop{false};
  std::atomic<long> forged{0};
  std::thread forger([&] {
    const Sender sender("127.0.1.1");
    std::string text = replyText("Forged 0000000000", 60, 0);
    const size_t serialAt = text.find("0000000000");
    for (long serial = 0; !stop; ++serial) {
      char digits[24];
      std::snprintf(digits, sizeof digits, "%010ld", serial % 10000000000L);
      std::memcpy(text.data() + serialAt, digits, 10);
      sender.send(text);
      ++forged;
    }
  });
  std::thread servers([&] {
    std::vector<std::unique_ptr<Sender>> reals;
    reals.reserve(RealServers);
    for (int k = 0; k < RealServers; ++k)
      reals.push_back(std::make_unique<Sender>("127.0.1." + std::to_string(k + 2)));
    const auto begin = std::chrono::steady_clock::now();
    for (int round = 0; round < Seconds * RepliesPerSecond; ++round) {
      std::this_thread::sleep_until(begin +
                                    std::chrono::milliseconds(round * 1000 / RepliesPerSecond));
      for (int k = 0; k < RealServers; ++k)
        reals[k]->send(replyText("Real " + std::to_string(k), 16, round));
    }
  });
  runFor(Seconds * 1000);
  servers.join();
  stop = true;
  forger.join();
  runFor(1500);
  size_t kept = 0, floodKept = 0, floodDropped = 0;
  {
    const auto guard = window.serverTable().lock();
    for (uint32_t address : real)
      if (const auto* history = window.serverTable().historyOf(address)) kept += history->size();
    const auto* history = window.serverTable().historyOf(flooded);
    floodKept = history->size();
    floodDropped = history->drops().replies;
  }
  figure("peak_rss_before", before / 1024.0, "MB");
  figure("peak_rss", statusKb("VmHWM:") / 1024.0, "MB");
  figure("forged_replies_sent", double(forged), "");
  figure("flooded_history_kept", double(floodKept), "");
  figure("flooded_history_dropped", double(floodDropped), "");
  figure("real_replies_sent", RealServers * Seconds * RepliesPerSecond, "");
  figure("real_replies_kept", double(kept), "");
  figure("worst_redraw_lock_hold", window.listView()->worstLockHoldNs() / 1e3, "us");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: bench_window history N | cpu | spoof | flood\n";
    return 2;
  }
  const std::string mode = argv[1];
  QApplication app(argc, argv);
  FakeGameFolder game;
  RecordingPlatform platform;
  StartOptions options;
  options.gameDirOverride = game.dir();
  if (mode == "spoof" || mode == "flood")
    options.adapterName = "lo";
  else
    options.captureFile = (game.path / "no-capture.pcap").string();  // no capture at all
  MainWindow window(platform, options);
  window.show();
  runFor(300);
  if (mode == "history") return history(window, argc > 2 ? std::atoi(argv[2]) : 10000);
  if (mode == "cpu") return cpu(window);
  if (mode == "spoof") return spoof(window);
  if (mode == "flood") return flood(window);
  std::cerr << "bench_window: unknown mode " << mode << "\n";
  return 2;
}
