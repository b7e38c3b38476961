#include "text/TextTable.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Accented letters are written as Windows-1252 escapes; a string break
// follows an escape wherever the next letter could be read as a hex digit.
const std::array<TextRow, TextRows> TextTable = {{
    {"", "", "", "", "", ""},
    // The no-map entry and the official maps.
    {"WN_None", "[None]", "[Aucun]", "[Keine]", "[Nessuno]", "[Ninguno]"},
    {"WNM_3WAY_L1", "Three Way Island I", "M\xE9nage \xE0 trois I", "Insel der drei Pfade I",
     "Scontro a tre sull'isola I", "La Isla a tres bandas I"},
    {"WNM_3WAY_L2", "Three Way Island II", "M\xE9nage \xE0 trois II", "Insel der drei Pfade II",
     "Scontro a tre sull'isola II", "La Isla a tres bandas II"},
    {"WNM_3WAY_L3", "Three Way Island III", "M\xE9nage \xE0 trois III", "Insel der drei Pfade III",
     "Scontro a tre sull'isola III", "La Isla a tres bandas III"},
    {"WNM_3WAY_LW1", "Three Way Lost World I", "M\xE9nage \xE0 trois - L'\xEEle perdue I",
     "Die 3 Pfade der vergessenen Welt I", "Scontro a tre Mondo perduto I",
     "El Mundo Perdido a tres bandas I"},
    {"WNM_Mecc_L1", "Mecc v. Mecc I (V. Small)", "Mecca vs Mecca I (Mini)",
     "Mecc/Mecc I (S. klein)", "Mecc vs Mecc I (piccolissima)", "Mecc contra Mecc I"},
    {"WNM_Mecc_L2", "Mecc v. Mecc II (Small)", "Mecca vs Mecca II (Petit)", "Mecc/Mecc II (Klein)",
     "Mecc vs Mecc II (piccola)", "Mecc contra Mecc II"},
    {"WNM_Mecc_L3", "Mecc v. Mecc III (Medium)", "Mecca vs Mecca III (Moyen)",
     "Mecc/Mecc III (Mittel)", "Mecc vs Mecc III (media)", "Mecc contra Mecc III"},
    {"WNM_Mecc_LW1", "Mecc v. Mecc Lost World I", "Mecca vs Mecca - L'\xEEle perdue I",
     "Mecc/Mecc - Vergessene Welt I", "Mecc vs Mecc Mondo Perduto I",
     "Mecc contra Mecc en el Mundo Perdido I"},
    {"WNM_Reaper_L1", "Reaper v. Reaper I (V. Small)", "Marine vs Marine I (Mini)",
     "Reaper/Reaper I (S. Klein)", "Predone vs Predone I (piccolissima)", "Azote contra Azote I"},
    {"WNM_Reaper_L2", "Reaper v. Reaper II (Small)", "Marine vs Marine II (Petit)",
     "Reaper/Reaper II (Klein)", "Predone vs Predone II (piccola)", "Azote contra Azote II"},
    {"WNM_Reaper_L3", "Reaper v. Reaper III (Medium)", "Marine vs Marine III (Moyen)",
     "Reaper/Reaper III (Mittel)", "Predone vs Predone III (media)", "Azote contra Azote III"},
    {"WNM_Reaper_LW1", "Reaper v. Reaper Lost World I", "Marine vs Marine - L'\xEEle perdue I",
     "Reaper/Reaper - Vergessene Welt I", "Predone vs Predone Mondo Perduto I",
     "Azote contra Azote en el Mundo Perdido I"},
    {"WNm_Mecc_L6", "Mecc v. Mecc VI (Large)", "", "Mecc/Mecc VI (Gro\xDF)", "", ""},
    // The unofficial map pack (English only).
    {"WN_3way_Thornwick - Collage", "Thornwick - Colleage", "", "", "", ""},
    {"WN_3way_Thornwick - Kabuto Story 5", "Thornwick - Kabuto Story 5", "", "", "", ""},
    {"WN_3way_Thornwick - Mecc Story 2", "Thornwick - Mecc Story 2", "", "", "", ""},
    {"WN_3way_Thornwick - Mega St Helens", "Thornwick - Mega St Helens", "", "", "", ""},
    {"WN_3way_Marrow4 - Picnic Blast", "Marrow4 - Picnic Blast", "", "", "", ""},
    {"WN_3way_Marrow4 - Tripleland", "Marrow4 - Tripleland", "", "", "", ""},
    {"WN_3way_Marrow4 - Vimp Burgers", "Marrow4 - Vimp Burgers", "", "", "", ""},
    {"WN_3way_AshGrove - Sunset Bay", "Ash Grove - Sunset Bay", "", "", "", ""},
    {"WN_mvm_Thornwick - 3 Way 1", "Thornwick - 3 Way 1", "", "", "", ""},
    {"WN_mvm_Thornwick - Arena I", "Thornwick - Step In The Arena I", "", "", "", ""},
    {"WN_mvm_Thornwick - Arena II", "Thornwick - Step In The Arena II", "", "", "", ""},
    {"WN_mvm_Veldun - Cloud City", "Veldun - Cloud City", "", "", "", ""},
    {"WN_mvm_Mrw4_Twick - Mecc Story 2", "Marrow4+Thornwick - Mecc Story 2", "", "", "", ""},
    {"WN_mvm_Marrow4 - Battle Me Baby", "Marrow4 - Battle Me Baby", "", "", "", ""},
    {"WN_mvm_Marrow4 - Emerald Island", "Marrow4 - Emerald Island", "", "", "", ""},
    {"WN_mvm_Marrow4 - GoodDayToDie", "Marrow4 - GoodDayToDie", "", "", "", ""},
    {"WN_mvm_Marrow4 - In Your Face", "Marrow4 - In Your Face", "", "", "", ""},
    {"WN_mvm_Marrow4 - Mecc My Day", "Marrow4 - Mecc My Day", "", "", "", ""},
    {"WN_mvm_Marrow4 - MeccTerror", "Marrow4 - MeccTerror", "", "", "", ""},
    {"WN_mvm_Quillmar - 2nd floor", "Quillmar - 2nd floor", "", "", "", ""},
    {"WN_mvm_Quillmar - RStory 1", "Quillmar - RStory 1", "", "", "", ""},
    {"WN_mvm_Pellmark - Grass", "Pellmark - Grass", "", "", "", ""},
    {"WN_mvm_AshGr - African Column", "Ash Grove - African Column", "", "", "", ""},
    {"WN_mvm_AshGr - Island Zone", "Ash Grove - Island Zone", "", "", "", ""},
    // Team colours, then races.
    {"CommTeamNo0", "???", "???", "???", "???", "???"},
    {"CommTeamNo1", "Blue", "Bleue", "Blau", "Blu", "Azul"},
    {"CommTeamNo2", "Green", "Verte", "Gr\xFCn", "Verde", "Verde"},
    {"CommTeamNo3", "Red", "Rouge", "Rot", "Rosso", "Rojo"},
    {"CommTeamNo4", "White", "", "Wei\xDF", "", ""},
    {"CommTeamNo0A", "???", "???", "???", "???", "???"},
    {"CommTeamNo1A", "Mecc", "Meccas", "Mecc", "Mecc", "Meccs"},
    {"CommTeamNo2A", "Reaper", "Marines", "Reaper", "Predone", "Azotes"},
    {"CommTeamNo3A", "Kabuto", "Kabuto", "Kabuto", "Kabuto", "Kabuto"},
    {"CommTeamNo4A", "Kabuto2", "Kabuto2", "Kabuto2", "Kabuto2", "Kabuto2"},
    // Game types.
    {"GTypeBuild", "Base Build Deathmatch", "Deathmatch/Construire base", "Basisbau mit Deathmatch",
     "", ""},
    {"GTypeBuildCap", "Base Build and Capture the Smartie", "Capturer Smartie/Constr. base",
     "Basisbau mit Capture the Smartie", "", ""},
    {"GTypeDM", "Team Deathmatch", "Deathmatch en \xE9quipe", "Deathmatch", "", ""},
    {"GTypeDMCap", "Capture the Smartie", "Capturer Smartie", "Capture the Smartie", "", ""},
    {"GTypeDMCapFullBase", "Capture Smartie with full base", "Capt. Smartie/Base compl\xE8te",
     "Capture Smartie mit Basis", "", ""},
    {"GTypeDMFullBase", "Team Deathmatch with full base", "Deathmatch/Base compl\xE8te",
     "Deathmatch mit Basis", "", ""},
    {"GTypeDefendBase", "Defend the Base",
     "D\xE9"
     "fendre la Base",
     "Verteidige die Basis.", "", ""},
    {"GTypeDefendBaseCap", "Defend Base and Capture the Smartie",
     "D\xE9"
     "fendre la Base and Capturer les Smarties",
     "Verteidige die Basis und nimm Smartie gefangen.", "", ""},
    // Interface texts.
    {"UIplayers", "Players", "", "Spieler", "", ""},
    {"UIservers", "Servers", "", "Server", "", ""},
    {"UIfreeze", "Freeze", "", "Pause", "", ""},
    {"UIenglish", "English", "", "", "", ""},
    {"UIfrench", "Francais", "", "", "", ""},
    {"UIgerman", "Deutsch", "", "", "", ""},
    {"UIitalian", "Italiano", "", "", "", ""},
    {"UIspanish", "Espanol", "", "", "", ""},
    {"UIcontinue", "Continue", "", "Fortsetzen", "", ""},
}};

namespace {

// The first row of the prefix's group with a cell equal to `text`, by a walk
// over the whole table. Prefixes without an index of their own take this way.
int scanTextRow(std::string_view prefix, std::string_view text) {
  for (int row = 0; row < TextRows; ++row) {
    const TextRow& cells = TextTable[row];
    if (!cells[0].starts_with(prefix)) continue;
    for (std::string_view cell : cells)
      if (cell == text) return row;
  }
  return -1;
}

// One hash index per prefix the program looks up by: every cell of the
// group's rows, mapped to the first row that holds it. Rows are entered in
// table order and a cell already present keeps its row, so a lookup gives the
// same row as the walk. Built once, on first use, and read-only afterwards,
// so both threads may look up without a lock.
class GroupIndex {
 public:
  explicit GroupIndex(std::string_view prefix) : m_prefix(prefix) {
    size_t cellCount = 0;
    for (const TextRow& row : TextTable)
      if (row[0].starts_with(prefix)) cellCount += row.size();
    // Open addressing at most half full: a lookup probes a slot or two.
    size_t capacity = 16;
    while (capacity < 2 * cellCount) capacity *= 2;
    m_slots.resize(capacity);
    m_mask = capacity - 1;
    for (int row = 0; row < TextRows; ++row) {
      const TextRow& cells = TextTable[row];
      if (!cells[0].starts_with(prefix)) continue;
      for (std::string_view cell : cells) {
        // A cell already entered keeps its first row.
        size_t i = hashOf(cell) & m_mask;
        while (m_slots[i].row >= 0 && m_slots[i].text != cell) i = (i + 1) & m_mask;
        if (m_slots[i].row < 0) m_slots[i] = {cell, row};
      }
    }
  }
  std::string_view prefix() const { return m_prefix; }
  int find(std::string_view text) const {
    for (size_t i = hashOf(text) & m_mask;; i = (i + 1) & m_mask) {
      const Slot& slot = m_slots[i];
      if (slot.row < 0) return -1;
      if (slot.text.size() == text.size() && slot.text == text) return slot.row;
    }
  }

 private:
  struct Slot {
    std::string_view text;
    int row = -1;
  };
  // Eight bytes at a time (the last eight overlapping the ones before),
  // a short text byte by byte, then mixed so that the low bits, which pick
  // the slot, depend on every byte. Only the probe count depends on it.
  static size_t hashOf(std::string_view text) {
    constexpr uint64_t Multiplier = 0x9E3779B97F4A7C15ull;
    const char* p = text.data();
    const size_t size = text.size();
    uint64_t h = size * Multiplier;
    if (size >= 8) {
      uint64_t word;
      for (size_t i = 0; i + 8 <= size; i += 8) {
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * Multiplier;
      }
      if (size % 8 != 0) {
        std::memcpy(&word, p + size - 8, 8);
        h = (h ^ word) * Multiplier;
      }
    } else {
      for (size_t i = 0; i < size; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * Multiplier;
    }
    h ^= h >> 32;
    h *= Multiplier;
    return static_cast<size_t>(h ^ (h >> 29));
  }

  std::string_view m_prefix;
  std::vector<Slot> m_slots;
  size_t m_mask = 0;
};

// The prefixes that the classification and the drawing use.
constexpr std::array<std::string_view, 4> IndexedPrefixes = {"WN", "GType", "CommTeamNo", "UI"};

const GroupIndex* indexFor(std::string_view prefix) {
  static const std::array<GroupIndex, IndexedPrefixes.size()> Indices = [] {
    return std::array<GroupIndex, IndexedPrefixes.size()>{
        GroupIndex(IndexedPrefixes[0]), GroupIndex(IndexedPrefixes[1]),
        GroupIndex(IndexedPrefixes[2]), GroupIndex(IndexedPrefixes[3])};
  }();
  for (const GroupIndex& index : Indices)
    if (index.prefix() == prefix) return &index;
  return nullptr;
}

}  // namespace

int findTextRow(std::string_view prefix, std::string_view text) {
  if (const GroupIndex* index = indexFor(prefix)) return index->find(text);
  return scanTextRow(prefix, text);
}

std::string lookupText(std::string_view prefix, std::string_view text, Language language) {
  const int row = findTextRow(prefix, text);
  if (row < 0) return std::string(text);
  const TextRow& cells = TextTable[row];
  const int column = columnOf(language);
  std::string_view result =
      column >= 1 && column < TextColumns ? cells[column] : std::string_view();
  if (result.empty()) result = cells[columnOf(Language::English)];
  if (result.empty()) result = cells[0];
  return std::string(result);
}

std::string originalText(std::string_view prefix, std::string_view text) {
  const int row = findTextRow(prefix, text);
  return std::string(row < 0 ? text : TextTable[row][0]);
}

const char* languageCode(Language language) {
  switch (language) {
    case Language::English:
      return "en";
    case Language::French:
      return "fr";
    case Language::German:
      return "de";
    case Language::Italian:
      return "it";
    case Language::Spanish:
      return "es";
  }
  return "en";
}

std::optional<Language> languageOfCode(std::string_view code) {
  for (Language language : Languages)
    if (code == languageCode(language)) return language;
  return std::nullopt;
}
