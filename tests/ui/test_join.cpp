// Joining from the server menu: the warnings, the question, and what gets
// started.
#include <functional>

#include "MenuFixture.h"

namespace {

const std::string Question = "\rDo you really want to join that server?";
const std::string FullLine = "This game is full.\r";
const std::string VersionLine = "This server is using an outdated Giants version.\r";
const std::string ClosedLine = "This server does not allow new players.\r";
const std::string PMSLine =
    "You don't have the PMS map pack 1 but the server is using it. Click \"Addons\" and download "
    "it first.\r";
const std::string UnofficialLine =
    "You don't have the unofficial map pack 1 but the server is using it. Click \"Addons\" and "
    "download it first.\r";
const std::string GMMLine =
    "This is a GMM game but you don't have GMM installed. Click \"Addons\" and download it "
    "first.\r";
const std::string StaleLine = "This server does not seem to be existing any more.\r";

class JoinTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    install().gameDir = "/games/Giants/";
    install().gmmDir = "/games/GMM/";
    install().hasPmsMapPack1 = install().hasUnofficialMapPack1 = install().hasGmm = true;
    // Every server is listed, whatever its state.
    viewButton("allViewButton")->setChecked(true);
  }

  GameInstall& install() { return Form->gameInstall(); }

  // A server that passes every check, on an official map.
  ServerRef joinable() {
    ServerRef server = makeServer(addressOf({192, 168, 1, 20}), "Joinable", 2);
    server->MapNumber = 1;
    server->MapKind = 3;
    return server;
  }

  // Opens the server menu on the server, as it stands, and joins.
  void join(const ServerRef& server) {
    {
      const auto guard = Form->serverTable().lock();
      Form->serverTable().setServers({server});
    }
    redraw();
    ASSERT_TRUE(rightClick(5, 5));
    ASSERT_EQ(list().selectedServer(), server);
    joinAction()->trigger();
  }
};

using Change = std::function<void(ServerReply&, GameInstall&)>;

struct CheckCase {
  const char* name;
  Change change;
  std::string line;  // empty: no warning at all
};

TEST_F(JoinTest, EachCheckWarnsWithItsOwnLine) {
  constexpr double Second = 1.0 / SecondsPerDay;
  const std::vector<CheckCase> cases = {
      {"passes", [](ServerReply&, GameInstall&) {}, ""},
      {"full", [](ServerReply& s, GameInstall&) { s.NumPlayers = s.MaxPlayers; }, FullLine},
      {"over full", [](ServerReply& s, GameInstall&) { s.NumPlayers = s.MaxPlayers + 1; }, ""},
      {"1.4", [](ServerReply& s, GameInstall&) { s.GameVer = "1.4"; }, VersionLine},
      {"1.40", [](ServerReply& s, GameInstall&) { s.GameVer = "1.40"; }, VersionLine},
      {"1.500", [](ServerReply& s, GameInstall&) { s.GameVer = "1.500"; }, VersionLine},
      {"1.400 ", [](ServerReply& s, GameInstall&) { s.GameVer = "1.400 "; }, VersionLine},
      {"closed", [](ServerReply& s, GameInstall&) { s.OpenPlaying = false; }, ClosedLine},
      {"PMS map",
       [](ServerReply& s, GameInstall& g) {
         s.MapNumber = 6;
         g.hasPmsMapPack1 = false;
       },
       PMSLine},
      {"PMS map installed", [](ServerReply& s, GameInstall&) { s.MapNumber = 6; }, ""},
      {"unofficial map",
       [](ServerReply& s, GameInstall& g) {
         s.MapNumber = 0;
         s.MapKind = 1;
         g.hasUnofficialMapPack1 = false;
       },
       UnofficialLine},
      {"no map pack needed",
       [](ServerReply& s, GameInstall& g) {
         s.MapNumber = 0;
         s.MapKind = 0;
         g.hasUnofficialMapPack1 = false;
       },
       ""},
      {"GMM map",
       [](ServerReply& s, GameInstall& g) {
         s.IsGMMMap = true;
         g.hasGmm = false;
       },
       GMMLine},
      {"exactly 300 s old", [=](ServerReply& s, GameInstall&) { s.Created = FixedNow - 300 * Second; }, ""},
      {"301 s old", [=](ServerReply& s, GameInstall&) { s.Created = FixedNow - 301 * Second; }, StaleLine},
      {"300.001 s old", [=](ServerReply& s, GameInstall&) { s.Created = FixedNow - 300.001 * Second; },
       StaleLine},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    install().hasPmsMapPack1 = install().hasUnofficialMapPack1 = install().hasGmm = true;
    Platform.Boxes.clear();
    Platform.Starts.clear();
    ServerRef server = joinable();
    c.change(*server, install());
    join(server);
    if (c.line.empty()) {
      EXPECT_TRUE(Platform.Boxes.empty());
    } else {
      ASSERT_EQ(Platform.Boxes.size(), 1u);
      EXPECT_EQ(Platform.Boxes[0].Text, c.line + Question);
      EXPECT_EQ(Platform.Boxes[0].Caption, "Warning");
      EXPECT_EQ(Platform.Boxes[0].Buttons, MessageButtons::YesNo);
    }
    // Yes (the recorder's default answer) or no question: the game starts.
    EXPECT_EQ(Platform.Starts.size(), 1u);
  }
}

TEST_F(JoinTest, SeveralProblemsAreListedInCheckOrder) {
  ServerRef twoOfThem = joinable();
  twoOfThem->NumPlayers = twoOfThem->MaxPlayers;
  twoOfThem->GameVer = "1.300";
  join(twoOfThem);
  ASSERT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_EQ(Platform.Boxes[0].Text,
            "This game is full.\rThis server is using an outdated Giants version.\r\r"
            "Do you really want to join that server?");

  Platform.Boxes.clear();
  install().hasUnofficialMapPack1 = install().hasGmm = false;
  ServerRef allButPMS = joinable();
  allButPMS->NumPlayers = allButPMS->MaxPlayers;
  allButPMS->GameVer = "";
  allButPMS->OpenPlaying = false;
  allButPMS->MapNumber = 0;
  allButPMS->MapKind = 1;
  allButPMS->IsGMMMap = true;
  allButPMS->Created = FixedNow - 1.0;
  join(allButPMS);
  ASSERT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_EQ(Platform.Boxes[0].Text,
            FullLine + VersionLine + ClosedLine + UnofficialLine + GMMLine + StaleLine + Question);
}

TEST_F(JoinTest, AnsweringNoStartsNothing) {
  ServerRef server = joinable();
  server->OpenPlaying = false;
  Platform.Answers = {MessageResult::No};
  join(server);
  EXPECT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_TRUE(Platform.Starts.empty());
  EXPECT_FALSE(server->OpenPlaying);
}

TEST_F(JoinTest, StartsTheGameOrTheModManagerWithTheJoinArgument) {
  struct LaunchCase {
    const char* name;
    bool gmmMap, hasGMM;
    std::string file, dir;
  };
  const std::vector<LaunchCase> cases = {
      {"official map", false, true, "/games/Giants/Giants.exe", "/games/Giants/"},
      {"official map, no GMM", false, false, "/games/Giants/Giants.exe", "/games/Giants/"},
      {"GMM map", true, true, "/games/GMM/GiantsModManager.exe", "/games/GMM/"},
      // Warned, and on Yes the game itself is started.
      {"GMM map, no GMM", true, false, "/games/Giants/Giants.exe", "/games/Giants/"},
  };
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Platform.Starts.clear();
    install().hasGmm = c.hasGMM;
    ServerRef server = joinable();
    server->IsGMMMap = c.gmmMap;
    join(server);
    ASSERT_EQ(Platform.Starts.size(), 1u);
    EXPECT_EQ(Platform.Starts[0].File, c.file);
    EXPECT_EQ(Platform.Starts[0].Parameters, "-join 192.168.1.20");
    EXPECT_EQ(Platform.Starts[0].WorkingDir, c.dir);
  }
}

TEST_F(JoinTest, AStartThatFailsIsReportedWithFileAndReason) {
  Platform.StartSucceeds = false;
  Platform.StartFailure = "wine was not found on PATH";
  ServerRef server = joinable();
  server->OpenPlaying = false;
  join(server);
  ASSERT_EQ(Platform.Boxes.size(), 2u);
  EXPECT_EQ(Platform.Boxes[0].Caption, "Warning");
  EXPECT_EQ(Platform.Boxes[1].Caption, "Error");
  EXPECT_EQ(Platform.Boxes[1].Buttons, MessageButtons::Ok);
  EXPECT_EQ(Platform.Boxes[1].Text, "The game could not be started.\rwine was not found on PATH");
}

}  // namespace
