#pragma once
// SBIconCatalog: the icons of the installed applications, by bundle identifier (the icon
// controller's model). Every non-empty identifier has an icon unless it was registered as
// having none; an application's picture is the file registered for it, else the file
// /Applications/<id>.app/Icon.png when the device has one, else a drawn one.
#include <map>
#include <optional>
#include <string>

#include "SBCatalogIcon.h"

class SBIconCatalog final : public NSObject {
protected:
    friend struct rt::Factory;
    SBIconCatalog() = default;

public:
    static Class class_();

    static std::string pictureFileFor(const std::string& bundleId) { return "/Applications/" + bundleId + ".app/Icon.png"; }

    // `pictureFile`: a device path, or nothing for an application without an icon.
    void registerIcon(const std::string& bundleId, std::optional<std::string> pictureFile);

    SBCatalogIcon* iconFor(const std::string& bundleId);
    // expectedIconForDisplayIdentifier:
    Id expectedIconForDisplayIdentifier(id displayIdentifier);

private:
    std::map<std::string, std::optional<std::string>> m_registered;
    std::map<std::string, rt::Ref<SBCatalogIcon>> m_icons;
};
