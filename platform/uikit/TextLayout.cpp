#include "TextLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <pango/pangocairo.h>

#include "UIFont.h"

namespace {

// One Pango context per thread (Pango objects are not thread-safe). Hinting off and glyph
// positions unrounded: metrics then do not depend on the scale the text is drawn at.
struct Context {
    PangoContext* ctx;
    Context() : ctx(pango_font_map_create_context(pango_cairo_font_map_get_default()))
    {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(ctx, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(ctx, FALSE);
        pango_context_set_base_dir(ctx, PANGO_DIRECTION_LTR); // the interface reads left to right
    }
    ~Context() { g_object_unref(ctx); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

PangoContext* context()
{
    static thread_local Context c;
    return c.ctx;
}

int toPango(double points)
{
    double units = points * PANGO_SCALE;
    return units >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(units);
}

bool truncates(NSLineBreakMode m)
{
    return m == NSLineBreakByTruncatingHead || m == NSLineBreakByTruncatingTail || m == NSLineBreakByTruncatingMiddle;
}

PangoEllipsizeMode ellipsizeFor(NSLineBreakMode m)
{
    switch (m) {
    case NSLineBreakByTruncatingHead: return PANGO_ELLIPSIZE_START;
    case NSLineBreakByTruncatingMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    case NSLineBreakByTruncatingTail: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
    }
}

// Pango lays out in 32-bit units of 1/1024 point, and a word wider than its line costs it time
// quadratic in the word's length. No screen shows more than a few thousand characters, so a
// layout takes at most this much text (less for large fonts, so a line stays within range)...
size_t byteLimit(double pointSize)
{
    double limit = 1'000'000 / std::max(1.0, pointSize);
    return static_cast<size_t>(std::clamp(limit, 500.0, 20'000.0));
}
// ...and wraps text holding a word longer than this many characters at any character, as it
// would have to break that word anyway.
constexpr int kLongestWord = 128;

void cutAtCharacter(std::string& s, size_t limit)
{
    if (s.size() <= limit)
        return;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
        --cut;
    s.resize(cut);
}

bool hasLongWord(PangoLayout* layout)
{
    int n = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &n);
    int run = 0;
    for (int i = 0; i < n; ++i) {
        run = attrs[i].is_line_break || attrs[i].is_white ? 0 : run + 1;
        if (run > kLongestWord)
            return true;
    }
    return false;
}

// Trailing paragraph separators of a cut-off text: the line break the cut fell after.
void trimBreaks(std::string& s)
{
    for (;;) {
        if (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        else if (s.ends_with("\u2028") || s.ends_with("\u2029"))
            s.resize(s.size() - 3);
        else
            return;
    }
}

} // namespace

void TextLayout::Unref::operator()(PangoLayout* l) const { g_object_unref(l); }

TextLayout::TextLayout(const std::string& text, const Style& style, double width)
{
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    m_shown = valid;
    g_free(valid);

    long lines = std::max(0L, style.numberOfLines);
    NSLineBreakMode mode = style.lineBreakMode;
    bool hasWidth = std::isfinite(width) && width > 0 && width < kMaxWidth;
    // A clipped single line keeps its full width: the view's bounds cut it, not the layout.
    m_withoutWidth = !hasWidth || (lines == 1 && mode == NSLineBreakByClipping);
    if (m_shown.empty()) {
        // Nothing to lay out, so no Pango: the first layout of a process loads the font
        // configuration, which an empty label (most of them, at start-up) never needs. Empty
        // text reads left to right.
        m_align = style.alignment == NSTextAlignmentCenter  ? PANGO_ALIGN_CENTER
                  : style.alignment == NSTextAlignmentRight ? PANGO_ALIGN_RIGHT
                                                            : PANGO_ALIGN_LEFT;
        m_alignedRight = m_align == PANGO_ALIGN_RIGHT;
        return;
    }
    m_layout.reset(pango_layout_new(context()));
    PangoLayout* layout = m_layout.get();

    rt::Ref<UIFont> fallback;
    const UIFont* font = style.font;
    if (!font) {
        fallback = UIFont::systemFontOfSize(17);
        font = fallback.get();
    }
    size_t before = m_shown.size();
    cutAtCharacter(m_shown, byteLimit(font->pointSize()));
    m_cut = m_shown.size() != before;
    pango_layout_set_font_description(layout, font->pangoDescription());
    pango_layout_set_text(layout, m_shown.c_str(), static_cast<int>(m_shown.size()));

    if (!m_withoutWidth) {
        pango_layout_set_width(layout, toPango(width));
        bool byCharacter = mode == NSLineBreakByCharWrapping || hasLongWord(layout);
        pango_layout_set_wrap(layout, byCharacter ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        if (truncates(mode)) {
            pango_layout_set_ellipsize(layout, ellipsizeFor(mode));
            // Negative heights count lines per paragraph; unlimited text is never ellipsized.
            pango_layout_set_height(layout, lines == 0 ? INT_MAX : -static_cast<int>(std::min(lines, 100000L)));
        }
    }

    // Absolute alignments stay put in right-to-left text; Pango mirrors them by paragraph
    // direction, so undo that for text that starts right to left.
    PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
    bool rtl = first && first->resolved_dir == PANGO_DIRECTION_RTL;
    switch (style.alignment) {
    case NSTextAlignmentCenter: m_align = PANGO_ALIGN_CENTER; break;
    case NSTextAlignmentLeft: m_align = rtl ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT; break;
    case NSTextAlignmentRight: m_align = rtl ? PANGO_ALIGN_LEFT : PANGO_ALIGN_RIGHT; break;
    case NSTextAlignmentJustified: pango_layout_set_justify(layout, TRUE); [[fallthrough]];
    default: m_align = PANGO_ALIGN_LEFT; break; // natural: follows each paragraph's direction
    }
    pango_layout_set_alignment(layout, static_cast<PangoAlignment>(m_align));
    // For a layout without a width the alignment is applied when placing it (originIn).
    m_alignedRight = (m_align == PANGO_ALIGN_RIGHT) != rtl;
    limitLines(lines, mode);
    if (style.maxHeight > 0 && size().height > style.maxHeight)
        limitLines(linesWithin(style.maxHeight), mode);
}

long TextLayout::linesWithin(double height) const
{
    long fit = 0;
    PangoLayoutIter* it = pango_layout_get_iter(m_layout.get());
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        if (static_cast<double>(logical.y + logical.height) / PANGO_SCALE > height)
            break;
        ++fit;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return std::max(1L, fit);
}

TextLayout::~TextLayout() = default;

void TextLayout::limitLines(long lines, NSLineBreakMode mode)
{
    PangoLayout* layout = m_layout.get();
    if (lines <= 0 || pango_layout_get_line_count(layout) <= lines)
        return;
    // More lines than allowed: text with line breaks of its own (ellipsizing limits lines per
    // paragraph only), or a wrapping mode, which never ellipsizes. Keep the first lines.
    PangoLayoutLine* cutLine = pango_layout_get_line_readonly(layout, static_cast<int>(lines));
    std::string kept = m_shown.substr(0, static_cast<size_t>(cutLine->start_index));
    trimBreaks(kept);
    m_cut = true;
    if (truncates(mode) && !m_withoutWidth) {
        pango_layout_set_height(layout, -static_cast<int>(std::min(lines, 100000L)));
        std::string marked = kept + "\u2026";
        pango_layout_set_text(layout, marked.c_str(), static_cast<int>(marked.size()));
        if (pango_layout_get_line_count(layout) <= lines) {
            m_shown = std::move(marked);
            return;
        }
    } else if (truncates(mode)) {
        kept += "\u2026";
    }
    m_shown = std::move(kept);
    pango_layout_set_text(layout, m_shown.c_str(), static_cast<int>(m_shown.size()));
}

CGSize TextLayout::size() const
{
    if (m_shown.empty())
        return {};
    PangoRectangle logical;
    pango_layout_get_extents(m_layout.get(), nullptr, &logical);
    return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}

CGSize TextLayout::fittedSize() const
{
    CGSize s = size();
    return {std::ceil(s.width), std::ceil(s.height)};
}

int TextLayout::lineCount() const { return m_shown.empty() ? 0 : pango_layout_get_line_count(m_layout.get()); }

bool TextLayout::isTruncated() const { return m_cut || (m_layout && pango_layout_is_ellipsized(m_layout.get())); }

CGPoint TextLayout::originIn(CGRect bounds) const
{
    CGSize s = size();
    double x = bounds.origin.x;
    if (m_withoutWidth) {
        double slack = std::max(0.0, bounds.size.width - s.width);
        x += m_align == PANGO_ALIGN_CENTER ? slack / 2 : m_alignedRight ? slack : 0;
    }
    double y = bounds.origin.y + std::max(0.0, (bounds.size.height - s.height) / 2);
    return {x, y};
}

void TextLayout::draw(cairo_t* cr, CGPoint origin) const
{
    if (!cr || m_shown.empty())
        return;
    cairo_move_to(cr, origin.x, origin.y);
    pango_cairo_show_layout(cr, m_layout.get());
}
