#pragma once
// SBDashBoardCombinedListViewController: the lock screen's list of notifications. The host
// tells it through `_setListHasContent:` whether the list has anything to show; the list is
// visible only while it has. Its rows are rounded cards showing each pending request's
// application (its header), title and message, newest last.
#include <optional>
#include <vector>

#include <uikit/UIViewController.h>

#include "SBNotificationRequest.h"

class SBDashBoardCombinedListViewController final : public UIViewController {
protected:
    friend struct rt::Factory;
    SBDashBoardCombinedListViewController() = default;

public:
    static Class class_();

    // _setListHasContent:
    virtual void setListHasContent(bool hasContent);
    std::optional<bool> hasContent() const { return m_hasContent; }

    void showRequests(const std::vector<rt::Ref<SBNotificationRequest>>& requests);
    void viewDidLayoutSubviews() override;

    void viewDidLoad() override { view()->setHidden(true); }

    static constexpr double rowHeight = 64, rowGap = 8;
    static constexpr size_t maxRows = 4;

private:
    std::optional<bool> m_hasContent;
};
