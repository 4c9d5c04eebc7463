/*
 * Registers each window in a per-thread list at construction and walks that list, sorted, to lay
 * windows out. The list belongs to one process at a time and hooks the layout pass to that
 * process's main run loop when first used.
 */
#include "UIWindow.h"

#include <algorithm>

#include <foundation/Process.h>
#include <runtime/MessageSend.h>

#include "UIScreen.h"

namespace {

struct WindowList {
    std::vector<rt::Weak<UIWindow>> windows;
    unsigned process = 0;
};

WindowList& list()
{
    static thread_local WindowList l;
    auto& p = platform::Process::current();
    // A changed serial means another process is current: its list starts empty and its run loop
    // gets one observer, not one per call.
    if (l.process != p.serial()) {
        l = WindowList{{}, p.serial()};
        p.mainRunLoop().addTurnObserver([] { UIWindow::layoutAllWindows(); });
    }
    return l;
}

uint64_t g_serial = 0;

} // namespace

UIWindow::UIWindow() : m_serial(++g_serial)
{
    setHidden(true);
    list().windows.emplace_back(this);
}

UIWindow::~UIWindow()
{
    std::erase_if(list().windows, [](auto& w) { return !w.get(); });
}

Id UIWindow::initWithFrame(CGRect frame)
{
    // The width alone decides: 0 by 50 becomes the screen's bounds, while 320 by 0 is kept.
    UIView::initWithFrame(frame.size.width > 0 ? frame : UIScreen::mainScreen()->bounds());
    return Id(this);
}

std::vector<rt::Ref<UIWindow>> UIWindow::windowsByLevel()
{
    std::vector<rt::Ref<UIWindow>> out;
    for (auto& w : list().windows)
        if (w.get())
            out.emplace_back(w.get());
    // Levels 0, 1000 and 0 with serials 2, 1 and 3 come out as serials 2, 3, 1.
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) {
        return a->m_level != b->m_level ? a->m_level < b->m_level : a->m_serial < b->m_serial;
    });
    return out;
}

void UIWindow::layoutAllWindows()
{
    // The returned vector holds strong references, so a window released during layout stays alive
    // until the loop ends.
    for (auto& w : windowsByLevel())
        w->layoutIfNeeded();
}

Class UIWindow::class_()
{
    return rt::ClassBuilder::subclass<UIWindow, UIView>("UIWindow", [](rt::ClassBuilder& b) {
        b.member<&UIWindow::windowLevel>("windowLevel");
        b.member<&UIWindow::setWindowLevel>("setWindowLevel:");
        b.member<&UIWindow::makeKeyAndVisible>("makeKeyAndVisible");
    });
}

void UIStatusBarWindow::layoutSubviews()
{
    UIWindow::layoutSubviews();
    rt::send<void>(this, DW_SEL("setWindowLevel:"), statusBarLevel);
}

UIView* UIStatusBarWindow::hitTest(CGPoint p)
{
    UIView* hit = UIWindow::hitTest(p);
    // A hit on the window itself means no subview took the point, so it counts as a miss.
    return hit == this ? nullptr : hit;
}

Class UIStatusBarWindow::class_()
{
    return rt::ClassBuilder::subclass<UIStatusBarWindow, UIWindow>("UIStatusBarWindow", nullptr);
}
