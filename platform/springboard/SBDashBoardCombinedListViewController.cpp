/*
 * Turns pending requests into cards and stacks them from the top of the list. showRequests
 * rebuilds the cards and asks for a layout pass, in which viewDidLayoutSubviews places them by
 * their order as subviews. Whether the list is seen is decided separately by setListHasContent, so
 * filling it does not reveal it.
 */
#include "SBDashBoardCombinedListViewController.h"

#include <algorithm>

#include <runtime/MessageSend.h>
#include <uikit/UIFont.h>
#include <uikit/UILabel.h>

#include "Host.h"

void SBDashBoardCombinedListViewController::setListHasContent(bool hasContent)
{
    m_hasContent = hasContent;
    // view() loads the view if it is not loaded yet, and viewDidLoad hides it; the flag is set
    // after that, so the given value holds.
    view()->setHidden(!hasContent);
    if (auto* host = springboard::Host::current())
        host->record().listHasContentCalls.push_back(hasContent);
}

namespace {

rt::Ref<UILabel> rowLabel(const std::string& text, double size, UIFontWeight weight, UIColor* colour)
{
    auto label = rt::create<UILabel>();
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(size, weight).get());
    label->setTextColor(colour);
    return label;
}

} // namespace

void SBDashBoardCombinedListViewController::showRequests(const std::vector<rt::Ref<SBNotificationRequest>>& requests)
{
    UIView* list = view();
    // The subviews are taken into a local first, because each removal changes the list's own.
    for (auto subviews = list->subviews(); auto& s : subviews)
        s->removeFromSuperview();
    // Only the newest maxRows requests get a card: with 6 requests `first` is 2 and indexes 2 to 5
    // are shown; with 4 or fewer it is 0.
    size_t first = requests.size() > maxRows ? requests.size() - maxRows : 0;
    for (size_t i = first; i < requests.size(); ++i) {
        auto* content = requests[i]->content();
        // A card: the application's line, then the title, then the message.
        std::string header, title, message;
        if (content) {
            header = content->header().value_or("");
            title = content->title().value_or("");
            message = content->message().value_or("");
        }
        if (header.empty())
            header = requests[i]->applicationIdentifier();
        auto row = rt::create<UIView>();
        row->setBackgroundColor(UIColor::colorWithWhite(1, 0.75).get());
        row->layer()->setCornerRadius(12);
        // All three labels are added even when a text is empty, since the layout tells the lines
        // apart only by their position in the card.
        row->addSubview(rowLabel(header, 13, UIFontWeightSemibold, UIColor::colorWithWhite(0.3, 1).get()).get());
        row->addSubview(rowLabel(title, 15, UIFontWeightSemibold, UIColor::blackColor().get()).get());
        row->addSubview(rowLabel(message, 15, UIFontWeightRegular, UIColor::colorWithWhite(0.1, 1).get()).get());
        list->addSubview(row.get());
    }
    list->setNeedsLayout();
}

void SBDashBoardCombinedListViewController::viewDidLayoutSubviews()
{
    UIView* list = view();
    const double width = list->bounds().size.width;
    double y = 0;
    for (auto& row : list->subviews()) {
        row->setFrame(CGRectMake(0, y, width, rowHeight));
        // The application's line is smaller than the title and the message under it.
        constexpr double kLineHeights[] = {16, 19, 19};
        double lineY = 7;
        size_t line = 0;
        for (auto& label : row->subviews()) {
            // The index stops at 2, so a further label would reuse the last height. The three
            // labels start at 7, 23 and 42, and the last ends at 61, inside the 64-point card.
            const double lineHeight = kLineHeights[std::min<size_t>(line++, 2)];
            label->setFrame(CGRectMake(14, lineY, width - 28, lineHeight));
            lineY += lineHeight;
        }
        y += rowHeight + rowGap;
    }
}

Class SBDashBoardCombinedListViewController::class_()
{
    return rt::ClassBuilder::subclass<SBDashBoardCombinedListViewController, UIViewController>(
        "SBDashBoardCombinedListViewController", [](rt::ClassBuilder& b) {
            b.member<&SBDashBoardCombinedListViewController::setListHasContent>("_setListHasContent:");
        });
}
