// Pictures (downloads, bundle textures, glTF images) through the one checked decode.
#include "FuzzWorld.h"

#include "engine/image/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    (void)engine::ImageCodec::Decode(fuzz::Bytes(data, size), "fuzz", error);
    return 0;
}
