#pragma once
// The driver as the capture tests script it: adapters that are capture files
// standing in for interfaces, calls that fail on cue, and a record of the
// calls made. Everything is undone when the object goes, even after a
// failed assertion.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "capture/PacketDriver.h"

class ScriptedDriver {
 public:
  ScriptedDriver() {
    PacketSetFaultScript([this](PacketFault call) { return Asked(call); });
  }
  ~ScriptedDriver() {
    PacketSetFaultScript({});
    PacketSetStandInAdapters({});
    PacketSetDeviceLister({});
  }
  ScriptedDriver(const ScriptedDriver&) = delete;
  ScriptedDriver& operator=(const ScriptedDriver&) = delete;

  // Adds an adapter that delivers the frames of the capture file, then is
  // silent. Adapters list in the order added.
  void standIn(const std::string& name, const std::string& file) {
    std::map<std::string, std::string> standIns;
    std::vector<PacketDevice> devices;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_standIns[name] = file;
      m_devices.push_back({name, "stand-in for " + file});
      standIns = m_standIns;
      devices = m_devices;
    }
    PacketSetStandInAdapters(standIns);
    PacketSetDeviceLister([devices](std::vector<PacketDevice>& out) {
      out = devices;
      return true;
    });
  }

  // The call fails `times` times, after `after` more calls of it succeed.
  void fail(PacketFault call, int after = 0, int times = 1) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_rules[call] = {after, times};
  }

  // The calls asked about so far, in order.
  std::vector<PacketFault> Calls() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_calls;
  }
  int callsOf(PacketFault call) {
    std::lock_guard<std::mutex> lock(m_lock);
    int n = 0;
    for (PacketFault c : m_calls) n += c == call;
    return n;
  }
  void clearCalls() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.clear();
  }

 private:
  struct Rule {
    int After = 0;
    int Times = 0;
  };

  bool Asked(PacketFault call) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back(call);
    const auto it = m_rules.find(call);
    if (it == m_rules.end() || it->second.Times == 0) return false;
    if (it->second.After > 0) {
      --it->second.After;
      return false;
    }
    --it->second.Times;
    return true;
  }

  std::mutex m_lock;
  std::map<std::string, std::string> m_standIns;
  std::vector<PacketDevice> m_devices;
  std::map<PacketFault, Rule> m_rules;
  std::vector<PacketFault> m_calls;
};
