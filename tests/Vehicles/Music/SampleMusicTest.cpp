/*
 * Checks the music content that ships with the app, not its playback. Both tests load the pieces
 * through SampleMusic::Pieces: one measures the decoded layers, the other compares the piece names
 * with those in the car table.
 */
#include "Vehicles/Music/SampleMusic.h"

#include "engine/media/AudioClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 48000;

// Largest distance from zero, so negative swings count as well. A clip without samples gives 0 and
// fails the audibility check.
float Peak(const engine::AudioClip& clip)
{
    float peak = 0.0f;
    for (float s : clip.samples()) {
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

}

// Every layer the build encoded decodes into a two-bar loop that is heard
// and does not clip, and each piece has the layers the intensities bring in.
TEST(SampleMusic, EveryPieceDecodesIntoAudibleTwoBarLayers)
{
    const std::vector<Music> pieces = SampleMusic::Pieces(Rate);
    ASSERT_GE(pieces.size(), 2u) << "the app ships more than one piece";
    for (const Music& piece : pieces) {
        EXPECT_EQ(piece.mainTracks.size(), 2u) << piece.name << " has its pad and bass always on";
        EXPECT_EQ(piece.intensityTracks.size(), 3u) << piece.name << " has a layer for each of the three intensities";
        for (const auto* tracks : { &piece.mainTracks, &piece.intensityTracks }) {
            for (const AudioTrack& track : *tracks) {
                // Stops the test here, as the next line dereferences the clip.
                ASSERT_TRUE(track.music) << piece.name << "'s layer decodes";
                const auto& clip = *track.music;
                EXPECT_EQ(clip.sampleRate(), Rate) << clip.name() << " is converted to the mixer's rate";
                // Two bars of four beats are 8 beats, and at 120 a minute each takes 0.5 s: 8 *
                // 0.5 = 4 s.
                EXPECT_NEAR(clip.length(), 4.0f, 0.01f) << clip.name() << " lasts two bars at 120 beats a minute, so it loops on the beat";
                const float peak = Peak(clip);
                EXPECT_GT(peak, 0.05f) << clip.name() << " is heard";
                EXPECT_LE(peak, 1.0f) << clip.name() << " does not clip";
                EXPECT_GT(track.volume, 0.0f) << clip.name() << " has a volume";
            }
        }
    }
}

// The table refers to pieces by name string alone, so the compiler would not notice a renamed
// piece.
TEST(SampleMusic, TheCarTableNamesOnlyPiecesThatShip)
{
    const std::vector<Music> pieces = SampleMusic::Pieces(Rate);
    const auto table = SampleMusic::CarTable();
    ASSERT_FALSE(table.empty()) << "the sample cars have music";
    for (const auto& [car, name] : table) {
        EXPECT_EQ(car.find("_dad"), std::string::npos) << car << " is keyed without its _dad suffix, as the manager looks it up";
        EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), [&](const Music& m) { return m.name == name; }))
            << car << "'s piece " << name << " ships with the app";
    }
}
