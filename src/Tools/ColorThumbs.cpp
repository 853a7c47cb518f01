/*
 * Turns the author's flag into a routine that walks the dictionary's paints one after the other:
 * it paints the car, waits a second, shoots and writes. The running count goes up when the routine
 * begins and down at its single exit, which the early breaks reach too.
 */
#include "Tools/ColorThumbs.h"

#include "Tools/AuthoringFiles.h"
#include "Tools/CameraShot.h"
#include "Vehicles/Car.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

void ColorThumbs::Start()
{
    if (!colorsDico) {
        colorsDico = ColorsDictionnary::instance();
    }
}

void ColorThumbs::Update()
{
    if (doScreenshots) {
        doScreenshots = false;
        (void)StartRoutine(ThumbsRoutine());
    }
}

std::optional<std::filesystem::path> ColorThumbs::SwatchPath(const std::string& key) const
{
    return AuthoringFiles::PathUnder(GetWorld().DataFolder(), { "Vordi", "Textures", "UI", "ThumbsColors" }, AuthoringFiles::SafePart(key) + ".png");
}

engine::Routine ColorThumbs::ThumbsRoutine()
{
    ++running_;
    // The keys are copied because the loop suspends for many frames, and a change to the
    // dictionary meanwhile would invalidate an iterator into it.
    std::vector<std::string> keys;
    if (colorsDico) {
        for (const auto& [key, paint] : colorsDico->colors) {
            keys.push_back(key);
        }
    }
    for (const auto& key : keys) {
        if (!car || !mainCamera) {
            engine::Log::Error("ColorThumbs: no car or no camera");
            break;
        }
        car->SetColor(key, "");
        co_await engine::Seconds { 1.0f };
        if (!mainCamera) {
            break;
        }
        auto shot = co_await CameraShot::Shoot(*mainCamera, resWidth, resHeight, isTransparent);
        auto path = SwatchPath(key);
        // A failed shot or refused path costs only this swatch.
        if (shot && path && AuthoringFiles::WritePicture(*shot, *path, "ColorThumbs")) {
            engine::Log::Info("Took screenshot to: " + path->string());
        }
    }
    --running_;
}
