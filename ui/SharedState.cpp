#include "ui/SharedState.h"

// Constant-initialised: they hold their start values before any code runs.
constinit int Language = 1;
constinit GameInstall Install;
constinit DisplayOptions displayOptions;
constinit std::vector<QToolButton*> WatchButtons;

AddonFlags currentAddonFlags() {
  AddonFlags flags;
  flags.HasPMSMapPack1 = HasPMSMapPack1;
  flags.HasUnofficialMapPack1 = HasUnofficialMapPack1;
  flags.HasGMM = HasGMM;
  return flags;
}

void resetSharedState() {
  Language = 1;
  Install = GameInstall();
  displayOptions = DisplayOptions();
  WatchButtons.clear();
}
