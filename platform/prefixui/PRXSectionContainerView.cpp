/*
 * Stacks rows on a card that is a subview of this view. Measuring and layout both walk m_rows with
 * the same inner width, so the height reported to the parent matches the frames set later.
 */
#include "PRXSectionContainerView.h"

#include <algorithm>

#include "PaneStyle.h"

using namespace prefixui;

PRXSectionContainerView::PRXSectionContainerView() : m_card(rt::make<UIView>())
{
    m_card->setBackgroundColor(style::rowBackground().get());
    m_card->layer()->setCornerRadius(style::kGroupRadius);
    // Without clipping, the square corners of the first and last rows would cover the card's
    // rounded ones.
    m_card->setClipsToBounds(true);
    addSubview(m_card.get());
}

void PRXSectionContainerView::insertSection(UIView* row)
{
    // Compared by identity. A row listed twice would be measured twice and leave a blank slot.
    if (!row || std::any_of(m_rows.begin(), m_rows.end(), [&](auto& r) { return r.get() == row; }))
        return;
    m_rows.emplace_back(row);
    m_card->addSubview(row);
    setNeedsLayout();
}

CGSize PRXSectionContainerView::sizeThatFits(CGSize size) const
{
    const double inner = std::max(0.0, size.width - 2 * style::kInset);
    double height = 0;
    for (auto& row : m_rows)
        height += row->sizeThatFits({inner, 0}).height;
    // The gap belongs to this view, not the card: rows of 44 and 60 give a card of 104 and an
    // answer of 104 plus the gap.
    return {size.width, height + style::kGroupGap};
}

void PRXSectionContainerView::layoutSubviews()
{
    UIView::layoutSubviews();
    const double inner = std::max(0.0, bounds().size.width - 2 * style::kInset);
    double y = 0;
    for (auto& row : m_rows) {
        const double h = row->sizeThatFits({inner, 0}).height;
        row->setFrame(CGRectMake(0, y, inner, h));
        y += h;
    }
    m_card->setFrame(CGRectMake(style::kInset, 0, inner, y));
}

Class PRXSectionContainerView::class_()
{
    using T = PRXSectionContainerView;
    return rt::ClassBuilder::subclass<T, UIView>("PRXSectionContainerView", [](rt::ClassBuilder& b) {
        b.member<&T::insertSection>("insertSection:");
    });
}
