#pragma once
// SBMainScreenAlertWindowViewController: the controller of a host alert on the main screen.
// The host makes it with initWithScreen: and sends it viewWillAppear: when its window comes
// up; both are recorded. Its view dims the screen behind a rounded box with the alert's
// title over an OK button, a hairline between them.
#include <string>

#include <uikit/UILabel.h>
#include <uikit/UIViewController.h>

class SBMainScreenAlertWindowViewController final : public UIViewController {
protected:
    friend struct rt::Factory;
    SBMainScreenAlertWindowViewController() = default;

public:
    static Class class_();

    // initWithScreen:
    virtual Id initWithScreen(id screen);
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);

private:
    std::string m_title;
    rt::Ref<UIView> m_box;
    rt::Ref<UILabel> m_titleLabel;
    rt::Ref<UIView> m_separator;
    rt::Ref<UILabel> m_button;
};
