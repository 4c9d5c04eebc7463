#pragma once
// UILabel: a view showing a text in one font and colour. Its text is laid out by TextLayout,
// the same layout the renderer draws, so a size it reports is the size it shows. It takes no
// touches by default (a label inside a button leaves the touch to the button).
//
// sizeThatFits: a single-line label answers the text's own size on one line; a label of
// several lines (numberOfLines 0 or more than 1) wraps at the width it is offered (its own
// width for sizeToFit) and answers that width and the height of the lines. Empty text
// measures zero by zero. Sizes are rounded up to whole points.
#include <memory>
#include <string>

#include "TextLayout.h"
#include "UIFont.h"
#include "UIView.h"

class UILabel : public UIView {
protected:
    friend struct rt::Factory;
    UILabel();

public:
    static Class class_();

    const std::string& text() const { return m_text; }
    // A new text changes the label's natural size, so whoever lays the label out is asked to
    // lay out again at the next pass.
    void setText(std::string text);
    UIFont* font() const { return m_font.get(); }
    void setFont(UIFont* font); // nil restores the default, system 17
    UIColor* textColor() const { return m_textColor.get(); }
    void setTextColor(UIColor* color); // nil restores the default, black
    NSTextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(NSTextAlignment a) { m_alignment = a; }
    long numberOfLines() const { return m_lines; }
    void setNumberOfLines(long n) { m_lines = n < 0 ? 0 : n; }
    NSLineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(NSLineBreakMode m) { m_lineBreakMode = m; }

    CGSize sizeThatFits(CGSize size) const override;

    // The layout of the text as the label shows it in its current bounds, and where it goes.
    TextLayout layoutForBounds() const;
    // The same layout, made once and kept while the text, the font, the alignment, the line
    // limit, the line-break mode and the bounds' size stay the same: a label drawn frame after
    // frame lays its text out once. Valid until the next call or the label's end.
    const TextLayout& keptLayoutForBounds() const;
    CGPoint textOriginInBounds(const TextLayout& layout) const { return layout.originIn(bounds()); }

private:
    TextLayout::Style style(double maxHeight = 0) const;
    std::string m_text;
    rt::Ref<UIFont> m_font;
    rt::Ref<UIColor> m_textColor;
    NSTextAlignment m_alignment = NSTextAlignmentNatural;
    long m_lines = 1;
    NSLineBreakMode m_lineBreakMode = NSLineBreakByTruncatingTail;
    struct KeptLayout {
        std::string text;
        rt::Ref<UIFont> font; // held, so that its address names it
        NSTextAlignment alignment;
        long lines;
        NSLineBreakMode lineBreakMode;
        CGSize size;
        TextLayout layout;
    };
    mutable std::unique_ptr<KeptLayout> m_kept;
};
