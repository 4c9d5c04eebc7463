#pragma once
// SBCatalogIcon: one application's icon. generateIconImage: answers its picture at the
// format's size (format 2 is the home screen's 60 points) at the main screen's scale: the
// picture file the application supplies, else one drawn from its bundle identifier. A
// supplied file that cannot be read gives nil, as a broken icon would. Pictures are made on
// first use and kept.
#include <map>
#include <optional>
#include <string>

#include <uikit/UIImage.h>

class SBCatalogIcon final : public NSObject {
protected:
    friend struct rt::Factory;
    SBCatalogIcon() = default;
    SBCatalogIcon(std::string bundleId, std::optional<std::string> pictureFile)
        : m_bundleId(std::move(bundleId)), m_pictureFile(std::move(pictureFile))
    {
    }

public:
    static Class class_();

    const std::string& bundleId() const { return m_bundleId; }
    const std::optional<std::string>& pictureFile() const { return m_pictureFile; }

    // Points a side for an image format: 0 small (29), 1 medium (40), 2 home screen (60);
    // other formats get the home screen's size.
    static double sideForFormat(int format);

    // generateIconImage:
    virtual Id generateIconImage(int format);

private:
    std::string m_bundleId;
    std::optional<std::string> m_pictureFile; // a device path
    std::map<int, rt::Ref<UIImage>> m_images;
};
