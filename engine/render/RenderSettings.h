#pragma once

#include "engine/render/Color.h"

namespace engine {

class World;

enum class AmbientMode { Flat, Trilight };

// The procedural sky that the Skybox clear draws and that shiny surfaces
// reflect: a vertical gradient from ground through horizon to zenith, with
// soft studio light panels overhead that make the clear coat read.
struct Environment {
    Color zenithColor { 0.55f, 0.62f, 0.72f, 1.0f };
    Color horizonColor { 0.86f, 0.88f, 0.90f, 1.0f };
    Color groundColor { 0.28f, 0.28f, 0.29f, 1.0f };
    float exposure { 1.0f };
    // Brightness of the overhead light panels seen in reflections (0 none).
    float studioPanels { 1.0f };
};

// Scene-wide lighting of one world: ambient light, reflection strength and
// the environment. Reached with RenderSettings::Of(world).
class RenderSettings {
public:
    static RenderSettings& Of(World& world);

    // Ambient light. Flat uses ambientSkyColor everywhere (ambientLight is
    // the same field); Trilight blends ground, equator and sky by the
    // normal's height.
    AmbientMode ambientMode { AmbientMode::Trilight };
    Color ambientSkyColor { 0.54f, 0.58f, 0.66f, 1.0f };
    Color ambientEquatorColor { 0.45f, 0.45f, 0.45f, 1.0f };
    Color ambientGroundColor { 0.22f, 0.21f, 0.20f, 1.0f };
    float ambientIntensity { 1.0f };
    Color AmbientLight() const { return ambientSkyColor; }
    void SetAmbientLight(Color c) { ambientSkyColor = c; }

    // Strength of environment reflections, 0..1.
    float reflectionIntensity { 1.0f };
    Environment environment;
    // Image lighting: a studio room with soft boxes, made from the
    // environment's colours and baked once, lights the lit shaders for
    // reflections and ambient light in place of the gradient sky and the
    // ambient colours. The sky clear still draws the gradient.
    bool imageLighting { false };
    // Scales the linear colour before the tone curve.
    float exposure { 1.0f };

    // Asks the platform to refresh environment lighting. Our lighting reads
    // the settings every frame, so there is nothing to rebuild; counted for tests.
    void DynamicGIUpdateEnvironment() { ++environmentUpdates; }
    int environmentUpdates { 0 };
};

}
