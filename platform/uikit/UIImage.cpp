/*
 * Makes images from PNG files, from ready surfaces or from functions that draw later, and hands
 * out their pixels. load() checks the path, opens the file, decodes it and takes the scale from
 * its name. An image made to draw later holds a shared Deferred record; the first need for its
 * pixels runs drawDeferred(), which leaves the result in that record for the other images on it.
 * pixelsAtSize() keeps smaller drawings in the same record. Surfaces are counted by cairo
 * references: images and records each own theirs and drop them when destroyed.
 */
#include "UIImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// Owns one reference to its pixels and to each sized entry; copying is ruled out since two owners
// would drop the same references twice. The size is given at the start so that size() can answer
// before anything is drawn.
struct UIImage::Deferred {
    int width, height;
    std::function<cairo_surface_t*()> draw;               // emptied once it has drawn
    cairo_surface_t* pixels = nullptr;                    // one reference, once drawn
    std::function<cairo_surface_t*(int, int)> drawAtSize; // for a drawing made at any size
    struct Sized {
        int width, height;
        cairo_surface_t* pixels; // one reference
    };
    std::vector<Sized> sized; // the smaller sizes drawn, the latest last

    Deferred(int w, int h, std::function<cairo_surface_t*()> fn) : width(w), height(h), draw(std::move(fn)) {}
    Deferred(const Deferred&) = delete;
    Deferred& operator=(const Deferred&) = delete;
    ~Deferred()
    {
        cairo_surface_destroy(pixels);
        for (const Sized& s : sized)
            cairo_surface_destroy(s.pixels);
    }
};

namespace {

// A drawing's smaller sizes kept at once: the sizes a screen shows it at (its own screen, a
// picture of it at another scale) are few.
constexpr size_t kSizesKept = 4;

bool isOfSize(cairo_surface_t* s, int w, int h)
{
    return s && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_width(s) == w && cairo_image_surface_get_height(s) == h;
}

} // namespace

// Takes over the caller's reference without adding one. A scale that is zero, negative or NaN
// becomes 1, which keeps the divisions in size() valid.
UIImage::UIImage(cairo_surface_t* surface, double scale, UIImageRenderingMode mode)
    : m_surface(surface), m_scale(scale > 0 ? scale : 1), m_mode(mode)
{
}

UIImage::UIImage(std::shared_ptr<Deferred> deferred, double scale, UIImageRenderingMode mode)
    : m_deferred(std::move(deferred)), m_scale(scale > 0 ? scale : 1), m_mode(mode)
{
}

UIImage::~UIImage() { cairo_surface_destroy(m_surface); }

rt::Ref<UIImage> UIImage::imageDrawnOnFirstUse(int pixelWidth, int pixelHeight, double scale, std::function<cairo_surface_t*()> draw)
{
    if (pixelWidth < 1 || pixelHeight < 1 || !draw)
        throw std::logic_error("UIImage::imageDrawnOnFirstUse: an image needs a size of at least one pixel and a way to draw it");
    return rt::make<UIImage>(std::make_shared<Deferred>(pixelWidth, pixelHeight, std::move(draw)), scale, UIImageRenderingModeAutomatic);
}

rt::Ref<UIImage> UIImage::imageDrawnAtAnySize(int pixelWidth, int pixelHeight, double scale, std::function<cairo_surface_t*(int, int)> draw)
{
    if (pixelWidth < 1 || pixelHeight < 1 || !draw)
        throw std::logic_error("UIImage::imageDrawnAtAnySize: an image needs a size of at least one pixel and a way to draw it");
    // The function is copied: this copy draws the full size and is dropped afterwards, while
    // drawAtSize stays for smaller sizes asked for later.
    auto deferred = std::make_shared<Deferred>(pixelWidth, pixelHeight, [draw, pixelWidth, pixelHeight] { return draw(pixelWidth, pixelHeight); });
    deferred->drawAtSize = std::move(draw);
    return rt::make<UIImage>(std::move(deferred), scale, UIImageRenderingModeAutomatic);
}

// The result is borrowed, and a later call for another size can destroy it: a caller that keeps it
// longer must take its own reference.
cairo_surface_t* UIImage::pixelsAtSize(int width, int height) const
{
    // Both sides must be smaller: for a 100 x 100 image, 50 x 50 is drawn at that size, but 50 x
    // 100 gets the full-size surface.
    if (!m_deferred || !m_deferred->drawAtSize || width < 1 || height < 1 || width >= m_deferred->width || height >= m_deferred->height)
        return surface();
    Deferred& d = *m_deferred;
    for (const Deferred::Sized& s : d.sized)
        if (s.width == width && s.height == height)
            return s.pixels;
    cairo_surface_t* made = d.drawAtSize(width, height);
    if (!isOfSize(made, width, height)) {
        cairo_surface_destroy(made);
        throw std::logic_error("UIImage: a drawing made at a size is not of that size");
    }
    // With four kept, a fifth size pushes out the one drawn first, however recently it was used.
    if (d.sized.size() >= kSizesKept) {
        cairo_surface_destroy(d.sized.front().pixels);
        d.sized.erase(d.sized.begin());
    }
    d.sized.push_back({width, height, made});
    return made;
}

cairo_surface_t* UIImage::drawDeferred() const
{
    Deferred& d = *m_deferred;
    if (!d.pixels) {
        cairo_surface_t* made = d.draw();
        if (!made || cairo_image_surface_get_width(made) != d.width || cairo_image_surface_get_height(made) != d.height) {
            cairo_surface_destroy(made);
            throw std::logic_error("UIImage: pixels drawn on first use are not of the size the image was made with");
        }
        // Stored after the check, so a drawing that throws or has the wrong size leaves draw in
        // place and the next read tries again.
        d.pixels = made;
        d.draw = nullptr; // what it holds goes with it
    }
    // The record keeps its own reference and this image takes a second, so either may go first.
    m_surface = cairo_surface_reference(d.pixels);
    return m_surface;
}

platform::Result<rt::Ref<UIImage>> UIImage::load(std::string_view devicePath)
{
    using platform::fail;
    // A zero byte would cut the path short once it is used as a C string.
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
    // Asked of the open descriptor rather than the path, so the answer is about the same file that
    // is read.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(path + ": not a regular file", EINVAL);
    // A failed fdopen() leaves the descriptor with fd, which closes it; release() gives it up
    // after success, so it is closed once.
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
    // Not drawn through this image yet: the new image shares the record, so the drawing still runs
    // once for both.
    if (!m_surface && m_deferred)
        return rt::make<UIImage>(m_deferred, m_scale, mode);
    return rt::make<UIImage>(m_surface ? cairo_surface_reference(m_surface) : nullptr, m_scale, mode);
}

CGSize UIImage::size() const
{
    // Answers from the recorded size, without drawing: 120 pixels at scale 3 are 40 points.
    if (!m_surface && m_deferred)
        return {m_deferred->width / m_scale, m_deferred->height / m_scale};
    if (!m_surface)
        return {};
    return {cairo_image_surface_get_width(m_surface) / m_scale, cairo_image_surface_get_height(m_surface) / m_scale};
}

void UIImage::drawInRect(CGRect rect, CGBlendMode mode, double alpha) const
{
    // The context is tested first, so a deferred image is not drawn when there is none; surface()
    // then fills m_surface, which the next line reads.
    if (CGContextRef ctx = UIGraphicsGetCurrentContext(); ctx && surface())
        ctx->drawImage(m_surface, rect, mode, alpha);
}

Class UIImage::class_()
{
    return rt::ClassBuilder::subclass<UIImage, NSObject>("UIImage", [](rt::ClassBuilder& b) {
        b.classMethod(
            "imageWithContentsOfFile:", +[](id, SEL, id path) {
                // An argument that is not an NSString casts to null and gives nil.
                return Id(UIImage::imageWithContentsOfFile(dynamic_cast<const NSString*>(path)));
            });
        b.method(
            "imageWithRenderingMode:", +[](id self, SEL, long mode) {
                return Id(static_cast<UIImage*>(self)->imageWithRenderingMode(mode));
            });
        b.member<&UIImage::size>("size");
        b.member<&UIImage::scale>("scale");
        b.member<&UIImage::renderingMode>("renderingMode");
        b.method(
            "drawInRect:", +[](id self, SEL, CGRect r) { static_cast<UIImage*>(self)->drawInRect(r); });
        b.member<&UIImage::drawInRect>("drawInRect:blendMode:alpha:");
    });
}
