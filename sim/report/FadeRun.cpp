/*
 * Works out the frames of a fade from two pictures instead of drawing each one. The constructor
 * cuts the pixels into runs of one under and one over colour, and each channel of a run points to
 * a slot in m_pairs, the distinct pairs of channel values. A frame is then named by its levels,
 * from which Blend builds tables that turn a pair into a channel value. Light and exposure are
 * summed over the few pairs; only pixelHash(), differenceFrom() and payInto() walk the runs.
 * Exposure gathers through owe() and reaches a map when payInto() is called.
 */
#include "FadeRun.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <render/Placement.h>
#include <render/SubtreePieces.h>
#include <uikit/UIView.h>

#include "SrgbCurve.h"

namespace sim::report {

namespace {

// Each step can be undone (a shift folded in, an odd multiplier modulo 2^64), so different inputs
// never give the same output; 0 stays 0.
uint64_t mixed(uint64_t v)
{
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdull;
    v ^= v >> 33;
    v *= 0xc4ceb9fe1a85ec53ull;
    return v ^ (v >> 33);
}

const uint32_t* rowOf(const render::Surface& picture, const uint8_t* data, int y)
{
    return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(picture.stride()));
}

constexpr uint32_t kBlack = 0xff000000u;
constexpr uint32_t kNoSlot = ~0u;

// The walk starts at the superview, so a view is not inside itself.
bool isInside(const UIView* view, const UIView* ancestor)
{
    for (const UIView* v = view->superview(); v; v = v->superview())
        if (v == ancestor)
            return true;
    return false;
}

} // namespace

FadeRun::FadeRun(std::vector<const UIView*> views, Picture over, Picture under)
    : m_views(std::move(views)), m_width(over.scan ? over.scan->width() : 0), m_height(over.scan ? over.scan->height() : 0),
      m_pixels(static_cast<double>(m_width) * static_cast<double>(m_height)), m_overHash(over.scan ? over.scan->hash() : 0),
      m_underHash(under.scan ? under.scan->hash() : 0), m_overThumbnail(std::move(over.thumbnail)), m_underThumbnail(std::move(under.thumbnail))
{
    // Without an over picture there are no runs and no pairs, and light() gives 0.
    if (!over.surface || !over.scan)
        return;
    const bool hasUnder = under.surface && under.scan && under.scan->width() == m_width && under.scan->height() == m_height;
    // The slot of each pair, kept from fade to fade on the thread (a fade uses few of them,
    // and they are set back once it has its slots).
    thread_local std::vector<uint32_t> slotOf(kKept + 256, kNoSlot);
    const uint8_t* overData = over.surface->data();
    if (!hasUnder) {
        // Over black the fade's pixels are those the over picture lights, in order.
        const size_t lit = over.scan->litCount();
        const uint32_t* indices = over.scan->litIndices();
        const auto width = static_cast<uint32_t>(m_width);
        uint32_t y = 0;
        const uint32_t* row = rowOf(*over.surface, overData, 0);
        for (size_t i = 0; i < lit; ++i) {
            // The row only moves forward, which needs the indices ascending. The division skips
            // unlit rows: at width 100, index 350 met in row 0 gives y = 3 and column 50.
            if (indices[i] >= (y + 1) * width) {
                y = indices[i] / width;
                row = rowOf(*over.surface, overData, static_cast<int>(y));
            }
            const uint32_t colour = row[indices[i] - y * width];
            if (!extends(indices[i], kBlack, colour))
                addPixel(indices[i], kBlack, colour, slotOf);
        }
    } else {
        // Only rows that either picture lights hold a pixel of the fade; the rest are black in both.
        // Over a picture a run is a few pixels long: room for half as many as the pixels, once.
        const uint8_t* underData = under.surface->data();
        m_runs.reserve(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) / 2);
        for (int y = 0; y < m_height; ++y) {
            const bool overBlack = over.scan->blackRow(y), underBlack = under.scan->blackRow(y);
            if (overBlack && underBlack)
                continue;
            const uint32_t* o = rowOf(*over.surface, overData, y);
            const uint32_t* u = rowOf(*under.surface, underData, y);
            const auto rowPlace = static_cast<uint32_t>(y) * static_cast<uint32_t>(m_width);
            for (int x = 0; x < m_width; ++x) {
                const uint32_t op = overBlack ? kBlack : o[x], up = underBlack ? kBlack : u[x];
                if ((op != kBlack || up != kBlack) && !extends(rowPlace + static_cast<uint32_t>(x), up, op))
                    addPixel(rowPlace + static_cast<uint32_t>(x), up, op, slotOf);
            }
        }
    }
    // No later pixel ends the last run, so it is counted here.
    endRun();
    // The next fade on this thread must find every entry at kNoSlot; a number left over would
    // point into its own m_pairs wrongly.
    for (uint32_t pair : m_pairs)
        slotOf[pair] = kNoSlot;
    m_owed.assign(m_pairs.size(), 0.0);
}

// Opens a run of one pixel where the last could not be extended. Channels share slots: 0x804080
// over black needs two pairs, 0 to 128 for red and blue and 0 to 64 for green.
void FadeRun::addPixel(uint32_t index, uint32_t under, uint32_t over, std::vector<uint32_t>& slotOf)
{
    const uint64_t colours = uint64_t{under} << 32 | over;
    endRun();
    Run run{index, 1, {}};
    // Decided for the whole pixel: a 200 that stays 200 inside a changing colour is pair 200 * 256
    // + 200 = 51400, apart from the 200 of a pixel alike in both pictures.
    const bool kept = under == over;
    int c = 0;
    for (int shift : {16, 8, 0}) {
        const uint32_t u = (under >> shift) & 0xff, o = (over >> shift) & 0xff;
        const uint32_t pair = kept ? kKept + u : u << 8 | o;
        uint32_t& slot = slotOf[pair];
        if (slot == kNoSlot) {
            slot = static_cast<uint32_t>(m_pairs.size());
            m_pairs.push_back(pair);
            m_counts.push_back(0);
        }
        run.slots[c++] = slot;
    }
    m_runs.push_back(run);
    m_runColours = colours;
}

void FadeRun::endRun()
{
    // The run's pixels are counted once it is whole.
    if (m_runs.empty())
        return;
    // A slot used by several channels is counted for each: a grey run of 10 pixels adds 30 to one
    // slot. Ending a run twice would count it twice.
    const Run& run = m_runs.back();
    for (uint32_t slot : run.slots)
        m_counts[slot] += run.length;
}

// The others need only be inside the first, at any depth, not inside one another. A single view
// does not nest; it passes sideBySide().
bool FadeRun::nests(const std::vector<const UIView*>& views)
{
    return views.size() > 1 && std::all_of(views.begin() + 1, views.end(), [&](const UIView* v) { return isInside(v, views.front()); });
}

bool FadeRun::sideBySide(const std::vector<const UIView*>& views)
{
    return std::none_of(views.begin(), views.end(), [&](const UIView* v) {
        return std::any_of(views.begin(), views.end(), [&](const UIView* w) { return w != v && isInside(v, w); });
    });
}

FadeRun::Levels FadeRun::levelsOf(const std::vector<const UIView*>& views)
{
    if (views.empty())
        return {};
    const double outer = render::presentedAlphaOf(*views.front());
    if (!nests(views))
        return {level(outer)};
    // The second view speaks for all the inner ones, so they must share one alpha.
    const double inner = render::presentedAlphaOf(*views[1]);
    // The inner views show at the product of both alphas: where that is too faint their level is
    // 0, even if their own alpha is not.
    return {level(outer), level(outer * inner) == 0 ? uint8_t{0} : level(inner)};
}

// The negated test also sends NaN to 0. An alpha of 0.5 becomes 32768 and so level 128; 1 becomes
// 65535 and so 255.
uint8_t FadeRun::level(double alpha)
{
    // Fainter than the renderer draws at all, it is black.
    if (!(alpha >= render::kFaint))
        return 0;
    // As cairo hands an alpha to pixman: in 16 bits, rounded, of which the mask takes the top 8.
    return static_cast<uint8_t>(std::lround(std::min(alpha, 1.0) * 65535) >> 8);
}

// With an outer level of 160 the under picture is weighted by 95; the over one is scaled by the
// inner level first, then by the outer.
FadeRun::Blend::Blend(Levels levels)
{
    for (unsigned v = 0; v < 256; ++v) {
        under[v] = scaled(static_cast<uint8_t>(v), static_cast<uint8_t>(255 - levels.outer));
        over[v] = scaled(scaled(static_cast<uint8_t>(v), levels.inner), levels.outer);
    }
}

double FadeRun::light(Levels levels) const
{
    const auto& t = SrgbCurve::table();
    const Blend blend(levels);
    double sum = 0;
    for (size_t s = 0; s < m_pairs.size(); ++s)
        sum += m_counts[s] * t[blend(m_pairs[s])];
    // The counts are of channels, hence the division by 3: white on a quarter of the pixels gives
    // 0.25.
    return m_pixels > 0 ? sum / 3.0 / m_pixels : 0.0;
}

FadeRun::Frame FadeRun::frame(Levels levels) const
{
    const double lit = light(levels);
    // At either end the frame is one of the two pictures and takes its scanned hash, so it matches
    // that picture when drawn.
    if (levels.outer == 255 && levels.inner == 255)
        return {lit, m_overHash};
    if (levels.outer == 0)
        return {lit, m_underHash}; // 0 for black, as a frame with no lit pixel hashes
    // Low levels can round every channel to 0; such a frame is black, whatever its levels.
    if (!(lit > 0))
        return {lit, 0};
    // Made from the two hashes and the levels, not from pixels; pixelHash() is the sum over the
    // pixels.
    return {lit, mixed(m_overHash ^ mixed(uint64_t{levels.outer} | uint64_t{levels.inner} << 8) ^ m_underHash)};
}

uint32_t FadeRun::colourOf(const Run& run, const Blend& blend) const
{
    return kBlack | uint32_t{blend(m_pairs[run.slots[0]])} << 16 | uint32_t{blend(m_pairs[run.slots[1]])} << 8 | blend(m_pairs[run.slots[2]]);
}

uint64_t FadeRun::pixelHash(Levels levels) const
{
    const Blend blend(levels);
    uint64_t hash = 0;
    for (const Run& run : m_runs) {
        const uint32_t argb = colourOf(run, blend);
        if (argb != kBlack)
            for (uint32_t place = run.start; place < run.start + run.length; ++place)
                hash += FrameScan::pixelHash(place, argb);
    }
    return hash;
}

int FadeRun::differenceFrom(const render::Surface& frame, Levels levels) const
{
    // 256 is more than two channels can differ by, so a frame of another size fails every
    // tolerance below it.
    if (!frame || frame.width() != m_width || frame.height() != m_height)
        return 256;
    const Blend blend(levels);
    const uint8_t* data = frame.data();
    const auto width = static_cast<uint32_t>(m_width);
    const std::vector<uint32_t> black(width, kBlack);
    int most = 0;
    auto compare = [&](uint32_t got, uint32_t expected) {
        if (got != expected)
            for (int shift : {16, 8, 0})
                most = std::max(most, std::abs(static_cast<int>((got >> shift) & 0xff) - static_cast<int>((expected >> shift) & 0xff)));
    };
    // Every pixel: those of a run as the model gives them, the rest black as neither lights
    // (checked a stretch at a time, which is most of a night's screen).
    auto blackFrom = [&](const uint32_t* row, uint32_t x0, uint32_t x1) {
        if (x1 > x0 && std::memcmp(row + x0, black.data(), (x1 - x0) * sizeof(uint32_t)) != 0)
            for (uint32_t x = x0; x < x1; ++x)
                compare(row[x], kBlack);
    };
    auto run = m_runs.begin();
    for (uint32_t y = 0; y < static_cast<uint32_t>(m_height); ++y) {
        const uint32_t* row = rowOf(frame, data, static_cast<int>(y));
        const uint32_t rowStart = y * width, rowEnd = rowStart + width;
        uint32_t x = 0;
        for (; run != m_runs.end() && run->start < rowEnd; ++run) {
            const uint32_t expected = colourOf(*run, blend);
            const uint32_t from = std::max(run->start, rowStart) - rowStart, to = std::min(run->start + run->length, rowEnd) - rowStart;
            blackFrom(row, x, from);
            for (uint32_t p = from; p < to; ++p)
                compare(row[p], expected);
            x = to;
            // Leaving here skips the step to the next run. At width 100 a run of 30 from index 90
            // covers columns 90 to 99, then 0 to 19 of the next row.
            if (run->start + run->length > rowEnd)
                break; // it goes on in the next row
        }
        blackFrom(row, x, width);
    }
    return most;
}

// Costs one step a pair, however many pixels the fade has; the seconds of many frames add up
// before any pixel is touched.
void FadeRun::owe(Levels levels, double seconds)
{
    if (!(seconds > 0))
        return;
    const auto& t = SrgbCurve::table();
    const Blend blend(levels);
    for (size_t s = 0; s < m_pairs.size(); ++s)
        m_owed[s] += seconds * t[blend(m_pairs[s])];
    m_owes = true;
}

void FadeRun::payInto(ExposureMap& map)
{
    if (!m_owes)
        return;
    // Two seconds of full white owe 2 a channel, so (2 + 2 + 2) / 3 = 2 for each pixel of the run.
    for (const Run& run : m_runs)
        map.addToRun(run.start, run.length, (m_owed[run.slots[0]] + m_owed[run.slots[1]] + m_owed[run.slots[2]]) / 3.0);
    // Set back to zero, so that paying again adds nothing until more is owed.
    std::fill(m_owed.begin(), m_owed.end(), 0.0);
    m_owes = false;
}

} // namespace sim::report
