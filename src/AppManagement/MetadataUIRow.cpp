/*
 * Fills a title and value pair and opens the value when it is clicked. One case-insensitive prefix
 * test decides both the link colour and whether a click does anything.
 */
#include "AppManagement/MetadataUIRow.h"

#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Text.h"


namespace Nimbe {

namespace {
bool StartsWithHttp(const std::string& text) { return engine::StringUtil::StartsWithNoCase(text, "http"); }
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
    // The address is read back from the displayed text, so the row stores no copy of it.
    if (!value || !StartsWithHttp(value->GetText())) {
        return;
    }
    if (auto* opener = GetWorld().GetService<engine::UrlOpener>()) {
        opener->OpenURL(value->GetText());
    }
}

}
