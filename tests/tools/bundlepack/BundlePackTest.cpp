/*
 * Checks the sample content that the build left on disk: each car's model bundle against its
 * generated model, and its texture bundle against the images in that model. File paths are put
 * together from the carId values in cars.json, so that list has to load first. Model bundles pass
 * through the scrambler before they are unzipped, while texture bundles are unzipped directly.
 */
#include "../SampleContent.h"
#include "common/BundleScrambler.h"
#include "common/ModelInspector.h"
#include "common/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tools::BundleScrambler;
using tools::ZipWriter;

// Width of a PNG, read from its IHDR chunk.
std::uint32_t PngWidth(const std::vector<std::uint8_t>& png)
{
    // The first 24 bytes hold the 8-byte signature, the chunk's length and type, and the width and
    // height. Shorter or other data gives 0, which fails the later check for a greater width.
    if (png.size() < 24 || png[1] != 'P' || png[2] != 'N' || png[3] != 'G')
        return 0;
    // PNG stores numbers with the highest byte first: bytes 00 00 04 00 give 4 << 8 = 1024. The
    // casts come before the shifts so that a high top byte is not shifted into the sign of an int.
    return (std::uint32_t(png[16]) << 24) | (std::uint32_t(png[17]) << 16) | (std::uint32_t(png[18]) << 8) | png[19];
}

class BundlePack : public testing::Test {
protected:
    void SetUp() override
    {
        // The list is empty when the content is absent. The fatal check below then keeps the test
        // body from running, where a loop over no cars would pass.
        cars = sample::Cars();
        ASSERT_GE(cars.size(), 4u) << "the build generated cars.json with the sample cars";
    }
    std::vector<nlohmann::json> cars;
};

TEST_F(BundlePack, ModelBundleUnscramblesIntoAZipHoldingTheCarModel)
{
    for (const auto& car : cars) {
        const std::string id = car["carId"];
        SCOPED_TRACE(id);
        const auto stored = sample::ReadBytes(sample::CarsDir() + "/" + id);
        ASSERT_FALSE(stored.empty()) << "the model bundle exists under cars/<carId>";
        EXPECT_FALSE(ZipWriter::Read(stored).has_value()) << "the stored bundle is scrambled, not a plain zip";

        // XOR with the same phrase undoes itself, so the call that scrambles a bundle also
        // restores it.
        const auto plain = BundleScrambler::Scramble(stored, VORDI_BUNDLE_PASSPHRASE);
        const auto entries = ZipWriter::Read(plain);
        ASSERT_TRUE(entries.has_value()) << "unscrambled with the build's pass phrase it is a valid zip";
        ASSERT_EQ(entries->size(), 1u) << "the bundle holds the model only";
        EXPECT_EQ((*entries)[0].name, id + ".glb") << "the model asset is named after the car id";
        EXPECT_EQ((*entries)[0].data, sample::ReadBytes(sample::ModelsDir() + "/" + id + ".glb"))
            << "the bundled model is the generated one";
        std::string error;
        EXPECT_TRUE(tools::ModelInspector::LoadGlb((*entries)[0].data, &error).has_value()) << "the bundled model parses: " << error;
    }
}

TEST_F(BundlePack, WrongPassPhraseDoesNotOpenTheBundle)
{
    const std::string id = cars.front()["carId"];
    const auto stored = sample::ReadBytes(sample::CarsDir() + "/" + id);
    std::string wrong = VORDI_BUNDLE_PASSPHRASE;
    // Flips the lowest bit of the first character and keeps the length, so only byte 0 and the
    // bytes at multiples of the phrase length come out different.
    wrong[0] = static_cast<char>(wrong[0] ^ 1);
    EXPECT_FALSE(ZipWriter::Read(BundleScrambler::Scramble(stored, wrong)).has_value())
        << "a different pass phrase does not yield a readable archive";
}

TEST_F(BundlePack, TextureBundleIsAPlainZipOfHeavierTexturesOfTheModel)
{
    for (const auto& car : cars) {
        const std::string id = car["carId"];
        SCOPED_TRACE(id);
        const auto entries = ZipWriter::Read(sample::ReadBytes(sample::CarsDir() + "/" + id + "_textures"));
        ASSERT_TRUE(entries.has_value()) << "the texture bundle is a plain zip";
        std::string error;
        const auto model = tools::ModelInspector::LoadGlb(sample::ModelsDir() + "/" + id + ".glb", &error);
        ASSERT_TRUE(model.has_value()) << error;
        const auto names = car["textures"].get<std::vector<std::string>>();
        ASSERT_FALSE(names.empty()) << "cars.json lists the streamed textures";
        for (const auto& name : names) {
            // Entries in the bundle carry the .png ending, while the image names in the model and
            // in cars.json do not.
            const auto entry = std::find_if(entries->begin(), entries->end(), [&](const auto& e) { return e.name == name + ".png"; });
            ASSERT_NE(entry, entries->end()) << name << ".png is in the texture bundle";
            const auto image = std::find_if(model->images.begin(), model->images.end(), [&](const auto& i) { return i.name == name; });
            ASSERT_NE(image, model->images.end()) << "the model ships a light " << name;
            // Streaming tells light from heavy by width alone.
            EXPECT_GT(PngWidth(entry->data), static_cast<std::uint32_t>(image->width)) << name << " in the bundle is wider than the light one";
        }
    }
}

}
