#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "CaptureFiles.h"
#include "FakeGameFolder.h"
#include "FrameBuilder.h"
#include "HeadlessFixture.h"
#include "PeFiles.h"
#include "app/Headless.h"
#include "servers/ServerTable.h"
#include "session/JsonKeys.h"
#include "session/JsonLines.h"
#include "session/ServerJson.h"

namespace {

TEST_F(HeadlessTest, ACaptureFileBecomesTheJsonTable) {
  const long t0 = 1766400000;  // 2025-12-22
  const std::string full =
      "\\gamename\\giants\\gamever\\1.400\\hostname\\Caf\xE9 Kabuto\\mapname\\WNM_3WAY_L1"
      "\\gametype\\Capture the Smartie\\numplayers\\2\\maxplayers\\2\\gamemode\\openplaying"
      "\\player_0\\Ren\xE9\\team_0\\Kabuto\\frags_0\\3\\player_2\\Bo\\team_2\\Mecc";
  const std::string open =
      "\\gamename\\giants\\gamever\\1.400\\hostname\\Open\\mapname\\WN_None\\numplayers\\0"
      "\\maxplayers\\8\\gamemode\\openplaying";
  const TempPath capture("headless");
  writeCaptureFile(capture.str(), {{t0, 250000, makeFrame(full, {10, 0, 0, 1})},
                                   {t0 + 10, 250000,
                                    makeFrame("\\gamename\\quake\\hostname\\Other", {10, 0, 0, 9})},
                                   {t0 + 400, 250000, makeFrame(open, {10, 0, 0, 2})}});
  const std::string path = capture.str();

  CommandLine line;
  line.captureFile = path;
  line.json = true;
  line.gameDir = "/nonexistent-game-folder";
  std::ostringstream out, err;
  ASSERT_EQ(runHeadless(line, platform, out, err), 0) << err.str();
  EXPECT_TRUE(platform.boxes.empty());

  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.str()));
  ASSERT_TRUE(doc.isObject()) << out.str();
  const QJsonArray servers = doc.object()[json_key::Servers].toArray();
  ASSERT_EQ(servers.size(), 2);
  const QJsonObject first = servers[0].toObject();
  EXPECT_EQ(first[json_key::Address].toString(), "10.0.0.1");
  EXPECT_EQ(first[json_key::HostName].toString(), QString::fromUtf8("Caf\u00e9 Kabuto"));
  EXPECT_EQ(first[json_key::GameTypeCode].toInt(), 3);
  EXPECT_EQ(first[json_key::MapKind].toInt(), 3);
  EXPECT_EQ(first[json_key::MapNumber].toInt(), 1);
  // Its reply is 400 s older than the capture's last frame.
  EXPECT_EQ(first[json_key::State].toString(), "Outdated");
  const QJsonArray players = first[json_key::Players].toArray();
  ASSERT_EQ(players.size(), 3);
  EXPECT_EQ(players[0].toObject()[json_key::Name].toString(), QString::fromUtf8("Ren\u00e9"));
  EXPECT_EQ(players[0].toObject()[json_key::TeamNo].toInt(), 3);
  EXPECT_EQ(players[0].toObject()[json_key::Frags].toInt(), 3);
  EXPECT_TRUE(players[1].isNull());
  EXPECT_EQ(players[2].toObject()[json_key::Deaths].toInt(), -1);
  EXPECT_EQ(servers[1].toObject()[json_key::State].toString(), "Open");
  // Created and Received carry the frame's own time stamp.
  EXPECT_EQ(first[json_key::Created].toString(),
            QString::fromStdString(dateTimeToIso(dateTimeFromUnix(t0, 250000))));
  EXPECT_EQ(first[json_key::Received].toString(), first[json_key::Created].toString());
  EXPECT_TRUE(first[json_key::Created].toString().endsWith(".250"));

  // Every key of a server, in the record's declaration order.
  const std::string text = out.str();
  const char* order[] = {
      json_key::Address,           json_key::QueryPort,    json_key::HostPort,
      json_key::NumPlayers,        json_key::MaxPlayers,   json_key::OpenPlaying,
      json_key::TimeLimit,         json_key::FragLimit,    json_key::TeamFragLimit,
      json_key::FirstBaseComplete, json_key::GameVer,      json_key::GameName,
      json_key::MapNumber,         json_key::MapKind,      json_key::MapName,
      json_key::HostName,          json_key::GameTypeCode, json_key::GameType,
      json_key::Players,           json_key::Dedicated,    json_key::Created,
      json_key::Received,          json_key::IsGMMMap,     json_key::Listed,
      json_key::RoundTrip,         json_key::State};
  size_t at = 0;
  for (const char* key : order) {
    const size_t next = text.find('"' + std::string(key) + "\":", at);
    ASSERT_NE(next, std::string::npos) << key;
    at = next;
  }
  EXPECT_EQ(first.size(), static_cast<qsizetype>(std::size(order)));
  EXPECT_FALSE(first[json_key::Listed].toBool());  // from a reply, not from the community list
  // Where a band lies is the window's business, not the table's.
  EXPECT_FALSE(first.contains("ListTop"));
  EXPECT_FALSE(first.contains("ListHeight"));
}

TEST_F(HeadlessTest, ADamagedFileGivesWhatItHeldAndFails) {
  const TempPath capture("damaged");
  writeCaptureFile(capture.str(),
                   {{1000, 0, makeFrame("\\gamename\\giants\\hostname\\Before", {10, 0, 0, 1})},
                    {1001, 0, makeFrame("\\gamename\\giants\\hostname\\Cut", {10, 0, 0, 2})}});
  // Cut the file in the middle of its last record.
  std::filesystem::resize_file(capture.path(), std::filesystem::file_size(capture.path()) - 10);
  CommandLine line;
  line.captureFile = capture.str();
  line.json = true;
  std::ostringstream out, err;
  EXPECT_EQ(runHeadless(line, platform, out, err), 1);
  EXPECT_NE(out.str().find("\"HostName\":\"Before\""), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("\"Cut\""), std::string::npos);
  EXPECT_NE(err.str().find("could not be read to its end"), std::string::npos) << err.str();
}

// A path that exists but refuses reading, even to root (through a write-only
// kernel setting); empty when this system has none.
std::string unreadablePath(const TempPath& file) {
  std::ofstream(file.path()) << "x";
  std::filesystem::permissions(file.path(), std::filesystem::perms::none);
  for (const std::string& path : {file.str(), std::string("/proc/sys/vm/drop_caches")}) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 && errno == EACCES) return path;
    if (fd >= 0) close(fd);
  }
  return {};
}

TEST_F(HeadlessTest, AFileThatCannotBeOpenedIsNamedOnceAndEndsWithStatusOne) {
  const TempPath locked("locked");
  struct Case {
    std::string path, reason;
  };
  std::vector<Case> cases = {{"/nonexistent/capture.pcap", "No such file or directory"}};
  if (const std::string path = unreadablePath(locked); !path.empty())
    cases.push_back({path, "Permission denied"});
  for (const Case& c : cases) {
    CommandLine line;
    line.captureFile = c.path;
    line.json = true;
    std::ostringstream out, err;
    EXPECT_EQ(runHeadless(line, platform, out, err), 1) << c.path;
    EXPECT_TRUE(out.str().empty());
    const std::string text = err.str();
    const size_t at = text.find(c.path);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(c.path, at + 1), std::string::npos) << "named twice: " << text;
    EXPECT_NE(text.find("\"" + c.path + "\": " + c.reason + "\n"), std::string::npos) << text;
  }
}

// A run reading a pipe that stays open, as `-r -` behind tcpdump does: the
// stop byte ends it with the table read so far.
TEST_F(HeadlessTest, AStopEndsTheRunWithTheTableSoFar) {
  // The capture hands frames on a buffer (64 kB) at a time: the two replies
  // are followed by 1 MB of other traffic. Once the write into the pipe
  // (64 kB) returns, the buffer that holds them has been handed on.
  std::vector<TestFrame> frames = {
      {1000, 0, makeFrame("\\gamename\\giants\\hostname\\First", {10, 0, 0, 1})},
      {1001, 0, makeFrame("\\gamename\\giants\\hostname\\Second", {10, 0, 0, 2})}};
  for (int k = 0; k < 1000; ++k)
    frames.push_back({1002, 0, makeFrame(std::string(1000, 'x'), {10, 0, 0, 3}, 53)});
  const TempPath recorded("recorded");
  writeCaptureFile(recorded.str(), frames);
  std::ifstream in(recorded.path(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const TempPath fifo("fifo");
  ASSERT_EQ(mkfifo(fifo.str().c_str(), 0600), 0);
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);

  CommandLine line;
  line.captureFile = fifo.str();
  line.json = true;
  std::ostringstream out, err;
  int status = -1;
  std::thread run([&] { status = runHeadless(line, platform, out, err, stop[0]); });
  int writer = -1;
  // Opening the writing end succeeds once the run has opened the other.
  ASSERT_TRUE(
      waitUntil([&] { return (writer = open(fifo.str().c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
  fcntl(writer, F_SETFL, 0);
  EXPECT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  const unsigned char signal = SIGINT;
  EXPECT_EQ(write(stop[1], &signal, 1), 1);
  // The capture thread notices the stop only when its read of the pipe
  // returns: the writer goes.
  close(writer);
  run.join();
  close(stop[0]);
  close(stop[1]);

  EXPECT_EQ(status, 128 + SIGINT) << err.str();
  const QJsonArray servers = QJsonDocument::fromJson(QByteArray::fromStdString(out.str()))
                                 .object()[json_key::Servers]
                                 .toArray();
  ASSERT_EQ(servers.size(), 2) << out.str();
  EXPECT_EQ(servers[1].toObject()[json_key::HostName].toString(), "Second");
}

TEST_F(HeadlessTest, AnUnknownAdapterIsACommandLineError) {
  CommandLine line;
  line.adapter = "no-such-adapter0";
  line.json = true;
  line.seconds = 1;
  std::ostringstream out, err;
  EXPECT_EQ(runHeadless(line, platform, out, err), 2);
  EXPECT_NE(err.str().find("no-such-adapter0"), std::string::npos);
}

// A capture file whose contents are known frame by frame: two Giants
// servers (each heard twice), another game's reply from the query
// port, and two frames that are no reply from it (another port, TCP).
// Servers of three versions and a game of a fourth (or none), judged in
// the JSON, which tells the installation it was judged by.
TEST_F(HeadlessTest, ServersAreJudgedByThePlayersOwnVersion) {
  const long t0 = 1766400000;
  const auto reply = [](const char* version) {
    return std::string("\\gamename\\giants\\gamever\\") + version +
           "\\hostname\\S\\mapname\\WNM_3WAY_L1"
           "\\numplayers\\1\\maxplayers\\8\\gamemode\\openplaying";
  };
  const TempPath capture("versions");
  writeCaptureFile(capture.str(), {{t0, 0, makeFrame(reply("1.400"), {10, 0, 0, 1})},
                                   {t0, 1, makeFrame(reply("1.498"), {10, 0, 0, 2})},
                                   {t0, 2, makeFrame(reply("1.499"), {10, 0, 0, 3})}});
  FakeGameFolder game;
  std::string damaged = pe::build({});
  pe::put32(damaged, pe::NameEntryTarget, 0x80000000u);
  const struct {
    const char* name;
    std::string exe;  // empty: no game at all
    const char* states[3];
    const char* version;  // in "installation"; nullptr for null
    bool found, problem;
  } cases[] = {
      {"1.4", std::string(1630208, 'x'), {"Open", "Closed", "Closed"}, "1.400", true, false},
      {"1.499",
       pe::build({.major = 1, .minor = 4, .build = 9, .revision = 9}),
       {"Closed", "Closed", "Open"},
       "1.499",
       true,
       false},
      {"damaged", damaged, {"Open", "Open", "Open"}, nullptr, true, true},
      // Without the game no version is the player's: none is marked for it.
      {"no game", "", {"Open", "Open", "Open"}, nullptr, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game.write("Giants.exe", c.exe);
    CommandLine line;
    line.captureFile = capture.str();
    line.json = true;
    line.gameDir = c.exe.empty() ? "/nonexistent-game-folder" : game.dir();
    std::ostringstream out, err;
    ASSERT_EQ(runHeadless(line, platform, out, err), 0) << err.str();
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
    const QJsonArray servers = doc[json_key::Servers].toArray();
    ASSERT_EQ(servers.size(), 3);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(servers[i].toObject()[json_key::State].toString().toStdString(), c.states[i]) << i;
    const QJsonObject installation = doc[json_key::Installation].toObject();
    EXPECT_EQ(installation[json_key::Found].toBool(), c.found);
    EXPECT_EQ(installation[json_key::GameDir].toString().toStdString(), c.found ? game.dir() : "");
    // A folder outside every launcher's is started by plain Wine.
    EXPECT_EQ(installation[json_key::Runner].toString().toStdString(), c.found ? "Wine" : "");
    EXPECT_EQ(installation[json_key::WinePrefix].toString().toStdString(),
              c.found ? defaultWinePrefix() : "");
    EXPECT_EQ(installation.contains(json_key::WinePrefix), c.found);
    if (c.version)
      EXPECT_EQ(installation[json_key::GameVersion].toString().toStdString(), c.version);
    else
      EXPECT_TRUE(installation[json_key::GameVersion].isNull());
    EXPECT_EQ(installation[json_key::HasPatch14].toBool(), !c.problem);
    // A damaged program costs one line of standard error, no more.
    const std::string says = err.str();
    const size_t at = says.find("the game's version can't be read");
    EXPECT_EQ(at != std::string::npos, c.problem) << says;
    if (at != std::string::npos) {
      EXPECT_NE(says.find("loop", at), std::string::npos) << says;
      EXPECT_EQ(says.find("the game's version can't be read", at + 1), std::string::npos) << says;
    }
  }
}

TEST_F(HeadlessTest, MinusVCountsWhatTheFileHeld) {
  const TempPath capture("counted");
  writeCaptureFile(capture.str(), countedFrames(1766400000));
  for (const bool lines : {false, true}) {
    for (const bool verbose : {false, true}) {
      CommandLine line;
      line.captureFile = capture.str();
      line.json = !lines;
      line.jsonLines = lines;
      line.verbose = verbose;
      line.gameDir = "/nonexistent-game-folder";
      std::ostringstream out, err;
      ASSERT_EQ(runHeadless(line, platform, out, err), 0) << err.str();
      const std::string counts =
          "vantorel: 7 frames captured, 0 dropped by the kernel, 5 UDP replies from port 8911, "
          "4 Giants replies, 2 servers; no game found\n";
      const bool told = err.str().find(counts) != std::string::npos;
      EXPECT_EQ(told, verbose) << "lines " << lines << ", -v " << verbose << ": " << err.str();
      // The counts end standard error; standard output is the table's alone.
      if (verbose) {
        EXPECT_TRUE(err.str().ends_with(counts)) << err.str();
      }
      EXPECT_EQ(out.str().find("frames captured"), std::string::npos);
    }
  }
}

TEST_F(HeadlessTest, WatchedServersKeepTheirHistoriesInTheJson) {
  const long t0 = 1766400000;
  auto reply = [](int players, const char* map) {
    std::string text = "\\gamename\\giants\\gamever\\1.400\\hostname\\Arena\\mapname\\";
    text += map;
    text += "\\numplayers\\" + std::to_string(players) + "\\maxplayers\\8\\gamemode\\openplaying";
    for (int p = 0; p < players; ++p)
      text += "\\player_" + std::to_string(p) + "\\P" + std::to_string(p);
    return text;
  };
  const TempPath capture("watched");
  writeCaptureFile(capture.str(), {{t0, 0, makeFrame(reply(1, "WN_None"), {10, 0, 0, 2})},
                                   {t0 + 5, 0, makeFrame(reply(3, "WN_None"), {10, 0, 0, 1})},
                                   {t0 + 60, 0, makeFrame(reply(2, "WNM_3WAY_L1"), {10, 0, 0, 2})},
                                   {t0 + 400, 0, makeFrame(reply(3, "WN_None"), {10, 0, 0, 1})}});
  CommandLine line;
  line.captureFile = capture.str();
  line.json = true;
  line.gameDir = "/nonexistent-game-folder";
  std::ostringstream plain, plainErr;
  ASSERT_EQ(runHeadless(line, platform, plain, plainErr), 0) << plainErr.str();
  // Without --watch the JSON has no such key.
  EXPECT_FALSE(QJsonDocument::fromJson(QByteArray::fromStdString(plain.str()))
                   .object()
                   .contains(json_key::Histories));

  line.watches = {"10.0.0.2", "10.0.0.7", "10.0.0.2"};
  std::ostringstream out, err;
  ASSERT_EQ(runHeadless(line, platform, out, err), 0) << err.str();
  const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
  EXPECT_EQ(doc[json_key::Servers].toArray().size(), 2);
  const QJsonObject histories = doc[json_key::Histories].toObject();
  // Once each, in the order given; a server never heard has an empty one.
  EXPECT_EQ(histories.keys(), (QStringList{"10.0.0.2", "10.0.0.7"}));
  EXPECT_TRUE(out.str().find("\"histories\":{\"10.0.0.2\":[") != std::string::npos);
  EXPECT_EQ(histories["10.0.0.7"].toArray().size(), 0);
  const QJsonArray kept = histories["10.0.0.2"].toArray();
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(kept[0][json_key::NumPlayers].toInt(), 1);
  EXPECT_EQ(kept[1][json_key::NumPlayers].toInt(), 2);
  EXPECT_EQ(kept[1][json_key::Players][1][json_key::Name].toString(), "P1");
  EXPECT_EQ(kept[0][json_key::Received].toString(),
            QString::fromStdString(dateTimeToIso(dateTimeFromUnix(t0, 0))));
  // Each kept reply is judged as it stood when it came; the table at the
  // end of the file, 340 s after the server's last reply.
  EXPECT_EQ(kept[1][json_key::State].toString(), "Open");
  EXPECT_EQ(doc[json_key::Servers][0][json_key::Address].toString(), "10.0.0.2");
  EXPECT_EQ(doc[json_key::Servers][0][json_key::State].toString(), "Outdated");
  EXPECT_FALSE(doc.contains(json_key::HistoriesDropped));
}

// The fault: a capture file of a watched server's replies kept every one of
// them, however large, until the run ended. Its history keeps the newest
// within its bound and the JSON says how many were dropped.
TEST_F(HeadlessTest, AWatchedHistoryPastItsBoundDropsItsOldestAndSaysSo) {
  const long t0 = 1766400000;
  // Replies of a thousand players, named anew in each: each one takes some
  // ten kilobytes, so a few hundred pass the bound.
  const int replies =
      static_cast<int>(3 * WatchHistory::MaxBytes / (1000 * sizeof(OptionalPlayer)));
  std::vector<TestFrame> frames;
  frames.reserve(replies);
  for (int i = 0; i < replies; ++i) {
    std::string playerKeys;
    for (int p = 0; p < 1000; ++p)
      playerKeys += "\\player_" + std::to_string(p) + "\\p" + std::to_string(i);
    frames.push_back({t0 + i, 0,
                      makeFrame("\\gamename\\giants\\hostname\\Reply " + std::to_string(i) +
                                    "\\numplayers\\1000\\maxplayers\\1000" + playerKeys,
                                {10, 0, 0, 2})});
  }
  const TempPath capture("flooded");
  writeCaptureFile(capture.str(), frames);
  CommandLine line;
  line.captureFile = capture.str();
  line.json = true;
  line.gameDir = "/nonexistent-game-folder";
  line.watches = {"10.0.0.2"};
  std::ostringstream out, err;
  ASSERT_EQ(runHeadless(line, platform, out, err), 0) << err.str();
  const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
  const QJsonArray kept = doc[json_key::Histories]["10.0.0.2"].toArray();
  ASSERT_GT(kept.size(), 0);
  ASSERT_LT(kept.size(), replies);
  const int dropped = replies - static_cast<int>(kept.size());
  EXPECT_EQ(kept.last()[json_key::HostName].toString(), QString("Reply %1").arg(replies - 1));
  EXPECT_EQ(kept.first()[json_key::HostName].toString(), QString("Reply %1").arg(dropped));
  const QJsonObject drops = doc[json_key::HistoriesDropped]["10.0.0.2"].toObject();
  EXPECT_EQ(drops[json_key::Replies].toInt(), dropped);
  EXPECT_EQ(drops[json_key::LastReceived].toString(),
            QString::fromStdString(dateTimeToIso(dateTimeFromUnix(t0 + dropped - 1, 0))));
}

}  // namespace
