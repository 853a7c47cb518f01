// Component records as node extras carry them: every accessor a factory may
// call, on every value of the record, with the fallbacks a factory passes.
#include "FuzzWorld.h"

#include "engine/assets/ComponentData.h"

namespace {

// Factories read records a few levels deep at most; the walk stops there
// too, so a deep document costs its parse and not a walk of every level.
constexpr int MaxWalkDepth = 8;

void Walk(const engine::ComponentData& value, int depth)
{
    (void)value.AsString("fallback");
    (void)value.AsFloat(1.0f);
    (void)value.AsInt(-1);
    (void)value.AsBool(true);
    (void)value.AsVec2();
    (void)value.AsVec3();
    (void)value.AsVec4();
    if (depth >= MaxWalkDepth) {
        return;
    }
    for (const auto& element : value.Elements()) {
        Walk(element, depth + 1);
    }
    for (const auto& key : value.Keys()) {
        (void)value.GetString(key);
        (void)value.GetFloat(key);
        (void)value.GetInt(key);
        (void)value.GetVec3(key);
        (void)value.GetArray(key);
        (void)value.HasRef(key);
        (void)value.ResolveRef(key);
        (void)value.ResolveRefs(key);
        Walk(value.Get(key), depth + 1);
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (auto record = engine::ComponentData::Parse(fuzz::Text(data, size))) {
        Walk(*record, 0);
        (void)record->Dump();
    }
    return 0;
}
