// Sync messages from a peer: the type in front, then the record of that type,
// decoded and encoded again as the receiver echoes state back.
#include "FuzzWorld.h"

#include "Network/NetworkSyncData.h"

namespace {

using Sync = NetworkSyncData;

// Encodes a record only after its payload decoded, so a refused payload ends here quietly. Both
// results are dropped: nothing compares the new bytes with the input, and a fault shows only as a
// crash or a sanitizer report.
template<typename Record>
void Decode(Sync::ByteView payload)
{
    Record record;
    if (Sync::GetDataFromBytes(payload, record)) {
        (void)Sync::getBytesFromData(record);
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Sync::ByteView message(data, size);
    auto type = Sync::GetMessageType(message);
    auto payload = Sync::RemoveHeaderToMessage(message);
    // Both results are dereferenced below, so a message lacking either one stops here.
    if (!type || !payload) {
        return 0;
    }
    // The cast does not check the value, so a type matching no enumerator lands in default. Each
    // case ties a type to its record: a CARPOS message has its header removed and the rest read as
    // CarPosData. Because default is present, the compiler's usual switch warning stays silent
    // about a new type without a case, and its decoder would go unexercised.
    switch (static_cast<Sync::MessageType>(*type)) {
    case Sync::MessageType::HEADSETPOS: Decode<Sync::HeadsetData>(*payload); break;
    case Sync::MessageType::AXS: Decode<Sync::CarAXSData>(*payload); break;
    case Sync::MessageType::USP: Decode<Sync::CarUSPData>(*payload); break;
    case Sync::MessageType::CAR: Decode<Sync::CarData>(*payload); break;
    case Sync::MessageType::CARPOS: Decode<Sync::CarPosData>(*payload); break;
    case Sync::MessageType::ROOTPOS: Decode<Sync::RootPosData>(*payload); break;
    case Sync::MessageType::CARCONFIG: Decode<Sync::CarCustomizeData>(*payload); break;
    case Sync::MessageType::CARANIMATION: Decode<Sync::CarAnimationData>(*payload); break;
    case Sync::MessageType::TRUNKDEMO: Decode<Sync::CarTrunkDemoData>(*payload); break;
    case Sync::MessageType::ACTIVATEUSP: Decode<Sync::ActivateUSPData>(*payload); break;
    case Sync::MessageType::MENU: Decode<Sync::MenuData>(*payload); break;
    case Sync::MessageType::DEVICE: Decode<Sync::DeviceData>(*payload); break;
    case Sync::MessageType::CUSTOMIZEUI: Decode<Sync::CustomizeUIData>(*payload); break;
    case Sync::MessageType::AXSUI: Decode<Sync::AXSUIData>(*payload); break;
    case Sync::MessageType::VERSIONMENU: Decode<Sync::VersionMenuData>(*payload); break;
    case Sync::MessageType::OBJECT: Decode<Sync::ObjectData>(*payload); break;
    case Sync::MessageType::LANGUAGE: Decode<Sync::LanguageData>(*payload); break;
    case Sync::MessageType::PATH: Decode<Sync::PathData>(*payload); break;
    case Sync::MessageType::ANIMATION: Decode<Sync::AnimationData>(*payload); break;
    case Sync::MessageType::VIDEO: Decode<Sync::VideoData>(*payload); break;
    default: break; // header-only, opaque or unknown types carry no record
    }
    // Refused messages return 0 as well, which lets libFuzzer keep them in its corpus.
    return 0;
}
