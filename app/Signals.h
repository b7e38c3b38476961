#pragma once
// SIGINT, SIGTERM and SIGHUP end the program in order: the handler writes
// the signal's number into a pipe, which the program reads where it waits.

// Returns the pipe's read end, or -1 when there is none (the signals then
// keep their default action). A SIGHUP ignored at start (a run under nohup)
// stays ignored.
int catchQuitSignals();
