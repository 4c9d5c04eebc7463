#pragma once
// SharedInstance<T>: the one instance of a host class in the current process, as its class
// method `sharedInstance` answers it. The host's world owns the object; this link is weak and
// bound to the process that set it, so a new process (a relaunch) reads nil until its own
// host has made one.
#include <foundation/Process.h>
#include <runtime/Weak.h>

namespace springboard {

template <class T>
class SharedInstance {
public:
    T* get() const { return m_process == platform::Process::current().serial() ? m_object.get() : nullptr; }
    void set(T* object)
    {
        m_object = object;
        m_process = platform::Process::current().serial();
    }

private:
    rt::Weak<T> m_object;
    unsigned m_process = 0;
};

} // namespace springboard
