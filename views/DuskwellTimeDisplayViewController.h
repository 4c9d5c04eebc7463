#pragma once
// DuskwellTimeDisplayViewController: the nightstand clock, a large right-aligned time line
// over a smaller weekday-and-day line ("9:05" over "Tuesday 05"), both green until
// setTextColour: is given a colour. The texts change only in updateDateTime, which reads the
// preference file afresh each time, so a change of the 24-hour option shows at the next
// refresh; a missing or unreadable file reads as the 12-hour clock. Times carry no leading
// hour zero and no AM/PM marker; the date line is the full weekday in the user's language and
// the two-digit day of the month, in the system time zone. Layout gives the time the top
// three quarters of the view's frame height and the date the bottom quarter, both full width.
#include <uikit/UILabel.h>
#include <uikit/UIViewController.h>

class DuskwellTimeDisplayViewController : public UIViewController {
protected:
    friend struct rt::Factory;
    DuskwellTimeDisplayViewController() = default;

public:
    static Class class_();

    Id init() override;
    void viewDidLayoutSubviews() override;

    void updateDateTime();
    void setTextColour(UIColor* c);

    UILabel* timeLabel() const { return m_timeLabel.get(); }
    void setTimeLabel(UILabel* l) { m_timeLabel = l; }
    UILabel* dateLabel() const { return m_dateLabel.get(); }
    void setDateLabel(UILabel* l) { m_dateLabel = l; }

private:
    rt::Ref<UILabel> m_timeLabel;
    rt::Ref<UILabel> m_dateLabel;
};
