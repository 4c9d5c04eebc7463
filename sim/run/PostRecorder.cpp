/*
 * Keeps one observer on the current process's default centre and appends what it hears to a list
 * that outlives the process; the process serial tells when to register again.
 */
#include "PostRecorder.h"

#include <foundation/NSNotificationCenter.h>
#include <foundation/Process.h>
#include <foundation/Trace.h>

namespace sim {

PostRecorder& PostRecorder::shared()
{
    static PostRecorder recorder;
    return recorder;
}

void PostRecorder::attach()
{
    auto& process = platform::Process::current();
    if (m_process == process.serial())
        return;
    m_process = process.serial();
    m_token = NSNotificationCenter::defaultCenter()->addObserverForName("", nullptr, [this](NSNotification* n) {
        m_posts.push_back({n->name(), platform::RunLoop::main().now()});
        platform::Trace::lazy("notification", [&] { return "posted " + n->name(); });
    });
    // The observer's token goes with the process it was registered in.
    process.addTeardown([this] { m_token = nullptr; });
}

} // namespace sim
