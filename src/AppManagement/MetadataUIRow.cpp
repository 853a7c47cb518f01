#include "AppManagement/MetadataUIRow.h"

#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cctype>

namespace Nimbe {

namespace {
bool StartsWithHttp(const std::string& text)
{
    if (text.size() < 4) {
        return false;
    }
    std::string head = text.substr(0, 4);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return head == "HTTP";
}
}

void MetadataUIRow::SetInfo(const std::string& name, const std::string& valueText)
{
    if (title) {
        title->SetText(name);
    }
    if (value) {
        value->SetText(valueText);
        if (StartsWithHttp(valueText)) {
            value->color = hyperlinkColor;
        }
    }
}

void MetadataUIRow::OnValueClick()
{
    if (!value || !StartsWithHttp(value->GetText())) {
        return;
    }
    if (auto* opener = GetWorld().GetService<engine::UrlOpener>()) {
        opener->OpenURL(value->GetText());
    }
}

}
