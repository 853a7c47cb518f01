/*
 * Answers permission requests without a system dialog. DesktopPermissions settles the outcome at
 * once from its fixed answer and posts the callback to the world's queue, while
 * ScriptedPermissions stores each request until AnswerNext is called, which runs the callback
 * directly.
 */
#include "engine/platform/Permissions.h"

#include "engine/core/World.h"

namespace engine {

std::optional<DesktopPermissions::Answer> DesktopPermissions::ParseAnswer(std::string_view text)
{
    if (text == "granted") {
        return Answer::Granted;
    }
    if (text == "denied") {
        return Answer::Denied;
    }
    if (text == "ask") {
        return Answer::Ask;
    }
    return std::nullopt;
}

bool DesktopPermissions::HasUserAuthorizedPermission(const std::string& permission) const
{
    // Under Ask this turns true for a permission as soon as it is requested, before its callback
    // has run.
    return answer_ == Answer::Granted || grantedByRequest_.count(permission) != 0;
}

void DesktopPermissions::RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks)
{
    bool grant = answer_ != Answer::Denied;
    if (grant) {
        grantedByRequest_.insert(permission);
    }
    // The answer of a real dialog comes later, on the main thread.
    world_.Queue().Post([permission, grant, callbacks = std::move(callbacks)] {
        // A callback left unset is skipped; the permission itself is already recorded.
        auto& call = grant ? callbacks.granted : callbacks.denied;
        if (call) {
            call(permission);
        }
    });
}

void ScriptedPermissions::RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks)
{
    requests_.push_back(permission);
    pending_.push_back({ permission, std::move(callbacks) });
}

bool ScriptedPermissions::AnswerNext(Result result)
{
    if (pending_.empty()) {
        return false;
    }
    // The request leaves the list before its callback runs, so a callback may request again, which
    // can reallocate pending_, or answer the next one.
    Pending p = std::move(pending_.front());
    pending_.erase(pending_.begin());
    if (result == Result::Granted) {
        held.insert(p.permission);
    }
    auto& call = result == Result::Granted ? p.callbacks.granted
        : result == Result::Denied         ? p.callbacks.denied
                                           : p.callbacks.deniedAndDontAskAgain;
    if (call) {
        call(p.permission);
    }
    return true;
}

}
