#pragma once
// PRXSectionViewController: shows a pane's sections top to bottom, each below everything
// inserted before it (insertSectionContainer:), at the height each says it needs for the
// view's width. Its view grows to hold them all (contentHeight).
#include <vector>

#include <uikit/UIViewController.h>

class PRXSectionViewController : public UIViewController {
protected:
    friend struct rt::Factory;
    PRXSectionViewController() = default;

public:
    static Class class_();

    // insertSectionContainer:: a section header or a section container; nil is ignored.
    void insertSectionContainer(UIView* section);
    const std::vector<rt::Ref<UIView>>& sections() const { return m_sections; }
    double contentHeight(double width) const;

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    std::vector<rt::Ref<UIView>> m_sections;
};
