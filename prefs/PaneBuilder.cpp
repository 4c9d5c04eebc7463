/*
 * Walks the pane's sections and builds a view for each header, container and row, all by run-time
 * messages. build drives the rest: makeControl picks a maker by the row's kind, and
 * insertIntoSections hands finished headers and containers to the controller. The builder keeps no
 * state but the controller, so a second build would insert a second set of sections.
 */
#include "PaneBuilder.h"

#include <foundation/NSString.h>
#include <prefixui/PRXExternalLinkView.h>
#include <prefixui/PRXLibColorPicker.h>
#include <prefixui/PRXPreferencesSwitchView.h>
#include <prefixui/PRXSectionContainerView.h>
#include <prefixui/PRXSectionHeaderView.h>
#include <prefixui/PRXSliderView.h>
#include <runtime/MessageSend.h>
#include <uikit/UIColor.h>
#include <uikit/UIControl.h>

namespace duskwell::prefs {

namespace {

// A null field becomes an empty string, so a row without a subtitle still sends setSubtitleText: a
// string object.
Id text(const char* s) { return Id(NSString::make(s ? s : "")); }

// [[cls alloc] init]
Id allocInit(Class cls)
{
    // init is sent to what alloc answered, and its own answer is the one returned, since an
    // initialiser may give back a different object.
    Id made = rt::send<Id>(cls, DW_SEL("alloc"));
    return rt::send<Id>(made.get(), DW_SEL("init"));
}

void setLabelText(id owner, SEL labelGetter, const char* s)
{
    Id label = rt::send<Id>(owner, labelGetter);
    rt::send<void>(label.get(), DW_SEL("setText:"), text(s).get());
}

} // namespace

void PaneBuilder::build(std::span<const PaneSection> sections) const
{
    for (const PaneSection& section : sections) {
        // A null title means no header at all, and the section's subtitle is then ignored. The
        // pane's table has six sections, five of them titled, so build makes eleven insertions:
        // five headers and six containers.
        if (section.headerTitle)
            insertIntoSections(makeHeader(section).get());
        Id container = allocInit(PRXSectionContainerView::class_());
        for (const PaneRow& row : section.rows) {
            Id control = makeControl(row);
            rt::send<void>(container.get(), DW_SEL("insertSection:"), control.get());
        }
        insertIntoSections(container.get());
    }
}

void PaneBuilder::insertIntoSections(id section) const
{
    // Asked for again at each insertion, so nothing here depends on the controller answering the
    // same object throughout.
    Id sections = rt::send<Id>(m_controller, DW_SEL("sectionViewController"));
    rt::send<void>(sections.get(), DW_SEL("insertSectionContainer:"), section);
}

Id PaneBuilder::makeHeader(const PaneSection& section) const
{
    Id header = allocInit(PRXSectionHeaderView::class_());
    rt::send<void>(header.get(), DW_SEL("setHeaderText:"), text(section.headerTitle).get());
    rt::send<void>(header.get(), DW_SEL("setSubtitleText:"), text(section.headerSubtitle).get());
    return header;
}

Id PaneBuilder::makeControl(const PaneRow& row) const
{
    switch (row.kind) {
    case RowKind::Switch: return makeSwitch(row);
    case RowKind::Slider: return makeSlider(row);
    case RowKind::ColourPicker: return makeColourPicker(row);
    case RowKind::Link: return makeLink(row);
    }
    // Reached when kind holds a value that no case names. build would still send the empty result
    // to insertSection:, so a new kind needs its own case above.
    return {};
}

Id PaneBuilder::makeSwitch(const PaneRow& row) const
{
    Id control = allocInit(PRXPreferencesSwitchView::class_());
    // The domain, the key and the default are all in place before loadValue is sent; keep that
    // message after them.
    rt::send<void>(control.get(), DW_SEL("setIdentifier:"), text(kDomain).get());
    rt::send<void>(control.get(), DW_SEL("setSpecifier:"), text(row.key).get());
    rt::send<void>(control.get(), DW_SEL("setValue:"), row.defaultOn);
    rt::send<void>(control.get(), DW_SEL("setHeaderText:"), text(row.title).get());
    rt::send<void>(control.get(), DW_SEL("setSubtitleText:"), text(row.subtitle).get());
    rt::send<void>(control.get(), DW_SEL("loadValue"));
    return control;
}

Id PaneBuilder::makeSlider(const PaneRow& row) const
{
    Id control = allocInit(PRXSliderView::class_());
    rt::send<void>(control.get(), DW_SEL("setIdentifier:"), text(kDomain).get());
    rt::send<void>(control.get(), DW_SEL("setSpecifier:"), text(row.key).get());
    setLabelText(control.get(), DW_SEL("titleLabel"), row.title);
    // A row without a range leaves the slider's own limits alone, as brightness does. The start
    // and end rows set 1 to 24 here, before loadValue, so the value is loaded with the final
    // limits in force.
    if (row.range) {
        Id slider = rt::send<Id>(control.get(), DW_SEL("slider"));
        rt::send<void>(slider.get(), DW_SEL("setMinimumValue:"), row.range->minimum);
        rt::send<void>(slider.get(), DW_SEL("setMaximumValue:"), row.range->maximum);
    }
    rt::send<void>(control.get(), DW_SEL("loadValue"));
    return control;
}

Id PaneBuilder::makeColourPicker(const PaneRow& row) const
{
    // allocInit won't do here: this class is set up by an initialiser that takes the key, the
    // domain and the default colour together, so no setter or loadValue follows.
    Id made = rt::send<Id>(PRXLibColorPicker::class_(), DW_SEL("alloc"));
    Id control = rt::send<Id>(made.get(), DW_SEL("initWithKey:identifier:withDefaultHEX:"), text(row.key).get(), text(kDomain).get(),
                              text(row.defaultColour).get());
    setLabelText(control.get(), DW_SEL("headerLabel"), row.title);
    return control;
}

Id PaneBuilder::makeLink(const PaneRow& row) const
{
    Id control = allocInit(PRXExternalLinkView::class_());
    Id colour = rt::send<Id>(UIColor::class_(), DW_SEL("colorWithRed:green:blue:alpha:"), kLinkColour.red, kLinkColour.green,
                             kLinkColour.blue, kLinkColour.alpha);
    // Both labels get the same two messages, so the loop pairs each getter with its text.
    // setLabelText is not used because the label is needed again for its colour.
    for (auto [getter, s] : {std::pair{DW_SEL("headerLabel"), row.title}, std::pair{DW_SEL("subtitleLabel"), row.subtitle}}) {
        Id label = rt::send<Id>(control.get(), getter);
        rt::send<void>(label.get(), DW_SEL("setText:"), text(s).get());
        rt::send<void>(label.get(), DW_SEL("setTextColor:"), colour.get());
    }
    Id button = rt::send<Id>(control.get(), DW_SEL("linkButton"));
    // The target is the controller, not this builder, which may be gone by the time the button is
    // tapped. The selector has no colon, so respring takes no sender.
    rt::send<void>(button.get(), DW_SEL("addTarget:action:forControlEvents:"), m_controller, DW_SEL("respring"), UIControlEventTouchUpInside);
    return control;
}

} // namespace duskwell::prefs
