#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Orvalis {

// An event of the control-centre client. It is raised on the link's reading
// thread while the main thread adds and removes handlers, so the handler list
// is an immutable snapshot replaced under a lock; raising walks the snapshot
// it took, outside the lock, so a handler may add or remove handlers.
// Handlers run on the reading thread: one that touches scene objects hands
// its work to the main thread.
template<typename... Args>
class ClientEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Id = int;

    // Adds a handler; the id removes it.
    Id Add(Handler handler)
    {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(*handlers_);
        next->push_back({ ++lastId_, std::move(handler) });
        handlers_ = std::move(next);
        return lastId_;
    }

    void Remove(Id id)
    {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>();
        for (const auto& entry : *handlers_) {
            if (entry.id != id) {
                next->push_back(entry);
            }
        }
        handlers_ = std::move(next);
    }

    bool IsEmpty() const
    {
        std::lock_guard lock(mutex_);
        return handlers_->empty();
    }

    // Calls every handler of the current snapshot; nothing without handlers.
    void Invoke(Args... args) const
    {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = handlers_;
        }
        for (const auto& entry : *snapshot) {
            entry.handler(args...);
        }
    }

private:
    struct Entry {
        Id id;
        Handler handler;
    };
    using List = std::vector<Entry>;

    mutable std::mutex mutex_;
    std::shared_ptr<const List> handlers_ { std::make_shared<List>() };
    Id lastId_ { 0 };
};

}
