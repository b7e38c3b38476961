#pragma once
// Names are looked up several at a time, each lookup on a thread of its
// own, so that a slow name server costs a round one wait and not one a
// name. The threads share the lookups with the querier: a stop does not
// wait for a name server, and a lookup still waiting ends on its own.
#include <netinet/in.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "query/ServerQuerier.h"

struct Lookup {
  std::string host;
  int status = 0;  // getaddrinfo's
  int error = 0;   // errno, for EAI_SYSTEM
  in_addr address{};
};

struct Lookups {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Lookup> items;  // not resized while threads run
  size_t next = 0;            // the first item no thread took yet
  size_t finished = 0;
};

// Names are resolved once a round, on the querier's thread and not on the
// caller's: a slow name server holds up only this round, and a stop does
// not wait for it. lookupIndex maps a host to its item.
std::shared_ptr<Lookups> resolveHosts(const std::vector<QueryTarget>& own,
                                      const std::vector<QueryTarget>& listed,
                                      std::unordered_map<std::string, size_t>& lookupIndex,
                                      const std::function<bool()>& stopping);
