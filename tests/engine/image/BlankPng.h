#pragma once

#include <cstdint>
#include <vector>

namespace engine::testing {

// A PNG of width x height black pixels (1-bit grey), written by hand so that
// a huge picture costs a small file and no big buffer: the pixel stream is
// all zeros, which deflate packs into repeated 258-byte copies. Any width
// and height fit in the header, including zero, so tests can serve pictures
// a decoder must refuse.
std::vector<uint8_t> BlankPng(uint32_t width, uint32_t height);

}
