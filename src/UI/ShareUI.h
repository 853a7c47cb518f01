#pragma once

#include "UI/FrameUI.h"

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/image/Image.h"
#include "engine/ui/UiTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
class RenderTexture;
class SceneObject;
class Texture2D;
namespace ui {
class Canvas;
class HorizontalLayoutGroup;
class Image;
class RectTransform;
class Text;
}
}
class CarAnimated;
class CarConfiguratorApi;
class CarConfiguratorManager;

// One line of a poster group: its text over a background that alternates
// with the line's place in the group (even lines, the first included, take
// `evenColor`).
class SpecLineUI : public engine::Component {
public:
    engine::Ref<engine::ui::Text> text;
    int id { 0 };
    engine::ui::Color oddColor { 0.93f, 0.93f, 0.94f, 1.0f };
    engine::ui::Color evenColor { 1.0f, 1.0f, 1.0f, 1.0f };
    engine::Ref<engine::ui::Image> bgUI;

protected:
    void Start() override;
};

// One group of the poster: a title over its lines. Each line adds
// `lineHeight`, so a group of n lines is initialHeight + n x lineHeight
// high; the rectangle follows that height once per frame.
class SpecGroupUI : public engine::Component {
public:
    void AddLine() { totalHeight += lineHeight; }

    engine::Ref<engine::ui::Text> specGroupTitle;
    engine::Ref<engine::SceneObject> linesParent;
    float lineHeight { 46.0f };
    float initialHeight { 80.0f };
    float totalHeight { 80.0f };

protected:
    void Update() override;
};

// The share panel of the car view. It hands the system share sheet either
// a snapshot of the screen, taken without the showroom's controls, or a
// technical data poster: a 1350 x 1920 page with the car's name and
// definition, a render of the car cut out to its visible pixels, and groups
// of lines listing the car as the user set it up (version, engine, paints,
// wheels, upholstery, packs, accessories and price). A configurable car can
// also ask the online configurator for a PDF of its configuration.
//
// One share at a time: a snapshot or poster asked while another is being
// made or is still in the share sheet is refused with a log line. When a
// share ends, whatever it made is released: the render textures, the
// cropped car picture, the read-back pictures and the capture.
class ShareUI : public FrameUI {
public:
    // Makes one group or one line (with its SpecGroupUI or SpecLineUI) under the parent.
    using Template = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    static constexpr int PageWidth = 1350;
    static constexpr int PageHeight = 1920;
    static constexpr int CarWidth = 1920;
    static constexpr int CarHeight = 1080;

    void Show() override;
    void Hide() override;

    // Actions bound in the scene.
    void Snapshot();
    void SnapshotSpecs();
    // For a configurable car: asks the configurator proxy for the PDF and opens it.
    void SpecsPdf();

    // Hands an encoded picture to the share sheet; with no picture, a capture of the screen at the end of the frame.
    void ShareSnapshot(std::optional<engine::Image> image, std::string kind);

    // Poster parts.
    SpecGroupUI* AddSpecGroup(const std::string& title);
    void AddSpecLine(SpecGroupUI& group, const std::string& text, int id);
    // The block of the car render that holds every pixel with alpha above 0; the whole render when none has.
    static engine::PixelRect CropRect(const engine::Image& render);
    // Empties the groups and builds them again for the current car and configuration.
    void BuildSpecs(CarAnimated& car);

    // Whether a snapshot or poster is being made or shared.
    bool IsSharing() const { return sharing_; }

    // Scene data.
    engine::Ref<CarConfiguratorManager> carConfiguratorManager;
    engine::Ref<CarConfiguratorApi> carConfiguratorApi;
    engine::Ref<engine::Camera> screenUICam;
    engine::Ref<engine::Camera> screenCarCam;
    engine::Ref<engine::ui::Text> carTitleScreen;
    engine::Ref<engine::ui::Text> carDefinitionScreen;
    Template specGroupTemplate;
    Template specLineTemplate;
    engine::Ref<engine::SceneObject> specsGroupUIParent;
    // The poster page, hidden except while a poster is made.
    engine::Ref<engine::SceneObject> uiScreenshot;
    engine::Ref<engine::ui::Image> screenshotCarImage;
    // Where the car camera stands, in the car's own frame.
    engine::Vec3 carCameraPosition { -2.29f, 1.35f, 2.92f };
    engine::Ref<engine::ui::HorizontalLayoutGroup> mainButtonsLayout;
    // Shown only for a configurable car.
    engine::Ref<engine::SceneObject> pdfButton;
    // Canvases switched off while the snapshot is taken, so it shows the car and not the controls.
    std::vector<engine::Ref<engine::ui::Canvas>> canvasesToHideOnShare;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine SnapshotRoutine();
    engine::Routine PosterRoutine();
    engine::RoutineOf<std::optional<engine::Image>> RenderOnce(
        engine::Ref<engine::Camera> camera, std::shared_ptr<engine::RenderTexture> ShareUI::*target, int width, int height, int frames);
    void PlaceCarCamera(CarAnimated& car);
    void SetCarPicture(const std::optional<engine::Image>& render);
    void SetCanvasesShown(bool shown);
    // Ends a share: releases what it made and takes the next one.
    void EndShare();
    bool BeginShare(const char* what);
    std::string CarId() const;

    bool sharing_ { false };
    // What the share in progress holds; each is released when it ends.
    std::shared_ptr<engine::RenderTexture> carTarget_;
    std::shared_ptr<engine::RenderTexture> pageTarget_;
    std::shared_ptr<engine::Texture2D> carPicture_;
    std::vector<engine::Ref<engine::ui::Canvas>> hiddenCanvases_;
    engine::ScopedConnection pdfConnection_;
    bool pdfConnected_ { false };
};
