#include "Tracking/HalvexPortal/Scripts/Display/ExtendedDisplayManager.h"

bool ExtendedDisplayManager::testDualScreen_ = false;

bool ExtendedDisplayManager::IsDualScreenMode() { return ConnectedDisplays() > 1 || testDualScreen_; }

int ExtendedDisplayManager::ConnectedDisplays() { return 1; }

void ExtendedDisplayManager::SetTestDualScreen(bool on) { testDualScreen_ = on; }
