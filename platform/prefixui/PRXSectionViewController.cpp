/*
 * Keeps the sections in insertion order and places them one below another. The parent asks
 * contentHeight how tall to make the view; layout then repeats the same measurements.
 */
#include "PRXSectionViewController.h"

#include <runtime/MessageSend.h>
#include <uikit/UIScreen.h>

void PRXSectionViewController::insertSectionContainer(UIView* section)
{
    if (!section)
        return;
    m_sections.emplace_back(section);
    view()->addSubview(section);
    // Insertion sets no frame itself; the requested layout pass does.
    view()->setNeedsLayout();
}

double PRXSectionViewController::contentHeight(double width) const
{
    double height = 0;
    for (auto& s : m_sections)
        height += s->sizeThatFits({width, 0}).height;
    return height;
}

void PRXSectionViewController::loadView()
{
    auto v = rt::create<UIView>();
    // Only a starting frame, which the root list controller replaces in its own layout.
    v->setFrame(UIScreen::mainScreen()->bounds());
    setView(v.get());
}

void PRXSectionViewController::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    const double width = view()->bounds().size.width;
    // Sections of 70 and 150 start at 0 and 70, and contentHeight answers 220 for the same width.
    double y = 0;
    for (auto& s : m_sections) {
        const double h = s->sizeThatFits({width, 0}).height;
        s->setFrame(CGRectMake(0, y, width, h));
        y += h;
    }
}

Class PRXSectionViewController::class_()
{
    using T = PRXSectionViewController;
    return rt::ClassBuilder::subclass<T, UIViewController>("PRXSectionViewController", [](rt::ClassBuilder& b) {
        b.member<&T::insertSectionContainer>("insertSectionContainer:");
    });
}
