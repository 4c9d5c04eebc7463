#pragma once
// DuskwellIndicatorViewController: the red dot telling that notifications wait. The dot fills
// the controller's view (a 6-point square with 3-point corners is a circle) and follows it at
// every layout pass. updateIndicator takes the nightstand controller's list of pending
// applications as it is at that moment, keeps that very array, and hides the dot when it is
// empty or absent (no controller yet); a list the controller builds afterwards changes nothing
// until the next updateIndicator. Where the dot sits and how bright it is are its owner's.
#include <foundation/NSArray.h>
#include <uikit/UIViewController.h>

class DuskwellIndicatorViewController : public UIViewController {
protected:
    friend struct rt::Factory;
    DuskwellIndicatorViewController() = default;

public:
    static Class class_();

    Id init() override;
    void viewDidLayoutSubviews() override;

    void updateIndicator();

    UIView* dotView() const { return m_dotView.get(); }
    void setDotView(UIView* v) { m_dotView = v; }
    NSMutableArray* notificationIdentifiers() const { return m_notificationIdentifiers.get(); }
    void setNotificationIdentifiers(NSMutableArray* a) { m_notificationIdentifiers = a; }

private:
    rt::Ref<UIView> m_dotView;
    rt::Ref<NSMutableArray> m_notificationIdentifiers;
};
