/*
 * Builds and drives a head-tracked multi-screen view. InitPortal merges the command line with the
 * configuration, creates the cyclop and its eye cameras, and ends in UpdateCameras, which gives
 * each eye its wall corners, viewport and display. From then on LateUpdate moves the cyclop with
 * the head, while the eye components compute their own matrices from the corners and the pose. The
 * order of renderComponents ties eyes to channels, so creation and placement have to agree on it.
 * Start display and rotation offset live in a per-world Shared that the eye components also read.
 */
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPrepareCamera.h"

#include "BootOrganizer/Voxel/LogFormat.h" // numbers as the log prints them

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/AppQuit.h"
#include "engine/platform/CommandLine.h"
#include "engine/core/DisplayOutputs.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace Orvalis {

using engine::Vec3;

namespace {

void Info(const std::string& line) { engine::Log::Info("[HalvexPortalPlugin] : " + line); }

std::string Text(float v) { return Packing::Voxel::LogFormat::Text(v); }
std::string Text(int v) { return std::to_string(v); }
// Without this overload a bool would promote to int and be logged as 1 or 0.
std::string Text(bool v) { return v ? "True" : "False"; }

// Accepts a string only if the number uses all of it: "90" and "-90" pass, while "90.5", "90deg",
// "+90", an empty string and a value too large for int give nullopt.
std::optional<int> WholeNumber(const std::string& s)
{
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character it can't use without reporting an error, so the end
    // position has to be checked as well as the error code.
    if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return value;
}

Vec3 Corner(float x, float y, float z) { return { x, y, z }; }

}

// The eye components read the rotation offset from this same instance when they choose the
// direction of the split-screen strips.
HalvexPortalPlugin::Shared& HalvexPortalPlugin::SharedOf(engine::World& world) { return world.Service<Shared>(); }

// The steps depend on each other: arguments, then configuration for what they left open, then
// UpdateConfig to load channels and walls, then the cyclop, then the eyes, then their placement.
// Without an origin or a configuration UpdateConfig loads no channels, so no eyes come from it.
void HalvexPortalPlugin::InitPortal(engine::Camera* newDebugCamera, engine::SceneObject* origin, engine::SceneObject* head,
    HalvexPortalConfig* portalConfig, engine::Camera* controlContentsCamera)
{
    auto& shared = SharedOf(GetWorld());

    // Pass 1: the command line wins over the configuration.
    bool rotationGiven = false;
    // Flags record that a value was given, because 0 is a valid value for both settings and can't
    // stand for "not given".
    bool displayGiven = false;
    const auto& args = engine::CommandLine::Of(GetWorld()).arguments;
    // When a keyword is repeated with a valid number, the later one wins.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = engine::StringUtil::ToLowerAscii(args[i]);
        // A substring match in lower case, so leading dashes and capitals don't matter. An
        // argument holding both keywords counts as the rotation.
        bool rotation = arg.find("portal-rotation") != std::string::npos;
        bool display = !rotation && arg.find("portal-display") != std::string::npos;
        if (!rotation && !display) {
            continue;
        }
        // The value is the argument after the keyword; a keyword at the very end has none and is
        // skipped like one with a malformed number.
        std::optional<int> value = i + 1 < args.size() ? WholeNumber(args[i + 1]) : std::nullopt;
        if (!value) {
            continue; // a keyword without a whole number is ignored
        }
        if (rotation) {
            displayRotationOffset = static_cast<float>(*value);
            shared.defaultCyclopRotationOffset = Vec3(0.0f, 0.0f, displayRotationOffset);
            rotationGiven = true;
        } else {
            shared.portalCameraStartDisplay = *value;
            displayGiven = true;
        }
        ++i;
    }

    renderComponents.clear();
    bool stereo = newDebugCamera && newDebugCamera->StereoEnabled();
    Info(stereo ? "Stereoscopic mode available" : "Stereoscopic mode not available");
    debugCamera = newDebugCamera;
    // The origin and the configuration have to be stored before UpdateConfig runs, since it
    // returns early when either is missing.
    PortalOrigin = origin;
    config = portalConfig;
    headObject = head;
    PortalControlContentsCamera = controlContentsCamera;
    isSplitScreen = false;

    auto& displays = engine::DisplayOutputs::Of(GetWorld());
    displays.neverSleep = true;
    GetWorld().GetTime().targetFrameRate = 60;

    // With "portal-rotation 90" alone on the command line, the rotation stays 90 and the start
    // display still comes from the configuration.
    if (portalConfig) {
        if (!displayGiven) {
            shared.portalCameraStartDisplay = portalConfig->StartDisplay();
        }
        if (!rotationGiven) {
            displayRotationOffset = portalConfig->DisplayRotationOffset();
            shared.defaultCyclopRotationOffset = Vec3(0.0f, 0.0f, displayRotationOffset);
        }
    }
    // Runs after the merge above because it logs the final start display and rotation, and before
    // the eyes are made because it fills channelsParams and the side-by-side and anaglyph flags.
    UpdateConfig();
    if (!isSideBySide) {
        Info("VR mode activation already done by the engine");
    }

    // Pass 2: the cyclop under the portal root, and two eyes per channel under it.
    cyclopName = "HALVEX-Cyclop-" + std::to_string(shared.idCyclop++);
    // The counter in the name keeps cyclops of one world apart, which matters because LateUpdate
    // may look the object up by name.
    engine::SceneObject& cyclop = origin ? origin->CreateChild(cyclopName) : GetWorld().CreateObject(cyclopName);
    cyclop.GetTransform().SetLocalRotation(engine::Math::Identity());
    // CreateEyeCamera dereferences this reference, so it is set before the loop.
    CyclopObject = &cyclop;
    // Left before right in each pass: channel n lands in slots 2n and 2n + 1, where UpdateCameras
    // looks for it.
    for (size_t n = 0; n < channelsParams.size(); ++n) {
        CyclopLeftEyeObject = &CreateEyeCamera(std::to_string(n) + "-L").Owner();
        auto& right = CreateEyeCamera(std::to_string(n) + "-R");
        CyclopRightEyeObject = &right.Owner();
        if (auto* camera = right.GetComponent<engine::Camera>()) {
            // With neither side-by-side nor anaglyph output the right camera is switched off, but
            // it keeps its slot so that the numbering holds.
            camera->SetEnabled(isSideBySide || isAnaglyph);
        }
    }
    // A copy: later changes to the shared offset don't reach this plugin's eyes, which turn the
    // view by the value stored here.
    cyclopObjectRotationOffset = shared.defaultCyclopRotationOffset;

    // The cursor stays visible only for a configuration that says it runs in the editor; with no
    // configuration it is hidden.
    if (!portalConfig || !portalConfig->isEditor) {
        displays.cursorVisible = false;
    }
    // Done after the eyes have copied its settings; left on, the template would render beside
    // them.
    if (newDebugCamera) {
        newDebugCamera->SetEnabled(false);
    }
    UpdateCameras();
}

// Needs CyclopObject to be set, and appends to renderComponents, so the order of calls decides the
// slots. Without a template camera the eye keeps a new camera's own settings.
HalvexPortalPrepareCamera& HalvexPortalPlugin::CreateEyeCamera(const std::string& name)
{
    engine::SceneObject& eye = CyclopObject->CreateChild(name);
    auto& camera = eye.AddComponent<engine::Camera>();
    if (engine::Camera* from = debugCamera.Get()) {
        eye.SetLayer(from->Owner().Layer());
        eye.SetTag(from->Owner().Tag());
        camera.CopySettingsFrom(*from);
    }
    // The eye component finds the camera on its own object when it starts, so both belong on the
    // same object.
    auto& component = eye.AddComponent<HalvexPortalPrepareCamera>();
    renderComponents.emplace_back(&component);
    return component;
}

// Changes stored values only. The eye cameras take them over at the next UpdateCameras, and eyes
// are created only in InitPortal, so a longer channel list loaded later doesn't add any.
void HalvexPortalPlugin::UpdateConfig()
{
    HalvexPortalConfig* c = config.Get();
    if (!c || !PortalOrigin) {
        return;
    }
    Info("Init Portal");
    PortalScreenWidth = c->getScreenResolutionX();
    PortalScreenHeight = c->getScreenResolutionY();
    channelsParams = c->getChannels();
    wallsParams = c->getWalls();
    NearPlane = c->getNearPlane();
    FarPlane = c->getFarPlane();
    interocularDistance = c->getInterOcularDistance();
    ControlScreenWidth = c->getControlScreenResolutionX();
    ControlScreenHeight = c->getControlScreenResolutionY();
    PortalWindowX = c->getPortalWindowX();
    PortalWindowY = c->getPortalWindowY();
    PortalWindowSizeX = c->getPortalWindowWidth();
    PortalWindowSizeY = c->getPortalWindowHeight();
    ControlWindowX = c->getControlWindowX();
    ControlWindowY = c->getControlWindowY();
    ControlWindowSizeX = c->getControlWindowSizeX();
    ControlWindowSizeY = c->getControlWindowSizeY();
    ConvergenceFix = c->getConvergenceFix();
    isSideBySide = c->IsSideBySide();
    isAnaglyph = c->IsAnaglyph();
    useIndividualDisplays = c->UseIndividualDisplays();

    const std::pair<const char*, std::string> lines[] = {
        { "Portal Texture Width :", Text(PortalScreenWidth) },
        { "Portal Texture Height :", Text(PortalScreenHeight) },
        { "Portal Win Pos X :", Text(PortalWindowX) },
        { "Portal Win Pos Y :", Text(PortalWindowY) },
        { "Portal Win Size X :", Text(PortalWindowSizeX) },
        { "Portal Win Size Y :", Text(PortalWindowSizeY) },
        { "NearPlane :", Text(NearPlane) },
        { "FarPlane :", Text(FarPlane) },
        { "InterocularDistance :", Text(interocularDistance) },
        { "Control Texture Width :", Text(ControlScreenWidth) },
        { "Control Texture Height :", Text(ControlScreenHeight) },
        { "Control Win Pos X :", Text(ControlWindowX) },
        { "Control Win Pos Y :", Text(ControlWindowY) },
        { "Control Win Size X :", Text(ControlWindowSizeX) },
        { "Control Win Size Y :", Text(ControlWindowSizeY) },
        { "ConvergenceFix :", Text(ConvergenceFix) },
        { "IsSideBySide :", Text(isSideBySide) },
        { "IsAnaglyph :", Text(isAnaglyph) },
        { "UseIndividualDisplays :", Text(useIndividualDisplays) },
        { "StartDisplay :", Text(SharedOf(GetWorld()).portalCameraStartDisplay) },
        { "DisplayRotationOffset : ", Text(displayRotationOffset) },
    };
    for (const auto& [label, value] : lines) {
        Info(label + value);
    }
}

// For each channel, cuts its rectangle out of the named wall, shifts the portal, then configures
// the left and right eye with the same corners but different offsets and viewports.
void HalvexPortalPlugin::UpdateCameras()
{
    const int startDisplay = SharedOf(GetWorld()).portalCameraStartDisplay;
    // The second condition stops at the last complete pair of eyes, in case there are more
    // channels than pairs.
    for (size_t n = 0; n < channelsParams.size() && 2 * n + 1 < renderComponents.size(); ++n) {
        const ChannelParams& channel = channelsParams[n];
        // A channel whose wall is missing gets an all-zero rectangle.
        Data::Wall wall;
        auto found = std::find_if(wallsParams.begin(), wallsParams.end(), [&](const Data::Wall& w) { return w.name == channel.screenName; });
        if (found != wallsParams.end()) {
            wall = *found;
        }
        // Signed extents, taken along x from A to B and along y from A to C, so A is the corner
        // the viewport fractions count from.
        const float w = wall.Bx - wall.Ax;
        const float h = wall.Cy - wall.Ay;
        const float vx = channel.viewportX, vw = channel.viewportW, vy = channel.viewportY, vh = channel.viewportH;
        // The channel's part of the wall: x and y interpolated, z as the wall's corners have it.
        const Vec3 a = Corner(wall.Ax + w * vx, wall.Ay + h * vy, wall.Az);
        // For a wall with A (-2, 0, 3), B (2, 0, 3), C (-2, 2, 3) and a viewport of x 0.5, y 0,
        // width 0.5, height 1, w is 4 and h is 2, giving a (0, 0, 3), b (2, 0, 3) and c (0, 2, 3):
        // the right half.
        const Vec3 b = Corner(wall.Ax + w * (vx + vw), wall.By + h * vy, wall.Bz);
        const Vec3 c = Corner(wall.Cx + w * vx, wall.Ay + h * (vy + vh), wall.Cz);

        // In the example above the middle is (0 + 2) / 2 = 1, so the portal's local x becomes -1.
        SetWallShiftToPortal((a.x + b.x) / 2.0f);

        struct Eye {
            size_t slot;
            engine::StereoTargetEyeMask target;
            float side;
            engine::ViewportRect sideBySide;
            const char* logName;
        };
        // Side by side, each eye's viewport is squeezed into its half of the output. A channel
        // with x 0.5 and width 0.5 gives the left eye 0.25 to 0.5 and the right eye 0.75 to 1.
        const Eye eyes[] = {
            { 2 * n, engine::StereoTargetEyeMask::Left, -1.0f, { vx / 2.0f, vy, vw / 2.0f, vh }, "LEFT" },
            { 2 * n + 1, engine::StereoTargetEyeMask::Right, 1.0f, { vx / 2.0f + 0.5f, vy, vw / 2.0f, vh }, "RIGHT" },
        };
        for (const Eye& e : eyes) {
            HalvexPortalPrepareCamera* eye = renderComponents[e.slot].Get();
            if (!eye) {
                continue;
            }
            engine::SceneObject& object = eye->Owner();
            engine::Camera* camera = object.GetComponent<engine::Camera>();
            // Parented first, because the local position set next is measured from the cyclop.
            if (CyclopObject) {
                object.SetParent(CyclopObject.Get(), false);
            }
            // With a distance of 0.065 the left eye sits at x -0.0325 and the right at 0.0325.
            object.GetTransform().SetLocalPosition({ e.side * interocularDistance / 2.0f, 0.0f, 0.0f });
            if (camera) {
                // Side by side, the viewport halves keep the eyes apart, so the camera's target
                // eye is left as it was.
                if (!isSideBySide) {
                    camera->stereoTargetEye = e.target;
                }
                camera->rect = isSideBySide ? e.sideBySide : engine::ViewportRect { vx, vy, vw, vh };
            }
            // The eye component copies these corners when it starts and returns to those copies
            // when split screen ends.
            eye->A = a;
            eye->B = b;
            eye->C = c;
            eye->PortalOrigin = PortalOrigin;
            eye->IOD = 0.0f;
            eye->CyclopObject = CyclopObject;
            eye->mobileRenderTarget = mobileRenderTarget;
            eye->NearPlane = NearPlane;
            eye->FarPlane = FarPlane;
            eye->swapEyeKeyCode = 1 + static_cast<int>(n);
            if (useIndividualDisplays) {
                // Both eyes of a channel share a display: with start display 1, channel 2 goes to
                // display 3. The component hands the number to its camera once, in Start, so it
                // has to be set before then.
                eye->forcePortalCameraDisplay = static_cast<int>(n) + startDisplay;
                engine::Log::Info(std::string("HalvexPortalPlugin : creating render camera for ") + e.logName
                    + " eye, display = " + std::to_string(eye->forcePortalCameraDisplay));
            }
            // The corners are in the portal's frame, so the normal is turned into world space
            // before it sets a world rotation. For the example wall it is (0, 0, 4), pointing away
            // from the viewer; only its direction matters.
            Vec3 normal = glm::cross(b - a, c - a);
            if (PortalOrigin) {
                normal = PortalOrigin->GetTransform().TransformDirection(normal);
            }
            // A missing wall has all corners at zero and so a zero normal, which gives no
            // direction to look in; the rotation is then left alone. The limit is the square of a
            // length of 1e-5.
            if (glm::dot(normal, normal) >= 9.9999994e-11f) {
                object.GetTransform().SetRotation(engine::Math::LookRotation(normal, engine::Math::Up));
            }
        }
    }
}

// Sets the local x outright instead of adding to it, so repeating a call with the same shift
// doesn't move the portal further. Local y and z are kept.
void HalvexPortalPlugin::SetWallShiftToPortal(float wallShift)
{
    engine::Log::Info("[HalvexPortalPlugin] : Setting wall shift to portal :" + Owner().Name() + " - " + Text(wallShift));
    engine::Transform& t = GetTransform();
    positionBeforeSplit = t.Position();
    Vec3 local = t.LocalPosition();
    local.x = -wallShift;
    t.SetLocalPosition(local);
}

void HalvexPortalPlugin::LateUpdate()
{
    // The following starts on the frame after the network component is found; until then neither
    // the cyclop nor the headset flags are updated.
    if (!PortalNetwork) {
        PortalNetwork = GetComponent<HalvexPortalNetwork>();
        return;
    }
    // An empty reference is looked up again by name; if that fails too, the cyclop isn't moved
    // this frame.
    if (!CyclopObject) {
        CyclopObject = GetWorld().FindObject(cyclopName);
    }
    if (!dontUpdateCyclop) {
        engine::SceneObject* head = headObject.Get();
        engine::SceneObject* cyclop = CyclopObject.Get();
        if (head && cyclop) {
            // World position and rotation are copied, so the head may sit anywhere in the scene
            // hierarchy.
            cyclop->GetTransform().SetPositionAndRotation(head->GetTransform().Position(), head->GetTransform().Rotation());
        } else if (!head) {
            engine::Log::Info("HalvexPortalPlugin : missing head object, add it in config script!");
        }
    }
    // Eyes that find the plugin through their origin also fetch this flag themselves; the push
    // here reaches those that have no origin.
    for (auto& eye : renderComponents) {
        if (eye) {
            eye->isHeadset = isHeadset;
        }
    }
}

void HalvexPortalPlugin::SetSplitScreenMode(int playerId, int playerNb)
{
    if (isSplitScreen) {
        return;
    }
    Info("Setting split screen mode for player (" + std::to_string(playerId) + ") for object " + Owner().Name());
    // The eyes go first because the offset below is read from the first eye's A and B, which this
    // call has just narrowed to the player's strip.
    for (auto& eye : renderComponents) {
        if (eye) {
            eye->SetSplitScreen(playerId, playerNb);
        }
    }
    Vec3 offset { 0.0f };
    if (!renderComponents.empty() && renderComponents.front()) {
        const HalvexPortalPrepareCamera& first = *renderComponents.front();
        offset.x = first.A.x + std::fabs(first.A.x + first.B.x) / 2.0f;
    }
    using Packing::Voxel::LogFormat::Fixed;
    engine::Log::Info("Splitscreen offset:(" + Fixed(offset.x, 2) + ", " + Fixed(offset.y, 2) + ", " + Fixed(offset.z, 2) + ")");
    engine::Transform& t = GetTransform();
    // Recorded again here because SetWallShiftToPortal stored the position from before its own
    // shift, and leaving split screen should keep that shift.
    positionBeforeSplit = t.Position();
    t.Translate(-offset);
    isSplitScreen = true;
}

void HalvexPortalPlugin::DisableSplitScreenMode()
{
    // Without a split in force the stored position is an older one, and restoring it would
    // displace the portal.
    if (!isSplitScreen) {
        return;
    }
    Info("Disabling split screen mode for object " + Owner().Name());
    for (auto& eye : renderComponents) {
        if (eye) {
            eye->DisableSplitScreen();
        }
    }
    // An absolute world position, so movements of the portal made during split screen are undone
    // too.
    GetTransform().SetPosition(positionBeforeSplit);
    isSplitScreen = false;
}

// Compares in upper case, so "OpenGL ES 3.2" matches through "OPENGL". A world without a renderer
// gives false.
bool HalvexPortalPlugin::isRendererOpenGL(engine::World& world)
{
    auto* renderer = engine::Renderer::Of(world);
    if (!renderer) {
        return false;
    }
    std::string version = renderer->DeviceVersion();
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char may hold.
    std::transform(version.begin(), version.end(), version.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return version.find("OPENGL") != std::string::npos;
}

void HalvexPortalPlugin::SetScreenPosition(int, int, bool) { }

engine::Routine HalvexPortalPlugin::LoadDevice(std::string)
{
    co_await engine::NextFrame {};
}

void HalvexPortalPlugin::OnEnable()
{
    if (auto* quit = GetWorld().GetService<engine::AppQuit>()) {
        quitConnection_ = quit->quitting.Add(this, [this] { OnApplicationQuit(); });
    }
}

// A disabled plugin no longer hears the quit event, so it doesn't end the process; OnEnable
// connects it again.
void HalvexPortalPlugin::OnDisable() { quitConnection_.Disconnect(); }

void HalvexPortalPlugin::OnApplicationQuit()
{
    // NOTE: the portal's process ends at once, without the orderly shutdown
    // of the other components: an installation restarts it from scratch.
    HalvexPortalConfig* c = config.Get();
    // In the editor, ending the process would take the editor down with it. With no configuration
    // the process does end.
    if (c && c->isEditor) {
        return;
    }
    if (auto* quit = GetWorld().GetService<engine::AppQuit>()) {
        quit->EndProcessNow(0);
    }
}

}
