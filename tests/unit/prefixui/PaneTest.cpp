/*
 * Loads the real pane library and checks the pane it builds: the messages sent while building, the
 * values its controls show, its specifier list and its respring button. Hooks installed before
 * open() write each message to one shared log and then forward it, so the pane is still built for
 * real. Stored preferences must likewise be in place before open(), since the controls read their
 * values while the controller initialises. TearDown undoes this in reverse, with the library
 * closed after the controller and the process are gone.
 */
#include <dlfcn.h>

#include <charconv>
#include <map>

#include <foundation/DarwinNotifyCenter.h>
#include <foundation/RunLoop.h>
#include <prefixui/PRXExternalLinkView.h>
#include <prefixui/PRXLibColorPicker.h>
#include <prefixui/PRXPreferencesSwitchView.h>
#include <prefixui/PRXRootListController.h>
#include <prefixui/PRXSectionContainerView.h>
#include <prefixui/PRXSectionHeaderView.h>
#include <prefixui/PRXSliderView.h>
#include <runtime/Hooking.h>
#include <runtime/MessageSend.h>
#include <uikit/UIGestureRecognizer.h>

#include "PaneFixture.h"

namespace {

using platform::PropertyList;
using Dict = PropertyList::Dictionary;

constexpr const char* kRespring = "com.emberfinch.duskwell/respring";

// One log for all Recorder instantiations, so the order of messages across different classes is
// kept. It outlives a test, which is why SetUp clears it.
std::vector<std::string>& sends()
{
    static std::vector<std::string> s;
    return s;
}

// Strings print as quoted text and other objects as their class name, so expected lines never
// depend on an address.
std::string describe(id o)
{
    if (auto* s = dynamic_cast<NSString*>(o))
        return "\"" + s->utf8() + "\"";
    return class_getName(object_getClass(o));
}
std::string describe(bool b) { return b ? "YES" : "NO"; }
std::string describe(SEL s) { return sel_getName(s); }
std::string describe(unsigned long v) { return std::to_string(v); }
std::string describe(float f)
{
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, f).ptr;
    return std::string(buffer, end);
}

// A replacement that notes "Class selector arguments..." and hands the call on, so the test
// sees exactly the messages that went through the run-time, in order.
template <int Slot, class R, class... A>
struct Recorder {
    // One pointer per instantiation. Slot keeps hooks with equal signatures apart: slots 1 and 4
    // are both Recorder<Slot, Id>, and without the number they would share this pointer and
    // forward to the wrong method.
    static inline R (*original)(id, SEL, A...) = nullptr;
    static R body(id self, SEL sel, A... args)
    {
        // Logged before forwarding, so a message sent from inside the original appears after the
        // line of its caller. The class is that of the receiver at run time, which may be a
        // subclass of the hooked one.
        std::string line = std::string(class_getName(object_getClass(self))) + " " + sel_getName(sel);
        ((line += " " + describe(args)), ...);
        sends().push_back(line);
        return original(self, sel, args...);
    }
    static void install(Class cls, const char* selector)
    {
        // Slots are reused by later tests in the same process. Clearing the pointer makes the
        // assertion below test this hook and not a value left by an earlier one.
        original = nullptr;
        MSHookMessageEx(cls, sel_registerName(selector), &body, &original);
        ASSERT_NE(original, nullptr) << class_getName(cls) << " " << selector;
    }
};

// Stands in for the base init to imitate a failed initialisation.
Id answerNil(id, SEL) { return {}; }

// A global because the observer callback is a plain function and the test registers it without a
// context pointer.
int g_respringsSeen = 0;
void countRespring(CFNotificationCenterRef, void*, CFStringRef, const void*, CFDictionaryRef) { ++g_respringsSeen; }

class Pane : public PaneFixture {
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        sends().clear();
        // RTLD_NOW makes an unresolved symbol fail here instead of at first use. RTLD_LOCAL keeps
        // the library's symbols out of later lookups, so the tests reach its class by name through
        // the runtime.
        m_library = dlopen(DW_PANE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_class = objc_getClass("DWLRootListController");
        ASSERT_NE(m_class, nullptr) << "the bundle defines its class when it loads";
    }
    void TearDown() override
    {
        // The controller's class lives in the library, so it has to be released before dlclose
        // unmaps that code.
        m_controller = nullptr;
        platform::Process::endCurrent();
        // TearDown runs even when an assertion in SetUp ended it early, so the handle may still be
        // null.
        if (m_library)
            dlclose(m_library);
        PaneFixture::TearDown();
    }
    rt::Ref<PRXRootListController> open()
    {
        // Sends alloc and init as separate messages, as an Objective-C caller would, so a hook on
        // init takes effect. When init answers nil the reference is empty, and the caller must
        // check it before using shown() or link().
        Id made = rt::send<Id>(m_class, DW_SEL("alloc"));
        m_controller = rt::ref_cast<PRXRootListController>(rt::send<Id>(made.get(), DW_SEL("init")));
        return m_controller;
    }
    // key -> the value its control shows: "on"/"off", a number, a colour string.
    std::map<std::string, std::string> shown() const
    {
        std::map<std::string, std::string> out;
        for (auto& section : m_controller->sectionViewController()->sections()) {
            // The section list holds header views as well as containers. A header fails this cast
            // and contributes no rows.
            auto* container = dynamic_cast<PRXSectionContainerView*>(section.get());
            for (auto& row : container ? container->rows() : std::vector<rt::Ref<UIView>>{}) {
                if (auto* s = dynamic_cast<PRXPreferencesSwitchView*>(row.get()))
                    out[s->key()] = s->control()->isOn() ? "on" : "off";
                else if (auto* l = dynamic_cast<PRXSliderView*>(row.get()))
                    out[l->key()] = describe(l->slider()->value());
                else if (auto* c = dynamic_cast<PRXLibColorPicker*>(row.get()))
                    out[c->key()] = c->colourString();
            }
        }
        return out;
    }
    // Finds the link by position: the first row of the last section. Answers null if that section
    // is no container, is empty or starts with another view, so tests assert it before use.
    PRXExternalLinkView* link() const
    {
        auto& sections = m_controller->sectionViewController()->sections();
        auto* last = sections.empty() ? nullptr : dynamic_cast<PRXSectionContainerView*>(sections.back().get());
        return last && !last->rows().empty() ? dynamic_cast<PRXExternalLinkView*>(last->rows().front().get()) : nullptr;
    }

    void* m_library = nullptr;
    Class m_class = nullptr;
    rt::Ref<PRXRootListController> m_controller;
};

TEST_F(Pane, InitBuildsTheSixSectionsThroughTheRunTimeInOrder)
{
    // The hooks go in before open(), because the whole pane is built inside init. Plain getters
    // such as sectionViewController and titleLabel are hooked too, since fetching a view is also a
    // message whose place in the order counts.
    Recorder<1, Id>::install(PRXSectionHeaderView::class_(), "init");
    Recorder<2, void, id>::install(PRXSectionHeaderView::class_(), "setHeaderText:");
    Recorder<3, void, id>::install(PRXSectionHeaderView::class_(), "setSubtitleText:");
    Recorder<4, Id>::install(PRXRootListController::class_(), "sectionViewController");
    Recorder<5, void, id>::install(PRXSectionViewController::class_(), "insertSectionContainer:");
    Recorder<6, Id>::install(PRXSectionContainerView::class_(), "init");
    Recorder<7, void, id>::install(PRXSectionContainerView::class_(), "insertSection:");
    Recorder<8, Id>::install(PRXPreferencesSwitchView::class_(), "init");
    Recorder<9, void, id>::install(PRXPreferencesSwitchView::class_(), "setIdentifier:");
    Recorder<10, void, id>::install(PRXPreferencesSwitchView::class_(), "setSpecifier:");
    Recorder<11, void, bool>::install(PRXPreferencesSwitchView::class_(), "setValue:");
    Recorder<12, void, id>::install(PRXPreferencesSwitchView::class_(), "setHeaderText:");
    Recorder<13, void, id>::install(PRXPreferencesSwitchView::class_(), "setSubtitleText:");
    Recorder<14, void>::install(PRXPreferencesSwitchView::class_(), "loadValue");
    Recorder<15, Id>::install(PRXSliderView::class_(), "init");
    Recorder<16, void, id>::install(PRXSliderView::class_(), "setIdentifier:");
    Recorder<17, void, id>::install(PRXSliderView::class_(), "setSpecifier:");
    Recorder<18, Id>::install(PRXSliderView::class_(), "titleLabel");
    Recorder<19, Id>::install(PRXSliderView::class_(), "slider");
    Recorder<20, void>::install(PRXSliderView::class_(), "loadValue");
    Recorder<21, void, float>::install(UISlider::class_(), "setMinimumValue:");
    Recorder<22, void, float>::install(UISlider::class_(), "setMaximumValue:");
    Recorder<23, void, id>::install(UILabel::class_(), "setText:");
    Recorder<24, void, id>::install(UILabel::class_(), "setTextColor:");
    Recorder<25, Id, id, id, id>::install(PRXLibColorPicker::class_(), "initWithKey:identifier:withDefaultHEX:");
    Recorder<26, Id>::install(PRXLibColorPicker::class_(), "headerLabel");
    Recorder<27, Id>::install(PRXExternalLinkView::class_(), "init");
    Recorder<28, Id>::install(PRXExternalLinkView::class_(), "headerLabel");
    Recorder<29, Id>::install(PRXExternalLinkView::class_(), "subtitleLabel");
    Recorder<30, Id>::install(PRXExternalLinkView::class_(), "linkButton");
    Recorder<31, void, id, SEL, unsigned long>::install(UIButton::class_(), "addTarget:action:forControlEvents:");

    ASSERT_TRUE(open());

    // What the pane must send, written out from its section table.
    std::vector<std::string> want;
    // Quotes text the same way describe() prints a string object.
    auto q = [](const std::string& s) { return "\"" + s + "\""; };
    // The section controller is fetched again for each insertion, so every insert adds two lines.
    auto insert = [&](const std::string& what) {
        want.push_back("DWLRootListController sectionViewController");
        want.push_back("PRXSectionViewController insertSectionContainer: " + what);
    };
    // The header is inserted at once, but its container is only created here. The rows that follow
    // fill it, and a separate insert("PRXSectionContainerView") adds it after its last row.
    auto header = [&](const std::string& title, const std::string& subtitle) {
        want.insert(want.end(), {"PRXSectionHeaderView init", "PRXSectionHeaderView setHeaderText: " + q(title),
                                 "PRXSectionHeaderView setSubtitleText: " + q(subtitle)});
        insert("PRXSectionHeaderView");
        want.push_back("PRXSectionContainerView init");
    };
    // setValue: supplies the default and comes before loadValue, so a stored value can replace it
    // while an absent one leaves it showing.
    auto toggle = [&](const std::string& key, const std::string& title, const std::string& subtitle, bool on) {
        const std::string c = "PRXPreferencesSwitchView ";
        want.insert(want.end(), {c + "init", c + "setIdentifier: \"com.emberfinch.duskwellprefs\"", c + "setSpecifier: " + q(key),
                                 c + "setValue: " + (on ? "YES" : "NO"), c + "setHeaderText: " + q(title),
                                 c + "setSubtitleText: " + q(subtitle), c + "loadValue",
                                 "PRXSectionContainerView insertSection: PRXPreferencesSwitchView"});
    };
    // The hour range is set before loadValue. With nothing stored, the hour sliders then show
    // their minimum of 1, while brightness, which gets no range here, shows 0.
    auto slider = [&](const std::string& key, const std::string& title, bool hours) {
        const std::string c = "PRXSliderView ";
        want.insert(want.end(), {c + "init", c + "setIdentifier: \"com.emberfinch.duskwellprefs\"", c + "setSpecifier: " + q(key),
                                 c + "titleLabel", "UILabel setText: " + q(title)});
        if (hours)
            want.insert(want.end(), {c + "slider", "UISlider setMinimumValue: 1", "UISlider setMaximumValue: 24"});
        want.insert(want.end(), {c + "loadValue", "PRXSectionContainerView insertSection: PRXSliderView"});
    };
    // Key, identifier and default travel in a single initialiser, so no setters and no loadValue
    // are expected for a colour row.
    auto colour = [&](const std::string& key, const std::string& title) {
        want.insert(want.end(), {"PRXLibColorPicker initWithKey:identifier:withDefaultHEX: " + q(key) +
                                     " \"com.emberfinch.duskwellprefs\" \"#ff0000\"",
                                 "PRXLibColorPicker headerLabel", "UILabel setText: " + q(title),
                                 "PRXSectionContainerView insertSection: PRXLibColorPicker"});
    };
    // Five sections have a header and a container. The sixth, added last, is a container without a
    // header that holds only the link.
    header("Duskwell", "Configure Duskwell.");
    toggle("enable", "Enable", "Enable or disable Duskwell.", true);
    insert("PRXSectionContainerView");
    header("Charging Animation", "Configure Charging Animation.");
    toggle("chargingAnimation", "Charging Animation", "Display circle animation when charging begins.", true);
    toggle("transition", "Transition", "Transition to nightstand after charging animation.", false);
    toggle("animateWhenLocked", "Animate when locked", "Only animate when device is locked.", true);
    colour("animationColour", "Animation Colour");
    insert("PRXSectionContainerView");
    header("Nightstand", "Configure Nightstand.");
    toggle("hours", "24-Hour Format", "Display time in 24 hour format.", false);
    slider("brightness", "Nightstand Display Brightness.", false);
    colour("nightstandColour", "Nightstand Colour");
    insert("PRXSectionContainerView");
    header("Notifications", "Configure Notifications.");
    toggle("enableNotifications", "Enable Notifications", "Enable notification quick look system.", true);
    insert("PRXSectionContainerView");
    header("Other", "Configure Other Features.");
    toggle("enableButtons", "Passcode Buttons", "Square passcode buttons.", false);
    toggle("enableRange", "Enable Range", "Enable Duskwell during specific hours.", false);
    slider("startSlider", "Start time.", true);
    slider("endSlider", "End time.", true);
    insert("PRXSectionContainerView");
    want.insert(want.end(), {"PRXSectionContainerView init", "PRXExternalLinkView init", "PRXExternalLinkView headerLabel",
                             "UILabel setText: \"Respring\"", "UILabel setTextColor: UIColor", "PRXExternalLinkView subtitleLabel",
                             "UILabel setText: \"Respring to enact changes.\"", "UILabel setTextColor: UIColor",
                             "PRXExternalLinkView linkButton",
                             "UIButton addTarget:action:forControlEvents: DWLRootListController respring 64",
                             "PRXSectionContainerView insertSection: PRXExternalLinkView"});
    insert("PRXSectionContainerView");

    // Compares the whole log, so an extra, missing or swapped message fails as surely as a wrong
    // argument.
    EXPECT_EQ(sends(), want);
    // Both texts of the link in the one link colour.
    ASSERT_TRUE(link());
    const UIColor* c = link()->headerLabel()->textColor();
    EXPECT_TRUE(c->isEqual(UIColor::colorWithRed(0, 0.478, 1, 1).get()));
    EXPECT_TRUE(link()->subtitleLabel()->textColor()->isEqual(c));
}

TEST_F(Pane, BuildsNothingWhenTheBaseInitAnswersNil)
{
    // The null last argument means no original is kept: the base init is replaced outright and
    // never forwarded to.
    MSHookMessageEx(PRXRootListController::class_(), sel_registerName("init"), &answerNil, static_cast<Id (**)(id, SEL)>(nullptr));
    // Either of these would log a line if the pane went on building after the nil, as each section
    // starts with one of the two views.
    Recorder<1, Id>::install(PRXSectionHeaderView::class_(), "init");
    Recorder<6, Id>::install(PRXSectionContainerView::class_(), "init");
    EXPECT_FALSE(open());
    EXPECT_TRUE(sends().empty());
}

TEST_F(Pane, SpecifiersLoadRootOnceAndAnswerTheSameList)
{
    // Hooked on the base class, yet the log names DWLRootListController, because the recorder
    // prints the receiver's own class.
    Recorder<40, Id, id, id>::install(PSListController::class_(), "loadSpecifiersFromPlistName:target:");
    ASSERT_TRUE(open());
    Id first = rt::send<Id>(m_controller.get(), DW_SEL("specifiers"));
    Id second = rt::send<Id>(m_controller.get(), DW_SEL("specifiers"));
    // A single line covers open() and both calls, so the list was loaded once. The pointer
    // comparison below then shows that the second call got the same object and not an equal copy.
    EXPECT_EQ(sends(), std::vector<std::string>{"DWLRootListController loadSpecifiersFromPlistName:target: \"Root\" DWLRootListController"});
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    // The bundle's own list, found beside its library, is well formed.
    EXPECT_TRUE(m_controller->specifierError().empty()) << m_controller->specifierError();
    EXPECT_GT(dynamic_cast<NSArray&>(*first).count(), 0u);
}

TEST_F(Pane, WithNoFileEveryControlShowsItsDefault)
{
    ASSERT_TRUE(open());
    // The hour sliders show 1 and not 0 because their range starts there. endSlider has no default
    // of its own, so it too sits at the minimum.
    const std::map<std::string, std::string> want{
        {"enable", "on"},          {"chargingAnimation", "on"},  {"transition", "off"},
        {"animateWhenLocked", "on"}, {"animationColour", "#ff0000"}, {"hours", "off"},
        {"brightness", "0"},       {"nightstandColour", "#ff0000"}, {"enableNotifications", "on"},
        {"enableButtons", "off"},  {"enableRange", "off"},        {"startSlider", "1"},
        {"endSlider", "1"},
    };
    EXPECT_EQ(shown(), want);
    EXPECT_FALSE(stored()) << "opening the pane writes nothing";
}

TEST_F(Pane, AStoredValueShowsInsteadOfTheDefault)
{
    // Written before open(), because the controls read their values while the controller is being
    // initialised. Keys left out here must keep their defaults, which the last two checks cover.
    placePreferences(Dict{{"enable", false}, {"transition", true}, {"startSlider", 7.5}, {"brightness", 0.25},
                          {"animationColour", "#00ff00"}});
    ASSERT_TRUE(open());
    // A key with no control would make operator[] insert an empty string, so the comparison fails
    // instead of throwing.
    auto values = shown();
    EXPECT_EQ(values["enable"], "off");
    EXPECT_EQ(values["transition"], "on");
    EXPECT_EQ(values["startSlider"], "7.5");
    EXPECT_EQ(values["brightness"], "0.25");
    EXPECT_EQ(values["animationColour"], "#00ff00");
    EXPECT_EQ(values["nightstandColour"], "#ff0000");
    EXPECT_EQ(values["chargingAnimation"], "on");
}

TEST_F(Pane, EveryTapOnRespringPostsTheRestartOnceAndWritesNothing)
{
    ASSERT_TRUE(open());
    CFNotificationCenterAddObserver(CFNotificationCenterGetDarwinNotifyCenter(), nullptr, &countRespring, kRespring, nullptr,
                                    CFNotificationSuspensionBehaviorDeliverImmediately);
    g_respringsSeen = 0;
    UIView* pane = m_controller->view();
    // The button's centre is computed from its bounds, which are only meaningful once layout has
    // run.
    pane->layoutIfNeeded();
    ASSERT_TRUE(link());
    UIButton* button = link()->linkButton();
    // Converting to a null view gives window coordinates, the space in which the touches below are
    // placed.
    const CGPoint centre = button->convertPointToView({button->bounds().midX(), button->bounds().midY()}, nullptr);
    // Two taps show that the button stays usable and posts once per tap, not once per pane.
    for (int i = 0; i < 2; ++i) {
        button->touchesBegan(UITouch{centre});
        button->touchesEnded(UITouch{centre});
    }
    auto& loop = platform::RunLoop::main();
    // Runs the loop up to the present moment, so whatever is already due is handled before the
    // counts are read.
    loop.runUntil(loop.nowNanos());
    // The counter shows what reached an observer and posted() shows what was sent, so a lost
    // delivery can be told apart from a missing post.
    EXPECT_EQ(g_respringsSeen, 2);
    EXPECT_EQ(platform::Process::current().darwinCenter().posted(), (std::vector<std::string>{kRespring, kRespring}));
    EXPECT_FALSE(stored());
}

} // namespace
