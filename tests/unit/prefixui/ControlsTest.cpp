/*
 * Drives the preference pane's switches, sliders and colour pickers against a real preference file
 * and checks both what they show and what they write. A row is tied to a key in the domain
 * kDomain, loads its stored value or keeps its default, and stores on a tap, a slide or a pick.
 * Tests place the file first, then create the row, because the helpers load the value as they
 * build it. The last tests cover which domain names are accepted and how sections are laid out.
 */
#include <cmath>

#include <foundation/PropertyListCodec.h>
#include <prefixui/PRXExternalLinkView.h>
#include <prefixui/PRXLibColorPicker.h>
#include <prefixui/PRXPreferencesSwitchView.h>
#include <prefixui/PRXRootListController.h>
#include <prefixui/PRXSectionContainerView.h>
#include <prefixui/PRXSectionHeaderView.h>
#include <prefixui/PRXSliderView.h>
#include <prefixui/PreferenceDomain.h>
#include <runtime/MessageSend.h>
#include <uikit/UIGestureRecognizer.h>

#include "PaneFixture.h"

namespace {

using platform::PropertyList;
using Dict = PropertyList::Dictionary;
using Format = platform::PropertyListCodec::Format;

class Controls : public PaneFixture {
protected:
    // The identifier, key and default are set before loadValue, which looks up the key in that
    // domain and leaves the default in place when it finds nothing usable.
    rt::Ref<PRXPreferencesSwitchView> makeSwitch(const char* key, bool defaultOn)
    {
        auto row = rt::create<PRXPreferencesSwitchView>();
        row->setIdentifier(kDomain);
        row->setSpecifier(key);
        row->setValue(defaultOn);
        row->loadValue();
        return row;
    }
    rt::Ref<PRXSliderView> makeHourSlider(const char* key)
    {
        auto row = rt::create<PRXSliderView>();
        row->setIdentifier(kDomain);
        row->setSpecifier(key);
        // The range is set before the load so that a stored number is held to it: 30 shows as 24.
        // With nothing stored the slider shows 1, its low end.
        row->slider()->setMinimumValue(1);
        row->slider()->setMaximumValue(24);
        row->loadValue();
        return row;
    }
    rt::Ref<PRXLibColorPicker> makePicker(const char* key)
    {
        // The picker is allocated and then initialised by selector, as Objective-C code would do
        // it with alloc and init. Its default, #ff0000, is what the tests expect whenever no
        // usable string is stored.
        Id made = Id::adopt(class_createInstance(PRXLibColorPicker::class_()));
        return rt::sendAs<PRXLibColorPicker>(made.get(), DW_SEL("initWithKey:identifier:withDefaultHEX:"), NSString::make(key).get(),
                                             NSString::make(kDomain).get(), NSString::make("#ff0000").get());
    }
    // A finger's tap: down and up at the control's centre.
    static void tap(UIControl& control)
    {
        const CGRect b = control.bounds();
        // The centre is found in the control's own coordinates, and converting it to a null view
        // gives the space in which touches are expressed.
        const UITouch touch{control.convertPointToView({b.midX(), b.midY()}, nullptr)};
        control.touchesBegan(touch);
        control.touchesEnded(touch);
    }
};

TEST_F(Controls, ASwitchShowsTheStoredStateOrElseItsDefault)
{
    struct Case {
        const char* what;
        std::optional<PropertyList> stored;
        bool defaultOn, shows;
    };
    // Where a stored value counts, the default is its opposite, so a row cannot pass by showing
    // the default. Numbers read as on unless they are 0, and the string YES reads as on. An array
    // has no such reading and leaves the default.
    const Case cases[] = {
        {"nothing stored, default on", std::nullopt, true, true},
        {"nothing stored, default off", std::nullopt, false, false},
        {"false stored over a default on", PropertyList(false), true, false},
        {"true stored over a default off", PropertyList(true), false, true},
        {"the number 2", PropertyList(2), false, true},
        {"the number 0", PropertyList(0), true, false},
        {"the string YES", PropertyList("YES"), false, true},
        {"an array reads as nothing", PropertyList(PropertyList::Array{true}), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unrelated key keeps the file from being empty, so the cases with nothing stored test
        // a missing key in an existing file.
        Dict dict{{"other", 1}};
        if (c.stored)
            dict.emplace("enable", *c.stored);
        placePreferences(dict);
        const std::string before = fileBytes();
        auto row = makeSwitch("enable", c.defaultOn);
        EXPECT_EQ(row->control()->isOn(), c.shows);
        EXPECT_EQ(fileBytes(), before) << "showing a value writes nothing";
    }
}

TEST_F(Controls, ATapStoresTheNewStateAndKeepsEveryOtherKeyAndTheEncoding)
{
    // The file has no enable key, so the switch starts at its default of on, the first tap stores
    // false and the second true. XML is asked for because the helper writes binary by default, and
    // a store that always wrote binary would then be noticed.
    placePreferences(Dict{{"brightness", 0.5}, {"hours", true}}, Format::XML);
    auto row = makeSwitch("enable", true);
    tap(*row->control());
    EXPECT_FALSE(row->control()->isOn());
    EXPECT_EQ(stored(), PropertyList(Dict{{"brightness", 0.5}, {"hours", true}, {"enable", false}}));
    EXPECT_EQ(platform::PropertyListCodec::formatOf(fileBytes()), Format::XML);
    tap(*row->control());
    EXPECT_EQ(stored(), PropertyList(Dict{{"brightness", 0.5}, {"hours", true}, {"enable", true}}));
}

TEST_F(Controls, ACorruptFileShowsDefaultsAndTheFirstChangeWritesAValidFileOfThatChangeAlone)
{
    // One sample is a binary list broken off after its header, the other an XML list cut inside a
    // key. Each pass places its sample again, since the tap at the end of the previous pass left a
    // valid file.
    for (const std::string& corrupt : {std::string("bplist00\x01\x02 torn"), std::string("<?xml version=\"1.0\"?><plist><dict><key>hours")}) {
        placeBytes(corrupt);
        auto enable = makeSwitch("enable", true);
        auto hours = makeSwitch("hours", false);
        auto start = makeHourSlider("startSlider");
        auto colour = makePicker("animationColour");
        EXPECT_TRUE(enable->control()->isOn());
        EXPECT_FALSE(hours->control()->isOn());
        EXPECT_EQ(start->slider()->value(), 1.0f);
        EXPECT_EQ(colour->colourString(), "#ff0000");
        // Four rows have loaded by now and the corrupt bytes are still as placed; only a change by
        // the user replaces them.
        EXPECT_EQ(fileBytes(), corrupt);

        // The switch goes from its default of off to on. The new file holds this key alone, so the
        // defaults that the other rows show are not written along with it.
        tap(*hours->control());
        EXPECT_TRUE(hours->lastStoreSucceeded());
        EXPECT_EQ(stored(), PropertyList(Dict{{"hours", true}}));
    }
}

TEST_F(Controls, ASliderShowsTheStoredNumberWithinItsRangeOrKeepsItsPlace)
{
    struct Case {
        const char* what;
        std::optional<PropertyList> stored;
        float shows;
    };
    // A number or a numeric string is used and held between 1 and 24, while a date leaves the
    // slider where it was. The fractions chosen, 7.5 and 12.5, are exact in binary, so they can be
    // compared for equality.
    const Case cases[] = {
        {"nothing stored: the slider's own place", std::nullopt, 1.0f},
        {"a real", PropertyList(7.5), 7.5f},
        {"an integer", PropertyList(3), 3.0f},
        {"past the range", PropertyList(30.0), 24.0f},
        {"a numeric string", PropertyList("12.5"), 12.5f},
        {"a date reads as nothing", PropertyList(PropertyList::Date{100}), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dict dict;
        if (c.stored)
            dict.emplace("startSlider", *c.stored);
        placePreferences(dict);
        EXPECT_EQ(makeHourSlider("startSlider")->slider()->value(), c.shows);
    }
}

TEST_F(Controls, SlidingStoresTheSlidersValueAsARealAtEveryMove)
{
    // No file has been placed, so the first slide also has to create it.
    auto row = makeHourSlider("startSlider");
    row->slider()->slideTo(7.5f);
    const auto file = stored();
    ASSERT_TRUE(file);
    const PropertyList* value = file->find("startSlider");
    ASSERT_TRUE(value && value->asReal());
    EXPECT_EQ(*value->asReal(), 7.5);

    // A finger from the left end to the right end of the track: every move stores.
    UISlider& slider = *row->slider();
    // The slider needs a width before thumbCentreFor can turn a value into a position on the
    // track.
    slider.setFrame(CGRectMake(0, 0, 230, UISlider::kHeight));
    const double y = UISlider::kHeight / 2;
    slider.touchesBegan(UITouch{{slider.thumbCentreFor(1), y}});
    slider.touchesMoved(UITouch{{slider.thumbCentreFor(12), y}});
    // The finger is still down here, so the value was stored by the move and not by the end of the
    // touch.
    EXPECT_EQ(*stored()->find("startSlider")->asReal(), 12.0);
    // At 500 the finger is far beyond the 230 points of the slider, and the value stops at the
    // maximum of 24.
    slider.touchesMoved(UITouch{{500, y}});
    slider.touchesEnded(UITouch{{500, y}});
    EXPECT_EQ(slider.value(), 24.0f);
    EXPECT_EQ(*stored()->find("startSlider")->asReal(), 24.0);
}

TEST_F(Controls, AColourPickerShowsItsStoredStringOrTheDefaultAndStoresWhatIsPicked)
{
    EXPECT_EQ(makePicker("nightstandColour")->colourString(), "#ff0000");
    // The three keys hold a readable colour, a value of the wrong type, and a string that is no
    // colour.
    placePreferences(Dict{{"nightstandColour", "#00ff00"}, {"animationColour", 5}, {"otherColour", "banana"}});
    auto picker = makePicker("nightstandColour");
    EXPECT_EQ(picker->colourString(), "#00ff00");
    EXPECT_TRUE(picker->swatch()->backgroundColor()->isEqual(UIColor::greenColor().get()));
    EXPECT_EQ(makePicker("animationColour")->colourString(), "#ff0000") << "a number is no colour";
    auto odd = makePicker("otherColour");
    // The picker keeps the stored text even though it cannot draw it, so colourString returns
    // banana while the swatch falls back to red.
    EXPECT_EQ(odd->colourString(), "banana");
    EXPECT_TRUE(odd->swatch()->backgroundColor()->isEqual(UIColor::redColor().get())) << "an unreadable colour draws the default";

    // Picking the colour already shown still stores it: the host tells a stored colour from none.
    auto animation = makePicker("animationColour");
    EXPECT_TRUE(animation->pickColour("#ff0000"));
    // The number 5 stored under this key has been replaced by the picked string.
    EXPECT_EQ(*stored()->find("animationColour"), PropertyList("#ff0000"));
}

TEST_F(Controls, ADomainIsAFileInThePreferencesFolderAndNothingElse)
{
    EXPECT_EQ(prefixui::PreferenceDomain::devicePath(kDomain), kFile);
    // The refused names are an empty one, two containing a slash, one with a leading dot and one
    // with a space. Each must yield no path and also fail to store.
    for (const char* bad : {"", "../etc/passwd", "a/b", ".hidden", "com.x plist"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(prefixui::PreferenceDomain::devicePath(bad));
        EXPECT_FALSE(prefixui::PreferenceDomain::store(bad, "k", 1));
    }
    // This test places no preferences, so a var folder under the root could only have come from
    // one of the refused stores.
    EXPECT_FALSE(std::filesystem::exists(root() / "var"));
}

TEST_F(Controls, SectionsStackInTheOrderInsertedAndTheLinkButtonCoversItsRow)
{
    auto controller = rt::create<PRXRootListController>();
    PRXSectionViewController* sections = controller->sectionViewController();
    // The selector must return the same object as the direct accessor, since callers may reach the
    // controller either way.
    EXPECT_EQ(rt::send<Id>(controller.get(), DW_SEL("sectionViewController")).get(), sections);

    auto header = rt::create<PRXSectionHeaderView>();
    auto container = rt::create<PRXSectionContainerView>();
    auto link = rt::create<PRXExternalLinkView>();
    auto row = makeSwitch("enable", true);
    container->insertSection(row.get());
    container->insertSection(link.get());
    sections->insertSectionContainer(header.get());
    sections->insertSectionContainer(container.get());
    // Frames are meaningful only after layout, so everything is inserted first and laid out once.
    controller->view()->layoutIfNeeded();

    EXPECT_EQ(header->frame().origin.y, 0);
    // The comparison allows a gap between sections but no overlap: the container starts at or
    // below the header's lower edge.
    EXPECT_GE(container->frame().origin.y, header->frame().origin.y + header->frame().size.height);
    EXPECT_GE(link->frame().origin.y, row->frame().origin.y + row->frame().size.height);
    EXPECT_EQ(sections->view()->frame().size.height, sections->contentHeight(sections->view()->frame().size.width));
    // Anywhere on the row a tap lands on the button.
    const CGPoint onRow = link->convertPointToView({20, 5}, controller->view());
    EXPECT_EQ(controller->view()->hitTest(onRow), link->linkButton());
}

} // namespace
