#pragma once
// TextLayout: one block of text laid out with Pango the way a label shows it: a font, an
// optional width to wrap or truncate at, a line limit, a line-break mode and an alignment.
// Measuring and drawing use the same layout, made on a Pango context with hinting off and
// unrounded glyph positions, so a size measured here holds at every screen scale. Units are
// points. Any text lays out: invalid UTF-8 is repaired, empty text has size zero, and text
// longer than any screen can show (20 000 bytes; fewer for fonts above 50 points) is cut to
// that length and counts as truncated. A word too long for any line (over 128 characters)
// makes its text wrap at any character, as that word has to be.
#include <memory>
#include <string>

#include <cairo.h>

#include "CGGeometry.h"

using PangoLayout = struct _PangoLayout;
class UIFont;

using NSTextAlignment = long;
inline constexpr NSTextAlignment NSTextAlignmentLeft = 0;
inline constexpr NSTextAlignment NSTextAlignmentCenter = 1;
inline constexpr NSTextAlignment NSTextAlignmentRight = 2;
inline constexpr NSTextAlignment NSTextAlignmentJustified = 3;
// Left for left-to-right text, right for text whose first strong character is right-to-left.
inline constexpr NSTextAlignment NSTextAlignmentNatural = 4;

using NSLineBreakMode = long;
inline constexpr NSLineBreakMode NSLineBreakByWordWrapping = 0;
inline constexpr NSLineBreakMode NSLineBreakByCharWrapping = 1;
inline constexpr NSLineBreakMode NSLineBreakByClipping = 2;
inline constexpr NSLineBreakMode NSLineBreakByTruncatingHead = 3;
inline constexpr NSLineBreakMode NSLineBreakByTruncatingTail = 4;
inline constexpr NSLineBreakMode NSLineBreakByTruncatingMiddle = 5;

class TextLayout {
public:
    struct Style {
        const UIFont* font = nullptr; // null: the system font of 17 points
        NSTextAlignment alignment = NSTextAlignmentNatural;
        long numberOfLines = 1; // 0: as many as the text needs
        NSLineBreakMode lineBreakMode = NSLineBreakByTruncatingTail;
        // > 0: lines that would end below this height are dropped (a label's bounds show
        // whole lines only; the last one kept carries the truncation mark).
        double maxHeight = 0;
    };

    // The widest layout Pango can hold (its units are 32-bit), in points.
    static constexpr double kMaxWidth = 2'000'000;

    // `width` <= 0 (or not finite, or beyond kMaxWidth) lays the text out without a width: lines break only at
    // the text's own line breaks, nothing wraps or truncates.
    TextLayout(const std::string& text, const Style& style, double width);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept = default;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The extent of the laid-out lines, unrounded.
    CGSize size() const;
    // The size a label reports for it: each side rounded up to a whole point.
    CGSize fittedSize() const;
    int lineCount() const;
    bool isTruncated() const;

    // Where the top-left corner of the layout goes in a label's bounds: at the left edge of
    // the bounds (alignment works within the layout's width) and centred vertically; text
    // taller than the bounds starts at their top.
    CGPoint originIn(CGRect bounds) const;
    // Draws the lines with the current source of `cr`, their top-left corner at `origin`.
    void draw(cairo_t* cr, CGPoint origin) const;
    // The Pango layout; null for empty text, which needs none.
    PangoLayout* pangoLayout() const { return m_layout.get(); }

    // Text cut to what the line limit keeps; exposed for tests of the cutting rule.
    const std::string& shownText() const { return m_shown; }

private:
    struct Unref {
        void operator()(PangoLayout* l) const;
    };
    void limitLines(long lines, NSLineBreakMode mode);
    long linesWithin(double height) const;
    std::unique_ptr<PangoLayout, Unref> m_layout;
    std::string m_shown;
    bool m_cut = false;
    bool m_withoutWidth = false;
    int m_align = 0;          // PangoAlignment
    bool m_alignedRight = false; // where a layout without a width sits in wider bounds
};
