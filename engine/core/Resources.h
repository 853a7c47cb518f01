#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace engine {

// Built-in assets shipped with the app (settings prepared by the authors),
// found by name, and the loaded copies of them. One per world.
class Resources {
public:
    template<typename T>
    void RegisterBuiltIn(const std::string& name, std::function<std::shared_ptr<T>()> make)
    {
        builtIn_.insert_or_assign(name, Entry { std::type_index(typeid(T)), [make = std::move(make)]() -> std::shared_ptr<void> { return make(); } });
    }

    // A new copy of the built-in asset of that name, when there is one of type T.
    template<typename T>
    std::shared_ptr<T> Load(const std::string& name) const
    {
        auto it = builtIn_.find(name);
        if (it == builtIn_.end() || it->second.type != std::type_index(typeid(T))) {
            return nullptr;
        }
        return std::static_pointer_cast<T>(it->second.make());
    }

    // The loaded asset of a settings class, kept for the run.
    template<typename T>
    std::shared_ptr<T> Loaded() const
    {
        auto it = slots_.find(std::type_index(typeid(T)));
        return it == slots_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    template<typename T>
    void SetLoaded(std::shared_ptr<T> asset) { slots_[std::type_index(typeid(T))] = std::move(asset); }

private:
    struct Entry {
        std::type_index type;
        std::function<std::shared_ptr<void>()> make;
    };
    std::map<std::string, Entry> builtIn_;
    std::map<std::type_index, std::shared_ptr<void>> slots_;
};

}
