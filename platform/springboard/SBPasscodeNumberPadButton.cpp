/*
 * Builds a keypad key from a circle and two labels and lays them out in proportion to the button's
 * size. The constructor sets the colours, fonts and stacking order, setKey fills in the texts, and
 * layoutSubviews places the parts and restores their visibility.
 */
#include "SBPasscodeNumberPadButton.h"

#include <algorithm>

#include <runtime/MessageSend.h>

SBPasscodeNumberPadButton::SBPasscodeNumberPadButton()
    : m_circle(rt::create<UIView>()), m_number(rt::create<UILabel>()), m_letters(rt::create<UILabel>())
{
    m_circle->setBackgroundColor(UIColor::colorWithWhite(1, 0.25).get());
    for (UILabel* label : {m_number.get(), m_letters.get()}) {
        label->setTextColor(UIColor::whiteColor().get());
        label->setTextAlignment(NSTextAlignmentCenter);
    }
    m_number->setFont(UIFont::systemFontOfSize(36, UIFontWeightLight).get());
    m_letters->setFont(UIFont::systemFontOfSize(10, UIFontWeightSemibold).get());
    // The order of adding is the stacking order, so the circle goes first to lie behind both
    // labels.
    addSubview(m_circle.get());
    addSubview(m_number.get());
    addSubview(m_letters.get());
}

void SBPasscodeNumberPadButton::setKey(const std::string& number, const std::string& letters)
{
    m_number->setText(number);
    m_letters->setText(letters);
    setNeedsLayout();
}

void SBPasscodeNumberPadButton::layoutSubviews()
{
    CGSize size = bounds().size;
    // Every pass gives the key its whole look again, so whatever changed it in between lasts
    // only until the next pass.
    for (UIView* part : {m_circle.get(), static_cast<UIView*>(m_number.get()), static_cast<UIView*>(m_letters.get())}) {
        part->setAlpha(1);
        part->setHidden(false);
    }
    m_circle->setFrame(CGRectMake(0, 0, size.width, size.height));
    // Half the shorter side makes a square button a full circle: at 75 by 75 the radius is 37.5.
    m_circle->layer()->setCornerRadius(std::min(size.width, size.height) / 2);
    // The number takes the band from 14% to 64% of the height and the letters the next 16%: at a
    // height of 75 that is 10.5 to 48, then 48 to 60.
    m_number->setFrame(CGRectMake(0, size.height * 0.14, size.width, size.height * 0.5));
    m_letters->setFrame(CGRectMake(0, size.height * 0.64, size.width, size.height * 0.16));
}

Class SBPasscodeNumberPadButton::class_()
{
    return rt::ClassBuilder::subclass<SBPasscodeNumberPadButton, UIView>("SBPasscodeNumberPadButton", [](rt::ClassBuilder& b) {
        b.member<&SBPasscodeNumberPadButton::circleView>("circleView");
    });
}
