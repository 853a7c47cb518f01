/*
 * Turns a recording's text into frames, all or nothing: the first malformed line rejects the whole
 * recording. Parse checks the complete text against the JSON limits, then reads it line by line
 * and hands each frame's time to the next as its lower bound. Load adds the file access and the
 * logging.
 */
#include "Tracking/Pose/LandmarkFile.h"

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp> // the recording's lines

#include <cmath>
#include <fstream>
#include <sstream>

namespace Pose {

namespace {

using Json = nlohmann::json;

// The type is tested first because get<double> throws on a value that is not a number.
bool Finite(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

std::optional<NormalizedLandmark> ReadLandmark(const Json& j)
{
    if (!j.is_array() || j.size() != 4 || !Finite(j[0]) || !Finite(j[1]) || !Finite(j[2])
        || !(j[3].is_null() || Finite(j[3]))) {
        return std::nullopt;
    }
    NormalizedLandmark l { j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), std::nullopt };
    // A null presence stays empty instead of becoming 0, so readers can tell "not given" from "not
    // present".
    if (!j[3].is_null()) {
        l.presence = j[3].get<float>();
    }
    return l;
}

std::optional<PoseLandmarkerResult> ReadFrame(const Json& j, int64_t previous)
{
    if (!j.is_object() || !j.contains("t") || !j["t"].is_number_integer() || !j.contains("poses") || !j["poses"].is_array()) {
        return std::nullopt;
    }
    PoseLandmarkerResult frame;
    frame.timestampMs = j["t"].get<int64_t>();
    // Equal times pass: after 40 another 40 is accepted and 39 is refused. Since Parse starts at
    // 0, a negative first time fails too.
    if (frame.timestampMs < previous) {
        return std::nullopt;
    }
    for (const Json& pose : j["poses"]) {
        // One pose of the wrong length fails the frame, while an empty "poses" array skips the
        // loop and gives a valid frame without poses.
        if (!pose.is_array() || pose.size() != LandmarkCount) {
            return std::nullopt;
        }
        NormalizedLandmarks landmarks;
        for (const Json& l : pose) {
            auto landmark = ReadLandmark(l);
            if (!landmark) {
                return std::nullopt;
            }
            landmarks.push_back(*landmark);
        }
        frame.poses.push_back(std::move(landmarks));
    }
    return frame;
}

}

std::optional<LandmarkFile> LandmarkFile::Parse(std::string_view text, std::string& error)
{
    if (!engine::JsonLimits::Check(text, error)) {
        return std::nullopt;
    }
    LandmarkFile file;
    std::istringstream lines { std::string(text) };
    std::string line;
    int number = 0;
    int64_t previous = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Blank lines are skipped after being counted, so the number in an error matches the line
        // in the file.
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        // With exceptions off, broken JSON comes back as a discarded value and is reported in the
        // same way as a wrong frame.
        Json j = Json::parse(line, nullptr, false);
        auto frame = j.is_discarded() ? std::nullopt : ReadFrame(j, previous);
        if (!frame) {
            error = "line " + std::to_string(number) + " is not a frame of " + std::to_string(LandmarkCount) + " landmarks";
            return std::nullopt;
        }
        previous = frame->timestampMs;
        file.frames.push_back(std::move(*frame));
    }
    return file;
}

std::optional<LandmarkFile> LandmarkFile::Load(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error("[LandmarkFile] cannot open " + path.string());
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto file = Parse(text.str(), error);
    if (!file) {
        engine::Log::Error("[LandmarkFile] " + path.string() + ": " + error);
    }
    return file;
}

}
