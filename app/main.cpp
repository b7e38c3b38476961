// Vantorel: parse the command line, then run headless or with a window.
#include <unistd.h>

#include <QApplication>
#include <QSettings>
#include <QSocketNotifier>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Display.h"
#include "app/Headless.h"
#include "app/Signals.h"
#include "capture/CaptureComponent.h"
#include "session/Demo.h"
#include "session/Querying.h"
#include "session/Settings.h"
#include "ui/MainWindow.h"
#include "ui/QtPlatform.h"
#include "ui/SplashWindow.h"

namespace {

// Set once a signal asked the window to quit.
bool quitRequested = false;

// In a window a signal quits as closing the window does. A box open before
// the event loop runs (a start-up "Error" box) is closed as its
// button would close it, and the loop then does not start.
void quitWindowOnSignals(QApplication& app) {
  const int fd = catchQuitSignals();
  if (fd < 0) return;
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [fd] {
    // Emptied, or the notifier would fire for ever.
    unsigned char bytes[16];
    while (read(fd, bytes, sizeof bytes) > 0) {
    }
    quitRequested = true;
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    QApplication::quit();
  });
}

// -D: numbered as -i N takes them, in the order the adapter list has.
int listAdapters() {
  const std::vector<AdapterInfo> adapters = listCaptureAdapters();
  if (adapters.empty()) {
    std::cerr << "vantorel: no capture adapters found\n";
    return 1;
  }
  for (size_t i = 0; i < adapters.size(); ++i)
    std::cout << adapterListLine(static_cast<int>(i + 1), adapters[i]) << '\n';
  return 0;
}

int runWindow(char* program, const CommandLine& line) {
  // Qt is given its own options only; it keeps pointers to them.
  std::vector<std::string> qtArgs = line.qtOptions;
  std::vector<char*> qtArgv{program};
  for (std::string& arg : qtArgs) qtArgv.push_back(arg.data());
  qtArgv.push_back(nullptr);
  int qtArgc = static_cast<int>(qtArgv.size()) - 1;
  auto platformStart = std::make_unique<PlatformStartGuard>();
  QApplication app(qtArgc, qtArgv.data());
  platformStart.reset();
  quitWindowOnSignals(app);
  QApplication::setApplicationName("Vantorel");
  QApplication::setApplicationVersion(VANTOREL_VERSION);
  QtPlatform qtPlatform;
  StartOptions options;
  options.gameDirOverride = line.gameDir;
  options.adapterName = line.adapter;
  options.captureFile = line.captureFile;
  options.verbose = line.verbose;
  // The window speaks the desktop's language; the terminal stays English.
  options.desktopLanguage = true;
  // The demo is a try-out: it neither reads nor changes what is kept.
  if (!line.demo) options.settingsPath = SettingsStore::defaultPath();
  for (const std::string& watch : line.watches)
    options.watches.push_back(*serverKeyFromText(watch));
  if (!line.demo && line.captureFile.empty()) {
    std::vector<std::string> warnings;
    std::string error;
    const bool listed =
        collectQueryTargets(line.queries, line.serversFile, options.queryTargets, warnings, error);
    for (const std::string& warning : warnings) std::cerr << "vantorel: " << warning << '\n';
    if (!listed) {
      std::cerr << "vantorel: " << error << '\n';
      return 2;
    }
    // The --query servers come first, in their order.
    options.commandLineTargets.assign(
        options.queryTargets.begin(),
        options.queryTargets.begin() + static_cast<std::ptrdiff_t>(line.queries.size()));
    options.lan = line.lan;
    options.intervalSeconds = line.interval.value_or(DefaultQueryInterval);
    options.serverListPath = line.serversFile;
    options.masterUrl = line.master.value_or(std::string());
  }
  std::unique_ptr<DemoSetup> demo;
  std::unique_ptr<DemoPlatform> demoPlatform;
  if (line.demo) {
    try {
      demo = std::make_unique<DemoSetup>();
    } catch (const std::exception& error) {
      std::cerr << "vantorel: " << error.what() << '\n';
      return 1;
    }
    options.gameDirOverride = demo->gameDir();
    options.captureFile = demo->captureFile();
    // Nothing of the user's is written: the server list and Qt's own
    // settings (the file dialog's last folder) live in the demo's folder.
    options.serverListPath = demo->serverListFile();
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, QSettings::UserScope,
                         QString::fromStdString(demo->qtSettingsFolder()));
    demoPlatform = std::make_unique<DemoPlatform>(qtPlatform);
  }
  IPlatform& platform = demoPlatform ? static_cast<IPlatform&>(*demoPlatform) : qtPlatform;
  int status;
  {
    MainWindow window(platform, options);
    if (line.demo) window.setWindowTitle("Vantorel (demo)");
    window.show();
    SplashWindow splash;
    status = quitRequested ? 0 : QApplication::exec();
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!line) {
    std::cerr << "vantorel: " << error << '\n';
    return 2;
  }
  if (line->help) {
    std::cout << usageText();
    return 0;
  }
  if (line->version) {
    std::cout << "vantorel " << VANTOREL_VERSION << '\n';
    return 0;
  }
  if (line->listAdapters) return listAdapters();
  if (isHeadless(*line)) {
    QtPlatform platform;
    return runHeadless(*line, platform, std::cout, std::cerr, catchQuitSignals());
  }
  // The window finds its adapter by name: -i N becomes the N-th's.
  CommandLine windowLine = *line;
  if (!line->adapter.empty()) {
    const CaptureComponent component;
    const int index = adapterIndexOf(component.adapterList(), line->adapter);
    if (index < 0) {
      std::cerr << noSuchAdapterText(line->adapter);
      return 2;
    }
    windowLine.adapter = component.adapterList()[static_cast<size_t>(index)];
  }
  // -platform on the command line wins over QT_QPA_PLATFORM, as in Qt.
  const char* qtPlatform = std::getenv("QT_QPA_PLATFORM");
  for (size_t k = 0; k + 1 < line->qtOptions.size(); ++k)
    if (line->qtOptions[k] == "-platform" || line->qtOptions[k] == "--platform")
      qtPlatform = line->qtOptions[k + 1].c_str();
  if (!windowCanOpen(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), qtPlatform)) {
    std::cerr << NoDisplayText;
    return 1;
  }
  warnIfNoGameFolder(line->gameDir, std::cerr);
  return runWindow(argv[0], windowLine);
}
