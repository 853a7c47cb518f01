/*
 * Makes pictures to share, a plain screen capture or a poster of the current car, and opens the
 * PDF of a configured car in the browser. Each picture is made by a coroutine between BeginShare,
 * which raises sharing_, and EndShare, which gives back canvases, cameras and targets. The poster
 * takes two renders: the car alone, cut out and placed into the page, then the page itself.
 * ShareSnapshot is where both paths meet: it encodes the image and hands it to the share sheet.
 * The PDF request runs outside this lock.
 */
#include "UI/ShareUI.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/TranslationManager.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "Vehicles/CarAXSManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfiguratorApi.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/image/ImageCodec.h"
#include "engine/platform/ShareSheet.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <utility>

namespace {

// Null without an app manager or while no car is set. Callers fetch it afresh and check it, as the
// current car can change between frames.
CarAnimated* CurrentCar()
{
    auto* app = AppManager::instance();
    return app ? app->currentCar.Get() : nullptr;
}

// Frames let pass for the page's layout to settle, before and after the car picture goes in.
constexpr int SettleFrames = 4;

}

// ---------------------------------------------------------------------------
// Poster parts
// ---------------------------------------------------------------------------

void SpecLineUI::Start()
{
    if (auto* bg = bgUI.Get()) {
        bg->color = id % 2 == 0 ? evenColor : oddColor;
    }
}

void SpecGroupUI::Update()
{
    auto* rect = GetComponent<engine::ui::RectTransform>();
    // Compared first, so that a group whose height has settled is not resized every frame.
    if (rect && rect->SizeDelta().y != totalHeight) {
        rect->SetSizeDelta({ rect->SizeDelta().x, totalHeight });
    }
}

// ---------------------------------------------------------------------------
// Panel
// ---------------------------------------------------------------------------

void ShareUI::Awake()
{
    FrameUI::Awake();
    if (auto* page = uiScreenshot.Get()) {
        page->SetActive(false);
    }
    for (auto* cam : { screenUICam.Get(), screenCarCam.Get() }) {
        if (cam) {
            cam->SetEnabled(false);
        }
    }
    // A manager assigned by the scene wins; the search serves a panel that was given none.
    if (!carConfiguratorManager) {
        carConfiguratorManager = GetWorld().FindObjectOfType<CarConfiguratorManager>();
    }
    if (auto* layout = mainButtonsLayout.Get()) {
        // The buttons start without gaps; Show opens them to 40 a fifth of a second after the
        // panel appears.
        layout->spacing = 0.0f;
    }
}

void ShareUI::OnDestroy()
{
    // A share cut short by the scene going: its canvases come back, its pictures go.
    SetCanvasesShown(true);
    carTarget_.reset();
    pageTarget_.reset();
    carPicture_.reset();
}

void ShareUI::Show()
{
    FrameUI::Show();
    CarAnimated* car = CurrentCar();
    if (auto* button = pdfButton.Get()) {
        // Same condition as SpecsPdf checks, so the button is offered just when a press can lead
        // to a request.
        button->SetActive(car && car->configurator);
    }
    Invoke("ReorganizeLayout", 0.2f, [this] {
        if (auto* layout = mainButtonsLayout.Get()) {
            layout->spacing = 40.0f;
        }
    });
    if (auto* analytics = Analytics::instance()) {
        analytics->AddShareMenuEvent(CarId());
    }
}

void ShareUI::Hide() { FrameUI::Hide(); }

std::string ShareUI::CarId() const
{
    auto* car = CurrentCar();
    return car ? car->carId : std::string {};
}

bool ShareUI::BeginShare(const char* what)
{
    // Test and set in one place. Each call that returns true must be matched by an EndShare, or
    // every later share is refused.
    if (sharing_) {
        engine::Log::Warning(std::string("[ShareUI] ") + what + " refused: a share is still running");
        return false;
    }
    sharing_ = true;
    return true;
}

void ShareUI::EndShare()
{
    // A poster hides no canvases; the list is empty then and this call changes nothing.
    SetCanvasesShown(true);
    // The cameras let go of their targets and stop before the fields below are released, so
    // neither is left drawing into a target that is going away.
    if (auto* cam = screenCarCam.Get()) {
        cam->targetTexture.reset();
        cam->SetEnabled(false);
    }
    if (auto* cam = screenUICam.Get()) {
        cam->targetTexture.reset();
        cam->SetEnabled(false);
    }
    if (auto* image = screenshotCarImage.Get()) {
        image->sprite.reset();
    }
    if (auto* page = uiScreenshot.Get()) {
        page->SetActive(false);
    }
    carTarget_.reset();
    pageTarget_.reset();
    carPicture_.reset();
    // Lowered last, so that a new share can begin only once everything of this one has been
    // released.
    sharing_ = false;
}

void ShareUI::SetCanvasesShown(bool shown)
{
    if (!shown) {
        for (const auto& canvas : canvasesToHideOnShare) {
            // Only canvases that were on are switched off and remembered. Of three canvases with
            // one already off, two are recorded, and the third stays off when the others come
            // back.
            if (auto* c = canvas.Get(); c && c->IsEnabled()) {
                c->SetEnabled(false);
                hiddenCanvases_.push_back(canvas);
            }
        }
        return;
    }
    for (const auto& canvas : hiddenCanvases_) {
        if (auto* c = canvas.Get()) {
            c->SetEnabled(true);
        }
    }
    // Emptied so that a second call, from EndShare or OnDestroy after the routine's own, does not
    // turn on a canvas that was switched off in the meantime.
    hiddenCanvases_.clear();
}

// ---------------------------------------------------------------------------
// Snapshot
// ---------------------------------------------------------------------------

void ShareUI::Snapshot()
{
    if (BeginShare("Snapshot")) {
        (void)StartRoutine(SnapshotRoutine());
    }
}

// The controls go for two frames, so the frame captured shows the car in
// its view alone; they come back once the capture is in hand.
engine::Routine ShareUI::SnapshotRoutine()
{
    SetCanvasesShown(false);
    co_await engine::EndOfFrame {};
    co_await engine::EndOfFrame {};
    std::optional<engine::Image> capture;
    if (auto* renderer = engine::Renderer::Of(GetWorld())) {
        capture = renderer->CaptureScreen();
    }
    co_await engine::Seconds { 0.2f };
    co_await engine::NextFrame {};
    SetCanvasesShown(true);
    co_await engine::Seconds { 0.2f };
    // A failed capture does not end the share here: the empty picture is passed on, and
    // ShareSnapshot makes one more attempt itself.
    if (!capture) {
        engine::Log::Error("[ShareUI] The screen could not be captured");
    }
    ShareSnapshot(std::move(capture), "snapshot");
}

// ---------------------------------------------------------------------------
// Poster
// ---------------------------------------------------------------------------

void ShareUI::SnapshotSpecs()
{
    // Checked before the lock is taken, so that this refusal has nothing to release.
    if (!CurrentCar()) {
        engine::Log::Warning("[ShareUI] No car to make a poster of");
        return;
    }
    if (BeginShare("Poster")) {
        (void)StartRoutine(PosterRoutine());
    }
}

void ShareUI::SpecsPdf()
{
    CarAnimated* car = CurrentCar();
    if (!car || !car->configurator) {
        engine::Log::Warning("[ShareUI] Only a configurable car has a PDF of its configuration");
        return;
    }
    // The request object is looked for in three steps: the one already held, one found in the
    // scene, and at last one added to this panel's own object. The result is kept for later
    // presses.
    if (!carConfiguratorApi) {
        carConfiguratorApi = GetWorld().FindObjectOfType<CarConfiguratorApi>();
    }
    if (!carConfiguratorApi) {
        carConfiguratorApi = &Owner().AddComponent<CarConfiguratorApi>();
    }
    // Filled in only when empty, so a manager the object already has is left in place.
    if (!carConfiguratorApi->carConfigurationManager) {
        carConfiguratorApi->carConfigurationManager = carConfiguratorManager;
    }
    // Connected once: the address of each answer is opened in the browser.
    if (!pdfConnected_) {
        pdfConnected_ = true;
        pdfConnection_ = carConfiguratorApi->onPDFReady.Add(this, [this](const std::string&, const std::string& url) {
            if (url.empty()) {
                engine::Log::Warning("[ShareUI] The configurator gave no PDF");
                return;
            }
            engine::Log::Info("[ShareUI] Open PDF : " + url);
            if (auto* opener = GetWorld().GetService<engine::UrlOpener>()) {
                opener->OpenURL(url);
            }
        });
    }
    // Asked for after the handler is connected, so that the answer finds it; the method returns
    // without waiting for the address.
    carConfiguratorApi->GetPDF();
}

void ShareUI::PlaceCarCamera(CarAnimated& car)
{
    auto* cam = screenCarCam.Get();
    if (!cam) {
        return;
    }
    auto& carTransform = car.Owner().GetTransform();
    auto* app = AppManager::instance();
    auto* root = app ? app->root.Get() : nullptr;
    // The root's own scale is preferred, with the car's world scale as the fallback. It shrinks
    // the aim height along with the car: at scale 0.5 the camera looks 0.2 above the car's
    // position, at scale 1 it looks 0.4 above.
    const float scale = root ? root->GetTransform().LocalScale().x : carTransform.LossyScale().x;
    auto& t = cam->Owner().GetTransform();
    // The camera's place is given in the car's own space, so it turns, moves and scales with the
    // car.
    t.SetPosition(carTransform.TransformPoint(carCameraPosition));
    t.LookAt(carTransform.Position() + engine::Math::Up * (0.4f * scale));
}

engine::Routine ShareUI::PosterRoutine()
{
    CarAnimated* car = CurrentCar();
    if (!car) {
        // SnapshotSpecs has already taken the lock, so leaving early has to give it back.
        EndShare();
        co_return;
    }
    // Pass 1: the page, laid out with the car's texts and lines.
    PlaceCarCamera(*car);
    if (auto* page = uiScreenshot.Get()) {
        page->SetActive(true);
    }
    if (auto* title = carTitleScreen.Get()) {
        title->SetText(car->carName);
    }
    if (auto* definition = carDefinitionScreen.Get()) {
        definition->SetText(car->carDefinition);
    }
    // The last use of the car pointer: the waits that follow may outlast the car, and nothing
    // after them reads it.
    BuildSpecs(*car);
    for (int i = 0; i < SettleFrames; ++i) {
        co_await engine::NextFrame {};
    }

    // Pass 2: the car alone over a transparent background, cut out to its pixels.
    auto render = co_await RenderOnce(screenCarCam, &ShareUI::carTarget_, CarWidth, CarHeight, 1);
    SetCarPicture(render);
    // The full-size render is freed here, because the cut-out has its own pixels and the page is
    // about to need memory of its own.
    render.reset();

    // Pass 3: the page, read back once the picture has settled in.
    auto page = co_await RenderOnce(screenUICam, &ShareUI::pageTarget_, PageWidth, PageHeight, SettleFrames);
    co_await engine::NextFrame {};
    if (auto* p = uiScreenshot.Get()) {
        p->SetActive(false);
    }
    // The sprite lets go of the picture before the field does, so the image is not left showing a
    // texture that has been given up.
    if (auto* image = screenshotCarImage.Get()) {
        image->sprite.reset();
    }
    carPicture_.reset();
    co_await engine::Seconds { 0.2f };
    if (!page) {
        engine::Log::Error("[ShareUI] The poster page could not be read back");
    }
    ShareSnapshot(std::move(page), "poster");
}

// Lets `camera` draw `frames` frames into a new target of its own, reads
// the target back after the last one and lets it go.
engine::RoutineOf<std::optional<engine::Image>> ShareUI::RenderOnce(
    engine::Ref<engine::Camera> camera, std::shared_ptr<engine::RenderTexture> ShareUI::*target, int width, int height, int frames)
{
    auto* cam = camera.Get();
    if (!cam) {
        co_return std::nullopt;
    }
    // The target lives in a member rather than in the routine, so that EndShare and OnDestroy can
    // release it if the routine never reaches its end.
    this->*target = std::make_shared<engine::RenderTexture>(width, height, true);
    cam->targetTexture = this->*target;
    cam->SetEnabled(true);
    // Counts from 1 because the frame waited for below is drawn too: with frames at 1 the loop is
    // skipped, with 4 it waits three frames and the fourth is the one read.
    for (int i = 1; i < frames; ++i) {
        co_await engine::NextFrame {};
    }
    // The camera draws in this frame's rendering; its target is read after it.
    co_await engine::EndOfFrame {};
    std::optional<engine::Image> picture = (this->*target)->ReadPixels(GetWorld());
    // Looked up again, since the camera may have been destroyed during the waits and the earlier
    // pointer would then dangle.
    if (auto* c = camera.Get()) {
        c->SetEnabled(false);
        c->targetTexture.reset();
    }
    (this->*target).reset();
    co_return picture;
}

void ShareUI::SetCarPicture(const std::optional<engine::Image>& render)
{
    auto* image = screenshotCarImage.Get();
    // On either failure here the method returns without touching the image, and the poster goes on
    // without a new car picture instead of being dropped.
    if (!render || render->IsEmpty()) {
        engine::Log::Error("[AppUIManager] Screen specs generation failed no car render");
        return;
    }
    engine::Image cut = engine::ImageCodec::Crop(*render, CropRect(*render));
    if (cut.IsEmpty()) {
        engine::Log::Error("[AppUIManager] Screen specs generation failed the crop is empty");
        return;
    }
    carPicture_ = engine::Texture2D::FromImage(cut, false);
    if (image) {
        engine::ui::Sprite sprite;
        sprite.texture = carPicture_;
        sprite.textureSize = { static_cast<float>(cut.width), static_cast<float>(cut.height) };
        // The sprite covers the whole cut: a crop of 600 by 300 gives a rectangle from 0, 0 with
        // that size. The aspect is kept, so a wide or narrow car is not stretched to the frame.
        sprite.rect = { 0.0f, 0.0f, sprite.textureSize.x, sprite.textureSize.y };
        image->sprite = sprite;
        image->preserveAspect = true;
    }
}

engine::PixelRect ShareUI::CropRect(const engine::Image& render) { return engine::ImageCodec::VisibleBounds(render); }

SpecGroupUI* ShareUI::AddSpecGroup(const std::string& title)
{
    auto* parent = specsGroupUIParent.Get();
    if (!parent || !specGroupTemplate) {
        return nullptr;
    }
    auto* group = specGroupTemplate(*parent).GetComponent<SpecGroupUI>();
    if (!group) {
        return nullptr;
    }
    if (auto* text = group->specGroupTitle.Get()) {
        text->SetText(title);
    }
    if (auto* lines = group->linesParent.Get()) {
        // Any lines the template came with are removed, so that the group holds just those
        // AddSpecLine puts in.
        Utils::SceneObjects::DestroyChildren(*lines);
    }
    return group;
}

void ShareUI::AddSpecLine(SpecGroupUI& group, const std::string& text, int id)
{
    auto* lines = group.linesParent.Get();
    if (!lines || !specLineTemplate) {
        return;
    }
    auto* line = specLineTemplate(*lines).GetComponent<SpecLineUI>();
    if (!line) {
        return;
    }
    if (auto* label = line->text.Get()) {
        label->SetText(text);
    }
    // Has to be in place before the line's Start, which picks the background colour from it.
    line->id = id;
    group.AddLine();
}

// The groups, in the order a brand's sheet lists them: what the car is,
// how it looks outside and in, what was added, and what it costs. A
// configurable car lists its configuration; another one its paint names.
void ShareUI::BuildSpecs(CarAnimated& car)
{
    if (auto* parent = specsGroupUIParent.Get()) {
        Utils::SceneObjects::DestroyChildren(*parent);
    }
    // Empty texts are dropped before anything is built, and a group left with none gets no header.
    // Numbering the kept lines keeps the colours alternating: of "A", "" and "B", the two shown
    // get ids 0 and 1.
    auto group = [this](const char* key, const std::vector<std::string>& lines) {
        std::vector<std::string> kept;
        for (const auto& line : lines) {
            if (!line.empty()) {
                kept.push_back(line);
            }
        }
        if (kept.empty()) {
            return;
        }
        if (auto* g = AddSpecGroup(TranslationManager::Translate(key))) {
            for (size_t i = 0; i < kept.size(); ++i) {
                AddSpecLine(*g, kept[i], static_cast<int>(i));
            }
        }
    };
    auto* manager = carConfiguratorManager.Get();
    // Read by all the branches below; when true, both the manager and its current version are
    // known to exist.
    const bool configured = car.configurator && manager && manager->GetCurrentVersion();
    // An unknown or empty id gives an empty label, which the group builder then leaves out, so
    // callers need no check of their own.
    auto label = [manager](const std::string& id) {
        const auto* element = manager && !id.empty() ? manager->GetConfiguratorElementById(id) : nullptr;
        return element ? element->label : std::string {};
    };
    std::vector<std::string> packs;
    if (manager) {
        for (const auto& id : manager->currentPacksIDs) {
            packs.push_back(label(id));
        }
    }

    if (configured) {
        const auto* engineChoice = manager->GetCurrentEngine();
        group("[SPECS_HEADER_VERSION]", { manager->GetCurrentVersion()->label, engineChoice ? engineChoice->label : std::string {} });
        const auto* primary = manager->GetColor(manager->currentDicoColor);
        // A colour without an entry is shown by its raw key rather than left out. Two-tone paint
        // is joined with a slash: "Blue" and "Black" give "Blue / Black".
        std::string paint = primary ? primary->label : manager->currentDicoColor;
        if (!manager->currentSecondaryDicoColor.empty()) {
            const auto* dico = ColorsDictionnary::instance();
            const auto* second = dico ? dico->colors.Find(manager->currentSecondaryDicoColor) : nullptr;
            paint += " / " + (second ? TranslationManager::Translate(second->name) : manager->currentSecondaryDicoColor);
        }
        group("[SPECS_HEADER_DESIGNEXTERIOR]", { paint, label(manager->currentWheelsID) });
        group("[SPECS_HEADER_DESIGNINTERIOR]", { label(manager->currentUpholsteryID) });
    } else {
        std::string paint = car.carColorNamePrincipal;
        if (!car.carColorNameSecondary.empty()) {
            paint += " / " + car.carColorNameSecondary;
        }
        group("[SPECS_HEADER_DESIGNEXTERIOR]", { paint });
    }
    group("[SPECS_HEADER_PACKS]", packs);

    std::vector<std::string> accessories;
    if (auto* axs = car.carAXSManager.Get()) {
        for (const auto& accessory : axs->axsList) {
            if (!accessory.IsOn()) {
                continue;
            }
            std::string line = TranslationManager::Translate(accessory.name);
            if (!accessory.reference.empty()) {
                // The reference follows the name in smaller type, through a size tag inside the
                // label's text.
                line += "   -   <size=60%>" + accessory.reference + "</size>";
            }
            accessories.push_back(line);
        }
    }
    group("[SPECS_HEADER_ACCESSORIES]", accessories);
    if (configured) {
        group("[SPECS_HEADER_PRICE]", { manager->GetPrice() });
    }
}

// ---------------------------------------------------------------------------
// Share sheet
// ---------------------------------------------------------------------------

void ShareUI::ShareSnapshot(std::optional<engine::Image> image, std::string kind)
{
    if (auto* analytics = Analytics::instance()) {
        analytics->AddSnapshotEvent(CarId());
    }
    // Reached when the routine's own capture or page render failed.
    if (!image) {
        // The sheet's own capture of the screen, at the end of this frame.
        if (auto* renderer = engine::Renderer::Of(GetWorld())) {
            image = renderer->CaptureScreen();
        }
    }
    auto* sheet = GetWorld().GetService<engine::ShareSheet>();
    std::vector<uint8_t> bytes = image ? engine::ImageCodec::EncodeJpg(*image) : std::vector<uint8_t> {};
    // The raw pixels are freed before the sheet opens, as only the encoded bytes are needed from
    // here on.
    image.reset();
    const std::string car = CarId();
    // With nothing to hand over the sheet's callback will not come, so the share is ended here
    // instead.
    if (!sheet || bytes.empty()) {
        engine::Log::Error(std::string("[ShareUI] Nothing to share: ") + (sheet ? "no picture" : "no share sheet on this device"));
        EndShare();
        return;
    }
    // A car with id "abc" gives "abc-poster.jpg" or "abc-snapshot.jpg"; a fixed name stands in
    // when there is no car.
    sheet->Share({ (car.empty() ? std::string("Vordi") : car) + "-" + kind + ".jpg", std::move(bytes) },
        [self = engine::Ref<ShareUI>(this)](engine::ShareSheet::Result result) {
            engine::Log::Info(std::string("Share Sheet was closed. Result code: ") + engine::ShareSheet::ResultName(result));
            // The sheet may close after the panel has been destroyed, so the callback holds a
            // reference it can test. While the panel lives, this is what opens it to the next
            // share.
            if (auto* s = self.Get()) {
                s->EndShare();
            }
        });
}
