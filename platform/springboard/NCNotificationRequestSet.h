#pragma once
// NCNotificationRequestSet: the requests of a priority list as an unordered set, the way a
// host of system 12.0 or later answers `requests`. It answers `count` and `allObjects` but not
// `array`: it has no order, so code written for the ordered collection of older hosts cannot
// read it as one.
#include <vector>

#include <foundation/NSArray.h>

class NCNotificationRequestSet final : public NSObject {
protected:
    friend struct rt::Factory;
    NCNotificationRequestSet() = default;
    explicit NCNotificationRequestSet(std::vector<Id> requests) : m_requests(std::move(requests)) {}

public:
    static Class class_();

    size_t count() const { return m_requests.size(); }
    Id allObjects() const { return NSArray::make(m_requests); }

private:
    std::vector<Id> m_requests;
};
