/*
 * Registers small runtime classes whose methods answer from, or write to, the FakeHost that
 * current() points at. A test must set that pointer before any message that uses it arrives,
 * because the methods follow it unchecked. The two controllers are reached through sharedInstance,
 * which answers whatever object the test stored, or nil. Executions, revocations and awakenings
 * share one log and can be ordered against each other; icon requests and formats go to lists of
 * their own and cannot.
 */
#pragma once
// Stand-ins for what the views reach by class name: the host's icon controller and its
// icons, notification actions with their runner, the application with its authentication
// controller, and the nightstand controller. Each records what it is sent into the one
// FakeHost of the running test, in order, so a test can read both what was done and when.
// A test installs only the pieces it needs; a class never defined stays absent, and its
// messages then go to nil.
#include <map>
#include <string>
#include <vector>

#include <foundation/NSArray.h>
#include <foundation/NSString.h>
#include <runtime/Block.h>
#include <runtime/MessageSend.h>
#include <uikit/UIApplication.h>
#include <uikit/UIImage.h>

namespace views_test {

// One executeAction call as it arrived. The pointers are stored without taking a reference, so the
// objects must still be alive when a test reads them.
struct Execution {
    NSObject* action;
    NSObject* origin;
    NSObject* parameters;
    Block* completion;
};

struct FakeHost {
    std::vector<std::string> log;
    std::vector<Execution> executions;
    std::vector<int> iconFormats;
    std::vector<std::string> iconRequests;
    std::map<std::string, rt::Ref<UIImage>> icons; // an entry without an image: no icon picture
    Id iconController;
    Id systemController;
    rt::Ref<NSMutableArray> pendingList; // what the nightstand controller answers
    int awakenings = 0;

    // Returns a reference to the pointer, so a test can both set and clear it. It starts as null,
    // and all files that include this header share the same one.
    static FakeHost*& current()
    {
        static FakeHost* host = nullptr;
        return host;
    }
};

class FakeIcon : public NSObject {
protected:
    // rt::make builds objects through this factory, which needs access to the protected
    // constructor.
    friend struct rt::Factory;
    FakeIcon() = default;

public:
    static Class class_()
    {
        return rt::ClassBuilder::subclass<FakeIcon, NSObject>("FakeIcon", [](rt::ClassBuilder& b) {
            // The plus sign turns the lambda into a plain function pointer, which rules out
            // captures; this is why state comes from self or from FakeHost::current(). The format
            // is only recorded and has no effect on the picture returned.
            b.method("generateIconImage:", +[](id self, SEL, int format) -> Id {
                FakeHost::current()->iconFormats.push_back(format);
                return Id(static_cast<FakeIcon*>(self)->image.get());
            });
        });
    }
    rt::Ref<UIImage> image;
};

// Named as the host's icon controller; its model is itself.
class FakeIconController : public NSObject {
protected:
    friend struct rt::Factory;
    FakeIconController() = default;

public:
    static Class class_()
    {
        return rt::ClassBuilder::subclass<FakeIconController, NSObject>("SBIconController", [](rt::ClassBuilder& b) {
            // Answers nil until the test stores a controller, even when the class itself is
            // registered.
            b.classMethod("sharedInstance", +[](id, SEL) { return FakeHost::current()->iconController; });
            b.method("model", +[](id self, SEL) { return Id(self); });
            b.method("expectedIconForDisplayIdentifier:", +[](id, SEL, id identifier) -> Id {
                auto& host = *FakeHost::current();
                const std::string name = textOf(dynamic_cast<NSString*>(identifier));
                // Recorded before the lookup, so requests for unknown names are listed too.
                host.iconRequests.push_back(name);
                auto it = host.icons.find(name);
                // An unknown name gives no icon at all, while a known name with a null image gives
                // an icon whose picture is nil. Callers can meet both.
                if (it == host.icons.end())
                    return nullptr;
                // Each request makes a new icon, so asking twice for one name gives two objects
                // that share one picture.
                auto icon = rt::make<FakeIcon>();
                icon->image = it->second;
                return Id(icon.get());
            });
        });
    }
};

class FakeAction : public NSObject {
protected:
    friend struct rt::Factory;
    explicit FakeAction(std::string n = {}) : name(std::move(n)) {}

public:
    static Class class_()
    {
        return rt::ClassBuilder::subclass<FakeAction, NSObject>("FakeNotificationAction", [](rt::ClassBuilder& b) {
            // Answers nil for an action built directly with rt::make; only FakeAction::make
            // supplies a runner.
            b.method("actionRunner", +[](id self, SEL) { return static_cast<FakeAction*>(self)->runner; });
        });
    }
    // An action with a runner of its own.
    static rt::Ref<FakeAction> make(std::string name);

    std::string name;
    Id runner;
};

class FakeActionRunner : public NSObject {
protected:
    friend struct rt::Factory;
    FakeActionRunner() = default;

public:
    static Class class_()
    {
        return rt::ClassBuilder::subclass<FakeActionRunner, NSObject>("FakeActionRunner", [](rt::ClassBuilder& b) {
            // The completion block is recorded but not called, so a test can look at the state in
            // between and decides itself when the action finishes.
            b.method("executeAction:fromOrigin:withParameters:completion:", +[](id, SEL, id action, id origin, id parameters, Block* completion) {
                auto& host = *FakeHost::current();
                host.executions.push_back({action, origin, parameters, completion});
                // Any other kind of object is logged as a question mark, while its pointer is
                // still kept in executions.
                auto* performed = dynamic_cast<FakeAction*>(action);
                host.log.push_back("execute " + (performed ? performed->name : std::string("?")));
            });
        });
    }
};

// Defined down here because it needs the complete FakeActionRunner.
inline rt::Ref<FakeAction> FakeAction::make(std::string name)
{
    auto a = rt::make<FakeAction>(std::move(name));
    a->runner = rt::make<FakeActionRunner>();
    return a;
}

class FakeAuthentication : public NSObject {
protected:
    friend struct rt::Factory;
    FakeAuthentication() = default;

public:
    static Class class_()
    {
        return rt::ClassBuilder::subclass<FakeAuthentication, NSObject>("FakeAuthenticationController", [](rt::ClassBuilder& b) {
            // Logs, for example, "revoke immediately with reason". Only the presence of a reason
            // is noted, not its text.
            b.method("_revokeAuthenticationImmediately:forPublicReason:", +[](id, SEL, bool immediately, id reason) {
                FakeHost::current()->log.push_back(std::string("revoke ") + (immediately ? "immediately" : "later") + (reason ? " with reason" : ""));
            });
        });
    }
};

class FakeApplication : public UIApplication {
protected:
    friend struct rt::Factory;
    FakeApplication() = default;

public:
    static Class class_()
    {
        return rt::ClassBuilder::subclass<FakeApplication, UIApplication>("FakeSpringBoard", [](rt::ClassBuilder& b) {
            b.method("authenticationController", +[](id self, SEL) { return Id(static_cast<FakeApplication*>(self)->authentication.get()); });
        });
    }
    // Made together with the application, so revocations are logged without further setup. A test
    // that resets it to null makes the getter answer nil.
    rt::Ref<FakeAuthentication> authentication = rt::make<FakeAuthentication>();
};

// Named as the nightstand controller.
class FakeSystemController : public NSObject {
protected:
    friend struct rt::Factory;
    FakeSystemController() = default;

public:
    static Class class_()
    {
        return rt::ClassBuilder::subclass<FakeSystemController, NSObject>("DuskwellSystemController", [](rt::ClassBuilder& b) {
            b.classMethod("sharedInstance", +[](id, SEL) { return FakeHost::current()->systemController; });
            // Hands out the list itself and not a copy, so later changes by the test are visible
            // to whoever kept it. An unset list answers nil, which differs from an empty one.
            b.method("notificationIdentifiers", +[](id, SEL) { return Id(FakeHost::current()->pendingList.get()); });
            b.method("awakeDisplay", +[](id, SEL) {
                // The counter tells how often the display was woken, the log entry when it
                // happened relative to executions and revocations.
                ++FakeHost::current()->awakenings;
                FakeHost::current()->log.push_back("awake");
            });
        });
    }
};

// Keeps order and duplicates. No items give an empty list, not nil.
inline rt::Ref<NSMutableArray> stringList(std::initializer_list<const char*> items)
{
    auto list = NSMutableArray::make();
    for (const char* s : items)
        list->addObject(NSString::make(s).get());
    return list;
}

} // namespace views_test
