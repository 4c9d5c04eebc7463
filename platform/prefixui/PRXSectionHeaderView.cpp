/*
 * Styles and places the two labels of a section heading. The constructor fixes fonts and colours,
 * the header's setters pass text straight to the labels, and layout uses fixed vertical positions,
 * so the text's length never changes the height.
 */
#include "PRXSectionHeaderView.h"

#include <foundation/NSString.h>

#include "PaneStyle.h"

using namespace prefixui;

PRXSectionHeaderView::PRXSectionHeaderView() : m_header(rt::make<UILabel>()), m_subtitle(rt::make<UILabel>())
{
    m_header->setFont(UIFont::boldSystemFontOfSize(style::kHeaderTitleSize).get());
    m_header->setTextColor(style::primaryText().get());
    m_subtitle->setFont(UIFont::systemFontOfSize(style::kHeaderSubtitleSize).get());
    m_subtitle->setTextColor(style::secondaryText().get());
    addSubview(m_header.get());
    addSubview(m_subtitle.get());
}

CGSize PRXSectionHeaderView::sizeThatFits(CGSize size) const { return {size.width, style::kHeaderHeight}; }

void PRXSectionHeaderView::layoutSubviews()
{
    UIView::layoutSubviews();
    // Zero is the floor for views narrower than both insets.
    const double width = std::max(0.0, bounds().size.width - 2 * style::kInset);
    // The title spans 12 to 40 and the subtitle 40 to 60, so changing one height means moving the
    // other label.
    m_header->setFrame(CGRectMake(style::kInset, 12, width, 28));
    m_subtitle->setFrame(CGRectMake(style::kInset, 40, width, 20));
}

Class PRXSectionHeaderView::class_()
{
    using T = PRXSectionHeaderView;
    return rt::ClassBuilder::subclass<T, UIView>("PRXSectionHeaderView", [](rt::ClassBuilder& b) {
        // An argument that is not an NSString becomes null in the cast, and textOf is given that
        // null.
        b.method("setHeaderText:", +[](id self, SEL, id text) { static_cast<T*>(self)->setHeaderText(textOf(dynamic_cast<NSString*>(text))); });
        b.method("setSubtitleText:", +[](id self, SEL, id text) { static_cast<T*>(self)->setSubtitleText(textOf(dynamic_cast<NSString*>(text))); });
        b.member<&T::headerLabel>("headerLabel");
        b.member<&T::subtitleLabel>("subtitleLabel");
    });
}
