#pragma once

#include <string>
#include <vector>

// The texts of one translation key, one cell per language (cell i is the
// language of value i); an empty cell means that language has no text.
struct StringsArray {
    static constexpr int Cells = 25;
    std::vector<std::string> strings = std::vector<std::string>(Cells);
};
