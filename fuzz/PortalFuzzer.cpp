// The portal installation's XML configuration, read and written back.
#include "FuzzWorld.h"

#include "Tracking/HalvexPortal/Scripts/Data/PortalConfiguration.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream text(fuzz::Text(data, size));
    if (auto config = Orvalis::Data::PortalConfiguration::GetConfig(text)) {
        (void)Orvalis::Data::PortalConfiguration::ToXml(*config);
    }
    return 0;
}
