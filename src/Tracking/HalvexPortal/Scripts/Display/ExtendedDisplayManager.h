#pragma once

// What the showroom's screens ask of the portal display's external screen:
// whether a second display is in use. The top bar offers the tracker
// settings exactly then.
//
// This build drives one display output and has no way to learn of a second
// one, so the mode holds only while the test switch stands in for it.
class ExtendedDisplayManager {
public:
    // True when more than one display output is in use, or while the test switch is set.
    static bool IsDualScreenMode();
    // The display outputs the device reports: one on this build.
    static int ConnectedDisplays();
    // Stands in for a second display, as the authoring tools' switch does.
    static void SetTestDualScreen(bool on);

private:
    static bool testDualScreen_;
};
