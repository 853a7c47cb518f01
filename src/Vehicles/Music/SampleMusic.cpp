/*
 * Builds the app's pieces by grouping a flat table of encoded layers under their piece names, and
 * supplies the table that maps car ids to those names.
 */
#include "Vehicles/Music/SampleMusic.h"

#include "engine/core/Log.h"
#include "engine/media/AudioClip.h"

#include <algorithm>
#include <span>

std::vector<Music> SampleMusic::Pieces(int sampleRate)
{
    std::vector<Music> pieces;
    for (std::size_t i = 0; i < LayerCount; ++i) {
        const Layer& layer = Layers[i];
        auto piece = std::find_if(pieces.begin(), pieces.end(), [&](const Music& m) { return m.name == layer.piece; });
        if (piece == pieces.end()) {
            // The piece is added before its layer is decoded, so one whose layers all fail is
            // still returned, with no tracks.
            piece = pieces.insert(pieces.end(), Music { layer.piece, {}, {} });
        }
        const std::string name = std::string(layer.piece) + "_" + layer.track;
        std::string error;
        auto clip = engine::AudioClip::Decode(name, std::span<const uint8_t>(layer.bytes, layer.size), sampleRate, &error);
        if (!clip) {
            engine::Log::Error("[SampleMusic] " + name + " does not decode: " + error);
            continue;
        }
        (layer.intensity ? piece->intensityTracks : piece->mainTracks).push_back({ std::move(clip), layer.volume });
    }
    return pieces;
}

std::map<std::string, std::string> SampleMusic::CarTable()
{
    return {
        { "Vordi_Pico_2025", "Horizon" },
        { "Vordi_Aster_2025", "Dunes" },
        { "Vordi_Terran_2025", "Dunes" },
        { "Vordi_Vela_Estate_2025", "Horizon" },
    };
}
