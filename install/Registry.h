#pragma once
// Read access to the Windows registry as Wine keeps it: HKEY_CURRENT_USER is
// the prefix's user.reg, HKEY_LOCAL_MACHINE its system.reg. Nothing is ever
// created or written.
#include <string>
#include <utility>
#include <vector>

#include "install/WinePaths.h"

enum class RegistryRoot { CurrentUser, LocalMachine };
inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;

class Registry {
 public:
  explicit Registry(std::string winePrefix = defaultWinePrefix());

  RegistryRoot RootKey = HKEY_CURRENT_USER;

  // Opens a key for reading. A leading backslash starts the path at the root
  // key; without one it is below the open key (or the root when none is
  // open). Names compare without regard to case. False when the registry
  // file or the key is absent; canCreate never creates one.
  bool openKey(const std::string& key, bool canCreate = false);
  // The string value (plain or expandable, unexpanded) of the open key, in
  // Windows-1252; an absent value, a value of another type or no open key
  // reads as empty. An empty name reads the key's default value.
  std::string readString(const std::string& name) const;
  // True when the open key holds a string value of that name.
  bool valueExists(const std::string& name) const;
  void closeKey();

  // The open key's path below the root, without leading backslash.
  const std::string& currentPath() const { return m_currentPath; }

 private:
  const std::pair<std::u16string, std::string>* findValue(const std::string& name) const;

  std::string m_prefix;
  bool m_keyOpen = false;
  std::string m_currentPath;
  // The open key's string values: name, text.
  std::vector<std::pair<std::u16string, std::string>> m_values;
};
