/*
 * Shows a titled alert box with an OK label in the middle of a dimmed screen. The title is held
 * apart from its label, so it can be set before or after the view is loaded. The host's record,
 * when there is a host, counts creations and appearances separately, as an alert may be created
 * and not shown.
 */
#include "SBMainScreenAlertWindowViewController.h"

#include <runtime/MessageSend.h>
#include <uikit/UIScreen.h>

#include "Host.h"

// The screen argument is not used; loadView takes its frame from the main screen.
Id SBMainScreenAlertWindowViewController::initWithScreen(id)
{
    if (auto* host = springboard::Host::current())
        ++host->record().alertsCreated;
    return Id(this);
}

void SBMainScreenAlertWindowViewController::loadView()
{
    auto root = rt::create<UIView>();
    root->setFrame(UIScreen::mainScreen()->bounds());
    root->setBackgroundColor(UIColor::colorWithWhite(0, 0.4).get());
    m_box = rt::create<UIView>();
    m_box->setBackgroundColor(UIColor::colorWithWhite(0.97, 1).get());
    m_box->layer()->setCornerRadius(14);
    m_box->setClipsToBounds(true);
    m_titleLabel = rt::create<UILabel>();
    m_titleLabel->setTextAlignment(NSTextAlignmentCenter);
    m_titleLabel->setFont(UIFont::systemFontOfSize(17, UIFontWeightSemibold).get());
    // Zero lifts the limit on lines, so a long title wraps within its frame.
    m_titleLabel->setNumberOfLines(0);
    // Picks up a title that was set before the view was loaded.
    m_titleLabel->setText(m_title);
    m_button = rt::create<UILabel>();
    m_button->setTextAlignment(NSTextAlignmentCenter);
    m_button->setTextColor(UIColor::colorWithRed(0, 0.48, 1, 1).get());
    m_button->setText("OK");
    m_separator = rt::create<UIView>();
    m_separator->setBackgroundColor(UIColor::colorWithWhite(0.8, 1).get());
    m_separator->setUserInteractionEnabled(false);
    m_box->addSubview(m_titleLabel.get());
    m_box->addSubview(m_separator.get());
    m_box->addSubview(m_button.get());
    root->addSubview(m_box.get());
    setView(root.get());
}

void SBMainScreenAlertWindowViewController::viewWillAppear(bool)
{
    if (auto* host = springboard::Host::current()) {
        ++host->record().alertsShown;
        // Records the title as it stands at this appearance; a later setTitle does not alter the
        // entry, and an alert that appears twice is listed twice.
        host->record().alertTitles.push_back(m_title);
    }
}

void SBMainScreenAlertWindowViewController::viewDidLayoutSubviews()
{
    const CGSize size = view()->bounds().size;
    const double boxWidth = 270, boxHeight = 130;
    // On a view of 375 by 667 points the box lies at 52.5, 268.5.
    m_box->setFrame(CGRectMake((size.width - boxWidth) / 2, (size.height - boxHeight) / 2, boxWidth, boxHeight));
    m_titleLabel->setFrame(CGRectMake(16, 16, boxWidth - 32, 64));
    // The title ends at 80, and the separator lies at 130 - 44 = 86, along the top edge of the
    // button, which fills the rest of the box.
    m_separator->setFrame(CGRectMake(0, boxHeight - 44, boxWidth, 0.5));
    m_button->setFrame(CGRectMake(0, boxHeight - 44, boxWidth, 44));
}

void SBMainScreenAlertWindowViewController::setTitle(std::string title)
{
    m_title = std::move(title);
    // Before loadView there is no label yet, and keeping the text in m_title is enough.
    if (m_titleLabel)
        m_titleLabel->setText(m_title);
}

Class SBMainScreenAlertWindowViewController::class_()
{
    return rt::ClassBuilder::subclass<SBMainScreenAlertWindowViewController, UIViewController>(
        "SBMainScreenAlertWindowViewController", [](rt::ClassBuilder& b) {
            b.member<&SBMainScreenAlertWindowViewController::initWithScreen>("initWithScreen:");
            b.member<&SBMainScreenAlertWindowViewController::viewWillAppear>("viewWillAppear:");
        });
}
