#pragma once
// The capture helper vantorel-capture: the one program that holds the right
// to capture. It opens an adapter with a kernel filter of its own, which
// lets through only the UDP replies of game servers, and writes what passes
// as a pcap stream to its standard output.
#include <cstdint>
#include <string>

#include "capture/Datagram.h"
#include "capture/HelperProtocol.h"

// The helper's kernel filter, in pcap syntax: IPv4 UDP from a reply port.
std::string helperFilterExpression();

// Its protocol (exit statuses, the lines on standard error) is in
// capture/HelperProtocol.h.

// Gives up every capability of this process for good, as the helper does
// once its adapter is open: the bounding set as far as the process may
// (emptying it needs CAP_SETPCAP, which an installed helper does not hold),
// the ambient set, then the permitted, effective and inheritable sets, and
// the ability to gain any on an exec (no_new_privs). False, with the
// reason, when a capability is still held afterwards.
bool dropAllCapabilities(std::string& error);

// Where the program finds the helper: beside its own binary (a build
// folder), else in ../lib/vantorel/ from it (an installed package).
std::string defaultHelperPath();

// What to do when the helper could not open an adapter for want of the
// right: the setcap command for the helper's real path, or the package.
// Lines end with "\n".
std::string captureRightsAdvice(const std::string& helperPath);

// True when libpcap's reason says the right was missing.
bool lacksCaptureRight(const std::string& reason);
