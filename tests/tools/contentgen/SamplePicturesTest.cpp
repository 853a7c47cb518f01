// The pictures under images/ that the sample catalogue and paints make the
// showroom ask for: each one is there, decodes, and shows what it should.

#include "AppManagement/Utils/StringHelper.h"
#include "Vehicles/Content/CountryArray.h"

#include "engine/image/ImageCodec.h"

#include "../SampleContent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

using namespace engine;

namespace {

std::string SampleDir() { return sample::BinaryDir() + "/content/sample"; }

std::string ReadText(const std::string& name)
{
    std::ifstream in(SampleDir() + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<Image> LoadPicture(const std::string& id)
{
    return ImageCodec::Load(SampleDir() + "/images/" + id + ".png");
}

struct Rgb {
    double r { 0 }, g { 0 }, b { 0 };
};

Rgb Mean(const Image& image)
{
    Rgb sum;
    const size_t n = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < n; ++i) {
        sum.r += image.pixels[i * 4];
        sum.g += image.pixels[i * 4 + 1];
        sum.b += image.pixels[i * 4 + 2];
    }
    return { sum.r / n / 255.0, sum.g / n / 255.0, sum.b / n / 255.0 };
}

// The share of pixels within `tolerance` (per channel, 0..255) of a colour's hue family:
// close to the colour once both are brought to the same brightness.
double ShareNear(const Image& image, Rgb colour, double tolerance)
{
    const double level = std::max({ colour.r, colour.g, colour.b, 1e-3 });
    size_t near = 0;
    const size_t n = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < n; ++i) {
        const double r = image.pixels[i * 4], g = image.pixels[i * 4 + 1], b = image.pixels[i * 4 + 2];
        const double pixelLevel = std::max({ r, g, b, 1.0 }) / 255.0;
        const double k = pixelLevel / level;
        if (std::abs(r - colour.r * k * 255) < tolerance && std::abs(g - colour.g * k * 255) < tolerance
            && std::abs(b - colour.b * k * 255) < tolerance) {
            ++near;
        }
    }
    return static_cast<double>(near) / static_cast<double>(n);
}

// Paint key to its base colour, from colors.json.
std::map<std::string, Rgb> BaseColours()
{
    std::map<std::string, Rgb> out;
    const auto doc = nlohmann::json::parse(ReadText("colors.json"), nullptr, false);
    if (doc.is_discarded() || !doc.contains("_keys") || !doc.contains("_values")) {
        return out;
    }
    for (size_t i = 0; i < doc["_keys"].size() && i < doc["_values"].size(); ++i) {
        const auto& c = doc["_values"][i]["baseColor"];
        out[doc["_keys"][i]] = { c["r"].get<double>(), c["g"].get<double>(), c["b"].get<double>() };
    }
    return out;
}

}

TEST(SamplePicturesTest, EveryPictureTheCatalogueImpliesIsThereAndDecodes)
{
    const auto catalogue = CountryArray::Read(ReadText("countriesv4.json"));
    ASSERT_TRUE(catalogue.has_value()) << "the catalogue reader accepts countriesv4.json";
    std::set<std::string> ids;
    for (const auto& country : catalogue->countries) {
        for (const auto& car : country.cars) {
            ids.insert(car.carId); // the card's picture
            // The version pictures: the definition's labels, or the definition as the one label.
            std::vector<std::string> labels;
            std::stringstream parts(car.definition);
            for (std::string part; std::getline(parts, part, ';');) {
                if (!part.empty()) {
                    labels.push_back(part);
                }
            }
            for (const auto& label : labels) {
                std::string cleaned = Utils::StringHelper::CleanString(label);
                for (auto& ch : cleaned) {
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                }
                ids.insert(car.carId + "_" + cleaned);
            }
            for (const auto& entry : car.colors) {
                const auto slash = entry.find('/');
                ids.insert(entry.substr(0, slash));
                if (slash != std::string::npos) {
                    ids.insert(entry.substr(slash + 1));
                }
            }
        }
    }
    for (const auto& [key, colour] : BaseColours()) {
        ids.insert(key); // the paint dictionary asks for every paint's swatch
    }
    ASSERT_GT(ids.size(), 4u) << "the catalogue names pictures";
    for (const auto& id : ids) {
        const auto image = LoadPicture(id);
        ASSERT_TRUE(image.has_value()) << "images/" << id << ".png exists and decodes";
        EXPECT_FALSE(image->IsEmpty()) << id << " has pixels";
    }
}

TEST(SamplePicturesTest, SwatchesShowTheirPaint)
{
    const auto colours = BaseColours();
    ASSERT_FALSE(colours.empty()) << "colors.json lists paints";
    for (const auto& [key, base] : colours) {
        const auto image = LoadPicture(key);
        ASSERT_TRUE(image.has_value()) << key << " has a swatch";
        EXPECT_EQ(image->width, image->height) << key << ": a swatch is square";
        const Rgb mean = Mean(*image);
        // Shading lifts and sinks the colour, but on average it stays the paint's.
        EXPECT_NEAR(mean.r, base.r, 0.12) << key << ": red of the swatch";
        EXPECT_NEAR(mean.g, base.g, 0.12) << key << ": green of the swatch";
        EXPECT_NEAR(mean.b, base.b, 0.12) << key << ": blue of the swatch";
    }
}

TEST(SamplePicturesTest, CarPicturesShowTheCarInItsDefaultPaint)
{
    const auto colours = BaseColours();
    const auto cars = sample::Cars();
    ASSERT_EQ(cars.size(), 4u) << "the four sample cars";
    for (const auto& car : cars) {
        const std::string id = car.value("carId", "");
        const auto image = LoadPicture(id);
        ASSERT_TRUE(image.has_value()) << id << " has a picture";
        EXPECT_GT(image->width, image->height) << id << ": a landscape card picture";
        const auto paint = colours.find(car.value("defaultColor", ""));
        ASSERT_NE(paint, colours.end()) << id << ": its model's default paint is in colors.json";
        const Rgb c = paint->second;
        if (std::max({ c.r, c.g, c.b }) - std::min({ c.r, c.g, c.b }) < 0.15) {
            continue; // a grey paint cannot be told from the grey studio by hue
        }
        // Lit or in shade, the body keeps the paint's hue over a good part of a framed car.
        EXPECT_GT(ShareNear(*image, paint->second, 24.0), 0.05) << id << ": the body shows in " << paint->first;
    }
}
