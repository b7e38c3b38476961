#pragma once
// The constant table of map, team, game-type and interface texts in five
// languages, with lookups in both directions. Texts are Windows-1252 bytes.
#include <array>
#include <optional>
#include <string>
#include <string_view>

constexpr int TextRows = 66;
constexpr int TextColumns = 6;  // key, English, French, German, Italian, Spanish

using TextRow = std::array<std::string_view, TextColumns>;
extern const std::array<TextRow, TextRows> TextTable;

// A language of the texts; its value is its column in TextTable.
enum class Language : int { English = 1, French, German, Italian, Spanish };
constexpr int columnOf(Language language) { return static_cast<int>(language); }
constexpr std::array<Language, 5> Languages = {
    Language::English, Language::French, Language::German, Language::Italian, Language::Spanish};
// The language's code in file names and the settings: "en", "fr", "de",
// "it", "es"; and back (nothing for any other text).
const char* languageCode(Language language);
std::optional<Language> languageOfCode(std::string_view code);

// The text of `language` for the item of the prefix's group that `text`
// names (by key or by its text in any language); `text` itself when none.
std::string lookupText(std::string_view prefix, std::string_view text, Language language);

// The key of the item that `text` names, or `text` itself when none.
std::string originalText(std::string_view prefix, std::string_view text);

// Number of the first row of the prefix's group with a cell equal to
// `text`, or -1 when no row has one.
int findTextRow(std::string_view prefix, std::string_view text);
