#pragma once
// Reads string values from the registry files of a Wine prefix, as Wine
// writes them: user.reg holds HKEY_CURRENT_USER, system.reg
// HKEY_LOCAL_MACHINE. Nothing is ever created or written.
#include <optional>
#include <string>
#include <string_view>

enum class RegistryFile { CurrentUser, LocalMachine };

// Whether the file holds the key (a path such as "Software\\PlanetMoon",
// with or without a leading backslash), as a section of its own or as the
// path above one: Wine writes no section for a key with only subkeys. Key
// names compare without regard to case.
bool registryKeyExists(const std::string& winePrefix, RegistryFile file, std::string_view key);

// The string value (plain or expandable, unexpanded) `name` of `key`, in
// Windows-1252; nothing when the file, the key or a string value of that
// name is absent. Value names compare without regard to case, an empty name
// is the key's default value, and a later line for a name replaces an
// earlier one.
std::optional<std::string> readRegistryString(const std::string& winePrefix, RegistryFile file,
                                              std::string_view key, std::string_view name);
