#pragma once

#include "AppManagement/Singleton.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiTypes.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class WebServer;

namespace engine::ui {
class Image;
}

// Supplies the pictures the content server holds under "images": car
// images, version images and paint swatches. Screens register a UI image
// against an id; the loader fetches one picture at a time through the
// download service, decodes the local copy, and hands it to every image
// waiting for it, with a placeholder meanwhile. Each id is fetched at most
// once per run.
class SpriteManager : public Singleton<SpriteManager> {
public:
    using SpriteLoaded = engine::Event<std::string>;
    using Callback = std::function<void(const std::string&)>;

    struct SpriteInfo {
        bool isLoaded { false };
        std::optional<engine::ui::Sprite> sprite;
        std::vector<engine::Ref<engine::ui::Image>> uis;
        Callback callback;
    };

    void RegisterSprite(const std::string& id, engine::Ref<engine::ui::Image> img, bool useLoadingSprite, Callback callback);
    void AddSpriteToLoad(const std::string& id);
    // The decoded picture of id, or none.
    std::optional<engine::ui::Sprite> GetSprite(const std::string& id) const;
    void ApplySprite(const std::string& id);
    // Listener of the download service's image event; only the reply for the id being
    // fetched moves the queue on.
    void ImageDownloaded(const std::string& id, bool error);

    std::map<std::string, SpriteInfo> sprites;
    std::deque<std::string> filesToLoad;
    SpriteLoaded spriteLoaded;
    bool isImageDownloaded { false };
    engine::RoutineHandle timeoutRoutine;
    bool stop { false };
    std::optional<engine::ui::Sprite> loadingSprite;
    std::optional<engine::ui::Sprite> defaultSprite;
    // Seconds a fetch may take before the loader goes on with the local copy.
    float timeoutSeconds { 10.0f };

protected:
    void Awake() override;

private:
    engine::Routine HookUp();
    void Listen(WebServer& server);
    engine::Routine QueueRoutine();
    engine::Routine Timeout();
    engine::Routine Decode(std::string id);

    // The id whose reply the queue waits for.
    std::string downloading_;
};
