/*
 * Resolves host names on a few detached threads while the caller waits. resolveHosts gathers the
 * distinct names, the threads take items by advancing `next` under the lock, and each result
 * raises `finished`, which ends the wait. Each thread holds its own shared pointer, so the state
 * outlives a caller that stops early.
 */
#include "query/NameLookups.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

namespace {

constexpr size_t LookupThreads = 8;

void lookUp(const std::shared_ptr<Lookups>& lookups) {
  for (;;) {
    size_t index = 0;
    std::string host;
    {
      const std::lock_guard<std::mutex> lock(lookups->lock);
      if (lookups->next == lookups->items.size()) return;
      // Claiming the index and copying the host under the lock lets the slow lookup run without
      // it.
      index = lookups->next++;
      host = lookups->items[index].host;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    // Saved at once, before freeaddrinfo can change errno.
    const int error = errno;
    in_addr address{};
    if (status == 0 && found)
      address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    else if (status == 0)
      status = EAI_NONAME;
    if (found) freeaddrinfo(found);
    {
      const std::lock_guard<std::mutex> lock(lookups->lock);
      Lookup& item = lookups->items[index];
      item.status = status;
      item.error = error;
      item.address = address;
      ++lookups->finished;
    }
    lookups->changed.notify_all();
  }
}

// Starts the lookups; falls back to this thread when no other can be had.
void startLookups(const std::shared_ptr<Lookups>& lookups) {
  const size_t wanted = std::min(LookupThreads, lookups->items.size());
  size_t started = 0;
  for (; started < wanted; ++started) {
    try {
      std::thread([lookups] { lookUp(lookups); }).detach();
    } catch (const std::system_error&) {
      // Threads already started share out all the items, so fewer than wanted still finish the
      // work.
      break;
    }
  }
  if (started == 0) lookUp(lookups);
}

}  // namespace

std::shared_ptr<Lookups> resolveHosts(const std::vector<QueryTarget>& own,
                                      const std::vector<QueryTarget>& listed,
                                      std::unordered_map<std::string, size_t>& lookupIndex,
                                      const std::function<bool()>& stopping) {
  auto lookups = std::make_shared<Lookups>();
  for (const auto* targets : {&own, &listed})
    for (const QueryTarget& target : *targets) {
      in_addr address{};
      // Dotted addresses need no lookup. emplace refuses a repeated host, so each index matches
      // the item pushed next.
      if (inet_pton(AF_INET, target.host.c_str(), &address) != 1 &&
          lookupIndex.emplace(target.host, lookups->items.size()).second)
        lookups->items.push_back({target.host});
    }
  if (!lookups->items.empty()) {
    startLookups(lookups);
    std::unique_lock<std::mutex> lock(lookups->lock);
    // Wakes at least every 50 ms to ask stopping(). After a stop, items may still be unfinished,
    // so reading them needs the lock.
    while (lookups->finished < lookups->items.size() && !stopping())
      lookups->changed.wait_for(lock, std::chrono::milliseconds(50));
  }
  return lookups;
}
