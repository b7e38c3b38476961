// Snapshots of the list: which records it shows, in which states, and
// where their bands lie; taken under the table's lock, kept up to date.
#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>
#include <span>
#include <vector>

#include "servers/ServerTable.h"
#include "view/ListDrawing.h"

ShownList shownAlike(ShownList view) {
  // A watch history shows every state whatever the filter buttons say.
  if (view.watchAddress && !view.help) {
    view.showOpen = view.showClosed = view.showOutdated = true;
    view.filter = ListFilter();
  }
  return view;
}

bool ListInputs::drawsAlike(const ListInputs& other) const {
  return shown == other.shown && language == other.language && addons == other.addons &&
         options == other.options;
}

bool ListSnapshot::showsTheSameAs(const ListSnapshot& other) const {
  if (!inputs.drawsAlike(other.inputs) || height != other.height || states != other.states ||
      layout.size() != other.layout.size() || silentBands != other.silentBands)
    return false;
  for (size_t i = 0; i < layout.size(); ++i)
    if (layout[i].server != other.layout[i].server || layout[i].top != other.layout[i].top)
      return false;
  return true;
}

bool ListSnapshot::takenWith(const ListInputs& other) const {
  return inputs.language == other.language && inputs.addons == other.addons &&
         inputs.options == other.options;
}

namespace {

constexpr double OutdatedAfter = 300.0 / SecondsPerDay;

bool sameInputs(const ListSnapshot& snapshot, const ListInputs& inputs) {
  return snapshot.inputs.shown == shownAlike(inputs.shown) && snapshot.takenWith(inputs);
}

// The references to the records of the shown list: all of them, or with
// `extend` those of a watch history that came after the snapshot's. Returns
// false when the history no longer continues what the snapshot holds (with
// `extend` false, never). The server list is copied under one hold of the
// lock (it is bounded, and replies replace its entries); a watch history
// may be long, so it is copied a slice per hold and the capture thread
// waits for one slice at most. Between holds it may grow at its end and
// drop records at its start; records are found by their sequence number.
bool takeRecords(ListSnapshot& snapshot, const ServerTable& table, bool extend,
                 std::vector<BandRecord>& records, std::vector<ServerRef>* silent = nullptr) {
  constexpr size_t Slice = 4096;
  const ShownList& view = snapshot.inputs.shown;
  records.clear();
  snapshot.lockHeldNs = 0;
  const uint64_t end = extend ? snapshot.sourceFirst + snapshot.sourceSize : 0;
  uint64_t next = end;  // the sequence number of the next record to take
  uint64_t firstTaken = next;
  for (bool first = true;; first = false) {
    const auto start = std::chrono::steady_clock::now();
    const auto guard = table.lock();
    const WatchHistory* history = view.watchAddress ? table.historyOf(*view.watchAddress) : nullptr;
    const std::span<const ServerRef> servers =
        view.watchAddress ? std::span<const ServerRef>() : std::span(table.servers());
    const size_t listSize = view.watchAddress ? (history ? history->size() : 0) : servers.size();
    const uint64_t dropped = history ? history->drops().replies : 0;
    // The snapshot's last record must still be there, where it was.
    if (first && end > 0 &&
        (dropped >= end || dropped + listSize < end ||
         history->entry(static_cast<size_t>(end - 1 - dropped)).get() != snapshot.sourceLast))
      return false;
    if (next < dropped) {
      // What was to be taken next was dropped meanwhile, and so was all
      // that came before it: what the snapshot or this call holds.
      if (end > 0) return false;
      records.clear();
      next = firstTaken = dropped;
    }
    const auto from = static_cast<size_t>(next - dropped);
    // Room for all of it, so that no copy moves the references already
    // taken while the lock is held.
    if (first) records.reserve(listSize - std::min(listSize, from));
    const size_t stop = view.watchAddress ? std::min(listSize, from + Slice) : listSize;
    if (silent && first) *silent = table.silentServers();
    if (view.watchAddress)
      for (size_t i = from; i < stop; ++i) records.emplace_back(history->entry(i));
    else
      records.insert(records.end(), servers.begin() + static_cast<std::ptrdiff_t>(from),
                     servers.begin() + static_cast<std::ptrdiff_t>(stop));
    next = dropped + stop;
    const bool done = stop == listSize;
    if (done) {
      if (end == 0) snapshot.sourceFirst = firstTaken;
      snapshot.sourceSize = static_cast<size_t>(next - snapshot.sourceFirst);
      snapshot.sourceDropped = dropped;
      snapshot.sourceLast =
          history && !history->empty() ? history->entry(history->size() - 1).get() : nullptr;
    }
    snapshot.lockHeldNs = std::max<long long>(snapshot.lockHeldNs,
                                              std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  std::chrono::steady_clock::now() - start)
                                                  .count());
    if (done) return true;
  }
}

// Classifies `records` and appends the bands of the shown ones.
void layOut(ListSnapshot& snapshot, std::vector<BandRecord>& records, DateTime now) {
  const ShownList& view = snapshot.inputs.shown;
  const bool watchView = view.watchAddress.has_value();
  // Reserved for a whole list at once; a few records more grow the vectors
  // the usual way (reserving just enough would move them every time).
  if (snapshot.layout.empty()) {
    snapshot.layout.reserve(records.size());
    snapshot.states.reserve(records.size());
  }
  int64_t total = snapshot.height;
  // A history's entries are read into one record in turn.
  ServerReply scratch(0.0);
  for (BandRecord& record : records) {
    const ServerReply* server = &record.readFigures(scratch);
    const ServerState state = stateOf(*server, snapshot.inputs.addons, now);
    const bool shown = watchView || (state == ServerState::Open && view.showOpen) ||
                       (state == ServerState::Closed && view.showClosed) ||
                       (state == ServerState::Outdated && view.showOutdated);
    // A record turns Outdated by time alone; so does whether it is shown.
    if (state != ServerState::Outdated)
      snapshot.nextStateChange =
          std::min(snapshot.nextStateChange, server->created + OutdatedAfter);
    if (!shown) continue;
    const int height = bandHeight(*server, snapshot.inputs.options);
    if (total + height > snapshot.heightLimit) {
      snapshot.cut = true;
      break;
    }
    // Only a band that is there can be young.
    if (watchView && state != ServerState::Outdated)
      snapshot.young.push_back(snapshot.layout.size());
    snapshot.layout.push_back({static_cast<int>(total), height, std::move(record)});
    snapshot.states.push_back(state);
    total += height;
  }
  snapshot.height = static_cast<int>(total);
}

// Appends the bands of the servers that did not answer, after all others.
void layOutSilent(ListSnapshot& snapshot, const std::vector<ServerRef>& silent) {
  int64_t total = snapshot.height;
  for (const ServerRef& server : silent) {
    if (!silentServerMatches(*server, snapshot.inputs.shown.filter)) continue;
    const int height = bandHeight(*server, snapshot.inputs.options);
    if (total + height > std::numeric_limits<int>::max()) break;
    snapshot.layout.push_back({static_cast<int>(total), height, server});
    snapshot.states.push_back(ServerState::Outdated);
    ++snapshot.silentBands;
    total += height;
  }
  snapshot.height = static_cast<int>(total);
}

// Whether a band may be of another height under `after` than under
// `before`: the options count only through a dedicated host's entry.
bool hidesHostDiffers(const DisplayOptions& before, const DisplayOptions& after) {
  return before.hideHostOnDedicated != after.hideHostOnDedicated;
}

// Lays the bands out again for `after`, the options having been `before`
// when they were laid out. Only the bands whose host entry is now shown or
// left out otherwise are measured again; the rest keep their height and
// just move. False, with the bands as they were, when they would pass the
// height limit: they must then be cut, which a snapshot taken anew does.
bool relayOut(ListSnapshot& snapshot, const DisplayOptions& before, const DisplayOptions& after) {
  std::vector<int> heights;
  heights.reserve(snapshot.layout.size());
  int64_t total = 0;
  ServerReply scratch(0.0);
  for (const ListBand& band : snapshot.layout) {
    const ServerReply& server = band.server.readHead(scratch);
    heights.push_back(hidesHost(server, before) != hidesHost(server, after)
                          ? bandHeight(band.server.readFigures(scratch), after)
                          : band.height);
    total += heights.back();
    if (total > snapshot.heightLimit) return false;
  }
  int top = 0;
  for (size_t i = 0; i < heights.size(); ++i) {
    snapshot.layout[i].top = top;
    snapshot.layout[i].height = heights[i];
    top += heights[i];
  }
  snapshot.height = top;
  return true;
}

// Takes off the first bands of a whole watch view whose records its
// history dropped, moving the others up; returns how many.
size_t dropBandsOfDropped(ListSnapshot& snapshot) {
  if (snapshot.sourceDropped <= snapshot.sourceFirst) return 0;
  const auto gone = static_cast<size_t>(snapshot.sourceDropped - snapshot.sourceFirst);
  ListLayout& layout = snapshot.layout;
  const int shift = gone < layout.size() ? layout[gone].top : snapshot.height;
  layout.erase(layout.begin(), layout.begin() + static_cast<std::ptrdiff_t>(gone));
  snapshot.states.erase(snapshot.states.begin(),
                        snapshot.states.begin() + static_cast<std::ptrdiff_t>(gone));
  for (ListBand& band : layout) band.top -= shift;
  snapshot.height -= shift;
  size_t young = 0;
  for (const size_t band : snapshot.young)
    if (band >= gone) snapshot.young[young++] = band - gone;
  snapshot.young.resize(young);
  snapshot.sourceFirst += gone;
  snapshot.sourceSize -= gone;
  return gone;
}

// Classifies the young bands of a watch view again, at `now` with the
// snapshot's add-ons, and works out when the next of them turns Outdated;
// true when any state changed. Those that turn Outdated leave the young.
bool reclassifyYoung(ListSnapshot& snapshot, DateTime now) {
  bool changed = false;
  snapshot.nextStateChange = std::numeric_limits<DateTime>::infinity();
  size_t young = 0;
  ServerReply scratch(0.0);
  for (const size_t band : snapshot.young) {
    const ServerReply& server = snapshot.layout[band].server.readHead(scratch);
    const ServerState state = stateOf(server, snapshot.inputs.addons, now);
    changed |= state != snapshot.states[band];
    snapshot.states[band] = state;
    if (state == ServerState::Outdated) continue;
    snapshot.young[young++] = band;
    snapshot.nextStateChange = std::min(snapshot.nextStateChange, server.created + OutdatedAfter);
  }
  snapshot.young.resize(young);
  return changed;
}

}  // namespace

ListSnapshot snapshotList(const ServerTable& table, const ListInputs& inputs, int heightLimit) {
  ListSnapshot snapshot;
  snapshot.heightLimit = heightLimit;
  snapshot.inputs = inputs;
  snapshot.inputs.shown = shownAlike(inputs.shown);
  snapshot.nextStateChange = std::numeric_limits<DateTime>::infinity();
  if (inputs.shown.help) {
    snapshot.height = HelpHeight;
    return snapshot;
  }
  std::vector<BandRecord> records;
  // Those that did not answer belong with the Outdated ones, whose state
  // they share; a watch history is of a server that answered.
  const ShownList& shown = snapshot.inputs.shown;
  std::vector<ServerRef> silent;
  const bool withSilent = shown.showOutdated && !shown.watchAddress;
  takeRecords(snapshot, table, false, records, withSilent ? &silent : nullptr);
  // Off the lock: the references are the snapshot's own. The server list
  // holds its records themselves, never a history's entries.
  if (!snapshot.inputs.shown.watchAddress && !(snapshot.inputs.shown.filter == ListFilter())) {
    std::vector<ServerRef> refs;
    refs.reserve(records.size());
    for (const BandRecord& record : records) refs.push_back(record.get());
    filterAndSort(refs, snapshot.inputs.shown.filter, inputs.language);
    records.assign(refs.begin(), refs.end());
  }
  layOut(snapshot, records, inputs.now);
  layOutSilent(snapshot, silent);
  return snapshot;
}

bool refreshSnapshot(ListSnapshot& snapshot, const ServerTable& table, const ListInputs& inputs) {
  const bool sameAsBefore = sameInputs(snapshot, inputs);
  const ShownList& view = inputs.shown;
  // A watch history grows at its end and drops at its start, and its
  // records never change, so its snapshot is brought up to date in place
  // whatever else changed: the references already taken stay, and only
  // what the change touches is worked out again.
  if (view.watchAddress && !view.help && snapshot.inputs.shown == shownAlike(view)) {
    // Every record of a watch history has a band unless the bands were cut
    // at what an int can address; a cut list cannot be laid out again.
    const bool whole = snapshot.layout.size() == snapshot.sourceSize;
    const DisplayOptions before = snapshot.inputs.options;
    std::vector<BandRecord> added;
    if (takeRecords(snapshot, table, true, added) &&
        (whole || snapshot.sourceDropped <= snapshot.sourceFirst)) {
      const size_t gone = dropBandsOfDropped(snapshot);
      bool changed = !added.empty() || gone > 0 || !sameAsBefore;
      // The language and most options change only how a band is drawn.
      snapshot.inputs.language = inputs.language;
      snapshot.inputs.options = inputs.options;
      const bool heightsChange = hidesHostDiffers(before, inputs.options);
      if (!heightsChange || (whole && relayOut(snapshot, before, inputs.options))) {
        // States depend on the add-ons and on time, but an Outdated record
        // stays Outdated: only the young ones are classified again.
        if (!(snapshot.inputs.addons == inputs.addons) || inputs.now > snapshot.nextStateChange) {
          snapshot.inputs.addons = inputs.addons;
          changed |= reclassifyYoung(snapshot, inputs.now);
        }
        snapshot.inputs.now = inputs.now;
        layOut(snapshot, added, inputs.now);
        return changed;
      }
    }
  }
  ListSnapshot fresh = snapshotList(table, inputs, snapshot.heightLimit);
  const bool changed = !sameAsBefore || !fresh.showsTheSameAs(snapshot);
  snapshot = std::move(fresh);
  return changed;
}

bool restyleSnapshot(ListSnapshot& snapshot, const ListInputs& inputs) {
  const ShownList& view = snapshot.inputs.shown;
  // A search or sort of the server list reads the maps' names in the language.
  const bool readsLanguage = !view.help && !view.watchAddress && !(view.filter == ListFilter()) &&
                             inputs.language != snapshot.inputs.language;
  // Until the next record turns Outdated every state stays as it was.
  const bool sameStates = snapshot.inputs.addons == inputs.addons &&
                          inputs.now >= snapshot.inputs.now &&
                          inputs.now <= snapshot.nextStateChange;
  if (!(view == shownAlike(inputs.shown)) || !sameStates || readsLanguage) return false;
  if (!view.help && hidesHostDiffers(snapshot.inputs.options, inputs.options) &&
      (snapshot.cut || !relayOut(snapshot, snapshot.inputs.options, inputs.options)))
    return false;
  snapshot.inputs.language = inputs.language;
  snapshot.inputs.options = inputs.options;
  snapshot.inputs.now = inputs.now;
  return true;
}
