#pragma once
// Starting a Windows program (the game or its mod manager) through Wine.
#include <string>
#include <vector>

// Splits a parameter text into arguments as a Windows program's C runtime
// (and CommandLineToArgvW) reads its command line after the program name:
// blanks and tabs separate; double quotes group and are dropped; 2n
// backslashes before a quote give n backslashes and the quote groups, 2n+1
// give n backslashes and a literal quote; other backslashes are literal;
// inside quotes, two quotes give one literal quote and end the quoted part.
std::vector<std::string> splitWindowsCommandLine(const std::string& parameters);

// Runs `wine <file> <arguments...>` detached from this process (own session,
// never waited for, standard input and output on /dev/null, standard error
// and the environment inherited), in workingDir (the current folder when
// empty). file and workingDir are path texts as WinePaths.h reads them,
// through the Wine prefix of the environment. Never through a shell.
// Returns false with a reason when it could not be started: the file or the
// folder is not there, wine is not on PATH, or the start failed.
bool startWindowsProgram(const std::string& file, const std::string& parameters,
                         const std::string& workingDir, std::string& reason);

// The reason given when no `wine` is on PATH.
inline constexpr char WineNotFoundReason[] =
    "wine was not found on PATH; install Wine to start Windows games";
