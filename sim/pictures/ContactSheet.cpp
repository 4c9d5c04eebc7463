/*
 * Thins a stream of frames to a bounded number of evenly spaced cells and paints them as a
 * captioned grid. add() counts each frame offered and stores those that fall on the current
 * stride; keepsNext() gives the same answer beforehand without changing anything. Position in the
 * run is known only from that count, so dropped frames have to be offered too. draw() lays out the
 * stored cells, and finish() encodes that picture and commits it to the file.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <pango/pangocairo.h>

#include <render/PngEncoder.h>
#include <uikit/UIFont.h>

namespace sim {

namespace {

constexpr int kGap = 12, kCaption = 40, kColumnsMax = 8;

// Draws in cairo's current source colour, so the caller sets that first. The layout is reused
// between calls, and the ellipsis takes effect only because a width is set, in Pango units.
void caption(cairo_t* cr, PangoLayout* layout, const std::string& text, double x, double y, int width, bool bold)
{
    PangoFontDescription* font = pango_font_description_from_string((UIFont::familyName() + (bold ? " Bold" : "")).c_str());
    pango_font_description_set_absolute_size(font, 13 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_text(layout, text.c_str(), -1);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

std::string timeText(double seconds)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", seconds);
    return buf;
}

} // namespace

// The floor of two lets halving free a place: a single cell would survive each halving, and the
// sheet would stay on its first frame.
ContactSheet::ContactSheet(render::PictureFile file, size_t maxCells) : m_file(std::move(file)), m_maxCells(std::max<size_t>(2, maxCells)) {}

bool ContactSheet::keepsNext() const
{
    if (m_offered % m_stride != 0)
        return false;
    // A full sheet doubles its stride first, and keeps this frame only if the new one takes it.
    return m_cells.size() < m_maxCells || m_offered % (m_stride * 2) == 0;
}

void ContactSheet::add(render::Surface thumbnail, double seconds, std::string lastEvent)
{
    // Asked before the count moves on; after ++m_offered the answer would be about the following
    // frame.
    const bool kept = keepsNext();
    // With a limit of 4, offer 4 finds 0,1,2,3 stored: 0 and 2 stay, the stride becomes 2, and 4
    // is added. With a limit of 3, offer 3 halves the list but is itself dropped, as 3 is odd.
    if (m_offered % m_stride == 0 && m_cells.size() == m_maxCells) {
        // Keep the frames at even positions: they are the ones a doubled stride takes.
        std::vector<Cell> even;
        for (size_t i = 0; i < m_cells.size(); i += 2)
            even.push_back(std::move(m_cells[i]));
        m_cells = std::move(even);
        m_stride *= 2;
    }
    ++m_offered;
    if (kept)
        m_cells.push_back({std::move(thumbnail), seconds, std::move(lastEvent)});
}

std::vector<double> ContactSheet::times() const
{
    std::vector<double> out;
    for (const Cell& c : m_cells)
        out.push_back(c.seconds);
    return out;
}

render::Surface ContactSheet::draw() const
{
    if (m_cells.empty())
        return {};
    int cellW = 0, cellH = 0;
    for (const Cell& c : m_cells)
        cellW = std::max(cellW, c.thumbnail.width()), cellH = std::max(cellH, c.thumbnail.height());
    cellW = std::max(cellW, 120);
    const int columns = static_cast<int>(std::min<size_t>(m_cells.size(), kColumnsMax));
    // Rounds up: 9 cells in 8 columns give (9 + 7) / 8 = 2 rows.
    const int rows = static_cast<int>((m_cells.size() + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns));
    render::Surface sheet = render::Surface::create(kGap + columns * (cellW + kGap), kGap + rows * (cellH + kCaption + kGap));
    if (!sheet)
        return sheet;
    cairo_t* cr = cairo_create(sheet.get());
    cairo_set_source_rgb(cr, 0.13, 0.13, 0.15);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const Cell& c = m_cells[i];
        const int x = kGap + static_cast<int>(i % static_cast<size_t>(columns)) * (cellW + kGap);
        const int y = kGap + static_cast<int>(i / static_cast<size_t>(columns)) * (cellH + kCaption + kGap);
        const int left = x + (cellW - c.thumbnail.width()) / 2; // whole pixels keep the thumbnail sharp
        // This replaces the text colour as cairo's source, which is why the colour is set again
        // before each caption.
        cairo_set_source_surface(cr, c.thumbnail.get(), left, y);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
        caption(cr, layout, timeText(c.seconds), x, y + cellH + 3, cellW, true);
        cairo_set_source_rgb(cr, 0.7, 0.7, 0.72);
        caption(cr, layout, c.lastEvent.empty() ? "-" : c.lastEvent, x, y + cellH + 21, cellW, false);
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    // Completes pending drawing before the pixels are read outside cairo.
    cairo_surface_flush(sheet.get());
    return sheet;
}

platform::Status ContactSheet::finish()
{
    render::Surface sheet = draw();
    if (!sheet)
        return render::PictureFile::failure(m_file.target(), "no frames were drawn");
    DW_TRY_ASSIGN(std::string png, render::PngEncoder::encode(sheet.get(), render::PngEncoder::Effort::Smallest));
    m_file.append(png);
    return m_file.commit();
}

} // namespace sim
