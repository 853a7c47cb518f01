/*
 * Takes links from the platform's deep link service, the launch link as well as later ones, and
 * passes the headset ids in them to AppManager. The receiver puts itself in the current world's
 * singleton slot at creation; a second copy destroys its object before it subscribes to anything.
 * Both kinds of link run through the same handler, which checks length, shape and ids before it
 * hands any id over.
 */
#include "AppManagement/ProcessDeepLink.h"
#include "engine/core/StringUtil.h"

#include "AppManagement/AppManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/DeepLinks.h"

#include <vector>

namespace {

std::vector<std::string> Split(const std::string& text, char separator) { return engine::StringUtil::Split(text, std::string_view(&separator, 1)); }

// A link comes from outside: control characters never reach the log.
std::string Printable(const std::string& s)
{
    // Cutting first bounds the work and the log line: 600 bytes come out as 512 plus "...".
    std::string out = s.substr(0, 512);
    for (auto& c : out) {
        // The cast matters where char is signed: bytes of 0x80 and up would read as negative and
        // turn into '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return s.size() > 512 ? out + "..." : out;
}

}

ProcessDeepLink* ProcessDeepLink::Instance()
{
    auto* world = engine::World::Current();
    return world ? static_cast<ProcessDeepLink*>(world->SingletonSlot<ProcessDeepLink>().Get()) : nullptr;
}

void ProcessDeepLink::SetInstance(ProcessDeepLink* receiver)
{
    if (auto* world = engine::World::Current()) {
        world->SingletonSlot<ProcessDeepLink>() = engine::Ref<engine::Component>(receiver);
    }
}

void ProcessDeepLink::Awake()
{
    auto& slot = GetWorld().SingletonSlot<ProcessDeepLink>();
    if (slot.Get() && slot.Get() != this) {
        GetWorld().Destroy(Owner());
        return;
    }
    slot = engine::Ref<engine::Component>(this);

    auto* links = GetWorld().GetService<engine::DeepLinks>();
    if (links) {
        linkConnection_ = links->deepLinkActivated.Add(this, [this](const std::string& url) { onDeepLinkActivated(url); });
    }
    if (!links || links->absoluteURL.empty()) {
        deeplinkURL = "[none]";
    } else {
        onDeepLinkActivated(links->absoluteURL);
    }
    Owner().MarkPersistent();
}

void ProcessDeepLink::onDeepLinkActivated(const std::string& url)
{
    if (url.size() > MaxLinkLength) {
        engine::Log::Error("[DeepLink] Refused link of " + std::to_string(url.size()) + " bytes");
        return;
    }
    // Kept before the query is parsed, so a link refused for its ids still shows here.
    deeplinkURL = url;
    size_t mark = url.find('?');
    if (mark == std::string::npos) {
        engine::Log::Info("[DeepLink] No query in link : " + Printable(url));
        return;
    }
    size_t end = url.find('?', mark + 1);
    std::string query = url.substr(mark + 1, end == std::string::npos ? std::string::npos : end - mark - 1);
    auto parts = Split(query, '&');
    engine::Log::Info("[DeepLink] Args : " + Printable(query) + " => " + std::to_string(parts.size()) + " args!");
    if (parts.size() != 2 || parts[0] != "headsetID") {
        return;
    }

    // The whole list is refused when one id is malformed or there are too
    // many, so a bad link stores nothing.
    size_t count = 0;
    for (auto& id : Split(parts[1], ';')) {
        // Empty entries are neither refused nor counted: "a;;b" counts as 2. The list is passed on
        // below as received, with them still in it.
        if (id.empty()) {
            continue;
        }
        if (!AppManager::IsValidHeadsetId(id) || ++count > AppManager::MaxHeadsetIds) {
            engine::Log::Error("[DeepLink] Refused headset ids : " + Printable(parts[1]));
            return;
        }
    }
    engine::Log::Info("[DeepLink] Set HeadsetID to : " + parts[1]);
    if (auto* app = AppManager::instance()) {
        app->AddMRHeadsetIDs(parts[1]);
    } else {
        engine::Log::Error("[DeepLink] No AppManager to keep the headset ids");
    }
}
