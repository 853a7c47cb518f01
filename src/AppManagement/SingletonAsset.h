#pragma once

#include "engine/core/World.h"

#include <cxxabi.h> // short class name of the asset type
#include <cstdlib>
#include <memory>
#include <string>

// Base of a settings asset prepared by the authors and shipped with the app,
// found among the built-in resources by its short class name.
template<typename T>
class SingletonAsset {
public:
    // The asset; when the build has none of that name, an empty one made in
    // memory, so callers always get an object.
    static T& Instance()
    {
        auto& resources = engine::World::Current()->GetResources();
        auto asset = GetInstance();
        if (!asset) {
            auto made = std::make_shared<T>();
            resources.SetLoaded<T>(made);
            return *made;
        }
        return *asset;
    }

    // The asset loaded from the built-in resources on first use; null when there is none.
    static T* GetInstance()
    {
        auto& resources = engine::World::Current()->GetResources();
        auto loaded = resources.Loaded<T>();
        if (!loaded) {
            loaded = resources.Load<T>(ShortClassName());
            if (loaded) {
                resources.SetLoaded<T>(loaded);
            }
        }
        return loaded.get();
    }

    static std::string ShortClassName()
    {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : typeid(T).name();
        std::free(demangled);
        if (auto lt = name.find('<'); lt != std::string::npos) {
            name.erase(lt);
        }
        if (auto colon = name.rfind("::"); colon != std::string::npos) {
            name.erase(0, colon + 2);
        }
        return name;
    }
};
