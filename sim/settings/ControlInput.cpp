/*
 * Turns a text value into the gesture or call that sets one settings control. apply() checks the
 * text against the item's kind, operates the control, then turns the row's own store error into a
 * Result. The item must carry a view of the class its kind stands for, as PaneControls builds it.
 */
#include "ControlInput.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>

#include <prefixui/PRXExternalLinkView.h>
#include <prefixui/PRXLibColorPicker.h>
#include <prefixui/PRXPreferencesSwitchView.h>
#include <prefixui/PRXSliderView.h>
#include <prefixui/PreferenceDomain.h>
#include <uikit/UIGestureRecognizer.h>

namespace sim {

namespace {

platform::Error refuse(const PaneItem& item)
{
    return platform::fail(item.key + " takes " + PaneControls::takes(item), ControlInput::kRefused);
}

bool isColourString(std::string_view s)
{
    if (s.size() != 7 || s[0] != '#')
        return false;
    for (char c : s.substr(1))
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// `error`: why the control's value did not reach the preference file, naming the file.
platform::Result<ControlInput::Outcome> stored(const std::string& error)
{
    // An empty text means the store succeeded, so callers can hand over the row's last error
    // unchecked.
    if (!error.empty())
        return platform::fail(error, ControlInput::kStoreFailed);
    return ControlInput::Outcome::Changed;
}

} // namespace

void ControlInput::tap(UIControl& control)
{
    // The touch lands in the middle of the control, converted from its own coordinates. Began and
    // ended get the same point, which makes it a tap with no movement.
    const CGRect b = control.bounds();
    const UITouch touch{control.convertPointToView({b.midX(), b.midY()}, nullptr)};
    control.touchesBegan(touch);
    control.touchesEnded(touch);
}

platform::Result<ControlInput::Outcome> ControlInput::apply(const PaneItem& item, std::string_view value)
{
    errno = 0; // what a failed store leaves here is its reason
    switch (item.kind) {
    case PaneItem::Kind::Switch: {
        if (value != "true" && value != "false")
            return refuse(item);
        auto& row = dynamic_cast<PRXPreferencesSwitchView&>(*item.view);
        // A tap only toggles, so tapping a switch that already shows the value would turn it the
        // wrong way.
        if (row.control()->isOn() == (value == "true"))
            return Outcome::AlreadyShown;
        tap(*row.control());
        return stored(row.lastStoreError());
    }
    case PaneItem::Kind::Slider: {
        auto& row = dynamic_cast<PRXSliderView&>(*item.view);
        double number = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        // The whole text must be a number: "0.5x" stops before its end and is refused. The finite
        // check is needed because from_chars also reads "nan", which would pass both range
        // comparisons.
        if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(number) ||
            number < static_cast<double>(row.slider()->minimumValue()) || number > static_cast<double>(row.slider()->maximumValue()))
            return refuse(item);
        if (number == 0)
            number = 0; // a slider has no negative zero: "-0" slides to 0
        row.slider()->slideTo(static_cast<float>(number));
        return stored(row.lastStoreError());
    }
    case PaneItem::Kind::ColourPicker: {
        if (!isColourString(value))
            return refuse(item);
        // "#FFAA00" is picked as "#ffaa00".
        return stored(dynamic_cast<PRXLibColorPicker&>(*item.view).pickColour(lowered(value)).error().message);
    }
    default:
        return platform::fail("there is no control to set", kRefused);
    }
}

void ControlInput::tapLink(const PaneItem& item)
{
    auto& link = dynamic_cast<PRXExternalLinkView&>(*item.view);
    // The action is sent straight to the button, without the touches tap() makes.
    link.linkButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
}

} // namespace sim
