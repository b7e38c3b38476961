// The text table's lookups as the classification of every reply makes them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "text/TextTable.h"

namespace {

struct Lookup {
  const char* prefix;
  std::string text;
};

// What one 8-player reply costs the classification: its game type, its map
// and a team name per player, a few of them in another language.
const std::vector<Lookup>& replyLookups() {
  static const std::vector<Lookup> Lookups = {
      {"GType", "GTypeDefendBase"}, {"WN", "Three Way Island II"}, {"CommTeamNo", "Kabuto"},
      {"CommTeamNo", "Mecc"},       {"CommTeamNo", "Verde"},       {"CommTeamNo", "Reaper"},
      {"CommTeamNo", "Kabuto"},     {"CommTeamNo", "Mecc"},        {"CommTeamNo", "Sea Reaper"},
      {"CommTeamNo", "no team"}};
  return Lookups;
}

void BM_FindTextRowPerReply(benchmark::State& state) {
  for (auto _ : state)
    for (const Lookup& l : replyLookups()) benchmark::DoNotOptimize(findTextRow(l.prefix, l.text));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(replyLookups().size()));
}
BENCHMARK(BM_FindTextRowPerReply);

void BM_LookupMapName(benchmark::State& state) {
  const std::string map = "Mecca vs Mecca I (Mini)";
  for (auto _ : state) benchmark::DoNotOptimize(lookupText("WN", map, Language::German));
}
BENCHMARK(BM_LookupMapName);

}  // namespace

BENCHMARK_MAIN();
