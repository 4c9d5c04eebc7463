/*
 * Builds the row from three subviews, reports one fixed height and places the parts by hand. The
 * button is added last, so it lies above both labels and gets the touches meant for them.
 */
#include "PRXExternalLinkView.h"

#include "PaneStyle.h"

using namespace prefixui;

PRXExternalLinkView::PRXExternalLinkView() : m_title(rt::make<UILabel>()), m_subtitle(rt::make<UILabel>()), m_button(rt::make<UIButton>())
{
    m_title->setFont(UIFont::systemFontOfSize(style::kTitleSize).get());
    m_subtitle->setFont(UIFont::systemFontOfSize(style::kSubtitleSize).get());
    addSubview(m_title.get());
    addSubview(m_subtitle.get());
    addSubview(m_button.get());
}

CGSize PRXExternalLinkView::sizeThatFits(CGSize size) const { return {size.width, style::kLinkRowHeight}; }

void PRXExternalLinkView::layoutSubviews()
{
    UIView::layoutSubviews();
    const CGRect b = bounds();
    // Clamped at zero, because a row narrower than its two insets would otherwise give the labels
    // a negative width.
    const double width = std::max(0.0, b.size.width - 2 * style::kInset);
    m_title->setFrame(CGRectMake(style::kInset, 10, width, 22));
    m_subtitle->setFrame(CGRectMake(style::kInset, 32, width, 18));
    // Unlike the labels, the button ignores the inset, so taps at the row's edges count too.
    m_button->setFrame(CGRectMake(0, 0, b.size.width, b.size.height));
}

Class PRXExternalLinkView::class_()
{
    using T = PRXExternalLinkView;
    return rt::ClassBuilder::subclass<T, UIView>("PRXExternalLinkView", [](rt::ClassBuilder& b) {
        b.member<&T::headerLabel>("headerLabel");
        b.member<&T::subtitleLabel>("subtitleLabel");
        b.member<&T::linkButton>("linkButton");
    });
}
