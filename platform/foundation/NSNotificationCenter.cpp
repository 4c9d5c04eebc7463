/*
 * Keeps a list of observer records and delivers posted notifications to them. Both ways of
 * registering append to the same list; posting filters it by name, then sender, then whether the
 * observer is alive, and finally runs the block or sends the selector.
 */
#include "NSNotificationCenter.h"

#include <runtime/MessageSend.h>

#include "Process.h"

Class NSNotification::class_()
{
    return rt::ClassBuilder::subclass<NSNotification, NSObject>("NSNotification", [](rt::ClassBuilder& b) {
        b.method("name", +[](id self, SEL) { return Id(NSString::make(static_cast<NSNotification*>(self)->name())); });
        b.method("object", +[](id self, SEL) { return Id(static_cast<NSNotification*>(self)->object()); });
    });
}

Class NSNotificationCenter::class_()
{
    return rt::ClassBuilder::subclass<NSNotificationCenter, NSObject>("NSNotificationCenter", [](rt::ClassBuilder& b) {
        b.classMethod("defaultCenter", +[](id, SEL) { return Id(NSNotificationCenter::defaultCenter()); });
    });
}

NSNotificationCenter* NSNotificationCenter::defaultCenter() { return platform::Process::current().defaultCenter(); }

void NSNotificationCenter::addObserver(id observer, SEL selector, const std::string& name, id object)
{
    if (!observer || !selector)
        return;
    Observer o;
    o.observer = observer;
    o.selector = selector;
    o.name = name;
    o.object = object;
    // Remembered separately because the weak sender link also reads null once the sender dies; the
    // flag keeps such a record from widening to every sender.
    o.anyObject = object == nullptr;
    m_observers.push_back(std::move(o));
}

Id NSNotificationCenter::addObserverForName(const std::string& name, id object, std::function<void(NSNotification*)> block)
{
    Observer o;
    o.token = rt::make<NSObject>();
    // The record holds the token strongly and observes it weakly, so the block stays registered
    // even if the caller drops the token.
    o.observer = o.token.get();
    o.name = name;
    o.object = object;
    o.anyObject = object == nullptr;
    o.block = std::move(block);
    Id token = o.token;
    m_observers.push_back(std::move(o));
    return token;
}

void NSNotificationCenter::removeObserver(id observer)
{
    // Records whose observer has died are swept out in the same pass.
    std::erase_if(m_observers, [&](const Observer& o) { return o.observer.get() == observer || !o.observer; });
}

void NSNotificationCenter::postNotificationName(const std::string& name, id object)
{
    auto note = rt::make<NSNotification>(name, object);
    // Observers added while posting are not told of this notification.
    auto observers = m_observers;
    // Walking the copy lets a callback add or remove observers without invalidating this loop.
    for (auto& o : observers) {
        if (!o.name.empty() && o.name != name)
            continue;
        if (!o.anyObject && o.object.get() != object)
            continue;
        // The strong reference keeps the observer alive until its callback returns.
        Id target = o.observer.strong();
        if (!target)
            continue;
        if (o.block) {
            o.block(note.get());
        } else {
            const char* sel = sel_getName(o.selector);
            // A colon in the selector's name means it takes an argument: "refresh" is sent bare,
            // "refresh:" gets the notification.
            if (std::string_view(sel).find(':') == std::string_view::npos)
                rt::send<void>(target, o.selector);
            else
                rt::send<void>(target, o.selector, note.get());
        }
    }
}
