/*
 * Turns a finished NightReport into one HTML page that carries its own data. html() gathers the
 * figures, frames, timeline, hover pictures, trace and heat map into a single JSON object, with
 * PNG bytes as base64 data URIs, and puts its text where the page template holds a marker. Nothing
 * is kept between calls. The template's script depends on the key names and array layouts written
 * here, so both must change together.
 */
#include "ReportPage.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace sim::report {

namespace {

// Must stand in the template exactly as spelled here; only its first occurrence is replaced.
constexpr std::string_view kMarker = "/*REPORT-DATA*/";
constexpr double kHeatmapPointsToCss = 0.6; // the heat map's size on the page, CSS pixels per point

std::string base64(std::string_view bytes)
{
    // The reserve below rounds up to whole groups of four characters: 4 bytes give (4 + 2) / 3 * 4
    // = 8.
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended over its
        // neighbours' bits.
        const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 | static_cast<uint8_t>(bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    // One or two bytes left over are padded with zero bits and '='. The single byte 0x4D gives 19
    // and 16, so "TQ==".
    if (const size_t rest = bytes.size() - i) {
        uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (rest == 2)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += rest == 2 ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string pngUri(std::string_view png) { return "data:image/png;base64," + base64(png); }

std::string hexColour(uint32_t rgb)
{
    // Exactly '#', six digits and the terminator; the mask below keeps a set high byte from
    // needing more.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xffffffu);
    return text;
}

// Times to the microsecond and light to six places are all the page shows; the JSON stays small.
double trimmed(double v, double unit) { return std::round(v / unit) / std::round(1 / unit); }

} // namespace

std::string ReportPage::accuracyNote(double pixelsPerPoint, double screenScale)
{
    // snprintf silently cuts text past 899 characters, so a longer note needs a larger buffer. The
    // last figure is the ratio of pixel counts: 3 pixels per point against 1 is 9 times the
    // drawing.
    char text[900];
    std::snprintf(text, sizeof text,
                  "At %g pixel%s per point each pixel holds the mean of the screen's pixels it stands for, mixed in their stored "
                  "(sRGB) values, as the renderer antialiases. Area and colour are kept, but a partly covered pixel on a stroke's "
                  "edge decodes to less light than the full-scale pixels it stands for, so thin strokes read darker: at 1 pixel "
                  "per point the nightstand face's thin digits give about 7 %% less light than the picture at the screen's own "
                  "scale (the tests hold it within 8 %%), 2 pixels per point about 2 %%, and large lit areas (a notification "
                  "card, the lock screen) differ by well under 1 %%; the heat map's peak, in the thick of a stroke, is not "
                  "affected. duskwell run --report-scale %g measures at the screen's own scale, exactly, for about %g times "
                  "the drawing.",
                  pixelsPerPoint, pixelsPerPoint == 1 ? "" : "s", screenScale,
                  screenScale * screenScale / (pixelsPerPoint * pixelsPerPoint));
    return text;
}

// Throws logic_error when the template lacks the marker; dump() also throws if a string, such as a
// trace message, is not valid UTF-8.
std::string ReportPage::html(const NightReport& report)
{
    using nlohmann::json;
    json data;
    data["figures"] = report.figures();
    // Entries in `shown` refer to frames and thumbnails by position, so both arrays keep the
    // report's order and skip nothing.
    json frames = json::array();
    for (const auto& f : report.frames)
        frames.push_back({trimmed(f.light, 1e-9)});
    data["frames"] = std::move(frames);
    json shown = json::array();
    for (const auto& s : report.shown)
        shown.push_back({trimmed(s.start, 1e-6), trimmed(s.end, 1e-6), s.frame, s.picture});
    data["shown"] = std::move(shown);
    // A string is a finished picture, an object a blend of two others. npos becomes -1, since a
    // JavaScript number cannot hold the largest 64-bit value exactly.
    json thumbnails = json::array();
    for (const auto& t : report.thumbnails)
        if (t.png.empty())
            thumbnails.push_back({{"over", t.over}, {"under", t.under == std::string::npos ? -1 : static_cast<int64_t>(t.under)}, {"outer", t.outer}, {"inner", t.inner}});
        else
            thumbnails.push_back(pngUri(t.png));
    data["thumbnails"] = std::move(thumbnails);
    data["thumbnailSize"] = {report.thumbnailWidth, report.thumbnailHeight};
    json trace = json::array();
    for (const auto& l : report.trace)
        trace.push_back({trimmed(l.time, 1e-6), l.category, l.message});
    data["trace"] = std::move(trace);
    data["traceDropped"] = report.traceDropped;
    const double top = report.exposure.peak().value;
    const double cornerRadius = 39 * report.scale; // the phone's rounded screen corners, in points
    data["heatmap"] = report.exposure.width() > 0 ? pngUri(report.exposure.picture(top, cornerRadius)) : "";
    data["heatmapScale"] = kHeatmapPointsToCss;
    json colours = json::array();
    // Nine evenly spaced samples, 0, 0.125 and so on to 1, both ends included.
    for (int i = 0; i <= 8; ++i)
        colours.push_back(hexColour(ExposureMap::colourOf(i / 8.0)));
    data["heatColours"] = std::move(colours);
    data["accuracy"] = accuracyNote(report.scale, report.screenScale);

    // Inside the script element "</" would end it; JSON may spell it "<\/".
    std::string text = data.dump();
    std::string safe;
    safe.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') {
            safe += "<\\/";
            // Steps over the slash already written, so "</b>" becomes "<\/b>", which parses back
            // to the same string.
            ++i;
        } else {
            safe += text[i];
        }
    }
    std::string page(pageTemplate());
    // The search runs before the data goes in, so a trace line containing the marker's text cannot
    // be taken for it.
    const auto at = page.find(kMarker);
    if (at == std::string::npos)
        throw std::logic_error("the report page has no place for its data");
    page.replace(at, kMarker.size(), safe);
    return page;
}

} // namespace sim::report
