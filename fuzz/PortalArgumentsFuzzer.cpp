// The portal renderer's reading of the command line ("portal-rotation N",
// "portal-display N"): one argument a line, then the renderer's set-up.
#include "FuzzWorld.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"

#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/platform/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::World& world = fuzz::World();
    // The assignment replaces the previous input's arguments. The text "portal-display\n2" becomes
    // two of them, "portal-display" and "2".
    engine::CommandLine::Of(world).arguments = engine::StringUtil::Split(fuzz::Text(data, size), "\n");
    auto& root = world.CreateObject("Portal");
    auto& config = root.AddComponent<Orvalis::HalvexPortalConfig>();
    config.SetEnabled(false); // reads no files
    config.wallsParams = { { 0, "W", -1, 0, 0, 1, 0, 0, -1, 1, 0 } };
    // The one channel names the same "W" as the wall above, so the two must be changed together.
    config.channelsParams.emplace_back();
    config.channelsParams.back().screenName = "W";
    config.channelsParams.back().viewportW = 1.0f;
    config.channelsParams.back().viewportH = 1.0f;
    root.AddComponent<Orvalis::HalvexPortalPlugin>().InitPortal(nullptr, &root, nullptr, &config, nullptr);
    world.Destroy(root);
    world.ProcessDestroyQueue();
    // This state is reached through the world, which outlives root, so destroying root is not
    // relied on to clear it; the next input starts from default values.
    Orvalis::HalvexPortalPlugin::SharedOf(world) = {};
    return 0;
}
