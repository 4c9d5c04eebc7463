/*
 * Stands between the host's notification list and the nightstand controller, which is fetched
 * afresh for each request. An insertion is unpacked into plain texts and two actions, shown on the
 * nightstand, and then handed to the saved implementation with the original request.
 */
#include "NotificationFeedHooks.h"

#include <foundation/NSString.h>
#include <runtime/MessageSend.h>


#include "DuskwellSettings.h"

namespace duskwell {

namespace {

Id nightstandController() { return rt::send<Id>(objc_getClass("DuskwellSystemController"), DW_SEL("sharedInstance")); }

// A string the host answers, or "" when it answers none.
Id textOrEmpty(id object, SEL sel)
{
    Id value = rt::send<Id>(object, sel);
    // The cast fails for nil as well as for an object that is no string, so both end as the empty
    // string.
    return dynamic_cast<NSString*>(value.get()) ? value : Id(NSString::make(""));
}

} // namespace

void (*g_insertNotificationRequest)(id, SEL, id) = nullptr;
void (*g_removeNotificationRequest)(id, SEL, id) = nullptr;

void insertNotificationRequest(id self, SEL sel, id request)
{
    Id controllerRef = nightstandController();
    // A plain pointer borrowed from controllerRef, which must stay in scope until the last send.
    NSObject* controller = controllerRef.get();
    if (duskwellSettings.enableNotifications && rt::send<bool>(controller, DW_SEL("allowNotificationView"))) {
        // The parent section is preferred; the request's own section is asked only when the parent
        // is nil or no string.
        Id app = rt::send<Id>(request, DW_SEL("parentSectionIdentifier"));
        if (!dynamic_cast<NSString*>(app.get()))
            app = textOrEmpty(request, DW_SEL("sectionIdentifier"));
        Id content = rt::send<Id>(request, DW_SEL("content"));
        Id title = textOrEmpty(content.get(), DW_SEL("title"));
        Id header = textOrEmpty(content.get(), DW_SEL("header"));
        Id message = textOrEmpty(content.get(), DW_SEL("message"));
        Id action = rt::send<Id>(request, DW_SEL("defaultAction"));
        Id dismiss = rt::send<Id>(request, DW_SEL("closeAction"));
        // The content's header travels in the subtitle place and its message in the description
        // place.
        rt::send<void>(controller, DW_SEL("presentNotificationWithApp:title:subtitle:description:action:dismiss:"), app.get(), title.get(),
                       header.get(), message.get(), action.get(), dismiss.get());
        rt::send<void>(controller, DW_SEL("updateStatusIcons"));
    }
    g_insertNotificationRequest(self, sel, request);
}

void removeNotificationRequest(id self, SEL sel, id request)
{
    rt::send<void>(nightstandController().get(), DW_SEL("updateStatusIcons"));
    g_removeNotificationRequest(self, sel, request);
}

} // namespace duskwell
