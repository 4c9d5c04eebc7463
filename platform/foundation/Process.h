#pragma once
// Process: one simulated process of the device (SpringBoard, an application, Settings). It
// owns the process's main run loop and its notification centres, its arguments and its kind.
// Ending a process drops its events and observers, runs its teardown hooks (newest first),
// and ends its world of classes, so that a new process starts with nothing of the old one.
// Nothing of the object world outlives its process: what does (the device and its clock, the
// host stand-in's own state, selectors) holds plain values, never objects, so an object still
// alive when a process ends is a fault, which checked builds stop on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <runtime/Ref.h>

#include "RunLoop.h"

class NSNotificationCenter;

namespace platform {

class DarwinNotifyCenter;

class Process {
public:
    explicit Process(std::vector<std::string> arguments);
    ~Process();

    // The current process. One always exists (with no arguments until a host starts one).
    static Process& current();
    // Ends the current process (if any) and makes a new one current.
    static Process& start(std::vector<std::string> arguments);
    static void endCurrent();

    const std::vector<std::string>& arguments() const { return m_arguments; }
    RunLoop& mainRunLoop() { return *m_runLoop; }
    NSNotificationCenter* defaultCenter();
    DarwinNotifyCenter& darwinCenter();
    unsigned serial() const { return m_serial; }

    // Run when the process ends, newest first, before its classes go.
    void addTeardown(std::function<void()> fn) { m_teardown.push_back(std::move(fn)); }

private:
    void shutdown();
    std::vector<std::string> m_arguments;
    std::unique_ptr<RunLoop> m_runLoop;
    rt::Ref<NSNotificationCenter> m_defaultCenter;
    std::unique_ptr<DarwinNotifyCenter> m_darwin;
    std::vector<std::function<void()>> m_teardown;
    unsigned m_serial;
};

} // namespace platform
