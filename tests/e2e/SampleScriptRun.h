#pragma once

#include "PlayerProcess.h"

#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

// A language a scripted run is shown in: its code for --language, and the
// name the translation manager logs (and test listings show).
struct ScriptLanguage {
    const char* code;
    const char* name;
};

inline void PrintTo(const ScriptLanguage& language, std::ostream* out) { *out << language.name; }

// The screenshots folder of one run in one language, emptied:
// e2e-screenshots/RUN/LANGUAGE under the build folder.
std::filesystem::path FreshShotsFolder(const std::string& run, const std::string& language);

// A first run of the player, headless on a fresh data folder at `size`
// (WxH) in `region`, against the content server on the generated sample,
// driven by `script`, with the player's further `options` and, when given,
// `prefs` (JSON) as the data folder's stored settings. A server that would
// not start gives exit code -1 and its reason as the output.
PlayerRun RunSampleScript(const std::string& run, const ScriptLanguage& language, const std::string& size, const std::string& script,
    const std::string& region = "FR", const std::vector<std::string>& options = {}, const std::string& prefs = {});

// Checks that each named screenshot (NAME.png in `shots`) was written at the screen's width.
void ExpectScreenshots(const std::filesystem::path& shots, std::initializer_list<const char*> names, int width);
