/*
 * Holds a label's text and style and has TextLayout measure them or lay them out in the bounds.
 * Both uses share style(), and only the layout for the bounds passes a height limit. The kept
 * layout stores the inputs it was made from and compares them at each request, so the setters need
 * not discard it.
 */
#include "UILabel.h"

#include <foundation/NSString.h>

UILabel::UILabel() : m_font(UIFont::systemFontOfSize(17)), m_textColor(UIColor::blackColor())
{
    setUserInteractionEnabled(false);
}

void UILabel::setFont(UIFont* font) { m_font = font ? rt::Ref<UIFont>(font) : UIFont::systemFontOfSize(17); }

void UILabel::setTextColor(UIColor* color) { m_textColor = color ? rt::Ref<UIColor>(color) : UIColor::blackColor(); }

void UILabel::setText(std::string text)
{
    // Setting the same text again costs no layout pass.
    if (text == m_text)
        return;
    m_text = std::move(text);
    setNeedsLayout();
    if (UIView* parent = superview())
        parent->setNeedsLayout();
}

TextLayout::Style UILabel::style(double maxHeight) const
{
    return {m_font.get(), m_alignment, m_lines, m_lineBreakMode, maxHeight};
}

CGSize UILabel::sizeThatFits(CGSize size) const
{
    // Widths beyond what a layout can hold (CGFLOAT_MAX as "no limit") mean no width.
    bool bounded = m_lines != 1 && size.width > 0 && size.width < TextLayout::kMaxWidth;
    // Only the offered width counts; the offered height is not read. A three-line label offered
    // 120 wraps at 120 and answers 120 wide, even if its longest line is shorter.
    TextLayout layout(m_text, style(), bounded ? size.width : 0);
    CGSize fitted = layout.fittedSize();
    if (bounded && !m_text.empty())
        fitted.width = size.width;
    return fitted;
}

TextLayout UILabel::layoutForBounds() const
{
    // Unlike sizeThatFits, this passes the bounds' width for a single-line label too.
    CGSize s = bounds().size;
    return TextLayout(m_text, style(s.height), s.width);
}

const TextLayout& UILabel::keptLayoutForBounds() const
{
    const CGSize s = bounds().size;
    const KeptLayout* k = m_kept.get();
    // The text colour is left out of the comparison because it is no part of the style: a new
    // colour reuses the layout. Anything added to style() must be added here and to KeptLayout.
    if (!k || k->text != m_text || k->font.get() != m_font.get() || k->alignment != m_alignment || k->lines != m_lines ||
        k->lineBreakMode != m_lineBreakMode || !(k->size == s))
        m_kept = std::make_unique<KeptLayout>(KeptLayout{m_text, m_font, m_alignment, m_lines, m_lineBreakMode, s, layoutForBounds()});
    return m_kept->layout;
}

Class UILabel::class_()
{
    return rt::ClassBuilder::subclass<UILabel, UIView>("UILabel", [](rt::ClassBuilder& b) {
        // The text needs hand-written methods, since it is a std::string here and an NSString to
        // message senders. An argument of another class becomes null in the cast before textOf
        // sees it.
        b.method("text", +[](id self, SEL) { return Id(NSString::make(static_cast<UILabel*>(self)->text())); });
        b.method("setText:", +[](id self, SEL, id text) {
            static_cast<UILabel*>(self)->setText(textOf(dynamic_cast<NSString*>(text)));
        });
        b.member<&UILabel::font>("font");
        b.member<&UILabel::setFont>("setFont:");
        b.member<&UILabel::textColor>("textColor");
        b.member<&UILabel::setTextColor>("setTextColor:");
        b.member<&UILabel::textAlignment>("textAlignment");
        b.member<&UILabel::setTextAlignment>("setTextAlignment:");
        b.member<&UILabel::numberOfLines>("numberOfLines");
        b.member<&UILabel::setNumberOfLines>("setNumberOfLines:");
        b.member<&UILabel::lineBreakMode>("lineBreakMode");
        b.member<&UILabel::setLineBreakMode>("setLineBreakMode:");
        b.member<&UILabel::sizeThatFits>("sizeThatFits:");
        b.member<&UILabel::sizeToFit>("sizeToFit");
    });
}
