#include "UIImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include <foundation/Device.h>
#include <foundation/FileDescriptor.h>

#include "UIGraphics.h"
#include "UIImagePNGReader.h"

namespace {

double scaleOfFileName(const std::filesystem::path& path)
{
    const std::string stem = path.stem().string();
    auto endsWith = [&](std::string_view s) { return stem.size() >= s.size() && stem.compare(stem.size() - s.size(), s.size(), s) == 0; };
    if (endsWith("@3x"))
        return 3;
    if (endsWith("@2x"))
        return 2;
    return 1;
}

} // namespace

UIImage::UIImage(cairo_surface_t* surface, double scale, UIImageRenderingMode mode)
    : m_surface(surface), m_scale(scale > 0 ? scale : 1), m_mode(mode)
{
}

UIImage::~UIImage() { cairo_surface_destroy(m_surface); }

platform::Result<rt::Ref<UIImage>> UIImage::load(std::string_view devicePath)
{
    using platform::fail;
    if (devicePath.empty() || devicePath.find('\0') != std::string_view::npos)
        return fail("no file name", EINVAL);
    const std::string path(devicePath);
    auto hostPath = platform::Device::current().resolve(path);
    if (!hostPath)
        return fail(path + ": outside the device", EXDEV);
    // Without waiting: a FIFO is refused below, not read.
    platform::FileDescriptor fd(platform::Device::current().openBeneathRoot(path, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return fail(path + ": " + std::strerror(errno), errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(path + ": not a regular file", EINVAL);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(fd.get(), "rb"), &std::fclose);
    if (!file)
        return fail(path + ": " + std::strerror(errno), errno);
    (void)fd.release(); // the stream closes it
    cairo_surface_t* pixels = uikit::readPNG(file.get());
    if (!pixels)
        return fail(path + ": not a PNG picture of at most " + std::to_string(CGContext::kMaxPixels) + " pixels", EILSEQ);
    return rt::make<UIImage>(pixels, scaleOfFileName(*hostPath));
}

rt::Ref<UIImage> UIImage::imageWithContentsOfFile(std::string_view devicePath)
{
    return load(devicePath).valueOr(nullptr);
}

rt::Ref<UIImage> UIImage::imageWithContentsOfFile(const NSString* devicePath)
{
    return devicePath ? imageWithContentsOfFile(devicePath->utf8()) : nullptr;
}

rt::Ref<UIImage> UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const
{
    if (mode != UIImageRenderingModeAlwaysOriginal && mode != UIImageRenderingModeAlwaysTemplate)
        mode = UIImageRenderingModeAutomatic;
    return rt::make<UIImage>(m_surface ? cairo_surface_reference(m_surface) : nullptr, m_scale, mode);
}

CGSize UIImage::size() const
{
    if (!m_surface)
        return {};
    return {cairo_image_surface_get_width(m_surface) / m_scale, cairo_image_surface_get_height(m_surface) / m_scale};
}

void UIImage::drawInRect(CGRect rect, CGBlendMode mode, double alpha) const
{
    if (CGContextRef ctx = UIGraphicsGetCurrentContext(); ctx && m_surface)
        ctx->drawImage(m_surface, rect, mode, alpha);
}

Class UIImage::class_()
{
    return rt::ClassBuilder::subclass<UIImage, NSObject>("UIImage", [](rt::ClassBuilder& b) {
        b.classMethod("imageWithContentsOfFile:", +[](id, SEL, id path) {
            return Id(UIImage::imageWithContentsOfFile(dynamic_cast<const NSString*>(path)));
        });
        b.method("imageWithRenderingMode:", +[](id self, SEL, long mode) {
            return Id(static_cast<UIImage*>(self)->imageWithRenderingMode(mode));
        });
        b.member<&UIImage::size>("size");
        b.member<&UIImage::scale>("scale");
        b.member<&UIImage::renderingMode>("renderingMode");
        b.method("drawInRect:", +[](id self, SEL, CGRect r) { static_cast<UIImage*>(self)->drawInRect(r); });
        b.member<&UIImage::drawInRect>("drawInRect:blendMode:alpha:");
    });
}
