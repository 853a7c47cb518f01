// The stored dictionary form ("_keys" and "_values") that the paint document
// and the app's own stored tables use, read and then written back.
#include "FuzzWorld.h"

#include "AppManagement/SerializableDictionaryJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    if (auto pairs = SerializableDictionaryJson::Read(fuzz::Text(data, size), error)) {
        (void)SerializableDictionaryJson::Write(*pairs, false);
    }
    return 0;
}
