/*
 * Connects a slider to one numeric preference. Domain and key must be set before loadValue, which
 * reads the store and moves the slider; later movements arrive at sliderChanged, which writes the
 * value and keeps any error text.
 */
#include "PRXSliderView.h"

#include <foundation/NSString.h>

#include "PaneStyle.h"
#include "PreferenceDomain.h"
#include "StoredValue.h"

using namespace prefixui;

PRXSliderView::PRXSliderView() : m_title(rt::make<UILabel>()), m_slider(rt::make<UISlider>())
{
    m_title->setFont(UIFont::systemFontOfSize(style::kSubtitleSize + 2).get());
    addSubview(m_title.get());
    addSubview(m_slider.get());
    // Delivered by selector, so class_ must register this same name.
    m_slider->addTarget(this, DW_SEL("sliderChanged:"), UIControlEventValueChanged);
}

void PRXSliderView::loadValue()
{
    const auto stored = PreferenceDomain::value(m_identifier, m_key);
    // Absent and unreadable values both skip the call, leaving the slider where it is.
    if (const auto number = stored ? StoredValue::asFloat(*stored) : std::nullopt)
        m_slider->setValue(*number);
}

void PRXSliderView::sliderChanged(UISlider* sender)
{
    // Widening keeps the float's exact value, so a slider at 0.1 is stored as about 0.100000001. A
    // null sender changes neither the store nor the last error.
    if (sender)
        m_storeError = PreferenceDomain::store(m_identifier, m_key, platform::PropertyList(static_cast<double>(sender->value()))).error().message;
}

CGSize PRXSliderView::sizeThatFits(CGSize size) const { return {size.width, style::kSliderRowHeight}; }

void PRXSliderView::layoutSubviews()
{
    UIView::layoutSubviews();
    const double width = std::max(0.0, bounds().size.width - 2 * style::kInset);
    m_title->setFrame(CGRectMake(style::kInset, 8, width, 20));
    // Starts at 32, which leaves 4 points below the title's end at 28.
    m_slider->setFrame(CGRectMake(style::kInset, 32, width, UISlider::kHeight));
}

Class PRXSliderView::class_()
{
    using T = PRXSliderView;
    return rt::ClassBuilder::subclass<T, UIView>("PRXSliderView", [](rt::ClassBuilder& b) {
        b.method("setIdentifier:", +[](id self, SEL, id s) { static_cast<T*>(self)->setIdentifier(textOf(dynamic_cast<NSString*>(s))); });
        b.method("setSpecifier:", +[](id self, SEL, id s) { static_cast<T*>(self)->setSpecifier(textOf(dynamic_cast<NSString*>(s))); });
        b.member<&T::titleLabel>("titleLabel");
        b.member<&T::slider>("slider");
        b.member<&T::loadValue>("loadValue");
        b.member<&T::sliderChanged>("sliderChanged:");
    });
}
