#include "capture/CaptureHelper.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

std::string helperFilterExpression() {
  std::string ports;
  for (const uint16_t port : ReplySourcePorts) {
    if (!ports.empty()) ports += " or ";
    ports += "src port " + std::to_string(port);
  }
  return "ip and udp and (" + ports + ")";
}

std::string defaultHelperPath() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return "/usr/lib/vantorel/vantorel-capture";
  const fs::path beside = self.parent_path() / "vantorel-capture";
  if (fs::exists(beside, error)) return beside.string();
  return (self.parent_path().parent_path() / "lib" / "vantorel" / "vantorel-capture").string();
}

std::string captureRightsAdvice(const std::string& helperPath) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path real = fs::canonical(helperPath, error);
  if (error) {
    return "The capture helper " + helperPath +
           " is missing: install the vantorel package, or build the program, which makes it.\n";
  }
  return "Capturing needs the right CAP_NET_RAW, which only the capture helper holds. "
         "Give it once with\n  sudo setcap cap_net_raw=eip " +
         real.string() + "\nor install the vantorel package, which does so.\n";
}

bool lacksCaptureRight(const std::string& reason) {
  return reason.find("ermission") != std::string::npos ||
         reason.find("not permitted") != std::string::npos ||
         reason.find("is missing") != std::string::npos ||
         reason.find("No such file") != std::string::npos;
}
