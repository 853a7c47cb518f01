/*
 * Loads pictures by id and hands them to the UI images that wait for them. Registering an unknown
 * id creates its record and queues it; QueueRoutine takes the front id, asks WebServer to refresh
 * the local file, and waits on isImageDownloaded, which the reply or the timer sets. Decode then
 * reads the file in its own routine, stores the sprite and calls ApplySprite. HookUp must connect
 * the listener before the queue starts, or the first reply would be missed.
 */
#include "Vehicles/Content/SpriteManager.h"

#include "AppManagement/AppManager.h"
#include "Vehicles/Content/WebServer.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/image/ImageCodec.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <fstream>

namespace {

// Pictures are read this much per frame, so a large file never stalls one frame.
constexpr size_t kChunkBytes = 4'000'000;

std::string Trimmed(const std::string& text)
{
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}

void SpriteManager::Awake()
{
    Singleton::Awake();
    if (willBeDestroyed) {
        return;
    }
    StartRoutine(HookUp());
}

engine::Routine SpriteManager::HookUp()
{
    // The service may come to life after this object, so the hook-up looks again at the end of
    // each frame until there is one to listen to.
    while (!WebServer::instance()) {
        co_await engine::EndOfFrame {};
    }
    Listen(*WebServer::instance());
    StartRoutine(QueueRoutine());
}

void SpriteManager::Listen(WebServer& server)
{
    // Assigned, not combined: the loader is the event's one listener.
    server.imageDownloaded.Clear();
    server.imageDownloaded.Add(this, [this](const std::string& id, bool error) { ImageDownloaded(id, error); });
}

void SpriteManager::AddSpriteToLoad(const std::string& id)
{
    if (sprites.count(id)) {
        return;
    }
    // The empty record marks the id as known, so a later request for it does not queue it a second
    // time.
    sprites[id];
    filesToLoad.push_back(id);
}

// Three cases: a loaded id is served at once, a known id that is still pending gains one more
// waiting image, and an unknown id gets a record and a place in the queue.
void SpriteManager::RegisterSprite(const std::string& id, engine::Ref<engine::ui::Image> img, bool useLoadingSprite, Callback callback)
{
    auto it = sprites.find(id);
    if (it != sprites.end() && it->second.isLoaded) {
        if (auto* image = img.Get()) {
            image->sprite = it->second.sprite;
        }
        if (callback) {
            it->second.callback = std::move(callback);
        }
        // The image already has its sprite; this call runs the callback and serves images still
        // listed under the id.
        ApplySprite(id);
        return;
    }
    if (it != sprites.end()) {
        if (!useLoadingSprite) {
            return;
        }
        auto& uis = it->second.uis;
        // An image that registers again while it waits is listed once, and the callback stored
        // earlier is kept.
        bool waiting = std::any_of(uis.begin(), uis.end(), [&](const auto& ui) { return ui.Get() == img.Get(); });
        if (!waiting) {
            if (img) {
                uis.push_back(img);
            }
            if (callback) {
                it->second.callback = std::move(callback);
            }
        }
        if (auto* image = img.Get()) {
            image->sprite = loadingSprite;
        }
        return;
    }
    if (auto* image = img.Get(); image && useLoadingSprite) {
        image->sprite = loadingSprite;
    }
    auto& info = sprites[id];
    if (img) {
        info.uis.push_back(img);
    }
    if (callback) {
        info.callback = std::move(callback);
    }
    filesToLoad.push_back(id);
}

std::optional<engine::ui::Sprite> SpriteManager::GetSprite(const std::string& id) const
{
    auto it = sprites.find(id);
    return it == sprites.end() ? std::nullopt : it->second.sprite;
}

void SpriteManager::ImageDownloaded(const std::string& id, bool /*error*/)
{
    // A reply that comes after its timeout carries an id the queue has left behind, and must not
    // release the wait for the current one.
    if (id == downloading_) {
        isImageDownloaded = true;
    }
}

engine::Routine SpriteManager::QueueRoutine()
{
    while (!stop) {
        co_await engine::EndOfFrame {};
        if (filesToLoad.empty()) {
            continue;
        }
        std::string id = filesToLoad.front();
        if (Trimmed(id).empty()) {
            filesToLoad.pop_front();
            continue;
        }
        // The flag and the awaited id are set before the download starts, because a reply may come
        // before this routine waits.
        isImageDownloaded = false;
        downloading_ = id;
        StopRoutine(timeoutRoutine);
        timeoutRoutine = StartRoutine(Timeout());
        engine::Log::Info("[SpriteManager] Download : " + id);
        if (auto* server = WebServer::instance()) {
            // The routine is started on the server object, which therefore runs it, not this
            // loader.
            server->StartRoutine(server->DownloadImage(id));
        } else {
            // Without a service the wait ends at once and the local copy is used.
            isImageDownloaded = true;
        }
        while (!isImageDownloaded) {
            co_await engine::EndOfFrame {};
        }
        StopRoutine(timeoutRoutine);
        downloading_.clear();
        engine::Log::Info("[SpriteManager] Downloaded : " + id);
        // Decoding runs on its own, so a large picture does not hold back the next download.
        StartRoutine(Decode(id));
        filesToLoad.pop_front();
        co_await engine::NextFrame {};
    }
}

engine::Routine SpriteManager::Timeout()
{
    const float startTime = GetWorld().GetTime().realtimeSinceStartup();
    // The clock is looked at about once a second, so with a limit of 10 the timeout may come up to
    // a second or so late. The download itself is not cancelled.
    while (GetWorld().GetTime().realtimeSinceStartup() - startTime < timeoutSeconds) {
        co_await engine::RealSeconds { 1.0f };
    }
    engine::Log::Info("[ChooseCarUI] Timeout on get Images");
    isImageDownloaded = true;
}

engine::Routine SpriteManager::Decode(std::string id)
{
    auto* app = AppManager::instance();
    auto path = engine::Paths::Join(app ? app->ImagesFolder() : GetWorld().DataFolder() / "images", { id + ".png" });
    std::error_code ec;
    // With no file there is no sprite: ApplySprite gives the default picture to waiting images
    // that show none, and isLoaded stays false.
    if (!path || !std::filesystem::is_regular_file(*path, ec)) {
        ApplySprite(id);
        co_return;
    }
    std::ifstream file(*path, std::ios::binary);
    std::vector<uint8_t> bytes;
    while (file) {
        size_t at = bytes.size();
        bytes.resize(at + kChunkBytes);
        file.read(reinterpret_cast<char*>(bytes.data() + at), static_cast<std::streamsize>(kChunkBytes));
        // The buffer is cut back to what was really read. A 9,000,000-byte file comes in as 4, 4
        // and 1 million bytes; the short read puts the stream in a failed state and ends the loop
        // after two pauses.
        bytes.resize(at + static_cast<size_t>(file.gcount()));
        if (file) {
            co_await engine::EndOfFrame {};
        }
    }
    // An undecodable file still gives a sprite, over the blank texture the decoder leaves.
    std::shared_ptr<engine::Texture2D> texture;
    if (auto image = engine::ImageCodec::Decode(bytes, path->string())) {
        texture = engine::Texture2D::FromImage(*image, false);
    } else {
        texture = std::make_shared<engine::Texture2D>(2, 2, engine::TextureFormat::RGBA8, false);
    }
    engine::ui::Sprite sprite;
    sprite.textureSize = { static_cast<float>(texture->Width()), static_cast<float>(texture->Height()) };
    // The sprite covers the whole texture.
    sprite.rect = { 0.0f, 0.0f, sprite.textureSize.x, sprite.textureSize.y };
    sprite.pixelsPerUnit = 100.0f;
    sprite.texture = texture;
    auto& info = sprites[id];
    info.sprite = sprite;
    info.isLoaded = true;
    ApplySprite(id);
    spriteLoaded(id);
}

void SpriteManager::ApplySprite(const std::string& id)
{
    auto it = sprites.find(id);
    if (it == sprites.end()) {
        return;
    }
    auto& info = it->second;
    // Going backwards lets a served image be erased without shifting the entries still to be
    // visited.
    for (size_t i = info.uis.size(); i-- > 0;) {
        auto* image = info.uis[i].Get();
        if (!image) {
            continue;
        }
        if (info.sprite) {
            image->sprite = info.sprite;
        } else if (!image->sprite) {
            image->sprite = defaultSprite;
        }
        info.uis.erase(info.uis.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // A copy: the call-back may register again and replace it.
    if (auto callback = info.callback) {
        callback(id);
    }
}
