#pragma once

#include <cstdint>
#include <vector>

namespace fuzz {

// Opens the bytes as a model bundle from memory, the way a downloaded car
// reaches the loader, then loads every asset it names (models are imported,
// pictures decoded) and unloads it, so the next input finds no bundle left.
void OpenBundle(std::vector<uint8_t> bytes);

}
