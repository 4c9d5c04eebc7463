// What the nightstand controller and the scenario inspector rely on: every operation and
// getter of the views answers by name through the run-time with the types they send, and a
// message to a nil view does nothing.
#include <runtime/MessageSend.h>
#include <views/DuskwellAnimatedGlyphView.h>
#include <views/DuskwellChargingViewController.h>
#include <views/DuskwellIndicatorViewController.h>
#include <views/DuskwellNotificationView.h>
#include <views/DuskwellNotificationViewController.h>
#include <views/DuskwellTimeDisplayViewController.h>
#include <views/DuskwellVisualEffectButton.h>

#include "ViewsFixture.h"

namespace {

using views_test::ViewsTest;

// One class with the selectors it must answer, split by how strictly their type encodings are
// compared: by ending for getters, in full for the others.
struct Surface {
    // Filled by calling class_() while the test runs, as the fixture starts a fresh process for
    // each test and classes do not outlive it.
    Class cls;
    std::vector<const char*> getters;                        // no arguments: readable by the inspector
    std::vector<std::pair<const char*, const char*>> others; // selector, type encoding
};

using RunTimeSurface = ViewsTest;

// Looks each selector up by its string, the way a message finds its method, so a C++ member left
// out of class_() fails here even though it compiles.
TEST_F(RunTimeSurface, EveryOperationAndGetterIsSentByName)
{
    // In an encoding the return type comes first, then @ for the receiver and : for the selector,
    // then the arguments. So v@:d returns nothing and takes a double, and @@:@ takes an object and
    // returns one.
    const Surface surfaces[] = {
        {DuskwellTimeDisplayViewController::class_(),
         {"timeLabel", "dateLabel", "updateDateTime", "viewDidLayoutSubviews"},
         {{"setTextColour:", "v@:@"}, {"setTimeLabel:", "v@:@"}, {"setDateLabel:", "v@:@"}}},
        {DuskwellChargingViewController::class_(),
         {"batteryIndicator", "boltImageView", "updateBattery"},
         {{"setGlyphTintColour:", "v@:@"}, {"setBatteryIndicator:", "v@:@"}, {"setBoltImageView:", "v@:@"}}},
        {DuskwellAnimatedGlyphView::class_(),
         {"batteryIndicator", "boltImageView", "animateBattery", "layoutSubviews"},
         {{"setGlyphTintColour:", "v@:@"}, {"setBatteryIndicator:", "v@:@"}, {"setBoltImageView:", "v@:@"}}},
        {DuskwellIndicatorViewController::class_(),
         {"dotView", "notificationIdentifiers", "updateIndicator"},
         {{"setDotView:", "v@:@"}, {"setNotificationIdentifiers:", "v@:@"}}},
        {DuskwellNotificationView::class_(), {"effectView", "headerLabel", "titleLabel", "descriptionLabel", "headerBanner"}, {}},
        {DuskwellVisualEffectButton::class_(), {"button", "effectView"}, {{"setButton:", "v@:@"}, {"setEffectView:", "v@:@"}}},
        {DuskwellNotificationViewController::class_(),
         {"appIconView", "titleLabel", "subtitleLabel", "actionButton", "cancelButton", "notificationView", "notificationAction",
          "closeAction", "gesture", "isShowingQuickReply", "shouldCompleteTransition", "quickLook", "cancelInteractiveTransition",
          "finishInteractiveTransition"},
         {{"presentNotificationWithApp:title:subtitle:description:", "v@:@@@@"},
          {"progressTransitionBetweenQuickReplyWithProgressViaLongAssMethodNameOhAndTheProgressIs:", "v@:d"},
          {"handleGesture:", "v@:@"},
          {"actionButtonTapped:", "v@:@"},
          {"cancelButtonTapped:", "v@:@"},
          {"setImage:", "v@:@"},
          {"getAverageColor:", "@@:@"},
          {"setIsShowingQuickReply:", "v@:B"},
          {"setNotificationAction:", "v@:@"},
          {"setCloseAction:", "v@:@"}}},
    };
    for (const Surface& s : surfaces) {
        // The failure messages below give only the selector, and batteryIndicator, for one, is
        // listed for two classes; the trace adds the class name.
        SCOPED_TRACE(class_getName(s.cls));
        for (const char* name : s.getters) {
            Method m = class_getInstanceMethod(s.cls, sel_registerName(name));
            // A fatal check, since the encoding of a missing method could not be read; it ends the
            // whole test, so the classes after it go unchecked.
            ASSERT_NE(m, nullptr) << name;
            // Only the ending counts, so the return type is free: B@: and @@: both pass, while
            // v@:@ fails because an argument follows the selector.
            EXPECT_TRUE(std::string_view(method_getTypeEncoding(m)).ends_with("@:")) << name;
        }
        for (auto [name, types] : s.others) {
            Method m = class_getInstanceMethod(s.cls, sel_registerName(name));
            ASSERT_NE(m, nullptr) << name;
            // Compares the whole text, so a changed return or argument type fails even when the
            // selector still exists.
            EXPECT_STREQ(method_getTypeEncoding(m), types) << name;
        }
    }
}

TEST_F(RunTimeSurface, ObjectGettersAnswerTheViewsTheyHold)
{
    auto quick = rt::create<DuskwellNotificationViewController>();
    // Compares pointers: the message must answer the very object the C++ getter holds, not an
    // equal one.
    EXPECT_EQ(rt::send<Id>(quick.get(), DW_SEL("notificationView")).get(), quick->notificationView());
    EXPECT_EQ(rt::send<Id>(quick->notificationView(), DW_SEL("headerBanner")).get(), quick->notificationView()->headerBanner());
    EXPECT_FALSE(rt::send<bool>(quick.get(), DW_SEL("quickLook")));

    // Sent to nil, as before a controller exists: nothing happens, zero answers.
    rt::send<void>(static_cast<id>(nullptr), DW_SEL("presentNotificationWithApp:title:subtitle:description:"), static_cast<id>(nullptr),
                   static_cast<id>(nullptr), static_cast<id>(nullptr), static_cast<id>(nullptr));
    EXPECT_FALSE(rt::send<bool>(static_cast<id>(nullptr), DW_SEL("isShowingQuickReply")));
}

} // namespace
