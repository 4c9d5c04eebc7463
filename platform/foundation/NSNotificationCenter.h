#pragma once
// NSNotificationCenter: the process's default centre. Observers register for a name (or all
// names) and a sender (or any), and are told synchronously, in order of registration, when a
// matching notification is posted. Observers are linked weakly: one that died is skipped.
// A selector observer is sent its selector (with the notification when the selector takes an
// argument), so a replacement of that method takes effect.
#include <functional>
#include <string>
#include <vector>

#include <runtime/Weak.h>

#include "NSString.h"

class NSNotification final : public NSObject {
protected:
    friend struct rt::Factory;
    NSNotification() = default;
    NSNotification(std::string name, id object) : m_name(std::move(name)), m_object(object) {}

public:
    static Class class_();
    const std::string& name() const { return m_name; }
    NSObject* object() const { return m_object.get(); }

private:
    std::string m_name;
    rt::Weak<NSObject> m_object;
};

class NSNotificationCenter final : public NSObject {
protected:
    friend struct rt::Factory;
    NSNotificationCenter() = default;

public:
    static Class class_();
    static NSNotificationCenter* defaultCenter();

    // name empty: every name. object null: any sender.
    void addObserver(id observer, SEL selector, const std::string& name, id object);
    // Block observer; answers a token that removeObserver() takes.
    Id addObserverForName(const std::string& name, id object, std::function<void(NSNotification*)> block);
    void removeObserver(id observer);
    void postNotificationName(const std::string& name, id object);
    size_t observerCount() const { return m_observers.size(); }

private:
    struct Observer {
        rt::Weak<NSObject> observer;
        SEL selector = nullptr;
        std::string name;
        rt::Weak<NSObject> object;
        bool anyObject = true;
        std::function<void(NSNotification*)> block;
        Id token;
    };
    std::vector<Observer> m_observers;
};
