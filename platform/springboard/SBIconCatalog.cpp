/*
 * Finds or creates the icon for a bundle identifier and keeps it for later lookups. A registration
 * decides the picture before the device's files are looked at, and drops the icon made earlier, so
 * the next lookup follows the new choice.
 */
#include "SBIconCatalog.h"

#include <filesystem>
#include <system_error>

#include <foundation/Device.h>
#include <foundation/NSString.h>

void SBIconCatalog::registerIcon(const std::string& bundleId, std::optional<std::string> pictureFile)
{
    m_registered[bundleId] = std::move(pictureFile);
    // The catalog gives up its reference here, so a plain pointer got earlier from iconFor must
    // not be relied on after this call.
    m_icons.erase(bundleId);
}

SBCatalogIcon* SBIconCatalog::iconFor(const std::string& bundleId)
{
    if (bundleId.empty())
        return nullptr;
    if (auto it = m_icons.find(bundleId); it != m_icons.end())
        return it->second.get();
    std::optional<std::string> picture;
    if (auto it = m_registered.find(bundleId); it != m_registered.end()) {
        // Registered without a picture means no icon at all, unlike an unregistered identifier,
        // which gets a drawn one.
        if (!it->second)
            return nullptr;
        picture = it->second;
    } else {
        std::error_code ec;
        auto host = platform::Device::current().resolve(pictureFileFor(bundleId));
        // With `ec` an error while checking the file counts as no file instead of throwing. The
        // icon gets the device path, not the resolved host path.
        if (host && std::filesystem::is_regular_file(*host, ec))
            picture = pictureFileFor(bundleId);
    }
    auto icon = rt::make<SBCatalogIcon>(bundleId, std::move(picture));
    m_icons.emplace(bundleId, icon);
    return icon.get();
}

Id SBIconCatalog::expectedIconForDisplayIdentifier(id displayIdentifier)
{
    // A nil or an object that is not a string gives no icon.
    auto* text = dynamic_cast<NSString*>(displayIdentifier);
    return Id(text ? iconFor(text->utf8()) : nullptr);
}

Class SBIconCatalog::class_()
{
    return rt::ClassBuilder::subclass<SBIconCatalog, NSObject>("SBIconCatalog", [](rt::ClassBuilder& b) {
        b.member<&SBIconCatalog::expectedIconForDisplayIdentifier>("expectedIconForDisplayIdentifier:");
    });
}
