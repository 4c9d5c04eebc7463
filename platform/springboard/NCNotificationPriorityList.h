#pragma once
// NCNotificationPriorityList: the host's list of pending notification requests, oldest first.
// Inserting a request whose identifier is already listed replaces that one in its place;
// removing takes out the request with the same identifier. `requests` answers the list as an
// object that answers `array`, `allNotificationRequests` as an array; both are snapshots.
#include <vector>

#include <foundation/NSArray.h>

#include "SBNotificationRequest.h"

class NCNotificationPriorityList final : public NSObject {
public:
    static Class class_();

    // insertNotificationRequest:, removeNotificationRequest:
    virtual void insertNotificationRequest(id request);
    virtual void removeNotificationRequest(id request);

    Id requests() const { return allNotificationRequests(); }
    Id allNotificationRequests() const;

    const std::vector<rt::Ref<SBNotificationRequest>>& items() const { return m_requests; }
    SBNotificationRequest* find(const std::string& identifier) const;

private:
    std::vector<rt::Ref<SBNotificationRequest>> m_requests;
};
