/*
 * Turns the text of a job into a list of checked steps and answers typed questions about their
 * fields. Parse stops at the first thing it refuses, so a caller gets the whole job or nothing
 * plus a reason. Each step's values are sorted into one map per JSON type, without checking that
 * the tool knows the field's name. The readers of Step look only in the map of their own type and
 * give the caller's fallback when the name is not there.
 */
#include "Tools/AuthorJob.h"

#include "engine/core/JsonLimits.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using nlohmann::json;

int AuthorJob::Step::Number(const std::string& field, int fallback) const
{
    auto it = numbers.find(field);
    // The range is tested before the cast, because converting a double that int cannot hold is
    // undefined. Inside it the cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (it == numbers.end() || !std::isfinite(it->second) || std::abs(it->second) > 1e9) {
        return fallback;
    }
    return static_cast<int>(it->second);
}

float AuthorJob::Step::Real(const std::string& field, float fallback) const
{
    auto it = numbers.find(field);
    return it == numbers.end() || !std::isfinite(it->second) || std::abs(it->second) > 1e9 ? fallback : static_cast<float>(it->second);
}

bool AuthorJob::Step::Flag(const std::string& field, bool fallback) const
{
    auto it = flags.find(field);
    return it == flags.end() ? fallback : it->second;
}

std::string AuthorJob::Step::Text(const std::string& field, const std::string& fallback) const
{
    auto it = texts.find(field);
    return it == texts.end() ? fallback : it->second;
}

const std::vector<std::string>& AuthorJob::Tools()
{
    // AuthoringStudio::Start has a branch for each of these names. A name added here without one
    // passes Parse and then ends as an unknown tool there.
    static const std::vector<std::string> tools { "Screenshots", "ScreenshotsIso", "FamilyPhoto", "ExportAXSReferences", "MeshStats", "CarAXSTesterRuntime", "ColorThumbs", "ScreenshotsStore",
        "ScreenshotsStoreInApp" };
    return tools;
}

std::optional<AuthorJob> AuthorJob::Parse(std::string_view text, std::string& error)
{
    if (!engine::JsonLimits::Check(text, error)) {
        return std::nullopt;
    }
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    AuthorJob job;
    // Points at the document itself for a bare list, and is moved to its "tools" member for the
    // object form.
    const json* list = &document;
    if (document.is_object()) {
        if (auto content = document.find("content"); content != document.end()) {
            if (!content->is_string()) {
                error = "\"content\" is not a text";
                return std::nullopt;
            }
            job.content = content->get<std::string>();
        }
        auto tools = document.find("tools");
        if (tools == document.end()) {
            error = "no \"tools\" list";
            return std::nullopt;
        }
        list = &*tools;
    }
    if (!list->is_array()) {
        error = "the tools are not a list";
        return std::nullopt;
    }
    for (const auto& entry : *list) {
        if (!entry.is_object()) {
            error = "a step is not an object";
            return std::nullopt;
        }
        Step step;
        for (const auto& [field, value] : entry.items()) {
            // A "tool" that is not a text falls through to the branches below: 5 is stored as a
            // number, and the step is refused later because its tool stays empty.
            if (field == "tool" && value.is_string()) {
                step.tool = value.get<std::string>();
            } else if (field == "cars" && value.is_array()) {
                for (const auto& car : value) {
                    if (!car.is_string()) {
                        error = "a name in \"cars\" is not a text";
                        return std::nullopt;
                    }
                    step.cars.push_back(car.get<std::string>());
                }
            } else if (value.is_boolean()) {
                step.flags[field] = value.get<bool>();
            } else if (value.is_number()) {
                step.numbers[field] = value.get<double>();
            } else if (value.is_string()) {
                step.texts[field] = value.get<std::string>();
            } else {
                error = "the field \"" + field + "\" is neither a number, a flag nor a text";
                return std::nullopt;
            }
        }
        const auto& tools = Tools();
        // Checked after the field loop, since "tool" may stand anywhere in the object or be
        // absent.
        if (std::find(tools.begin(), tools.end(), step.tool) == tools.end()) {
            error = "unknown tool \"" + step.tool + "\"";
            return std::nullopt;
        }
        job.steps.push_back(std::move(step));
    }
    return job;
}
