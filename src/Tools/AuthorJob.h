#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A list of authoring tools to run, each with the fields its author would
// set: [{"tool":"Screenshots","cameraId":-1,"doAllColors":true}, ...], or
// {"content":DIR,"tools":[...]}. Numbers, flags and texts are kept by
// field name; "cars" lists the car models to take (all when absent).
struct AuthorJob {
    struct Step {
        std::string tool;
        std::map<std::string, double> numbers;
        std::map<std::string, bool> flags;
        std::map<std::string, std::string> texts;
        std::vector<std::string> cars;

        int Number(const std::string& field, int fallback) const;
        float Real(const std::string& field, float fallback) const;
        bool Flag(const std::string& field, bool fallback) const;
        std::string Text(const std::string& field, const std::string& fallback) const;
    };
    std::string content;
    std::vector<Step> steps;

    // The tools a job may name.
    static const std::vector<std::string>& Tools();
    // Nothing, with the reason in `error`, for a text that is not such a
    // list, a step without a known tool, or a field of another type.
    static std::optional<AuthorJob> Parse(std::string_view text, std::string& error);
};
