/*
 * Examines the objects a booted host builds: icons, keypad, alerts, gesture view, status-bar
 * window, notification list and lock screen. Tests reach them through the host's state or by
 * sending messages by name, then compare what the host recorded with what the objects themselves
 * answer. Icon tests go down to single pixels, and touch tests send a press through the dispatcher
 * to see which view takes it. The last tests boot without the list controller or the lock screen's
 * first appearance and bring them in later.
 */
#include <cstring>
#include <fstream>

#include <foundation/NSString.h>
#include <runtime/MessageSend.h>
#include <springboard/IconArtist.h>
#include <uikit/UIGraphics.h>
#include <uikit/TouchDispatcher.h>
#include <uikit/UIScreen.h>

#include "HostFixture.h"

namespace {

using springboard::BootOptions;
using springboard::Host;

// Goes from the icon controller to its model, from there to the icon for the identifier, and asks
// that for its picture, all by messages sent through the runtime. The tests show format 2, the
// default, giving 60 by 60 points and format 0 giving 29 by 29.
Id iconImage(const std::string& bundleId, int format = 2)
{
    Id controller = rt::send<Id>(objc_getClass("SBIconController"), DW_SEL("sharedInstance"));
    Id model = rt::send<Id>(controller.get(), DW_SEL("model"));
    Id icon = rt::send<Id>(model.get(), DW_SEL("expectedIconForDisplayIdentifier:"), NSString::make(bundleId).get());
    return rt::send<Id>(icon.get(), DW_SEL("generateIconImage:"), format);
}

std::vector<unsigned char> pixelsOf(UIImage* image)
{
    cairo_surface_t* s = image->surface();
    // Cairo may still hold drawing for the surface; flushing completes it before the bytes are
    // read directly.
    cairo_surface_flush(s);
    const auto* data = cairo_image_surface_get_data(s);
    // Copies stride times height bytes, which includes any padding at the end of the rows; the
    // copy stays good after the image is gone.
    return {data, data + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s)};
}

// The premultiplied pixel at a point of the image, as B, G, R, A bytes.
std::array<unsigned char, 4> pixelAt(UIImage* image, double x, double y)
{
    cairo_surface_t* s = image->surface();
    cairo_surface_flush(s);
    // Points become pixels through the image's scale: at a scale of 2, the point (30, 55) is pixel
    // (60, 110).
    const int px = static_cast<int>(x * image->scale()), py = static_cast<int>(y * image->scale());
    // Rows are stepped by the stride, which can be more than the width times four, and each pixel
    // takes four bytes.
    const auto* p = cairo_image_surface_get_data(s) + py * cairo_image_surface_get_stride(s) + px * 4;
    return {p[0], p[1], p[2], p[3]};
}

class HostObjects : public HostFixture {};

TEST_F(HostObjects, IconImagesAreDeterministicPerBundleIdentifier)
{
    Host::boot({});
    auto mail = rt::ref_cast<UIImage>(iconImage("com.example.mail"));
    ASSERT_NE(mail.get(), nullptr);
    EXPECT_EQ(mail->size(), CGSizeMake(60, 60));
    EXPECT_EQ(mail->scale(), device().screen.scale);
    EXPECT_EQ(pixelAt(mail.get(), 0.5, 0.5)[3], 0); // the corners are rounded away
    // The fourth byte is alpha: near the middle of the bottom edge, away from the rounded corners,
    // the icon is fully opaque.
    EXPECT_EQ(pixelAt(mail.get(), 30, 55)[3], 255);
    // Only these copied bytes are carried over the relaunch, to be compared with a picture made
    // afresh in the new process.
    const auto first = pixelsOf(mail.get());
    mail = nullptr; // an object of the old process does not outlive it

    // A relaunch takes two steps: it is requested first and carried out by the second call, after
    // which icons must be looked up again.
    host().requestRelaunch();
    host().performPendingRelaunch();
    auto again = rt::ref_cast<UIImage>(iconImage("com.example.mail"));
    ASSERT_NE(again.get(), nullptr);
    EXPECT_EQ(pixelsOf(again.get()), first);
    auto chat = rt::ref_cast<UIImage>(iconImage("com.example.chat"));
    ASSERT_NE(chat.get(), nullptr);
    // A different identifier gives a different picture, so the equality above does not come from
    // one image shared by all.
    EXPECT_NE(pixelsOf(chat.get()), first);
    EXPECT_EQ(rt::ref_cast<UIImage>(iconImage("com.example.chat", 0))->size(), CGSizeMake(29, 29));
}

TEST_F(HostObjects, RegisteredIconsComeFromTheirPictureOrAreAbsent)
{
    // A picture: a 4x4 opaque red PNG, written into the device.
    UIGraphicsBeginImageContextWithOptions({4, 4}, true, 1);
    cairo_t* cr = UIGraphicsGetCurrentContext()->cairo();
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    const auto hostPicture = root() / "red.png";
    // The bitmap belongs to the current image context, so it is written out before the context is
    // ended.
    ASSERT_EQ(cairo_surface_write_to_png(UIGraphicsGetCurrentContext()->bitmap(), hostPicture.c_str()), CAIRO_STATUS_SUCCESS);
    UIGraphicsEndImageContext();
    // The same picture is made available in two ways: installed as the icon of one identifier, and
    // copied to a path that the boot options name for another.
    ASSERT_TRUE(springboard::DeviceLayout(device()).installIcon("com.example.red", hostPicture));
    ASSERT_TRUE(springboard::DeviceLayout(device()).copyFile(hostPicture, "/var/mobile/red-too.png"));

    BootOptions options;
    // Three kinds of entry: no value means the icon does not exist, a path names its picture, and
    // the last path leads to no file.
    options.icons = {{"com.example.none", std::nullopt}, {"com.example.named", "/var/mobile/red-too.png"},
                     {"com.example.broken", "/var/mobile/missing.png"}};
    Host::boot(options);
    for (const char* bundleId : {"com.example.red", "com.example.named"}) {
        SCOPED_TRACE(bundleId);
        auto red = rt::ref_cast<UIImage>(iconImage(bundleId));
        ASSERT_NE(red.get(), nullptr);
        EXPECT_EQ(red->size(), CGSizeMake(60, 60));
        // Bytes come as blue, green, red, alpha, so opaque red reads 0, 0, 255, 255. The 4 by 4
        // source has been drawn up to the full 60 by 60 points.
        EXPECT_EQ(pixelAt(red.get(), 30, 30), (std::array<unsigned char, 4>{0, 0, 255, 255}));
    }
    Id controller = rt::send<Id>(objc_getClass("SBIconController"), DW_SEL("sharedInstance"));
    Id model = rt::send<Id>(controller.get(), DW_SEL("model"));
    // An identifier registered without a picture path has no icon object at all, and neither does
    // an empty identifier.
    EXPECT_EQ(rt::send<Id>(model.get(), DW_SEL("expectedIconForDisplayIdentifier:"), NSString::make("com.example.none").get()).get(), nullptr);
    EXPECT_EQ(rt::send<Id>(model.get(), DW_SEL("expectedIconForDisplayIdentifier:"), NSString::make("").get()).get(), nullptr);
    EXPECT_EQ(iconImage("com.example.broken").get(), nullptr);
}

TEST_F(HostObjects, KeypadHasTwelveButtonsEachWithItsCircleAndLabels)
{
    Host::boot({});
    std::vector<SBPasscodeNumberPadButton*> keys;
    // Every key is checked for null before its plain pointer is collected, since the loop below
    // uses the pointers unchecked.
    for (auto& key : state().keypadButtons) {
        ASSERT_NE(key.get(), nullptr);
        keys.push_back(key.get());
    }
    ASSERT_EQ(keys.size(), 12u);
    // The buttons exist from boot onwards; showing the keypad changes its visibility and does not
    // create them.
    EXPECT_FALSE(state().keypadVisible);
    host().showKeypad();
    EXPECT_TRUE(state().keypadVisible);
    for (SBPasscodeNumberPadButton* key : keys) {
        Id circle = rt::send<Id>(key, DW_SEL("circleView"));
        ASSERT_NE(circle.get(), nullptr);
        ASSERT_EQ(key->subviews().size(), 3u);
        // The circle is the first subview, which puts it behind the two labels.
        EXPECT_EQ(key->subviews()[0].get(), circle.get());
        // The host's own layout: a full-size round circle.
        EXPECT_EQ(key->circleView()->frame(), key->bounds());
        // A corner radius of half the side turns the square circle view into a full circle.
        EXPECT_EQ(key->circleView()->layer()->cornerRadius(), SBPasscodeNumberPadButton::side / 2);
    }
    EXPECT_EQ(keys[1]->numberLabel()->text(), "2");
    EXPECT_EQ(keys[1]->lettersLabel()->text(), "ABC");
    // Keys are laid out in reading order: the second is to the right of the first, and the fourth
    // is on a lower row.
    EXPECT_LT(keys[0]->frame().origin.x, keys[1]->frame().origin.x);
    EXPECT_LT(keys[0]->frame().origin.y, keys[3]->frame().origin.y);
}

TEST_F(HostObjects, AlertsAreCreatedAndShownInAWindowAboveTheLockScreen)
{
    Host::boot({});
    // The display is put to sleep first, so finding it lit afterwards shows that the alert woke
    // it.
    host().requestSleep();
    host().showAlert("Low Battery");
    const auto& s = state();
    EXPECT_TRUE(s.displayOn);
    EXPECT_EQ(s.alertsCreated, 1u);
    EXPECT_EQ(s.alertsShown, 1u);
    EXPECT_EQ(s.alertTitles, std::vector<std::string>{"Low Battery"});
    ASSERT_EQ(s.alertWindows.size(), 1u);
    UIWindow* alert = s.alertWindows[0].get();
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->isHidden());
    // Compared with the lock screen's actual window level, not a fixed number, so the check
    // follows any change to either level.
    EXPECT_GT(alert->windowLevel(), lockScreen().view()->window()->windowLevel());
    host().dismissAlert();
    EXPECT_TRUE(state().alertWindows.empty());
}

TEST_F(HostObjects, OrientationLockAnswersTheUsersLockAndRecordsOverrides)
{
    BootOptions options;
    options.orientationLock = true;
    Host::boot(options);
    EXPECT_TRUE(host().queryOrientationLock());
    host().setOrientationLock(false);
    EXPECT_FALSE(host().queryOrientationLock());
    host().overrideOrientation(false, "camera");
    host().overrideOrientation(true, std::nullopt);
    const auto& overrides = state().orientationOverrides;
    ASSERT_EQ(overrides.size(), 2u);
    EXPECT_FALSE(overrides[0].enabled);
    EXPECT_EQ(overrides[0].reason, "camera");
    EXPECT_TRUE(overrides[1].enabled);
    EXPECT_EQ(overrides[1].reason, std::nullopt);
    // Each query adds its answer, so the list shows true from the boot option and then false after
    // the change.
    EXPECT_EQ(state().orientationAnswers, (std::vector<bool>{true, false}));
}

// The view reports its own interaction flag to the state, so a change sent by message, as code
// outside the host would send it, shows up there too.
TEST_F(HostObjects, SystemGestureViewCoversTheScreenAndShowsItsInteraction)
{
    Host::boot({});
    FBSystemGestureView* gestures = state().gestureView.get();
    ASSERT_NE(gestures, nullptr);
    EXPECT_EQ(gestures->frame(), UIScreen::mainScreen()->bounds());
    EXPECT_TRUE(state().gestureViewInteraction);
    rt::send<void>(gestures, DW_SEL("setUserInteractionEnabled:"), false);
    EXPECT_FALSE(state().gestureViewInteraction);
    // Touches pass through it to the host's screens beneath.
    EXPECT_EQ(gestures->hitTest({100, 100}), nullptr);
}

// Climbs from the view through its superviews and compares each, starting with the view itself, so
// a view counts as inside itself; a null view gives false.
bool isInside(const UIView* view, const UIView* ancestor)
{
    for (; view; view = view->superview())
        if (view == ancestor)
            return true;
    return false;
}

TEST_F(HostObjects, TouchesPassTheStatusBarWindowUnlessTheyLandOnItsViews)
{
    Host::boot({});
    host().showKeypad();
    // Index 4 is the fifth key, the "5"; at() throws if the keypad is shorter.
    SBPasscodeNumberPadButton* five = state().keypadButtons.at(4).get();
    ASSERT_NE(five, nullptr);
    // The middle of the key in its own coordinates, converted to the coordinates in which the
    // dispatcher takes touches.
    const CGPoint centre = five->convertPointToView({SBPasscodeNumberPadButton::side / 2, SBPasscodeNumberPadButton::side / 2}, nullptr);
    auto& touches = TouchDispatcher::current();
    touches.down(centre);
    touches.up(centre);
    // The touch may land on the circle or a label within the key, so any view inside it is
    // accepted.
    EXPECT_TRUE(isInside(touches.touchedView(), five));
    // The host's own view took it, and the host noted where and which.
    ASSERT_EQ(state().touches.size(), 1u);
    EXPECT_EQ(state().touches[0].x, centre.x);
    EXPECT_EQ(state().touches[0].y, centre.y);
    EXPECT_EQ(state().touches[0].viewClass, class_getName(object_getClass(touches.touchedView())));

    UIStatusBarWindow* statusBar = state().statusBarWindow.get();
    ASSERT_NE(statusBar, nullptr);
    // A plain view over the whole screen inside the status-bar window, which lies above the
    // keypad, so the same point now meets it first.
    auto cover = rt::create<UIView>();
    cover->setFrame(UIScreen::mainScreen()->bounds());
    statusBar->addSubview(cover.get());
    touches.down(centre);
    touches.up(centre);
    EXPECT_EQ(touches.touchedView(), cover.get());
    EXPECT_EQ(state().touches.size(), 1u); // what lies in the status-bar window is not the host's
}

TEST_F(HostObjects, ListHasContentIsRecordedAsTheHostSendsIt)
{
    Host::boot({});
    // Starts with no value at all, which keeps "never sent" apart from a value of false.
    EXPECT_EQ(state().listHasContent, std::nullopt);
    host().setListHasContent(true);
    host().setListHasContent(false);
    EXPECT_EQ(state().listHasContentCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(state().listHasContent, false);
}

// Whether init went through the runtime shows in the extension's log, since its replacement writes
// "listInit" there only when it is called.
TEST_F(HostObjects, ListControllerIsMadeWithInitThroughTheRunTime)
{
    installTestExtension();
    Host::boot({});
    EXPECT_NE(extensionLog().find("listInit"), std::string::npos);
    EXPECT_NE(state().priorityList.get(), nullptr);
}

// Booted without it, the host keeps its notifications all the same; the controller made later
// shows the list the host holds, and is made once.
TEST_F(HostObjects, AListControllerMadeLaterTakesTheHostsList)
{
    installTestExtension();
    BootOptions options;
    options.listControllerAtBoot = false;
    Host::boot(options);
    EXPECT_EQ(state().listController.get(), nullptr);
    EXPECT_EQ(extensionLog().find("listInit"), std::string::npos);
    host().insertNotification(notification("m1", "com.example.mail"));
    // The list belongs to the host, not to the controller, so it exists and takes the notification
    // while there is no controller.
    NCNotificationPriorityList* list = state().priorityList.get();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->items().size(), 1u);

    host().makeListController();
    // The second call must change nothing; the log check at the end shows that init ran only once.
    host().makeListController();
    NCNotificationCombinedListViewController* controller = state().listController.get();
    ASSERT_NE(controller, nullptr);
    // Compares pointers: the controller shows the very list the host already held, not a copy.
    EXPECT_EQ(controller->notificationPriorityList(), list);
    const std::string log = extensionLog();
    EXPECT_NE(log.find("listInit"), std::string::npos);
    // The first and the last occurrence are at the same position, so the entry is in the log
    // exactly once.
    EXPECT_EQ(log.find("listInit"), log.rfind("listInit")) << log;
}

// Booted before the lock screen has appeared: its view is hidden until it first appears,
// when asked to or at the next wake.
TEST_F(HostObjects, ALockScreenThatAppearsLaterIsHiddenUntilThen)
{
    BootOptions options;
    options.lockScreenAtBoot = false;
    Host::boot(options);
    EXPECT_EQ(state().lockScreenAppearances, 0u);
    EXPECT_TRUE(lockScreen().view()->isHidden());
    // The host is on its lock screen from the start; only the view's first appearance is put off.
    EXPECT_EQ(state().screen, "lock");
    host().showLockScreen();
    EXPECT_EQ(state().lockScreenAppearances, 1u);
    EXPECT_FALSE(lockScreen().view()->isHidden());

    // Boots a second host with the same options, so its lock screen has not appeared yet and the
    // wake can be tried in place of the direct request.
    Host::boot(options);
    host().pressLock(); // the display goes dark
    host().pressLock(); // and lights again, on the lock screen
    EXPECT_TRUE(state().displayOn);
    EXPECT_GE(state().lockScreenAppearances, 1u);
    EXPECT_FALSE(lockScreen().view()->isHidden());
}

} // namespace
