#pragma once

#include "AppManagement/StringsArray.h"

#include <string>
#include <vector>

// The translations document as read: one row per key, each with its cells
// in language order. A row may carry fewer or more cells than the app knows.
struct ExportRow {
    std::string key;
    StringsArray translatedStrings;
};

struct ExportRows {
    std::vector<ExportRow> rowsData;
};

struct ExportStruct {
    ExportRows rows;
};
