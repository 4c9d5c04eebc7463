/*
 * Builds and runs the host's side of one process: its singletons, windows and screens. The order
 * is defineClasses, then makeApplication, then build, which branches on the process kind; the
 * screen and alert methods work on what build made. Which screen is seen is decided by window
 * levels and hidden flags: home at 0, lock screen at 100, alerts from 2000 and the black backlight
 * window at a million. An application's world leaves the SpringBoard members null, which is why
 * several methods check the kind or the pointer first.
 */
#include "HostWorld.h"

#include <foundation/RunLoop.h>
#include <runtime/MessageSend.h>
#include <uikit/UIFont.h>
#include <uikit/UIScreen.h>

#include "HomeScreen.h"
#include "HostClasses.h"
#include "IconArtist.h"
#include "SpringBoard.h"

namespace springboard {

namespace {

rt::Ref<UIColor> colourOfApplication(const std::string& bundleId)
{
    const uint32_t h = IconArtist::hashOf(bundleId);
    // Takes one byte of the hash and maps it to 0.35 to 0.85, so the white label stays readable
    // and no colour is near black. A byte of 0 gives 0.35, 128 about 0.6 and 255 gives 0.85.
    auto part = [&](int shift) { return 0.35 + static_cast<double>((h >> shift) & 0xff) / 255.0 * 0.5; };
    return UIColor::colorWithRed(part(0), part(8), part(16), 1);
}

} // namespace

void HostWorld::defineClasses(ProcessKind kind)
{
    defineToolkitClasses();
    if (kind == ProcessKind::SpringBoard)
        defineSpringBoardClasses();
}

HostWorld::~HostWorld()
{
    // Windows first, so that the views an extension put into them go while their controllers
    // and the host's singletons are still there to be messaged.
    alerts.clear();
    statusBarWindow = nullptr;
    backlightWindow = nullptr;
    lockWindow = nullptr;
    homeWindow = nullptr;
}

void HostWorld::makeApplication()
{
    if (isSpringBoard())
        application = rt::create<SpringBoard>();
    else
        application = rt::create<UIApplication>();
    // The shared application is set here, ahead of build, so that extensions loaded in between
    // already find it.
    UIApplication::setSharedApplication(application.get());
}

rt::Ref<UIWindow> HostWorld::makeWindow(double level, UIColor* background)
{
    auto window = rt::create<UIWindow>();
    // Sent as a message rather than called directly, so that whatever method the run-time holds
    // for the selector is the one that runs.
    rt::send<void>(window.get(), DW_SEL("setWindowLevel:"), level);
    window->setBackgroundColor(background);
    return window;
}

void HostWorld::build(const BootOptions& options)
{
    if (isSpringBoard())
        buildSpringBoard(options);
    else
        buildApplication(options);
}

void HostWorld::buildSpringBoard(const BootOptions& options)
{
    systemService = rt::create<FBSystemService>();
    // Each singleton is published as soon as it is made, and all of them before the first window
    // or view controller, so that code run while the screens are built can reach them.
    FBSystemService::setSharedInstance(systemService.get());
    biometric = rt::create<SBUIBiometricResource>();
    SBUIBiometricResource::setSharedInstance(biometric.get());
    iconController = rt::create<SBIconController>();
    SBIconController::setSharedInstance(iconController.get());
    for (const IconEntry& icon : options.icons)
        iconController->model()->registerIcon(icon.bundleId, icon.pictureFile);
    orientation = rt::create<SBOrientationLockManager>();
    // The user's lock is set before the manager is published, so nobody sees it with the wrong
    // state.
    orientation->setUserLock(options.orientationLock);
    SBOrientationLockManager::setSharedInstance(orientation.get());
    wakeAnimation = rt::create<SBScreenWakeAnimationController>();
    SBScreenWakeAnimationController::setSharedInstance(wakeAnimation.get());
    lockButton = rt::create<SBLockHardwareButtonActions>();
    homeButton = rt::create<SBHomeHardwareButtonActions>();
    actionRunner = rt::create<SBNotificationActionRunner>();

    const CGRect screen = UIScreen::mainScreen()->bounds();

    // The home screen, with the open application's view over it.
    homeWindow = makeWindow(kHomeLevel, UIColor::colorWithRed(0.16, 0.3, 0.45, 1).get());
    m_icons = options.icons;
    homeScreen = HomeScreen::make(screen);
    homeWindow->addSubview(homeScreen.get());
    appView = rt::create<UIView>();
    appView->setFrame(screen);
    appView->setHidden(true);
    appIcon = rt::create<UIImageView>();
    // Centres a 60-point icon a third of the way down. On a 320 by 480 screen its origin is (130,
    // 130); the label then starts at 204, 14 points below the icon's lower edge.
    appIcon->setFrame(CGRectMake(screen.size.width / 2 - 30, screen.size.height / 3 - 30, 60, 60));
    appLabel = rt::create<UILabel>();
    appLabel->setTextAlignment(NSTextAlignmentCenter);
    appLabel->setFont(UIFont::systemFontOfSize(20, UIFontWeightSemibold).get());
    appLabel->setTextColor(UIColor::whiteColor().get());
    appLabel->setFrame(CGRectMake(0, screen.size.height / 3 + 44, screen.size.width, 26));
    appView->addSubview(appIcon.get());
    appView->addSubview(appLabel.get());
    homeWindow->addSubview(appView.get());
    homeWindow->setHidden(false);

    // The lock screen.
    lockScreen = rt::create<SBDashBoardViewController>();
    lockWindow = makeWindow(kLockScreenLevel, UIColor::blackColor().get());
    lockWindow->addSubview(lockScreen->view());
    lockWindow->setHidden(false);

    statusBarWindow = rt::create<UIStatusBarWindow>();
    statusBarWindow->setHidden(false);

    gestureView = rt::create<FBSystemGestureView>();
    // Added after the home screen and the application's view, so it lies over both, yet below the
    // lock screen, which is in a higher window.
    homeWindow->addSubview(gestureView.get());
    rt::send<void>(gestureView.get(), DW_SEL("setFrame:"), screen);

    // The priority list must exist before makeListController, which hands it on. It is made even
    // when the controller is left for later.
    priorityList = rt::create<NCNotificationPriorityList>();
    if (options.listControllerAtBoot)
        makeListController();

    backlightWindow = makeWindow(kBacklightLevel, UIColor::blackColor().get());

    // The lock screen's clock follows the device's date; after every turn of the loop is as
    // often as anything on the screen can change.
    rt::Weak<SBDashBoardViewController> clockOwner = lockScreen.get();
    // The observer holds only a weak link, so it does not keep the lock screen alive and does
    // nothing once that is gone.
    platform::RunLoop::main().addTurnObserver([clockOwner] {
        if (SBDashBoardViewController* owner = clockOwner.get())
            owner->refreshClock();
    });
}

void HostWorld::makeListController()
{
    if (!isSpringBoard() || listController)
        return;
    listController = rt::create<NCNotificationCombinedListViewController>();
    // The run-time's init may answer nil, so the result is checked. In that case listController
    // stays null and a later call tries again.
    if (listController)
        listController->setNotificationPriorityList(priorityList.get());
}

void HostWorld::buildApplication(const BootOptions& options)
{
    homeWindow = makeWindow(kHomeLevel, UIColor::whiteColor().get());
    appLabel = rt::create<UILabel>();
    appLabel->setTextAlignment(NSTextAlignmentCenter);
    const CGRect screen = UIScreen::mainScreen()->bounds();
    appLabel->setFrame(CGRectMake(0, screen.size.height / 2 - 12, screen.size.width, 24));
    appLabel->setText(options.executableName());
    homeWindow->addSubview(appLabel.get());
    homeWindow->setHidden(false);
    statusBarWindow = rt::create<UIStatusBarWindow>();
    statusBarWindow->setHidden(false);
}

void HostWorld::showScreen(const std::string& screen)
{
    if (!isSpringBoard())
        return;
    // The lock window covers the home window, so hiding it is enough to reveal the home screen or
    // an application. The members used from here on are made by build, which must have run.
    lockWindow->setHidden(screen != "lock");
    if (screen == "home")
        HomeScreen::fill(homeScreen.get(), iconController->model(), m_icons);
    // Looks for the prefix at position 0 only. With "app:com.example.mail" the substr(4) below
    // leaves "com.example.mail".
    const bool app = screen.rfind("app:", 0) == 0;
    appView->setHidden(!app);
    if (app) {
        const std::string bundleId = screen.substr(4);
        appView->setBackgroundColor(colourOfApplication(bundleId).get());
        SBCatalogIcon* icon = iconController->model()->iconFor(bundleId);
        // An application without a registered icon sets a null image, which also clears the
        // picture of the one shown before.
        appIcon->setImage(icon ? rt::ref_cast<UIImage>(icon->generateIconImage(2)).get() : nullptr);
        appLabel->setText(bundleId);
    }
}

void HostWorld::setBacklight(bool on)
{
    // On means hidden, since the window is the darkness itself. There is none in an application's
    // world or before build.
    if (backlightWindow)
        backlightWindow->setHidden(on);
}

HostWorld::Alert& HostWorld::addAlert(rt::Ref<SBMainScreenAlertWindowViewController> controller)
{
    // Each alert goes one level above the last: 2000, 2001, 2002. Levels don't clash because
    // dismissTopAlert removes from the end only.
    const double level = kAlertLevel + static_cast<double>(alerts.size());
    auto window = makeWindow(level, UIColor::clearColor().get());
    window->addSubview(controller->view());
    window->setHidden(false);
    // The controller is moved away here, so its view must be added before this line. The reference
    // returned below points into the vector and may dangle after the next addAlert.
    alerts.push_back({std::move(controller), std::move(window)});
    return alerts.back();
}

void HostWorld::dismissTopAlert()
{
    if (alerts.empty())
        return;
    alerts.back().window->setHidden(true);
    alerts.pop_back();
}

std::vector<rt::Ref<UIWindow>> HostWorld::hostWindows() const
{
    std::vector<rt::Ref<UIWindow>> out;
    // The result is grouped by kind, not sorted by level: the backlight comes before the status
    // bar and the alerts although it lies above them. Windows that were not made are left out.
    for (auto& w : {homeWindow, lockWindow, backlightWindow})
        if (w)
            out.push_back(w);
    if (statusBarWindow)
        out.emplace_back(statusBarWindow.get());
    for (auto& a : alerts)
        out.push_back(a.window);
    return out;
}

} // namespace springboard
