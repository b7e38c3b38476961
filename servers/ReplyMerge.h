#pragma once
// A reply need not tell everything: a server answers \basic\, \info\,
// \rules\ and \players\ queries with only those sections. Such a lighter
// reply updates the sections it carries and keeps the rest of what the
// server said before.
#include <cstdint>

#include "servers/Records.h"

enum ReplySection : unsigned {
  BasicSection = 1,    // gamename, gamever, location
  InfoSection = 2,     // hostname, hostport, mapname, gametype, numplayers, maxplayers, gamemode
  RulesSection = 4,    // timelimit, fraglimit, teamfraglimit, firstbasecomplete, teamplay
  PlayersSection = 8,  // the per-player keys
};
using ReplySections = unsigned;
// What a \status\ reply carries; players are there only when someone plays.
constexpr ReplySections StatusSections = BasicSection | InfoSection | RulesSection;
constexpr ReplySections AllSections = StatusSections | PlayersSection;

// The record to publish for a freshly decoded `reply` that carried
// `sections`, given the server's current record (or null). A reply with
// the sections of a \status\ reply, or with no current record to keep
// from, stands as it is; otherwise a new record takes the carried sections
// from `reply` and the others from `current`, players included unless the
// reply named players. Its classification is left to be derived again.
ServerRef mergeReply(const ServerReply* current, const ServerRef& reply, ReplySections sections);
