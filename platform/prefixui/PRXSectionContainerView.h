#pragma once
// PRXSectionContainerView: one group of rows, in the order they were inserted, on a white
// rounded card inset from the list's edges. Each row is as tall as it says it is
// (sizeThatFits) and as wide as the card. It stores nothing.
#include <vector>

#include <uikit/UIView.h>

class PRXSectionContainerView : public UIView {
protected:
    friend struct rt::Factory;
    PRXSectionContainerView();

public:
    static Class class_();

    // insertSection:: adds a row below the others; nil or a row already here is ignored.
    void insertSection(UIView* row);
    const std::vector<rt::Ref<UIView>>& rows() const { return m_rows; }

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;

private:
    std::vector<rt::Ref<UIView>> m_rows;
    rt::Ref<UIView> m_card;
};
