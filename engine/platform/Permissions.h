#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

// What a permission request reports. Every answer arrives on the main
// thread, never from inside the request call.
struct PermissionCallbacks {
    std::function<void(const std::string&)> granted;
    std::function<void(const std::string&)> denied;
    std::function<void(const std::string&)> deniedAndDontAskAgain;
};

// Runtime permissions of the device (the camera, for AR).
class Permissions {
public:
    virtual ~Permissions() = default;
    virtual bool HasUserAuthorizedPermission(const std::string& permission) const = 0;
    virtual void RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks) = 0;
};

// The desktop has no permission dialog: the launch options say what the
// user would answer. "granted": every permission is held already; "denied":
// none is held and a request is refused; "ask": none is held and a request
// is granted, as when the user accepts the system dialog.
class DesktopPermissions : public Permissions {
public:
    enum class Answer { Granted, Denied, Ask };
    static std::optional<Answer> ParseAnswer(std::string_view text);

    DesktopPermissions(World& world, Answer answer)
        : world_(world)
        , answer_(answer)
    {
    }
    bool HasUserAuthorizedPermission(const std::string& permission) const override;
    void RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks) override;

private:
    World& world_;
    Answer answer_;
    std::set<std::string> grantedByRequest_;
};

// For tests: permissions held are set by hand, and requests wait until the
// test answers them.
class ScriptedPermissions : public Permissions {
public:
    enum class Result { Granted, Denied, DeniedAndDontAskAgain };

    std::set<std::string> held;

    bool HasUserAuthorizedPermission(const std::string& permission) const override { return held.count(permission) != 0; }
    void RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks) override;

    // Names asked for, in order, answered or not.
    const std::vector<std::string>& Requests() const { return requests_; }
    size_t PendingCount() const { return pending_.size(); }
    // Answers the oldest pending request; false when none is pending.
    bool AnswerNext(Result result);

private:
    struct Pending {
        std::string permission;
        PermissionCallbacks callbacks;
    };
    std::vector<std::string> requests_;
    std::vector<Pending> pending_;
};

}
