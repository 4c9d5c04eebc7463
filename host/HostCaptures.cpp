/*
 * Holds the captures in one function-local static, built on first use, so a hook can reach them
 * however early it runs.
 */
#include "HostCaptures.h"

namespace duskwell {

HostCaptures& hostCaptures()
{
    static HostCaptures captures;
    return captures;
}

Id listControllerSharedInstance(id, SEL) { return Id(hostCaptures().listController.get()); }
Id lockScreenControllerSharedInstance(id, SEL) { return Id(hostCaptures().lockScreenController.get()); }
Id systemGestureViewSharedInstance(id, SEL) { return Id(hostCaptures().systemGestureView.get()); }

} // namespace duskwell
