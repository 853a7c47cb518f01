#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Decodes a RIFF WAVE file in memory to interleaved stereo floats at the
// file's own rate. False with a reason on a bad or unsupported file.
bool DecodeWav(std::span<const uint8_t> bytes, std::vector<float>& stereo, int& sampleRate, std::string& error);

}
