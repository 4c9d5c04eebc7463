/*
 * Keeps the host's notification requests in order of arrival, at most one per identifier, and
 * offers them to the run-time. Arguments of another class, or nil, are ignored. The selectors for
 * reading the list depend on the device's system version.
 */
#include "NCNotificationPriorityList.h"

#include <foundation/Device.h>
#include <foundation/NSString.h>

#include <algorithm>

#include "NCNotificationRequestSet.h"

void NCNotificationPriorityList::insertNotificationRequest(id request)
{
    rt::Ref<SBNotificationRequest> r(dynamic_cast<SBNotificationRequest*>(request));
    if (!r)
        return;
    auto same = std::find_if(m_requests.begin(), m_requests.end(), [&](auto& o) { return o->identifier() == r->identifier(); });
    // A request with a known identifier replaces the old one in place, so an update keeps its
    // position.
    if (same != m_requests.end())
        *same = r;
    else
        m_requests.push_back(r);
}

void NCNotificationPriorityList::removeNotificationRequest(id request)
{
    auto* r = dynamic_cast<SBNotificationRequest*>(request);
    if (!r)
        return;
    std::string identifier = r->identifier(); // r may be one of ours and die in the erase
    std::erase_if(m_requests, [&](auto& o) { return o->identifier() == identifier; });
}

Id NCNotificationPriorityList::requestSet() const
{
    // The set gets its own copy of the references, so later inserts and removals don't change it.
    return rt::make<NCNotificationRequestSet>(std::vector<Id>(m_requests.begin(), m_requests.end()));
}

Id NCNotificationPriorityList::allNotificationRequests() const
{
    return NSArray::make(std::vector<Id>(m_requests.begin(), m_requests.end()));
}

SBNotificationRequest* NCNotificationPriorityList::find(const std::string& identifier) const
{
    for (auto& r : m_requests)
        if (r->identifier() == identifier)
            return r.get();
    return nullptr;
}

Class NCNotificationPriorityList::class_()
{
    return rt::ClassBuilder::subclass<NCNotificationPriorityList, NSObject>("NCNotificationPriorityList", [](rt::ClassBuilder& b) {
        b.member<&NCNotificationPriorityList::insertNotificationRequest>("insertNotificationRequest:");
        b.member<&NCNotificationPriorityList::removeNotificationRequest>("removeNotificationRequest:");
        // Hosts before 12.0 have no flat list of every request; asking one for it fails. From
        // 12.0 the old `requests` answers a set, which reading it as the old collection fails on.
        if (compareStrings(platform::Device::current().systemVersion, "12.0", NSNumericSearch) != NSOrderedAscending) {
            b.member<&NCNotificationPriorityList::requestSet>("requests");
            b.member<&NCNotificationPriorityList::allNotificationRequests>("allNotificationRequests");
        } else {
            b.member<&NCNotificationPriorityList::orderedRequests>("requests");
        }
    });
}
