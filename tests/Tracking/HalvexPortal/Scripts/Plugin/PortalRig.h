#pragma once

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"
#include "Tracking/HalvexPortal/Scripts/Tracking/HalvexPortalUpdatePlayerFromTracking.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <string>

namespace PortalTesting {

inline Orvalis::ChannelParams Channel(const char* wall, float x, float w, float y, float h)
{
    Orvalis::ChannelParams c;
    c.name = "C";
    c.screenName = wall;
    c.viewportX = x;
    c.viewportW = w;
    c.viewportY = y;
    c.viewportH = h;
    return c;
}

// A portal root as the set-up leaves it: its configuration (kept from
// starting, so nothing is read from files; tests fill its walls and
// channels), a player update and, after Init, the renderer.
struct PortalRig {
    explicit PortalRig(engine::World& world, const std::string& name = "Portal")
        : root(world.CreateObject(name))
        , head(world.CreateObject(name + "-Head"))
        , config(root.AddComponent<Orvalis::HalvexPortalConfig>())
        , playerUpdate(root.AddComponent<Orvalis::HalvexPortalUpdatePlayerFromTracking>())
    {
        config.SetEnabled(false);
        // A 1.7 m wide screen centred on x = 0, one channel on all of it.
        config.wallsParams = { { 0, "W", -0.85f, 0.8f, 0, 0.85f, 0.8f, 0, -0.85f, 1.8f, 0 } };
        config.channelsParams = { Channel("W", 0.0f, 1.0f, 0.0f, 1.0f) };
    }

    Orvalis::HalvexPortalPlugin& Init(engine::Camera* templateCamera = nullptr)
    {
        plugin = &root.AddComponent<Orvalis::HalvexPortalPlugin>();
        plugin->InitPortal(templateCamera, &root, &head, &config, nullptr);
        return *plugin;
    }

    engine::SceneObject& root;
    engine::SceneObject& head;
    Orvalis::HalvexPortalConfig& config;
    Orvalis::HalvexPortalUpdatePlayerFromTracking& playerUpdate;
    Orvalis::HalvexPortalPlugin* plugin { nullptr };
};

}
