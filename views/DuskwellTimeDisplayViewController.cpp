/*
 * Shows the current time above the current date in two right-aligned labels. init only creates the
 * labels; their texts come from updateDateTime, and no timer runs here, so the owner has to call
 * it once to show anything and again whenever the display should move on. Layout and colour are
 * independent of the texts and survive each refresh.
 */
#include "DuskwellTimeDisplayViewController.h"

#include <foundation/NSDate.h>
#include <foundation/NSDateFormatter.h>
#include <foundation/NSTimeZone.h>
#include <host/PreferenceFile.h>
#include <host/PreferenceReader.h>
#include <runtime/MessageSend.h>

namespace {

constexpr double kTimeFontSize = 76;
constexpr double kDateFontSize = 24;
// Both frames use this share, so the labels meet without a gap: at height 200 the time takes 0 to
// 150 and the date 150 to 200.
constexpr double kTimeShare = 0.75;

rt::Ref<UILabel> makeLabel(const rt::Ref<UIFont>& font)
{
    auto label = rt::create<UILabel>();
    label->setFont(font.get());
    label->setTextAlignment(NSTextAlignmentRight);
    // Green holds until setTextColour replaces it on both labels.
    label->setTextColor(UIColor::greenColor().get());
    return label;
}

// Each text gets a formatter of its own, made for this call: nothing is kept between
// refreshes, so a change of the zone or the language shows at the next one.
std::string formatNow(const char* pattern)
{
    auto formatter = rt::create<NSDateFormatter>();
    auto now = NSDate::date();
    formatter->setDateFormat(NSString::make(pattern).get());
    formatter->setTimeZone(NSTimeZone::systemTimeZone().get());
    return textOf(formatter->stringFromDate(now.get()).get());
}

} // namespace

Id DuskwellTimeDisplayViewController::init()
{
    Id self = UIViewController::init();
    if (self.get() != this)
        return self;
    m_timeLabel = makeLabel(UIFont::systemFontOfSize(kTimeFontSize, UIFontWeightLight));
    view()->addSubview(m_timeLabel.get());
    m_dateLabel = makeLabel(UIFont::systemFontOfSize(kDateFontSize));
    view()->addSubview(m_dateLabel.get());
    return self;
}

void DuskwellTimeDisplayViewController::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    const CGSize size = view()->frame().size;
    const double w = size.width, h = size.height;
    if (m_timeLabel)
        m_timeLabel->setFrame(CGRectMake(0, 0, w, kTimeShare * h));
    if (m_dateLabel)
        m_dateLabel->setFrame(CGRectMake(0, kTimeShare * h, w, (1 - kTimeShare) * h));
}

void DuskwellTimeDisplayViewController::updateDateTime()
{
    // The preference file is read again at each refresh, so a changed setting shows at the next
    // one without any notice to this controller.
    const bool twentyFourHours = duskwell::preferenceBool(duskwell::readPreferenceFile(), "hours");
    // Five past three in the afternoon reads 15:05 or 3:05, and five past midnight 0:05 or 12:05.
    // The hour has no leading zero and the short form no morning or afternoon mark.
    std::string time = formatNow(twentyFourHours ? "H:mm" : "h:mm");
    if (m_timeLabel)
        m_timeLabel->setText(std::move(time));
    // The full weekday name and the day of the month in two digits, such as "Tuesday 07" in
    // English.
    std::string date = formatNow("EEEE dd");
    if (m_dateLabel)
        m_dateLabel->setText(std::move(date));
}

// Reaches the labels held at this moment; one put in later through its setter keeps its own colour
// until the next call.
void DuskwellTimeDisplayViewController::setTextColour(UIColor* c)
{
    if (m_timeLabel)
        m_timeLabel->setTextColor(c);
    if (m_dateLabel)
        m_dateLabel->setTextColor(c);
}

Class DuskwellTimeDisplayViewController::class_()
{
    using T = DuskwellTimeDisplayViewController;
    return rt::ClassBuilder::subclass<T, UIViewController>("DuskwellTimeDisplayViewController", [](rt::ClassBuilder& b) {
        b.member<&T::viewDidLayoutSubviews>("viewDidLayoutSubviews");
        b.member<&T::updateDateTime>("updateDateTime");
        b.member<&T::setTextColour>("setTextColour:");
        b.member<&T::timeLabel>("timeLabel");
        b.member<&T::setTimeLabel>("setTimeLabel:");
        b.member<&T::dateLabel>("dateLabel");
        b.member<&T::setDateLabel>("setDateLabel:");
    });
}
