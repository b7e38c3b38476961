#pragma once
// The capture layer as the capture tests script it: adapters that are
// capture files standing in for interfaces, steps that fail on cue, and a
// record of the steps taken. Everything is undone when the object goes,
// even after a failed assertion.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "capture/CaptureSession.h"

class ScriptedDriver {
 public:
  ScriptedDriver() {
    setCaptureFaultScript([this](CaptureStep step) { return asked(step); });
  }
  ~ScriptedDriver() {
    setCaptureFaultScript({});
    setStandInAdapters({});
    setAdapterLister({});
  }
  ScriptedDriver(const ScriptedDriver&) = delete;
  ScriptedDriver& operator=(const ScriptedDriver&) = delete;

  // Adds an adapter that delivers the frames of the capture file, then is
  // silent. Adapters list in the order added.
  void standIn(const std::string& name, const std::string& file) {
    std::map<std::string, std::string> standIns;
    std::vector<AdapterInfo> adapters;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_standIns[name] = file;
      m_adapters.push_back({name, "stand-in for " + file});
      standIns = m_standIns;
      adapters = m_adapters;
    }
    setStandInAdapters(standIns);
    setAdapterLister([adapters](std::vector<AdapterInfo>& out) {
      out = adapters;
      return true;
    });
  }

  // The step fails `times` times, after `after` more passes of it succeed.
  void fail(CaptureStep step, int after = 0, int times = 1) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_rules[step] = {after, times};
  }

  // The steps asked about so far, in order.
  std::vector<CaptureStep> steps() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_steps;
  }
  int countOf(CaptureStep step) {
    std::lock_guard<std::mutex> lock(m_lock);
    int n = 0;
    for (CaptureStep s : m_steps) n += s == step;
    return n;
  }
  void clearSteps() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_steps.clear();
  }

 private:
  struct Rule {
    int after = 0;
    int times = 0;
  };

  bool asked(CaptureStep step) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_steps.push_back(step);
    const auto it = m_rules.find(step);
    if (it == m_rules.end() || it->second.times == 0) return false;
    if (it->second.after > 0) {
      --it->second.after;
      return false;
    }
    --it->second.times;
    return true;
  }

  std::mutex m_lock;
  std::map<std::string, std::string> m_standIns;
  std::vector<AdapterInfo> m_adapters;
  std::map<CaptureStep, Rule> m_rules;
  std::vector<CaptureStep> m_steps;
};
