/*
 * Routes one finger's touch for the current process. down() picks the view and gathers the
 * recognisers, and move(), up() and cancel() then serve that same set until the touch ends.
 * Recognisers are told before the view, so in move() one of them can take the touch away from it.
 */
#include "TouchDispatcher.h"

#include <foundation/Process.h>

#include "UIWindow.h"

TouchDispatcher& TouchDispatcher::current()
{
    static thread_local TouchDispatcher* d = nullptr;
    static thread_local unsigned process = 0;
    auto& p = platform::Process::current();
    // Each thread keeps one dispatcher, replaced once the process serial differs, so no touch
    // carries over from one process to the next.
    if (!d || process != p.serial()) {
        delete d;
        d = new TouchDispatcher;
        process = p.serial();
        p.addTeardown([] { *d = TouchDispatcher(); });
    }
    return *d;
}

namespace {
struct DownObserverSlot {
    unsigned process = 0;
    TouchDispatcher::DownObserver observer;
};
DownObserverSlot& downObserverSlot()
{
    // One slot serves all threads. The serial stored beside the observer keeps it from being
    // called while another process is current.
    static DownObserverSlot slot;
    return slot;
}
} // namespace

void TouchDispatcher::setDownObserver(DownObserver observer)
{
    downObserverSlot() = {platform::Process::current().serial(), std::move(observer)};
}

UITouch TouchDispatcher::touchAt(CGPoint p) const { return {p, platform::RunLoop::main().nowNanos()}; }

void TouchDispatcher::down(CGPoint p)
{
    // A second down without an up first cancels the old touch, so its view and recognisers still
    // get an ending.
    if (m_active)
        cancel();
    m_active = true;
    m_viewCancelled = false;
    m_view = nullptr;
    m_recognizers.clear();
    auto windows = UIWindow::windowsByLevel();
    // Walks the list from its end. A window whose hit-test finds nothing lets the next one try.
    for (auto it = windows.rbegin(); it != windows.rend() && !m_view; ++it) {
        UIWindow* w = it->get();
        if (w->isHidden())
            continue;
        m_view = w->hitTest(w->convertPointFromView(p, nullptr));
    }
    if (const auto& slot = downObserverSlot(); slot.observer && slot.process == platform::Process::current().serial())
        slot.observer(m_view.get(), p);
    if (!m_view)
        return;
    bool onControl = m_view->takesTapsItself();
    // Runs from the touched view up to the root, so the innermost recognisers hear of the touch
    // first.
    for (UIView* v = m_view.get(); v; v = v->superview())
        for (auto& g : v->gestureRecognizers())
            if (g->isEnabled() && !(onControl && dynamic_cast<UITapGestureRecognizer*>(g.get())))
                m_recognizers.push_back(g);
    UITouch t = touchAt(p);
    for (auto& g : m_recognizers)
        g->touchBegan(t);
    m_view->touchesBegan(t);
}

void TouchDispatcher::move(CGPoint p)
{
    if (!m_active)
        return;
    UITouch t = touchAt(p);
    // Iterates over a copy because a handler may start or cancel a touch, which changes
    // m_recognizers.
    auto recognizers = m_recognizers;
    for (auto& g : recognizers) {
        g->touchMoved(t);
        // Any state but Possible counts. The flag is set before the call, so the view is cancelled
        // once however many recognisers follow.
        if (!m_viewCancelled && m_view && g->state() != UIGestureRecognizerStatePossible && g->cancelsTouchesInView()) {
            m_viewCancelled = true;
            m_view->touchesCancelled(t);
        }
    }
    if (!m_viewCancelled && m_view)
        m_view->touchesMoved(t);
}

void TouchDispatcher::up(CGPoint p)
{
    if (!m_active)
        return;
    // Cleared before any handler runs, so a cancel() called from one returns at once. m_view stays
    // set for touchedView().
    m_active = false;
    UITouch t = touchAt(p);
    auto recognizers = std::move(m_recognizers);
    m_recognizers.clear();
    for (auto& g : recognizers)
        g->touchEnded(t);
    if (!m_viewCancelled && m_view)
        m_view->touchesEnded(t);
}

void TouchDispatcher::cancel()
{
    if (!m_active)
        return;
    m_active = false;
    // A cancel has no position, so its touch carries a default point.
    UITouch t = touchAt({});
    auto recognizers = std::move(m_recognizers);
    m_recognizers.clear();
    for (auto& g : recognizers)
        g->touchCancelled(t);
    if (!m_viewCancelled && m_view)
        m_view->touchesCancelled(t);
}
