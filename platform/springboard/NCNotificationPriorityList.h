#pragma once
// NCNotificationPriorityList: the host's list of pending notification requests, oldest first.
// Inserting a request whose identifier is already listed replaces that one in its place;
// removing takes out the request with the same identifier. Below system 12.0 `requests`
// answers the list as an ordered collection that answers `array`, and there is no
// `allNotificationRequests`; from 12.0 `allNotificationRequests` answers it as an array and
// `requests` as an unordered set without `array`. Every answer is a snapshot.
#include <vector>

#include <foundation/NSArray.h>

#include "SBNotificationRequest.h"

class NCNotificationPriorityList final : public NSObject {
protected:
    friend struct rt::Factory;
    NCNotificationPriorityList() = default;

public:
    static Class class_();

    // insertNotificationRequest:, removeNotificationRequest:
    virtual void insertNotificationRequest(id request);
    virtual void removeNotificationRequest(id request);

    Id orderedRequests() const { return allNotificationRequests(); }
    Id requestSet() const;
    Id allNotificationRequests() const;

    const std::vector<rt::Ref<SBNotificationRequest>>& items() const { return m_requests; }
    SBNotificationRequest* find(const std::string& identifier) const;

private:
    std::vector<rt::Ref<SBNotificationRequest>> m_requests;
};
