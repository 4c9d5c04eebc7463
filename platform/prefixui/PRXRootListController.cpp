/*
 * Hosts the section controller's view inside a plain background view. The child controller is made
 * during init, or on first request, and every later step reaches it through sectionViewController.
 */
#include "PRXRootListController.h"

#include <runtime/MessageSend.h>
#include <uikit/UIScreen.h>

#include "PaneStyle.h"

Id PRXRootListController::init()
{
    Id self = PSListController::init();
    // When the base answers a different object, nothing is created on this one.
    if (self.get() == this)
        sectionViewController();
    return self;
}

PRXSectionViewController* PRXRootListController::sectionViewController()
{
    if (!m_sections)
        m_sections = rt::create<PRXSectionViewController>();
    return m_sections.get();
}

void PRXRootListController::loadView()
{
    auto v = rt::create<UIView>();
    v->setFrame(UIScreen::mainScreen()->bounds());
    v->setBackgroundColor(prefixui::style::groupedBackground().get());
    v->addSubview(sectionViewController()->view());
    setView(v.get());
}

void PRXRootListController::viewDidLayoutSubviews()
{
    PSListController::viewDidLayoutSubviews();
    const double width = view()->bounds().size.width;
    // The height comes from the sections and not from this view, so it can exceed the visible
    // bounds.
    sectionViewController()->view()->setFrame(CGRectMake(0, 0, width, sectionViewController()->contentHeight(width)));
}

Class PRXRootListController::class_()
{
    using T = PRXRootListController;
    return rt::ClassBuilder::subclass<T, PSListController>("PRXRootListController", [](rt::ClassBuilder& b) {
        // The qualified call bypasses virtual dispatch; otherwise a C++ override that sends init
        // to super would be entered again.
        b.method("init", +[](id self, SEL) { return static_cast<T*>(self)->T::init(); });
        b.member<&T::sectionViewController>("sectionViewController");
    });
}
