#pragma once
// Joining a server: the warnings about what stands in the way, the question,
// and starting the game (or the mod manager for a user-made map) on it.
#include <string>

#include "install/GameInstall.h"
#include "install/Platform.h"
#include "servers/Records.h"
#include "servers/ServerState.h"

// The add-on flags that the list and the join judge servers by.
AddonFlags addonFlagsOf(const GameInstall& install);

// One line per reason not to join, in a fixed order; empty when none.
std::string joinWarnings(const ServerReply& server, const AddonFlags& addons, DateTime now);

// Warns and asks when there is a reason not to join, then starts the game
// with "-join <address>". Throws std::runtime_error when it cannot start.
void joinServer(const ServerReply& server, const GameInstall& install, DateTime now,
                IPlatform& platform);
