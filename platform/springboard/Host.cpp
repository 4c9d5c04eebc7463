/*
 * Runs one simulated process at a time, held by a single owning pointer that boot() sets and end()
 * clears. A public event usually wraps its work in turn() and sends a run-time message; the host's
 * classes answer by calling back into the behaviour members in the second half, which change
 * m_state and the world. m_world exists only between start() and stop(), and a relaunch runs those
 * two again on the same Host. That must happen between events, since stop() destroys the objects
 * an event is still using.
 */
#include "Host.h"

#include <cmath>

#include <foundation/Trace.h>

#include <foundation/Device.h>
#include <foundation/NSNotificationCenter.h>
#include <foundation/NSString.h>
#include <foundation/Process.h>
#include <foundation/RunLoop.h>
#include <runtime/Block.h>
#include <runtime/MessageSend.h>
#include <uikit/TouchDispatcher.h>
#include <uikit/UIScreen.h>

namespace springboard {

namespace {

Host*& slot()
{
    static Host* host = nullptr; // never destroyed at exit: ending a host unloads libraries
    return host;
}

// States 2 and 3 are charging and full, as batteryStateName() has them, so going from 2 to 3 is
// not a new connection while going from 1 to 2 is.
bool onExternalPower(int batteryState) { return batteryState == 2 || batteryState == 3; }

constexpr double kChargingViewSeconds = 3;

// Only marks the views, parents before children; the layout itself follows when the turn ends.
void needsLayoutThroughout(UIView* view)
{
    view->setNeedsLayout();
    for (auto& sub : view->subviews())
        needsLayoutThroughout(sub.get());
}

} // namespace

Host::Host(BootOptions options) : m_options(std::move(options)) {}

// The pointer is stored before start() runs, because code reached during the start, such as the
// touch observer, finds the host through current(). The previous host is ended first, as both
// would use the same process-wide run loop and classes.
Host& Host::boot(const BootOptions& options)
{
    end();
    auto* host = new Host(options);
    slot() = host;
    host->start(0, {});
    return *host;
}

Host* Host::current() { return slot(); }

// The pointer stays set while stop() runs, so objects being torn down can still reach their host,
// and is cleared before the host is deleted.
void Host::end()
{
    Host* host = slot();
    if (!host)
        return;
    host->stop();
    slot() = nullptr;
    delete host;
}

// Serves both the first boot and a relaunch. `restored` holds the notifications carried over from
// the previous process and is empty at first boot.
void Host::start(unsigned relaunches, const std::vector<IncomingNotification>& restored)
{
    const bool springBoard = m_options.kind == ProcessKind::SpringBoard;
    // The counters and the pending-relaunch flag belong to one process and start afresh here. The
    // relaunch count has to be passed in for that reason, as it would otherwise be lost.
    m_state = HostState{};
    m_state.relaunches = relaunches;
    m_state.locked = springBoard && m_options.startsLocked;
    m_state.orientationUserLock = m_options.orientationLock;
    m_state.screen = springBoard ? (m_state.locked ? "lock" : "home") : "app:" + m_options.executableName();

    platform::Process::start(m_options.arguments);
    // The observer looks the host up at each touch instead of capturing it, so it holds no pointer
    // to a host that has ended.
    TouchDispatcher::setDownObserver([](UIView* view, CGPoint point) {
        if (Host* host = Host::current(); host && host->receivesTouchesOn(view))
            host->m_state.touches.push_back({point.x, point.y, class_getName(object_getClass(view)), platform::RunLoop::main().now()});
    });
    HostWorld::defineClasses(m_options.kind);
    m_world = std::make_unique<HostWorld>(m_options.kind);
    m_world->makeApplication();

    m_loader.loadFor(m_options.filterImageName());
    m_state.loadedLibraries = m_loader.loadedLibraries();
    m_state.loadErrors = m_loader.errors();

    m_world->build(m_options);
    if (springBoard) {
        m_world->showScreen(m_state.screen);
        // Restored notifications take the same message as new ones, so extensions, loaded by now,
        // can see them arrive. The list is refreshed once after the last of them.
        for (const IncomingNotification& notification : restored)
            insertRequest(notification);
        if (!restored.empty())
            listChanged();
        if (m_options.lockScreenAtBoot)
            lockScreenAppears(false);
        else
            m_world->lockScreen->view()->setHidden(true); // its window shows black until then
    }
    // start() does not run inside turn(), so no end of turn would do this first layout.
    UIWindow::layoutAllWindows();
}

void Host::stop()
{
    // Objects first (an extension's objects hang on them and die with them), then the process
    // with its events, observers and classes, and only then the code of the extensions.
    m_world.reset();
    platform::Process::endCurrent();
    m_loader.closeAll();
}

bool Host::performPendingRelaunch()
{
    if (!m_state.relaunchPending)
        return false;
    // The notifications are copied out as plain values because the requests holding them die with
    // the world in stop(). The count is also read beforehand, since start() replaces m_state.
    std::vector<IncomingNotification> pending;
    if (auto* list = m_world->priorityList.get())
        for (auto& request : list->items())
            pending.push_back(request->notification());
    const unsigned relaunches = m_state.relaunches + 1;
    stop();
    start(relaunches, pending);
    platform::Trace::lazy("host", [&] { return "SpringBoard relaunched (" + std::to_string(relaunches) + ")"; });
    return true;
}

// Runs events one by one so that a relaunch asked for by one is done before the next. An event due
// exactly at the limit still runs. With events due at 1 and 4 seconds, runUntil(3) runs the first
// and leaves the second waiting.
void Host::runUntil(double seconds)
{
    const int64_t until = platform::nanos(seconds);
    for (;;) {
        performPendingRelaunch();
        // Fetched again on each pass, since a relaunch just above ends the process that the
        // earlier reference was taken in.
        auto& loop = platform::RunLoop::main();
        const int64_t due = loop.nextDue();
        // A negative time means that nothing is scheduled.
        if (due < 0 || due > until)
            break;
        loop.runOne();
    }
    // Hands the rest of the time to the loop once no event is left due within it. The check after
    // it catches a relaunch asked for during this last stretch.
    platform::RunLoop::main().runUntil(until);
    performPendingRelaunch();
}

void Host::runFor(double seconds) { runUntil(platform::RunLoop::main().now() + seconds); }

// Although const, this refreshes the mutable m_state from the live objects before returning it, so
// a reader should call it again after an event. Without a world it returns the last record
// unchanged.
const HostState& Host::state() const
{
    HostWorld* w = m_world.get();
    if (!w)
        return m_state;
    m_state.application = w->application.get();
    m_state.statusBarWindow = w->statusBarWindow.get();
    m_state.lockScreen = w->lockScreen.get();
    m_state.listController = w->listController.get();
    m_state.priorityList = w->priorityList.get();
    m_state.gestureView = w->gestureView.get();
    // A missing gesture view counts as interaction being enabled.
    m_state.gestureViewInteraction = !w->gestureView || w->gestureView->isUserInteractionEnabled();
    m_state.statusBarWindowLevel = w->statusBarWindow ? w->statusBarWindow->windowLevel() : 0;
    // Emptied before refilling, or repeated calls would list the same keys again.
    m_state.keypadButtons.clear();
    m_state.keypadVisible = false;
    if (w->lockScreen) {
        for (auto& key : w->lockScreen->keypadButtons())
            m_state.keypadButtons.emplace_back(key.get());
        m_state.keypadVisible = w->lockScreen->isKeypadVisible();
        m_state.listHasContent = w->lockScreen->listController()->hasContent();
    }
    m_state.alertWindows.clear();
    for (auto& alert : w->alerts)
        m_state.alertWindows.emplace_back(alert.window.get());
    return m_state;
}

// Runs the event at once and then ends the run-loop turn, which brings the layout pass. The
// behaviour members do not call it themselves, because they run inside an event whose turn is
// already open.
template <class F>
void Host::turn(F&& event)
{
    event();
    platform::RunLoop::main().endTurn();
}

namespace {
const char* batteryStateName(int state)
{
    switch (state) {
    case 1: return "unplugged";
    case 2: return "charging";
    case 3: return "full";
    default: return "battery state unknown";
    }
}
} // namespace

// Events.

void Host::setBattery(int batteryState, float level)
{
    // The level is a fraction, rounded for the trace: 0.874 shows as 87%.
    platform::Trace::lazy("host", [&] { return std::string(batteryStateName(batteryState) + std::string(", level ") + std::to_string(std::lround(level * 100)) + "%"); });
    turn([&] {
        auto& device = platform::Device::current();
        // Must be worked out before the device record is overwritten, as it compares the old state
        // with the new one.
        const bool connecting = onExternalPower(batteryState) && !onExternalPower(device.batteryState);
        device.batteryState = batteryState;
        device.batteryLevel = level;
        // The device record changes for any kind of process; the reactions below belong to
        // SpringBoard alone.
        if (!isSpringBoard())
            return;
        // Plugging in lights a dark display, as it does on the phone.
        if (connecting && !m_state.displayOn)
            wakeDisplay();
        ++m_state.powerNotifications;
        NSNotificationCenter::defaultCenter()->postNotificationName("SBUIACStatusChangedNotification", m_world->application.get());
        // The charging view is part of the lock screen, so it is asked for only while locked and
        // only on connection, not when charging turns to full.
        if (connecting && m_state.locked) {
            ++m_state.chargingViewRequests;
            SEL transition = DW_SEL("_transitionChargingViewToVisible:showBattery:animated:");
            rt::send<void>(m_world->lockScreen.get(), transition, true, true, true);
            // Held weakly so that the waiting callback does not keep the lock screen alive after
            // its process has ended.
            rt::Weak<SBDashBoardViewController> lockScreen = m_world->lockScreen.get();
            platform::RunLoop::main().scheduleAfter(kChargingViewSeconds, [lockScreen, transition] {
                rt::send<void>(lockScreen.get(), transition, false, false, true);
            });
        }
    });
}

// An extension may replace the sleep message, so the outcome is not assumed: a higher hostSleeps
// after the turn shows that sleepDisplay() really ran.
void Host::requestSleep(long source)
{
    const unsigned sleepsBefore = m_state.hostSleeps;
    turn([&] { sendSleepRequest(source); });
    platform::Trace::lazy("host", [&] {
        return std::string("sleep request (source ") + std::to_string(source) + "): " +
               (m_state.hostSleeps > sleepsBefore ? "the host put the display to sleep" : "not run by the host; the display stays on");
    });
}

void Host::pressLock()
{
    platform::Trace::lazy("host", [&] { return std::string("lock button pressed"); });
    turn([&] { rt::send<void>(m_world->lockButton.get(), DW_SEL("performSinglePressAction")); });
}

void Host::pressHome()
{
    platform::Trace::lazy("host", [&] { return std::string("home button pressed"); });
    turn([&] { rt::send<void>(m_world->homeButton.get(), DW_SEL("performSinglePressUpActions")); });
}

void Host::showAlert(const std::string& title)
{
    platform::Trace::lazy("host", [&] { return std::string("alert \"" + title + "\""); });
    turn([&] {
        if (!isSpringBoard())
            return;
        if (!m_state.displayOn)
            wakeDisplay();
        // Allocation and initialisation are separate steps so that the initialiser goes through
        // the run-time, where an extension can replace it. The object it returns is the one used,
        // and a result that is not an alert controller ends the event without an alert.
        Id made = Id::adopt(class_createInstance(SBMainScreenAlertWindowViewController::class_()));
        Id initialised = rt::send<Id>(made.get(), DW_SEL("initWithScreen:"), UIScreen::mainScreen().get());
        auto controller = rt::ref_cast<SBMainScreenAlertWindowViewController>(initialised);
        if (!controller)
            return;
        controller->setTitle(title);
        m_world->addAlert(controller);
        // Sent last, when the controller has its title and has been added to the world.
        rt::send<void>(controller.get(), DW_SEL("viewWillAppear:"), true);
    });
}

void Host::dismissAlert()
{
    turn([&] { m_world->dismissTopAlert(); });
}

// Records the level that was asked for, whatever the setter does with it. state() reads the
// window's actual level, so the two can be compared.
void Host::requestWindowLevel(double level)
{
    platform::Trace::lazy("host", [&] { return std::string("status bar asked for level " + std::to_string(static_cast<long>(level))); });
    turn([&] {
        m_state.windowLevelRequests.push_back(level);
        rt::send<void>(m_world->statusBarWindow.get(), DW_SEL("setWindowLevel:"), level);
    });
}

void Host::layout()
{
    turn([&] {
        // The host lays out every view of its own windows again, the keypad's keys among them;
        // of the status-bar window, which carries what extensions put there, only the window.
        for (auto& window : UIWindow::windowsByLevel())
            window->setNeedsLayout();
        for (auto& window : m_world->hostWindows())
            if (window.get() != m_world->statusBarWindow.get())
                needsLayoutThroughout(window.get());
    });
}

std::string Host::insertNotification(const IncomingNotification& notification)
{
    IncomingNotification made = notification;
    // The counter belongs to the Host and not to m_state, so it carries on across a relaunch: if
    // "notification-3" was restored, the next made-up name is "notification-4".
    if (made.identifier.empty())
        made.identifier = "notification-" + std::to_string(++m_nextNotification);
    platform::Trace::lazy("host", [&] {
        return "notification \"" + made.identifier + "\" from " + made.sectionIdentifier.value_or("no application") + ": " +
               made.title.value_or("(no title)");
    });
    turn([&] {
        if (!isSpringBoard())
            return;
        // The request is in the list before the display wakes, so the lock screen appears with it
        // already there.
        insertRequest(made);
        listChanged();
        // A notification lights a dark display to show itself on the lock screen.
        if (!m_state.displayOn)
            wakeDisplay();
    });
    return made.identifier;
}

bool Host::withdrawNotification(const std::string& identifier)
{
    platform::Trace::lazy("host", [&] { return "notification \"" + identifier + "\" withdrawn"; });
    bool found = false;
    turn([&] {
        auto* list = m_world->priorityList.get();
        if (SBNotificationRequest* request = list ? list->find(identifier) : nullptr) {
            found = true;
            removeRequest(request);
        }
    });
    return found;
}

void Host::unlock()
{
    platform::Trace::lazy("host", [&] { return std::string("device unlocked"); });
    turn([&] {
        if (!isSpringBoard())
            return;
        // Waking comes first because it makes the lock screen appear; unlocking afterwards then
        // moves on from it to the home screen.
        if (!m_state.displayOn)
            wakeDisplay();
        unlockDevice();
    });
}

// Changes no state itself. It asks the authentication controller to revoke authentication, so
// whether the device locks depends on the method that answers that message.
void Host::lock()
{
    platform::Trace::lazy("host", [&] { return std::string("device locked"); });
    turn([&] {
        auto* app = dynamic_cast<SpringBoard*>(m_world->application.get());
        Id authentication = rt::send<Id>(app, DW_SEL("authenticationController"));
        rt::send<void>(authentication.get(), DW_SEL("_revokeAuthenticationImmediately:forPublicReason:"), true, nullptr);
    });
}

void Host::setOrientationLock(bool locked)
{
    turn([&] {
        // Recorded even when there is no orientation manager to pass it to.
        m_state.orientationUserLock = locked;
        if (m_world->orientation)
            m_world->orientation->setUserLock(locked);
    });
}

void Host::overrideOrientation(bool enabled, const std::optional<std::string>& reason)
{
    turn([&] {
        // A missing reason is sent as nil, which differs from an empty string.
        Id why = reason ? Id(NSString::make(*reason)) : Id();
        rt::send<void>(m_world->orientation.get(), DW_SEL("setLockOverrideEnabled:forReason:"), enabled, why.get());
    });
}

// Without an orientation manager the answer is false and nothing is recorded.
bool Host::queryOrientationLock()
{
    bool locked = false;
    turn([&] {
        if (!m_world->orientation)
            return;
        locked = rt::send<bool>(m_world->orientation.get(), DW_SEL("isEffectivelyLocked"));
        m_state.orientationAnswers.push_back(locked);
    });
    return locked;
}

// Sends the flag without touching the requests themselves; the next listChanged() sends it again
// from the real contents.
void Host::setListHasContent(bool hasContent)
{
    turn([&] {
        auto* list = m_world->lockScreen ? m_world->lockScreen->listController() : nullptr;
        rt::send<void>(list, DW_SEL("_setListHasContent:"), hasContent);
    });
}

void Host::showKeypad()
{
    platform::Trace::lazy("host", [&] { return std::string("passcode keypad shown"); });
    turn([&] { showPasscodeKeypad(); });
}

void Host::makeListController()
{
    platform::Trace::lazy("host", [&] { return std::string("notification list controller made"); });
    turn([&] { m_world->makeListController(); });
}

void Host::showLockScreen()
{
    platform::Trace::lazy("host", [&] { return std::string("lock screen appears"); });
    turn([&] { lockScreenAppears(true); });
}

void Host::setStatusBarHidden(bool hidden)
{
    platform::Trace::lazy("host", [&] { return std::string(hidden ? "status-bar window hidden" : "status-bar window shown"); });
    turn([&] {
        if (m_world->statusBarWindow)
            m_world->statusBarWindow->setHidden(hidden);
    });
}

// Not a turn of its own, since it only registers the icon with the model and sends the process no
// event.
void Host::setIcon(const std::string& bundleId, std::optional<std::string> pictureFile)
{
    if (m_world->iconController)
        m_world->iconController->model()->registerIcon(bundleId, std::move(pictureFile));
}

// The message ends in noteRelaunchRequested(), so the process is still running when this returns
// and goes down at the next performPendingRelaunch().
void Host::requestRelaunch()
{
    turn([&] {
        Id service = rt::send<Id>(objc_getClass("FBSystemService"), DW_SEL("sharedInstance"));
        rt::send<void>(service.get(), DW_SEL("exitAndRelaunch:"), true);
    });
}

// Host behaviour.

void Host::sendSleepRequest(long source)
{
    // With no wake-animation object the request is not even counted.
    if (!m_world->wakeAnimation)
        return;
    ++m_state.sleepRequests;
    // The block may run after this call has returned, so it looks up the current host instead of
    // capturing this one.
    auto completion = Block::make([] {
        if (Host* host = Host::current())
            ++host->m_state.sleepCompletionsRun;
    });
    rt::send<void>(m_world->wakeAnimation.get(), DW_SEL("sleepForSource:completion:"), source, completion.get());
}

// The state is set to dark before the messages go out, so their receivers read the new value.
// Locking comes last and does nothing if the device is locked already.
void Host::sleepDisplay(long source)
{
    ++m_state.hostSleeps;
    m_state.lastSleepSource = source;
    m_state.displayOn = false;
    m_world->setBacklight(false);
    rt::send<void>(m_world->lockScreen.get(), DW_SEL("setInScreenOffMode:"), true);
    rt::send<void>(m_world->biometric.get(), DW_SEL("noteScreenDidTurnOff"));
    lockDevice();
}

// Returning early when the display is on keeps `wakes` a count of real changes. The flag is set
// before the messages, so a nested call from one of them stops here too.
void Host::wakeDisplay()
{
    if (m_state.displayOn)
        return;
    m_state.displayOn = true;
    ++m_state.wakes;
    m_world->setBacklight(true);
    rt::send<void>(m_world->biometric.get(), DW_SEL("noteScreenWillTurnOn"));
    rt::send<void>(m_world->lockScreen.get(), DW_SEL("setInScreenOffMode:"), false);
    lockScreenAppears(true);
}

// Does nothing when already locked, so the lock screen is not made to appear a second time.
void Host::lockDevice()
{
    if (!isSpringBoard() || m_state.locked)
        return;
    m_state.locked = true;
    m_world->lockScreen->setKeypadVisible(false);
    showScreen("lock");
    lockScreenAppears(true);
}

void Host::unlockDevice()
{
    if (!isSpringBoard())
        return;
    m_state.locked = false;
    m_world->lockScreen->setKeypadVisible(false);
    // Only the lock screen gives way to the home screen; any other screen stays as it is.
    if (m_state.screen == "lock")
        showScreen("home");
}

// Ignored while locked, so going home cannot get past the lock screen.
void Host::goHome()
{
    if (!m_state.locked)
        showScreen("home");
}

void Host::showPasscodeKeypad()
{
    if (m_world->lockScreen)
        m_world->lockScreen->setKeypadVisible(true);
}

// Wakes, unlocks and then shows the application, in that order, since waking brings up the lock
// screen. From a locked phone the screen goes "lock", "home", "app:com.example.maps". An empty
// identifier stops at the home screen.
void Host::openApplication(const std::string& bundleId)
{
    if (!isSpringBoard())
        return;
    if (!m_state.displayOn)
        wakeDisplay();
    unlockDevice();
    showScreen(bundleId.empty() ? "home" : "app:" + bundleId);
}

void Host::removeRequest(SBNotificationRequest* request)
{
    auto* list = m_world->priorityList.get();
    // Holds the request through the removal, as the list may be its last owner.
    rt::Ref<SBNotificationRequest> keep(request);
    rt::send<void>(list, DW_SEL("removeNotificationRequest:"), request);
    listChanged();
}

// Several requests before the next relaunch raise the count but lead to one relaunch, after which
// the count starts again.
void Host::noteRelaunchRequested()
{
    platform::Trace::emit("host", "SpringBoard asked to relaunch");
    ++m_state.relaunchRequests;
    m_state.relaunchPending = true;
}

// Does not refresh the lock screen; the caller has to call listChanged() afterwards, once for a
// whole batch.
void Host::insertRequest(const IncomingNotification& notification)
{
    auto* list = m_world->priorityList.get();
    auto request = SBNotificationRequest::make(notification, m_world->actionRunner.get());
    rt::send<void>(list, DW_SEL("insertNotificationRequest:"), request.get());
}

// Brings the lock screen's list in line with the priority list, and has to follow every insertion
// or removal. The content flag goes through the run-time, so an extension can react to the list
// filling or emptying.
void Host::listChanged()
{
    auto* priority = m_world->priorityList.get();
    auto* lockScreenList = m_world->lockScreen ? m_world->lockScreen->listController() : nullptr;
    if (!priority || !lockScreenList)
        return;
    lockScreenList->showRequests(priority->items());
    rt::send<void>(lockScreenList, DW_SEL("_setListHasContent:"), !priority->items().empty());
}

// Decides by window: a view counts when it sits in one of the host's windows, and a view in no
// window does not.
bool Host::receivesTouchesOn(UIView* view) const
{
    UIWindow* window = view && m_world ? view->window() : nullptr;
    if (!window || window == m_world->statusBarWindow.get()) // the status bar's views are an extension's
        return false;
    for (auto& own : m_world->hostWindows())
        if (own.get() == window)
            return true;
    return false;
}

void Host::lockScreenAppears(bool animated)
{
    if (!m_world->lockScreen)
        return;
    // Boot may have left the view hidden, so it is shown before the message says it will appear.
    m_world->lockScreen->view()->setHidden(false);
    rt::send<void>(m_world->lockScreen.get(), DW_SEL("viewWillAppear:"), animated);
}

void Host::showScreen(std::string screen)
{
    // The argument is moved from here, so the recorded name is the one passed on.
    m_state.screen = std::move(screen);
    m_world->showScreen(m_state.screen);
}

} // namespace springboard
