#pragma once
// Where the game's folder texts are on this system. The game came from a
// Windows installer, so its folders may be Windows paths (from the Wine
// registry) that live behind the Wine prefix's drive links, and its file
// names match without regard to case, as they would on Windows.
//
// A text starting with '/' is a Unix path in the system's own encoding; any
// other text is a Windows path in Windows-1252. Backslashes and slashes are
// both folder separators everywhere.
#include <string>

// $WINEPREFIX when set and not empty, else ~/.wine.
std::string defaultWinePrefix();

// "X:..." with an ASCII drive letter X.
bool isDrivePath(const std::string& text);

// A folder text ends with a separator when its last character is a
// backslash or a slash.
bool endsWithSeparator(const std::string& text);
// Appends a separator unless the text is empty or already ends with one: a
// slash to a Unix path, a backslash to a Windows path.
void appendSeparator(std::string& text);
// dir followed by relativePath, with a separator between them when dir is
// neither empty nor ends with one.
std::string joinPath(const std::string& dir, const std::string& relativePath);

// The Unix path that a path text names, without looking at the disk: a Unix
// path keeps its text (backslashes becoming slashes); "X:\rest" becomes the
// prefix's dosdevices/x: link followed by the rest in UTF-8; any other
// Windows text is relative to the current folder. A trailing separator is
// kept. Empty when the text names no Unix path (an empty text, a UNC path or
// one starting with a single backslash).
std::string unixPathOf(const std::string& path, const std::string& winePrefix);

// The real on-disk path of the regular file (or the folder) that a path text
// names, each folder and file name matched without regard to case when no
// entry has exactly that name; the drive link is resolved. Symbolic links are
// followed. Empty when there is none.
std::string resolveFile(const std::string& path,
                        const std::string& winePrefix = defaultWinePrefix());
std::string resolveFolder(const std::string& path,
                          const std::string& winePrefix = defaultWinePrefix());

// True when relativePath (such as "bin\worldlist.bin") below dir names a
// regular file, not a folder.
bool fileExists(const std::string& dir, const std::string& relativePath,
                const std::string& winePrefix = defaultWinePrefix());
