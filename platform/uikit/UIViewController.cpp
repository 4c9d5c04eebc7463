/*
 * Makes a controller's root view on demand and keeps the link between the two in step. The loading
 * steps are sent through the run-time, and both ways of making a view end in setView, which stores
 * it.
 */
#include "UIViewController.h"

#include <runtime/MessageSend.h>

#include "UIScreen.h"

UIView* UIViewController::view()
{
    if (!m_view) {
        rt::send<void>(this, DW_SEL("loadView"));
        // A replaced loadView may set nothing, so a bare view stands in. A loadView that calls
        // view before setView would recurse, as m_view is still null.
        if (!m_view)
            setView(rt::create<UIView>().get());
        rt::send<void>(this, DW_SEL("viewDidLoad"));
    }
    return m_view.get();
}

void UIViewController::setView(UIView* v)
{
    // The old view is unlinked while still held. After a null v, the next call of view loads
    // again.
    if (m_view)
        m_view->setViewController(nullptr);
    m_view = v;
    if (m_view)
        m_view->setViewController(this);
}

void UIViewController::loadView()
{
    auto v = rt::create<UIView>();
    v->setFrame(UIScreen::mainScreen()->bounds());
    setView(v.get());
}

Class UIViewController::class_()
{
    return rt::ClassBuilder::subclass<UIViewController, NSObject>("UIViewController", [](rt::ClassBuilder& b) {
        b.member<&UIViewController::view>("view");
        b.member<&UIViewController::isViewLoaded>("isViewLoaded");
        b.member<&UIViewController::loadView>("loadView");
        b.member<&UIViewController::viewDidLoad>("viewDidLoad");
        b.member<&UIViewController::viewWillAppear>("viewWillAppear:");
        b.member<&UIViewController::viewDidAppear>("viewDidAppear:");
        b.member<&UIViewController::viewWillLayoutSubviews>("viewWillLayoutSubviews");
        b.member<&UIViewController::viewDidLayoutSubviews>("viewDidLayoutSubviews");
    });
}
