#pragma once

#include "engine/core/Component.h"

#include <string>

// The prompt that sends the user to the app's page in the store to install a
// newer version; the app then quits, since the old one must not go on.
class UpdateUI : public engine::Component {
public:
    // Bound to the prompt's button.
    void UpdateLink();

    // The app's page in the store, a setting of the deployment. The link
    // opener takes web links only, so the store's own form of the link is
    // refused here and logged; the app quits all the same.
    std::string storeLink { AndroidStoreLink("com.vordi.showroom") };

    // The store's own link to a package's page.
    static std::string AndroidStoreLink(const std::string& packageId) { return "market://details?id=" + packageId; }
};
