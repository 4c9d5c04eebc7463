#pragma once
// UIWindow: a root view placed on the screen at a window level. The process keeps a list of
// its windows (weakly; their owners keep them), ordered for drawing and touches by level and
// then by creation. A layout pass of every window runs after each turn of the main run loop.
#include "UIView.h"

class UIWindow : public UIView {
protected:
    friend struct rt::Factory;
    UIWindow();

public:
    ~UIWindow() override;
    static Class class_();

    Id initWithFrame(CGRect frame) override;
    double windowLevel() const { return m_level; }
    virtual void setWindowLevel(double level) { m_level = level; }
    void makeKeyAndVisible() { setHidden(false); }

    // The current process's windows, lowest level first (ties: older first).
    static std::vector<rt::Ref<UIWindow>> windowsByLevel();
    static void layoutAllWindows();

private:
    double m_level = 0;
    uint64_t m_serial;
};

// UIStatusBarWindow: the window of the status bar. Its layout asks for the status bar's level.
// It covers the screen but takes only the touches that land on one of its views; the rest go
// to the windows beneath it.
class UIStatusBarWindow : public UIWindow {
protected:
    friend struct rt::Factory;
    UIStatusBarWindow() = default;

public:
    static Class class_();
    static constexpr double statusBarLevel = 1000;
    void layoutSubviews() override;
    UIView* hitTest(CGPoint p) override;
};
