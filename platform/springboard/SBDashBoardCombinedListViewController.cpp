#include "SBDashBoardCombinedListViewController.h"

#include <runtime/MessageSend.h>
#include <uikit/UILabel.h>

#include "Host.h"

void SBDashBoardCombinedListViewController::setListHasContent(bool hasContent)
{
    m_hasContent = hasContent;
    view()->setHidden(!hasContent);
    if (auto* host = springboard::Host::current())
        host->record().listHasContentCalls.push_back(hasContent);
}

void SBDashBoardCombinedListViewController::showRequests(const std::vector<rt::Ref<SBNotificationRequest>>& requests)
{
    UIView* list = view();
    for (auto subviews = list->subviews(); auto& s : subviews)
        s->removeFromSuperview();
    size_t first = requests.size() > maxRows ? requests.size() - maxRows : 0;
    for (size_t i = first; i < requests.size(); ++i) {
        auto* content = requests[i]->content();
        std::string line;
        if (content) {
            line = content->header().value_or("");
            if (content->title())
                line += (line.empty() ? "" : ": ") + *content->title();
        }
        auto row = rt::create<UIView>();
        row->setBackgroundColor(UIColor::colorWithWhite(1, 0.75));
        row->layer()->setCornerRadius(12);
        auto label = rt::create<UILabel>();
        label->setText(line.empty() ? requests[i]->applicationIdentifier() : line);
        label->setFont(UIFont::systemFontOfSize(15, UIFontWeightSemibold));
        row->addSubview(label);
        list->addSubview(row);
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
        for (auto& label : row->subviews())
            label->setFrame(CGRectMake(14, 0, width - 28, rowHeight));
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
