/*
 * Builds a car's selling points from the records in its model and presents them one at a time in a
 * popup, with a camera move and car animations. The link step copies the points into a current
 * list and into one list per version, and a version switch replaces the current list with that
 * version's. Opening a point checks its index, hooks up the popup, then runs a routine that moves
 * the camera, waits, fills the popup and opens it. Paging afterwards comes back through the
 * popup's callbacks and refills the same popup. An index is a position in the current list, so
 * points that are not activated count too.
 */
#include "Vehicles/CarUSPManager.h"
#include "Network/NetworkSync.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "AppManagement/TranslationManager.h"
#include "AppManagement/Utils/UIUtils.h"
#include "Interaction/ViewPositionningManager.h"
#include "UI/InfoPopupManager.h"
#include "Vehicles/AnimationStep.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/Content/WebServer.h"

#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace {

engine::Component* PointFromData(engine::SceneObject& object, const engine::ComponentData& fields)
{
    auto& point = object.AddComponent<CarUSPPoint>();
    CarUSP& u = point.usp;
    u.name = fields.GetString("name");
    u.description = fields.GetString("description");
    u.videoURL = fields.GetString("videoURL");
    u.isInterior = fields.GetBool("isInterior");
    // A record without this field counts as activated, so a point drops out of paging only when
    // its record says so.
    u.activated = fields.GetBool("activated", true);
    u.animations = ReadAnimationSteps(fields, "animations");
    // The picture is a texture of the model, named in the record.
    if (const auto* model = fields.Model(); model && fields.Has("img")) {
        if (auto texture = model->FindTexture(fields.GetString("img"))) {
            u.img = Utils::UI::SpriteOf(std::move(texture));
        } else {
            engine::Log::Warning("[CarUSPManager] No picture " + fields.GetString("img") + " in the model");
        }
    }
    // Without a target that resolves, the object itself is the target, and MoveCamera then takes
    // its viewpoint from that object's own first child.
    auto* target = fields.HasRef("target") ? fields.ResolveRef("target") : nullptr;
    u.target = target ? target : &object;
    if (fields.HasRef("popupPosition")) {
        u.popupPosition = fields.ResolveRef("popupPosition");
    }
    return &point;
}

}

// The manager has a second function because its lists are copied from CarUSPPoint components,
// which must exist by then. A point is complete once built.
void CarUSPManager::Register(engine::World& world)
{
    auto& registry = engine::ComponentRegistry::Of(world);
    registry.Add("CarUSP", &PointFromData);
    registry.Add("CarUSPManager", &CarUSPManager::FromData, &CarUSPManager::Link);
}

std::string CarUSPManager::VideoAddress(const std::string& videoURL)
{
    // A clip named by its path lies on the content server, next to the bundles.
    const bool absolute = videoURL.find("://") != std::string::npos;
    auto* server = WebServer::instance();
    // A blank name stays as it is; joined to the server's address it would look like a real clip.
    // With a server url S, "a/b.mp4" becomes "S/a/b.mp4", while a name holding "://" is returned
    // unchanged.
    if (absolute || videoURL.find_first_not_of(" ") == std::string::npos || !server || server->url.empty()) {
        return videoURL;
    }
    return server->url + "/" + videoURL;
}

engine::Component* CarUSPManager::FromData(engine::SceneObject& object, const engine::ComponentData& fields)
{
    auto& manager = object.AddComponent<CarUSPManager>();
    manager.isDisabled = fields.GetBool("isDisabled");
    return &manager;
}

// The lists hold copies of the points, so a later change to a CarUSPPoint does not reach them.
void CarUSPManager::Link(engine::Component& component, const engine::ComponentData& fields)
{
    auto& manager = static_cast<CarUSPManager&>(component);
    for (auto* node : fields.ResolveRefs("usps")) {
        if (auto* point = node->GetComponent<CarUSPPoint>()) {
            manager.usps.push_back(point->usp);
        }
    }
    const auto byVersion = fields.GetObject("uspByVersions");
    for (const auto& version : byVersion.Keys()) {
        std::vector<CarUSP> list;
        for (const auto& path : byVersion.Get(version).Elements()) {
            // A path that leads to no point is skipped, so a version's list can be shorter than
            // its record, or empty.
            auto* node = fields.ResolvePath(path.AsString(), "uspByVersions");
            if (auto* point = node ? node->GetComponent<CarUSPPoint>() : nullptr) {
                list.push_back(point->usp);
            }
        }
        // Cleaned the same way as in SetVersion, or the lookup there would miss. Of two names that
        // clean to one key, the later list replaces the earlier.
        manager.uspByVersions[CarConfiguratorManager::CleanStrToLower(version)] = std::move(list);
    }
}

void CarUSPManager::Init(InfoPopupManager* newPopup)
{
    popup = newPopup;
}

InfoPopupManager* CarUSPManager::GetPopupManager() const
{
    return popup.Get();
}

// The car is searched for once, among the parents, but its pointer back to this manager is set at
// each enabling. CarConfiguratorManager reaches the selling points through that pointer.
void CarUSPManager::OnEnable()
{
    if (!car) {
        car = Owner().GetComponentInParent<CarAnimated>();
    }
    if (car) {
        car->carUSPManager = this;
    }
}

// A version without a list of its own leaves the current one in place; a version with an empty
// list clears it.
void CarUSPManager::SetVersion(const std::string& versionId)
{
    auto found = uspByVersions.find(CarConfiguratorManager::CleanStrToLower(versionId));
    if (found != uspByVersions.end()) {
        usps = found->second;
    }
}

bool CarUSPManager::IsActivatedUSP() const
{
    if (isDisabled || usps.empty()) {
        return false;
    }
    return std::any_of(usps.begin(), usps.end(), [](const CarUSP& u) { return u.activated; });
}

void CarUSPManager::ActivateUSPFromExterior(int id, bool activate)
{
    // The paired device opens the same selling point; the opening here is the same either way.
    if (auto* sync = NetworkSync::instance()) {
        sync->UpdateCarUSP(id);
    }
    ActivateUSP(id, activate);
}

// A missing popup is logged but does not stop the opening, because FillPopup searches the scene
// for one.
void CarUSPManager::ActivateUSP(int id, bool activate)
{
    if (id < 0 || id >= static_cast<int>(usps.size())) {
        engine::Log::Warning("[CarUSPManager] Ignored selling point " + std::to_string(id) + " of " + std::to_string(usps.size()));
        return;
    }
    if (auto* p = popup.Get()) {
        p->nextPopupAsked = [this] { NextPopup(); };
        p->previousPopupAsked = [this] { PreviousPopup(); };
        closeConnection_ = p->closeEvent.Add(this, [this] { PopupClosed(); });
        if (auto* app = AppManager::instance(); app && app->isMR()) {
            PlacePopupInHeadset(id);
        }
    } else {
        engine::Log::Error("[CarUSPManager] InfoPopupManager could not be found. Are you sure the script is present in the current scene?");
    }
    // Set before the routine starts, so the first filling marks the toggle of the point being
    // opened.
    currentUSP = id;
    StartRoutine(Opening(id, activate));
}

// The popup goes to the point's own anchor or, without one, PopupDistance ahead of the user's
// camera. With neither it stays where it is.
void CarUSPManager::PlacePopupInHeadset(int id)
{
    auto* p = popup.Get();
    if (!p || id < 0 || id >= static_cast<int>(usps.size())) {
        return;
    }
    engine::Vec3 position;
    if (auto* anchor = usps[static_cast<size_t>(id)].popupPosition.Get()) {
        position = anchor->GetTransform().Position();
    } else {
        auto* app = AppManager::instance();
        auto* eye = app ? app->userCam.Get() : nullptr;
        if (!eye) {
            return;
        }
        const auto& view = eye->GetTransform();
        position = view.Position() + view.Forward() * PopupDistance;
    }
    auto& placed = p->Owner().GetTransform();
    placed.SetPosition(position);
    // Level with the popup, so it stands upright whatever the head's tilt.
    if (auto* camera = engine::Camera::Main(GetWorld())) {
        const engine::Vec3 seen = camera->Owner().GetTransform().Position();
        const engine::Vec3 level { seen.x, position.y, seen.z };
        // With the camera at (1, 1.7, 0) and the popup at (1, 1.2, 2), it turns to (1, 1.2, 0). A
        // camera straight above or below gives the popup's own position and so no direction, and
        // the rotation is kept.
        if (level != position) {
            placed.LookAt(level, engine::Math::Up);
        }
    }
}

// Without activate the routine ends after a frame and leaves the popup alone, though ActivateUSP
// has already made the point current.
engine::Routine CarUSPManager::Opening(int id, bool activate)
{
    if (!activate) {
        co_await engine::NextFrame {};
        co_return;
    }
    auto* app = AppManager::instance();
    bool headset = app && (app->isMR() || app->isMRLinkActive);
    if (!headset) {
        MoveCamera(id);
        co_await engine::Seconds { CameraMoveWait };
    }
    // The list may have been replaced during the wait, so FillPopup checks the index again.
    FillPopup(id);
    if (auto* p = popup.Get()) {
        p->OpenPopup(0.0f);
    }
}

// The viewpoint is the target's first child; a target without children leaves the camera where it
// is.
void CarUSPManager::MoveCamera(int id)
{
    if (id < 0 || id >= static_cast<int>(usps.size())) {
        return;
    }
    const CarUSP& usp = usps[id];
    auto* view = ViewPositionningManager::instance();
    auto* target = usp.target.Get();
    if (!view || !target || target->ChildCount() == 0) {
        return;
    }
    auto* ui = AppUIManager::instance();
    bool studio = ui && ui->mode == AppUIManager::CarDisplay3D;
    engine::Vec3 offset = studio ? engine::Vec3 { 0.0f, -StudioDrop, 0.0f } : engine::Vec3 { 0.0f };
    view->SetCameraPosition(target->Child(0)->GetTransform(), usp.isInterior, true, !usp.isInterior, offset, &target->GetTransform());
}

void CarUSPManager::FillPopup(int id)
{
    // Covers a manager that was never given a popup through Init; the one found is kept for later
    // calls.
    if (!popup) {
        popup = GetWorld().FindObjectOfType<InfoPopupManager>(true);
    }
    auto* p = popup.Get();
    if (!p || id < 0 || id >= static_cast<int>(usps.size())) {
        return;
    }
    const CarUSP& usp = usps[id];
    uspChangeDelegate(id);

    p->nextPopupAsked = [this] { NextPopup(); };
    p->confirmPopupChangeAsked = [this] { ConfirmPopup(); };
    p->previousPopupAsked = [this] { PreviousPopup(); };
    p->getIdAsked = [this] { return GetCurrentPopupId(); };
    p->changedPopupAsked = [this](int page, bool setPosition) { SetPopupId(page, setPosition); };
    p->popupQuantityAsked = [this] { return GetPopupQuantity(); };
    p->askActivateAddon = [this](int option, bool status) { ActivateUSPFromExterior(option, status); };

    p->SetTitle(TranslationManager::Translate(usp.name));
    p->SetVideo(VideoAddress(usp.videoURL));
    p->SetDescription(TranslationManager::Translate(usp.description));
    p->SetPicture(usp.img);
    p->DisplayPreviousNext(true);
    // Each filling adds a full set of toggles, so the old set has to go first or they would pile
    // up.
    p->RemovePageToggles();
    LaunchAnimations(usp);
    AddPageToggles(*p);
}

// Each toggle keeps its point's position in the list: with points on, off, on there are two
// toggles, for 0 and 2.
void CarUSPManager::AddPageToggles(InfoPopupManager& p)
{
    if (!p.pageToggleTemplate) {
        return;
    }
    for (int i = 0; i < static_cast<int>(usps.size()); ++i) {
        if (!usps[i].activated) {
            continue;
        }
        auto* toggle = p.AddPageToggle();
        if (!toggle) {
            return;
        }
        toggle->onValueChanged.Add(this, [this, i](bool on) {
            // Only switching on changes the page. The camera stays put, unlike with next and
            // previous.
            if (on) {
                SetPopup(i, false);
            }
        });
        // The toggle of the page current before this filling, as the pages have always shown it.
        if (i == currentUSP) {
            // A notifying call would run the handler above, which fills the popup and builds the
            // toggles again.
            toggle->SetIsOnWithoutNotify(true);
        }
    }
}

void CarUSPManager::LaunchAnimations(const CarUSP& usp)
{
    auto* c = car.Get();
    if (!c || !c->bodyAnimator) {
        return;
    }
    for (const auto& step : usp.animations) {
        if (!AnimationStepApplies(c->bodyAnimator.Get(), step)) {
            continue;
        }
        c->LaunchAnimation(step.animationToLaunch);
        engine::Log::Info("Launch Animation : " + step.animationToLaunch);
    }
}

// Wraps an index outside the list. With 5 points, 6 gives 1 and -1 gives 4; -7 leaves a remainder
// of -2 and also gives 4, since any negative remainder means the last point.
void CarUSPManager::SetPopup(int id, bool setPosition)
{
    int n = static_cast<int>(usps.size());
    if (n == 0) {
        return;
    }
    id %= n;
    if (id < 0) {
        id = n - 1;
    }
    auto* app = AppManager::instance();
    if (setPosition && !(app && app->isMR())) {
        MoveCamera(id);
    }
    FillPopup(id);
    // FillPopup reads currentUSP to choose the marked toggle, so moving this line above it would
    // change which one is marked.
    currentUSP = id;
}

int CarUSPManager::NeighbourActivated(int step) const
{
    int n = static_cast<int>(usps.size());
    for (int k = 1; k < n; ++k) {
        // The second modulo keeps the result in range when stepping back: with 4 points, current 0
        // and step -1, -1 becomes 3. As k stops before n, the current point is never its own
        // neighbour, and -1 means no other point is activated.
        int i = ((currentUSP + step * k) % n + n) % n;
        if (usps[i].activated) {
            return i;
        }
    }
    return -1;
}

void CarUSPManager::NextPopup()
{
    if (usps.size() < 2) {
        return;
    }
    if (int i = NeighbourActivated(+1); i >= 0) {
        // Remembered for ConfirmPopup, which shows the point last reached by next or previous.
        tempUSPId = i;
        SetPopup(i, true);
    }
}

void CarUSPManager::PreviousPopup()
{
    if (usps.size() < 2) {
        return;
    }
    if (int i = NeighbourActivated(-1); i >= 0) {
        tempUSPId = i;
        SetPopup(i, true);
    }
}

void CarUSPManager::ConfirmPopup()
{
    currentUSP = tempUSPId;
    SetPopup(tempUSPId, true);
}

// Counts activated points only, so it can be smaller than the list that the indexes run over.
int CarUSPManager::GetPopupQuantity() const
{
    return static_cast<int>(std::count_if(usps.begin(), usps.end(), [](const CarUSP& u) { return u.activated; }));
}

// Clamps where SetPopup wraps: with 3 points, 7 gives 2 and -1 gives 0.
void CarUSPManager::SetPopupId(int id, bool setPosition)
{
    if (usps.empty()) {
        return;
    }
    id = std::clamp(id, 0, static_cast<int>(usps.size()) - 1);
    currentUSP = id;
    SetPopup(id, setPosition);
}

// The close handler serves one opening; ActivateUSP adds it again for the next.
void CarUSPManager::PopupClosed()
{
    closeConnection_ = engine::ScopedConnection {};
}
