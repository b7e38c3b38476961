// A flood of forged replies at a watched address, and what the program's
// memory does under it, with figures printed one per line ("name value
// unit"):
//
//   live     the real program (vantorel --json -i lo --watch ..., with its
//            capture helper) while a forger sends distinct replies of about
//            2 KB from the watched 127.0.1.1:8911 as fast as it can for 20 s,
//            and 20 real servers, watched too, reply ten times a second:
//            the program's peak resident memory (VmHWM), the replies sent,
//            the flooded history's kept and dropped replies, and the real
//            servers' replies kept
//   offline  vantorel --json -r FILE with 100,000 replies of one server,
//            with and without --watch: the peak memory of each
//
// Needs root for the live part: the benchmark moves itself into a network
// namespace of its own first, so that the traffic never leaves it. Without
// root the live part is skipped.
//
//   bench_flood [live|offline]   (both without an argument)
//
// VANTOREL_BENCH_PROGRAM names another build of the program to measure.
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "OwnNetwork.h"

namespace {

constexpr int FloodSeconds = 20;
constexpr int RealServers = 20;
constexpr int RealRepliesPerSecond = 10;

void figure(const char* name, double value, const char* unit) {
  std::printf("%s %.1f %s\n", name, value, unit);
  std::fflush(stdout);
}

// A reply of `players` players; `serial` makes it differ from the others.
std::string replyText(const std::string& host, int players, long serial) {
  std::string text = "\\gamename\\giants\\gamever\\1.400\\hostname\\" + host +
                     "\\hostport\\19711\\mapname\\Three Way Island I\\gametype\\Team Deathmatch"
                     "\\numplayers\\" +
                     std::to_string(players) + "\\maxplayers\\" + std::to_string(players) +
                     "\\gamemode\\openplaying\\timelimit\\" + std::to_string(serial % 60);
  static const char* teams[] = {"Mecc", "Reaper", "Kabuto", ""};
  for (int i = 0; i < players; ++i) {
    const std::string n = std::to_string(i);
    text += "\\player_" + n + "\\Player " + n + "\\frags_" + n + "\\" +
            std::to_string((serial + i) % 50) + "\\team_" + n + "\\" + teams[i % 4];
  }
  return text + "\\final\\";
}

struct Run {
  pid_t pid = -1;
  int outFd = -1;
  std::string out;
  // VmHWM, last read while it ran (every 10 ms). Not the rusage of the
  // child at its end: that counts the memory of this process, which the
  // child had until it ran the program.
  long peakKb = 0;
  long helperPeakKb = 0;  // the same of its children (the capture helper)
};

const char* program() {
  const char* other = std::getenv("VANTOREL_BENCH_PROGRAM");
  return other && *other ? other : VANTOREL_PROGRAM;
}

Run start(const std::vector<std::string>& arguments) {
  int pipeFds[2];
  Run run;
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return run;
  run.pid = fork();
  if (run.pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(program())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  run.outFd = pipeFds[0];
  return run;
}

long statusKb(pid_t pid, const char* key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  return 0;
}

// Reads the program's output to its end while its peak memory is read.
void finish(Run& run) {
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    while (!done) {
      if (const long kb = statusKb(run.pid, "VmHWM:")) run.peakKb = kb;
      std::ifstream children("/proc/" + std::to_string(run.pid) + "/task/" +
                             std::to_string(run.pid) + "/children");
      for (pid_t child; children >> child;)
        run.helperPeakKb = std::max(run.helperPeakKb, statusKb(child, "VmHWM:"));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  char buffer[65536];
  for (ssize_t n; (n = read(run.outFd, buffer, sizeof buffer)) > 0;) run.out.append(buffer, n);
  close(run.outFd);
  int status = 0;
  waitpid(run.pid, &status, 0);
  done = true;
  watcher.join();
}

int socketFrom(const char* address, const sockaddr_in& to) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_port = htons(8911);
  inet_pton(AF_INET, address, &from.sin_addr);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
    std::perror(address);
  return fd;
}

// Sends forged replies from 127.0.1.1 as fast as the socket takes them.
void forgeReplies(const sockaddr_in& sink, const std::atomic<bool>& stop,
                  std::atomic<uint64_t>& forged) {
  const int fd = socketFrom("127.0.1.1", sink);
  constexpr int Batch = 16;
  // Each its own buffer: its serial is written into its host name.
  std::vector<std::string> texts;
  texts.reserve(Batch);
  for (int i = 0; i < Batch; ++i) texts.push_back(replyText("Forged 0000000000", 60, i));
  const size_t serialAt = texts[0].find("0000000000");
  std::vector<mmsghdr> messages(Batch);
  std::vector<iovec> parts(Batch);
  uint64_t serial = 0;
  while (!stop) {
    for (int i = 0; i < Batch; ++i) {
      char digits[11];
      std::snprintf(digits, sizeof digits, "%010llu", static_cast<unsigned long long>(serial++));
      std::memcpy(texts[i].data() + serialAt, digits, 10);
      parts[i] = {texts[i].data(), texts[i].size()};
      messages[i] = {};
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int sent = sendmmsg(fd, messages.data(), Batch, 0);
    if (sent > 0) forged += static_cast<uint64_t>(sent);
  }
  close(fd);
}

int live() {
  std::string why;
  if (!enterOwnNetworkNamespace(why)) {
    std::fprintf(stderr, "bench_flood: live part skipped, %s\n", why.c_str());
    return 77;
  }
  std::vector<std::string> arguments = {"--json",
                                        "-i",
                                        "lo",
                                        "--seconds",
                                        std::to_string(FloodSeconds + 4),
                                        "--game-dir",
                                        "/nonexistent-game-folder",
                                        "--watch",
                                        "127.0.1.1"};
  for (int k = 0; k < RealServers; ++k) {
    arguments.push_back("--watch");
    arguments.push_back("127.0.1." + std::to_string(k + 2));
  }
  Run run = start(arguments);
  // The helper opens lo within a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  // Something listens where the replies go, so that no port-unreachable
  // answers come back; it reads nothing.
  sockaddr_in sink{};
  sink.sin_family = AF_INET;
  sink.sin_port = htons(40000);
  sink.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int sinkFd = socket(AF_INET, SOCK_DGRAM, 0);
  if (sinkFd < 0 || bind(sinkFd, reinterpret_cast<sockaddr*>(&sink), sizeof sink) != 0)
    std::perror("sink");

  std::atomic<bool> stop{false};
  std::atomic<uint64_t> forged{0}, real{0};
  std::thread forger([&] { forgeReplies(sink, stop, forged); });
  std::thread servers([&] {
    std::vector<int> fds;
    fds.reserve(RealServers);
    for (int k = 0; k < RealServers; ++k)
      fds.push_back(socketFrom(("127.0.1." + std::to_string(k + 2)).c_str(), sink));
    const auto begin = std::chrono::steady_clock::now();
    for (long round = 0; round < long{FloodSeconds} * RealRepliesPerSecond; ++round) {
      std::this_thread::sleep_until(begin +
                                    std::chrono::milliseconds(round * 1000 / RealRepliesPerSecond));
      for (int k = 0; k < RealServers; ++k) {
        const std::string text = replyText("Real " + std::to_string(k), 16, round);
        if (send(fds[k], text.data(), text.size(), 0) > 0) ++real;
      }
    }
    for (const int fd : fds) close(fd);
  });
  servers.join();
  stop = true;
  forger.join();
  finish(run);
  close(sinkFd);

  const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
  if (doc.isEmpty()) {
    std::fprintf(stderr, "bench_flood: no JSON from the program\n");
    return 1;
  }
  const QJsonObject histories = doc["histories"].toObject();
  size_t realKept = 0;
  for (int k = 0; k < RealServers; ++k)
    realKept += static_cast<size_t>(histories[QString("127.0.1.%1").arg(k + 2)].toArray().size());
  figure("forged_replies_sent", static_cast<double>(forged), "");
  figure("forged_sent_per_s", static_cast<double>(forged) / FloodSeconds, "");
  figure("flooded_history_kept", histories["127.0.1.1"].toArray().size(), "");
  figure("flooded_history_dropped", doc["historiesDropped"]["127.0.1.1"]["Replies"].toDouble(), "");
  figure("real_replies_sent", static_cast<double>(real), "");
  figure("real_replies_kept", static_cast<double>(realKept), "");
  figure("peak_vmhwm", static_cast<double>(run.peakKb) / 1024.0, "MB");
  figure("helper_peak_vmhwm", static_cast<double>(run.helperPeakKb) / 1024.0, "MB");
  return 0;
}

// A capture file of `count` replies of 127.0.1.1, a second apart, each a
// little different.
void writeCapture(const std::string& path, int count) {
  std::ofstream file(path, std::ios::binary);
  const auto put = [&file](auto value) {
    file.write(reinterpret_cast<const char*>(&value), sizeof value);
  };
  put(uint32_t{0xa1b2c3d4});
  put(uint16_t{2});
  put(uint16_t{4});
  put(int32_t{0});
  put(uint32_t{0});
  put(uint32_t{65535});
  put(uint32_t{1});  // Ethernet
  for (int i = 0; i < count; ++i) {
    const std::string payload = replyText("Watched", 16, i);
    std::vector<uint8_t> frame(42 + payload.size(), 0);
    frame[12] = 0x08;
    frame[14] = 0x45;
    frame[23] = 17;
    const uint8_t source[4] = {127, 0, 1, 1};
    std::memcpy(&frame[26], source, 4);
    frame[34] = 8911 >> 8;
    frame[35] = 8911 & 0xff;
    const size_t udp = 8 + payload.size();
    frame[38] = static_cast<uint8_t>(udp >> 8);
    frame[39] = static_cast<uint8_t>(udp);
    std::memcpy(&frame[42], payload.data(), payload.size());
    put(static_cast<uint32_t>(1766400000 + i));
    put(uint32_t{0});
    put(static_cast<uint32_t>(frame.size()));
    put(static_cast<uint32_t>(frame.size()));
    file.write(reinterpret_cast<const char*>(frame.data()),
               static_cast<std::streamsize>(frame.size()));
  }
}

int offline() {
  constexpr int Replies = 100000;
  char folder[] = "/tmp/bench_flood.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string path = std::string(folder) + "/watch100k.pcap";
  writeCapture(path, Replies);
  for (const bool watch : {false, true}) {
    std::vector<std::string> arguments = {"--json", "-r", path, "--game-dir",
                                          "/nonexistent-game-folder"};
    if (watch) {
      arguments.push_back("--watch");
      arguments.push_back("127.0.1.1");
    }
    Run run = start(arguments);
    finish(run);
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    if (watch) {
      figure("offline_watch_history_kept", doc["histories"]["127.0.1.1"].toArray().size(), "");
      figure("offline_watch_history_dropped",
             doc["historiesDropped"]["127.0.1.1"]["Replies"].toDouble(), "");
    }
    figure(watch ? "offline_watch_peak_vmhwm" : "offline_peak_vmhwm",
           static_cast<double>(run.peakKb) / 1024.0, "MB");
  }
  std::remove(path.c_str());
  rmdir(folder);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const std::string mode = argc > 1 ? argv[1] : "";
  int status = 0;
  // The offline part first: the live one leaves the host's network.
  if (mode.empty() || mode == "offline") status = offline();
  if (status == 0 && (mode.empty() || mode == "live")) status = live();
  return status;
}
