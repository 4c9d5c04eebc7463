#pragma once
// Host: the SpringBoard stand-in, driving one simulated process at a time.
//
// boot() starts the process (platform::Process::start with the options' arguments), defines
// the run-time classes of its kind, makes the application object, then loads the extensions
// whose filters name the process, so their load-time initialisers run before the host sends
// any message they may replace; only then does it build its windows and lay them out once.
//
// Host events enter the process through the run-time exactly where the phone's SpringBoard
// would send a message, so a replacement an extension installed takes effect; each event is
// one turn of the main run loop (the toolkit's layout pass follows it). The host's classes
// carry out their own behaviour through the "host behaviour" members and write what they did
// into record(); state() is what an inspector reads.
//
// A relaunch asked for inside an event is only noted. performPendingRelaunch(), called by
// the driver between events, ends the process: every host object goes (and with them what an
// extension hung on them), the process ends (its events, observers and classes go), and only
// then are the extensions' libraries closed; the process then boots again with the same
// options. The device (clock, battery, files) and the pending notifications carry over.
#include <memory>
#include <optional>
#include <string>

#include "BootOptions.h"
#include "ExtensionLoader.h"
#include "HostState.h"
#include "HostWorld.h"
#include "IncomingNotification.h"

namespace springboard {

class Host {
public:
    // Ends the current host, if any, and boots a new one.
    static Host& boot(const BootOptions& options);
    static Host* current();
    // Ends the current host's process and closes its libraries; current() is null afterwards.
    static void end();

    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const BootOptions& options() const { return m_options; }
    bool isSpringBoard() const { return m_world && m_world->isSpringBoard(); }
    const HostState& state() const;
    HostWorld& world() { return *m_world; }
    // A symbol of the loaded extensions (their inspection functions), or null.
    void* extensionSymbol(const char* name) const { return m_loader.symbol(name); }

    // Host events.
    void setBattery(int batteryState, float level);
    void requestSleep(long source = SBSleepSourceIdleTimer);
    void pressLock();
    void pressHome();
    void showAlert(const std::string& title);
    void dismissAlert();
    void requestWindowLevel(double level);
    void layout();
    // Answers the request's identifier (made up when the notification has none).
    std::string insertNotification(const IncomingNotification& notification);
    // False when no pending request has that identifier.
    bool withdrawNotification(const std::string& identifier);
    void unlock();
    void lock();
    void setOrientationLock(bool locked);
    void overrideOrientation(bool enabled, const std::optional<std::string>& reason);
    // Asks the orientation lock manager, through the run-time, as the host does before rotating.
    bool queryOrientationLock();
    void setListHasContent(bool hasContent);
    void showKeypad();
    // The host makes its notification list controller, when it has none yet.
    void makeListController();
    // The lock screen appears (viewWillAppear:), as it does at boot, at a wake and at a lock.
    void showLockScreen();
    // The host hides or shows its status-bar window (and with it whatever an extension put there).
    void setStatusBarHidden(bool hidden);
    void setIcon(const std::string& bundleId, std::optional<std::string> pictureFile);
    // The host asks its system service to relaunch it (exitAndRelaunch: YES).
    void requestRelaunch();

    // Between events: carries out a relaunch that was asked for. True when it did.
    bool performPendingRelaunch();
    // Runs the main run loop up to a run-loop time (seconds), relaunching between events.
    void runUntil(double seconds);
    void runFor(double seconds);

    // Host behaviour, for the host's own classes.
    HostState& record() { return m_state; }
    void sendSleepRequest(long source);
    void sleepDisplay(long source);
    void wakeDisplay();
    void lockDevice();
    void unlockDevice();
    void goHome();
    void showPasscodeKeypad();
    void openApplication(const std::string& bundleId);
    void removeRequest(SBNotificationRequest* request);
    void noteRelaunchRequested();

private:
    explicit Host(BootOptions options);
    void start(unsigned relaunches, const std::vector<IncomingNotification>& restored);
    void stop();
    template <class F>
    void turn(F&& event);
    void insertRequest(const IncomingNotification& notification);
    void listChanged();
    void showScreen(std::string screen);
    void lockScreenAppears(bool animated);
    // Whether a touch on this view lands on one of the host's own views.
    bool receivesTouchesOn(UIView* view) const;

    BootOptions m_options;
    ExtensionLoader m_loader;
    std::unique_ptr<HostWorld> m_world;
    mutable HostState m_state;
    unsigned m_nextNotification = 0;
};

} // namespace springboard
