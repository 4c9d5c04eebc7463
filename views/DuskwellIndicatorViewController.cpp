/*
 * Shows a red dot while the nightstand controller's notification list has entries. init creates
 * the dot visible, and updateIndicator then fetches the list by message and hides or shows the
 * dot. Nothing here observes the list, so a change shows only after the next updateIndicator.
 */
#include "DuskwellIndicatorViewController.h"

#include <runtime/MessageSend.h>

namespace {

constexpr double kDotCornerRadius = 3.0;

} // namespace

Id DuskwellIndicatorViewController::init()
{
    Id self = UIViewController::init();
    if (self.get() != this)
        return self;
    Id made = Id::adopt(class_createInstance(UIView::class_()));
    // The initialiser may return null, so the dot is styled and added only when there is one.
    m_dotView = rt::sendAs<UIView>(made.get(), DW_SEL("initWithFrame:"), view()->bounds());
    if (m_dotView) {
        m_dotView->setBackgroundColor(UIColor::redColor().get());
        m_dotView->layer()->setCornerRadius(kDotCornerRadius);
        view()->addSubview(m_dotView.get());
    }
    return self;
}

void DuskwellIndicatorViewController::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    if (m_dotView)
        m_dotView->setFrame(view()->bounds());
}

void DuskwellIndicatorViewController::updateIndicator()
{
    // The nightstand controller may not exist yet; the messages then go to nil and the list
    // reads as absent.
    Id controller = rt::send<Id>(objc_getClass("DuskwellSystemController"), DW_SEL("sharedInstance"));
    Id list = rt::send<Id>(controller.get(), DW_SEL("notificationIdentifiers"));
    // Overwrites whatever setNotificationIdentifiers: stored before.
    m_notificationIdentifiers = rt::ref_cast<NSMutableArray>(list);
    // Visibility is judged on the fetched object as a plain NSArray, not on the stored member; an
    // absent list, another type or a count of 0 hides the dot.
    const auto* array = dynamic_cast<const NSArray*>(list.get());
    if (m_dotView)
        m_dotView->setHidden(!array || array->count() == 0);
}

Class DuskwellIndicatorViewController::class_()
{
    using T = DuskwellIndicatorViewController;
    return rt::ClassBuilder::subclass<T, UIViewController>("DuskwellIndicatorViewController", [](rt::ClassBuilder& b) {
        b.member<&T::viewDidLayoutSubviews>("viewDidLayoutSubviews");
        b.member<&T::updateIndicator>("updateIndicator");
        b.member<&T::dotView>("dotView");
        b.member<&T::setDotView>("setDotView:");
        b.member<&T::notificationIdentifiers>("notificationIdentifiers");
        b.member<&T::setNotificationIdentifiers>("setNotificationIdentifiers:");
    });
}
