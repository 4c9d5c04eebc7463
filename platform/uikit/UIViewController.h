#pragma once
// UIViewController: owns one root view, made on first access (loadView, then viewDidLoad).
// The default root view is a plain view covering the main screen. Appearance and layout
// callbacks are run-time methods, so the host's and the system's replacements take effect.
#include "UIView.h"

class UIViewController : public NSObject {
protected:
    friend struct rt::Factory;
    UIViewController() = default;

public:
    static Class class_();

    UIView* view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(UIView* v);

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

private:
    rt::Ref<UIView> m_view;
};
