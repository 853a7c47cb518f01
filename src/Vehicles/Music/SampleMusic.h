#pragma once

#include "Vehicles/Music/Music.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The music that ships inside the app: pieces composed and encoded as OGG
// Vorbis at build time (tools/musicgen), compiled in as bytes, and the
// showroom's table of which sample car plays which piece.
class SampleMusic {
public:
    // One encoded layer of a piece, as the build wrote it.
    struct Layer {
        const char* piece;
        const char* track;
        bool intensity;
        float volume;
        const unsigned char* bytes;
        std::size_t size;
    };
    static const Layer Layers[];
    static const std::size_t LayerCount;

    // Every piece with its layers decoded for a mixer at `sampleRate`, in
    // the order the build wrote them. A layer that does not decode is
    // logged and left out of its piece.
    static std::vector<Music> Pieces(int sampleRate);
    // The piece of each sample car, by car id without its "_dad" suffix.
    static std::map<std::string, std::string> CarTable();
};
