/*
 * Takes the user from a chosen server to a running game. The installation is reduced to add-on
 * flags, these and the server's reply give the warnings, and a question is asked if there are
 * some. After a yes, or with nothing to warn of, the game or the mod manager is started with the
 * server's address. Nothing is kept between calls.
 */
#include "session/Join.h"

#include <stdexcept>

#include "view/Translated.h"

AddonFlags addonFlagsOf(const GameInstall& install) {
  AddonFlags flags;
  flags.hasPmsMapPack1 = install.hasPmsMapPack1;
  flags.hasUnofficialMapPack1 = install.hasUnofficialMapPack1;
  flags.hasGmm = install.hasGmm;
  flags.gameVersion = install.gameVersion;
  return flags;
}

// The reasons are tested one by one, not as alternatives, so they add up: a server that is both
// full and closed gives two lines. Each line ends with a line break, which joinServer counts on
// when it adds its question.
std::string joinWarnings(const ServerReply& server, const AddonFlags& addons, DateTime now) {
  const ServerReasons reasons = reasonsOf(server, addons);
  std::string warning;
  if (reasons.full) warning += translated("Join", "This game is full.\n");
  if (reasons.oldVersion)
    warning += translated("Join", "This server is using an outdated Giants version.\n");
  if (reasons.newerVersion)
    warning += translated(
        "Join",
        "This server is using a newer Giants version than yours. Update your game to join it.\n");
  if (reasons.closed) warning += translated("Join", "This server does not allow new players.\n");
  if (reasons.missingPmsMapPack1)
    warning += translated(
        "Join",
        "You don't have the PMS map pack 1 but the server is using it. Click \"Addons\" and "
        "download it first.\n");
  if (reasons.missingUnofficialMapPack1)
    warning += translated(
        "Join",
        "You don't have the unofficial map pack 1 but the server is using it. Click \"Addons\" and "
        "download it first.\n");
  if (reasons.missingGmm)
    warning += translated(
        "Join",
        "This is a GMM game but you don't have GMM installed. Click \"Addons\" and download it "
        "first.\n");
  // The same age test as the list's "Outdated".
  if (isOutdated(server, now))
    warning += translated("Join", "This server does not seem to be existing any more.\n");
  return warning;
}

void joinServer(const ServerReply& server, const GameInstall& install, DateTime now,
                IPlatform& platform) {
  // A snapshot of the same flags that the list uses, so that both judge a server alike.
  const std::string warning = joinWarnings(server, addonFlagsOf(install), now);
  // An empty warning skips the question altogether. Otherwise the added text starts with a line
  // break of its own, which leaves a blank line before the question, and an answer other than Yes
  // ends the join quietly, without an exception.
  if (!warning.empty() &&
      platform.messageBox(warning + translated("Join", "\nDo you really want to join that server?"),
                          translated("MainWindow", "Warning"),
                          MessageButtons::YesNo) != MessageResult::Yes)
    return;

  const std::string parameters = "-join " + addressToText(server.address);
  // The mod manager is used if the map needs it and it is installed. For such a map without it, a
  // user who said yes anyway gets the plain game from gameDir.
  const bool viaGMM = server.isGMMMap && install.hasGmm;
  const std::string& folder = viaGMM ? install.gmmDir : install.gameDir;
  // Plain joining of text: both folders must end with a separator.
  const std::string file = folder + (viaGMM ? GMMExeFile : GameExeFile);
  std::string reason;
  // What the game does once started is its own business, but a start that
  // never happened must not look like one that did.
  if (!platform.startProgram(install.runner, file, parameters, folder, reason))
    throw std::runtime_error(translated("Join", "The game could not be started.\n") + reason);
}
