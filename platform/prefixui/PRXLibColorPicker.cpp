/*
 * Ties a colour row to one stored preference. The initialiser records key, domain and default,
 * reads the store once and passes the result to show, which is the one place where the text label,
 * the swatch and m_shown change. A pick goes through the same show and is then written back, so
 * row and getter agree whichever way a colour arrives.
 */
#include "PRXLibColorPicker.h"

#include <colorpicker/LCPParseColorString.h>
#include <foundation/NSString.h>

#include "PaneStyle.h"
#include "PreferenceDomain.h"
#include "StoredValue.h"

using namespace prefixui;

namespace {
constexpr double kSwatchSide = 28;
constexpr double kTextWidth = 96;
} // namespace

PRXLibColorPicker::PRXLibColorPicker() : m_title(rt::make<UILabel>()), m_text(rt::make<UILabel>()), m_swatch(rt::make<UIView>())
{
    m_title->setFont(UIFont::systemFontOfSize(style::kTitleSize).get());
    m_text->setFont(UIFont::systemFontOfSize(style::kTitleSize).get());
    m_text->setTextColor(style::secondaryText().get());
    m_text->setTextAlignment(NSTextAlignmentRight);
    // Half the side as radius turns the square into a circle: 28 wide gives 14.
    m_swatch->layer()->setCornerRadius(kSwatchSide / 2);
    addSubview(m_title.get());
    addSubview(m_text.get());
    addSubview(m_swatch.get());
}

Id PRXLibColorPicker::initWithKey(std::string key, std::string domain, std::string defaultHex)
{
    // Sent as a message, not called directly, so a class's own init runs. It may answer another
    // object, hence the fields below are set through picker and not this.
    Id self = rt::send<Id>(this, DW_SEL("init"));
    auto* picker = dynamic_cast<PRXLibColorPicker*>(self.get());
    // The cast is null when init answered nil or an object of another type; that answer goes back
    // unconfigured.
    if (!picker)
        return self;
    picker->m_key = std::move(key);
    picker->m_identifier = std::move(domain);
    picker->m_default = std::move(defaultHex);
    const auto stored = PreferenceDomain::value(picker->m_identifier, picker->m_key);
    // A stored value that cannot be read as a colour counts as none, so the default is shown.
    const auto colour = stored ? StoredValue::asColour(*stored) : std::nullopt;
    picker->show(colour.value_or(picker->m_default));
    return self;
}

void PRXLibColorPicker::show(std::string colour)
{
    m_shown = std::move(colour);
    m_text->setText(m_shown);
    // m_default is the fallback for the swatch, so it must be set before the first show.
    m_swatch->setBackgroundColor(LCPParseColorString(m_shown, m_default).get());
}

platform::Status PRXLibColorPicker::pickColour(const std::string& colour)
{
    // Shown before storing, so the row keeps the picked colour even when the returned status
    // reports a failure.
    show(colour);
    return PreferenceDomain::store(m_identifier, m_key, platform::PropertyList(colour));
}

CGSize PRXLibColorPicker::sizeThatFits(CGSize size) const { return {size.width, style::kColourRowHeight}; }

void PRXLibColorPicker::layoutSubviews()
{
    UIView::layoutSubviews();
    const CGRect b = bounds();
    const double swatchX = b.size.width - style::kInset - kSwatchSide;
    // Worked out from the right edge: 28 for the swatch, 8 of gap and 96 of text put textX 132
    // plus one inset left of the edge. The title gets what remains, never less than zero.
    const double textX = swatchX - 8 - kTextWidth;
    m_title->setFrame(CGRectMake(style::kInset, 0, std::max(0.0, textX - style::kInset), b.size.height));
    m_text->setFrame(CGRectMake(textX, 0, kTextWidth, b.size.height));
    m_swatch->setFrame(CGRectMake(swatchX, (b.size.height - kSwatchSide) / 2, kSwatchSide, kSwatchSide));
}

Class PRXLibColorPicker::class_()
{
    using T = PRXLibColorPicker;
    return rt::ClassBuilder::subclass<T, UIView>("PRXLibColorPicker", [](rt::ClassBuilder& b) {
        b.method("initWithKey:identifier:withDefaultHEX:", +[](id self, SEL, id key, id domain, id hex) {
            auto text = [](id s) { return textOf(dynamic_cast<NSString*>(s)); };
            return static_cast<T*>(self)->initWithKey(text(key), text(domain), text(hex));
        });
        b.member<&T::headerLabel>("headerLabel");
    });
}
