// The catalogue document: countries and their cars, with dates and links.
#include "FuzzWorld.h"

#include "Vehicles/Content/CountryArray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    (void)CountryArray::FromJson(fuzz::Text(data, size), error);
    return 0;
}
