/*
 * Drives the host's notification handling and checks it both through state() and through messages
 * sent by selector to the host's objects. The fixture boots a host and then replaces the priority
 * list's insert and remove methods with ones that log the call in g_listCalls and forward it to
 * the saved original, so a test can tell that a change went through the run-time method. Tests add
 * requests with insertNotification, read them back through pending() and its relatives, and fire
 * their actions with perform(). Since the replacements go in after the boot, the log holds only
 * calls made later.
 */
#include <foundation/NSArray.h>
#include <foundation/NSString.h>
#include <runtime/Hooking.h>
#include <runtime/MessageSend.h>

#include "HostFixture.h"

namespace {

using springboard::Host;
using springboard::IncomingNotification;

// Global rather than a fixture member because the replacements are captureless lambdas turned into
// plain function pointers. It outlives each test, so SetUp empties it.
std::vector<std::string> g_listCalls;
// MSHookMessageEx stores the replaced implementation here. The replacement must call it, or the
// list itself would never change.
void (*g_insert)(id, SEL, id) = nullptr;
void (*g_remove)(id, SEL, id) = nullptr;

std::string identifierOf(id request)
{
    // The object returned by sendAs is a temporary that lives to the end of the full expression,
    // so the raw pointer is still good while textOf reads it.
    return textOf(rt::sendAs<NSString>(request, DW_SEL("notificationIdentifier")).get());
}

class Notifications : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        Host::boot({});
        g_listCalls.clear();
        // The unary plus turns the lambda into a plain function pointer, the form a method
        // implementation needs. The call is logged before it is forwarded, so the log keeps the
        // order in which calls arrive.
        MSHookMessageEx(NCNotificationPriorityList::class_(), sel_registerName("insertNotificationRequest:"),
                        +[](id self, SEL sel, id request) {
                            g_listCalls.push_back("insert " + identifierOf(request));
                            g_insert(self, sel, request);
                        },
                        &g_insert);
        // The identifier is read before the original runs, while a listed request is still held by
        // the list.
        MSHookMessageEx(NCNotificationPriorityList::class_(), sel_registerName("removeNotificationRequest:"),
                        +[](id self, SEL sel, id request) {
                            g_listCalls.push_back("remove " + identifierOf(request));
                            g_remove(self, sel, request);
                        },
                        &g_remove);
    }

    // Copies the items out as a vector of Id. When the cast gives null the result is an empty
    // vector, so callers count 0 instead of dereferencing null.
    static std::vector<Id> itemsOf(const Id& array)
    {
        auto a = rt::ref_cast<NSArray>(array);
        return a ? a->items() : std::vector<Id>{};
    }
    // The requests the host's list holds, as the run-time answers them.
    static std::vector<Id> pending()
    {
        // This goes through two selectors, and the second exists only from 12.0. The helpers built
        // on pending() therefore suit the fixture's own boot, not the 11.4 boot in the version
        // test.
        Id list = rt::send<Id>(state().listController.get(), DW_SEL("notificationPriorityList"));
        return itemsOf(rt::send<Id>(list.get(), DW_SEL("allNotificationRequests")));
    }
    static size_t pendingCount() { return pending().size(); }
    // The list keeps the request alive.
    static NSObject* pendingAt(size_t i) { return pending().at(i).get(); }
    static std::string text(id object, const char* selector) { return textOf(rt::sendAs<NSString>(object, sel_registerName(selector)).get()); }
};

TEST_F(Notifications, InsertAndWithdrawGoThroughThePriorityListsRunTimeMethods)
{
    // An empty identifier leaves the choice to the host, which returns the one it used. The test
    // needs that value to withdraw the request later.
    const std::string first = host().insertNotification(notification("", "com.example.mail", "One"));
    host().insertNotification(notification("two", "com.example.chat"));
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(pendingCount(), 2u);
    EXPECT_TRUE(host().withdrawNotification(first));
    EXPECT_FALSE(host().withdrawNotification("no such notification"));
    // Three entries for four calls: withdrawing an unknown identifier returns false and never
    // reaches the list's remove method.
    EXPECT_EQ(g_listCalls, (std::vector<std::string>{"insert " + first, "insert two", "remove " + first}));
    EXPECT_EQ(pendingCount(), 1u);
    EXPECT_EQ(identifierOf(pendingAt(0)), "two");
    // The lock screen's list hears of every change.
    EXPECT_EQ(state().listHasContentCalls, (std::vector<bool>{true, true, true}));
    // This was the last request, so the content flag turns false and the list's view is hidden.
    host().withdrawNotification("two");
    EXPECT_EQ(state().listHasContent, false);
    EXPECT_TRUE(lockScreen().listController()->view()->isHidden());
}

TEST_F(Notifications, RequestsAnswerTheirTextsAndIdentifiersOrNil)
{
    IncomingNotification full = notification("full", "com.example.mail", "Title");
    full.parentSectionIdentifier = "com.example.group";
    full.header = "Header";
    full.message = "Message";
    IncomingNotification bare = notification("bare");
    // With both flags off, content and the two actions must answer nil below. No bundle identifier
    // was given either, so sectionIdentifier is nil too.
    bare.hasContent = false;
    bare.hasActions = false;
    host().insertNotification(full);
    host().insertNotification(bare);
    host().insertNotification(notification("partial", "com.example.chat", "Only a title"));

    // Indexes follow the order of insertion: 0 is full, 1 is bare, 2 is partial.
    NSObject* first = pendingAt(0);
    Id content = rt::send<Id>(first, DW_SEL("content"));
    EXPECT_EQ(text(content.get(), "title"), "Title");
    EXPECT_EQ(text(content.get(), "header"), "Header");
    EXPECT_EQ(text(content.get(), "message"), "Message");
    EXPECT_EQ(text(first, "sectionIdentifier"), "com.example.mail");
    EXPECT_EQ(text(first, "parentSectionIdentifier"), "com.example.group");
    EXPECT_NE(rt::send<Id>(first, DW_SEL("defaultAction")).get(), nullptr);
    EXPECT_NE(rt::send<Id>(first, DW_SEL("closeAction")).get(), nullptr);

    NSObject* second = pendingAt(1);
    // The selector name is streamed into the failure message, since one expectation serves five
    // selectors.
    for (const char* selector : {"content", "sectionIdentifier", "parentSectionIdentifier", "defaultAction", "closeAction"})
        EXPECT_EQ(rt::send<Id>(second, sel_registerName(selector)).get(), nullptr) << selector;

    Id partial = rt::send<Id>(pendingAt(2), DW_SEL("content"));
    EXPECT_EQ(rt::send<Id>(partial.get(), DW_SEL("header")).get(), nullptr);
    EXPECT_EQ(rt::send<Id>(partial.get(), DW_SEL("message")).get(), nullptr);
}

// Each system answers the whole list one way only: before 12.0 `requests` in order, from 12.0
// `allNotificationRequests`, with `requests` left as a set that cannot be read the old way.
TEST_F(Notifications, TheListIsReadTheWayTheSystemVersionHas)
{
    host().insertNotification(notification("a"));
    host().insertNotification(notification("b"));
    NCNotificationPriorityList* list = state().priorityList.get();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(itemsOf(rt::send<Id>(list, DW_SEL("allNotificationRequests"))).size(), 2u);
    {
        // Let the set go before the next boot ends this process's world.
        Id set = rt::send<Id>(list, DW_SEL("requests"));
        // Comparing with a std::string compares characters; two char pointers would compare
        // addresses.
        EXPECT_EQ(class_getName(object_getClass(set.get())), std::string("NCNotificationRequestSet"));
        EXPECT_FALSE(rt::send<bool>(set.get(), DW_SEL("respondsToSelector:"), DW_SEL("array")));
        EXPECT_EQ(rt::send<unsigned long>(set.get(), DW_SEL("count")), 2u);
        EXPECT_EQ(itemsOf(rt::send<Id>(set.get(), DW_SEL("allObjects"))).size(), 2u);
    }

    // Set before the boot, so that the new list is made with the methods of that version.
    device().systemVersion = "11.4";
    Host::boot({});
    host().insertNotification(notification("a"));
    // Fetched again because the earlier pointer belongs to the host that the second boot replaced.
    list = state().priorityList.get();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(rt::send<bool>(list, DW_SEL("respondsToSelector:"), DW_SEL("allNotificationRequests")));
    Id ordered = rt::send<Id>(list, DW_SEL("requests"));
    // One item, not three: the two requests given to the first host are not in the new list.
    // ASSERT stops the test here if the list is empty, before the [0] below.
    ASSERT_EQ(itemsOf(rt::send<Id>(ordered.get(), DW_SEL("array"))).size(), 1u);
    EXPECT_EQ(identifierOf(itemsOf(rt::send<Id>(ordered.get(), DW_SEL("array")))[0].get()), "a");
}

TEST_F(Notifications, ReinsertingAnIdentifierReplacesTheRequestInItsPlace)
{
    host().insertNotification(notification("a", std::nullopt, "old"));
    host().insertNotification(notification("b"));
    // The order a, b, a leaves two entries. The new "a" takes index 0, where the old one stood,
    // and is not appended after "b".
    host().insertNotification(notification("a", std::nullopt, "new"));
    ASSERT_EQ(pendingCount(), 2u);
    EXPECT_EQ(identifierOf(pendingAt(0)), "a");
    EXPECT_EQ(text(rt::send<Id>(pendingAt(0), DW_SEL("content")).get(), "title"), "new");
}

// Fires one of a request's actions by handing the action to its own runner. ASSERT_NE returns from
// the function it stands in, so this must return void; a failure ends only perform(), and the
// calling test goes on.
void perform(id request, const char* actionSelector, id origin)
{
    Id action = rt::send<Id>(request, sel_registerName(actionSelector));
    Id runner = rt::send<Id>(action.get(), DW_SEL("actionRunner"));
    ASSERT_NE(runner.get(), nullptr);
    rt::send<void>(runner.get(), DW_SEL("executeAction:fromOrigin:withParameters:completion:"), action.get(), origin, nullptr,
                   static_cast<Block*>(nullptr));
}

TEST_F(Notifications, DefaultActionOpensTheApplicationAndIsRecorded)
{
    host().insertNotification(notification("m", "com.example.mail"));
    auto origin = rt::make<UIView>();
    // The origin matters only for the record: its class name appears as originClass, and a null
    // origin is recorded as "nil".
    perform(pendingAt(0), "defaultAction", origin.get());
    const auto& s = state();
    EXPECT_FALSE(s.locked);
    EXPECT_EQ(s.screen, "app:com.example.mail");
    ASSERT_EQ(s.performedActions.size(), 1u);
    EXPECT_EQ(s.performedActions[0].action, "default");
    EXPECT_EQ(s.performedActions[0].requestIdentifier, "m");
    EXPECT_EQ(s.performedActions[0].bundleIdentifier, "com.example.mail");
    EXPECT_EQ(s.performedActions[0].originClass, "UIView");
    EXPECT_EQ(pendingCount(), 1u); // opening leaves the notification listed
}

TEST_F(Notifications, CloseActionRemovesTheRequestThroughTheRunTime)
{
    host().insertNotification(notification("m", "com.example.mail"));
    perform(pendingAt(0), "closeAction", nullptr);
    EXPECT_EQ(pendingCount(), 0u);
    // The entry in the log shows that closing used the hooked remove method and did not edit the
    // list directly.
    EXPECT_EQ(g_listCalls.back(), "remove m");
    ASSERT_EQ(state().performedActions.size(), 1u);
    EXPECT_EQ(state().performedActions[0].action, "close");
    EXPECT_EQ(state().performedActions[0].originClass, "nil");
    EXPECT_TRUE(state().locked);
}

TEST_F(Notifications, ACompletionRunsAfterThePerformance)
{
    host().insertNotification(notification("m", "com.example.mail"));
    Id action = rt::send<Id>(pendingAt(0), DW_SEL("closeAction"));
    Id runner = rt::send<Id>(action.get(), DW_SEL("actionRunner"));
    // 99 is a count this test cannot produce, so a completion that never ran is told apart from
    // one that saw an empty list.
    size_t pendingWhenDone = 99;
    auto completion = Block::make([&] { pendingWhenDone = pendingCount(); });
    // No run loop turn follows before the check, so the completion has to run within this call,
    // after the request is removed.
    rt::send<void>(runner.get(), DW_SEL("executeAction:fromOrigin:withParameters:completion:"), action.get(), nullptr, nullptr, completion.get());
    EXPECT_EQ(pendingWhenDone, 0u);
}

TEST_F(Notifications, ANotificationLightsADarkDisplay)
{
    // The display must be dark first, or displayOn would prove nothing. Lighting it does not
    // unlock the host.
    host().requestSleep();
    host().insertNotification(notification("", "com.example.mail"));
    EXPECT_TRUE(state().displayOn);
    EXPECT_TRUE(state().locked);
}

} // namespace
