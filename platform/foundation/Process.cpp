#include "Process.h"

#include <runtime/Runtime.h>

#include "DarwinNotifyCenter.h"
#include "Device.h"
#include "NSArray.h"
#include "NSDate.h"
#include "NSNotificationCenter.h"
#include "NSNumber.h"
#include "NSProcessInfo.h"
#include "NSTimer.h"

namespace platform {

namespace {
std::unique_ptr<Process>& slot()
{
    static auto* p = new std::unique_ptr<Process>;
    return *p;
}
unsigned g_serial = 0;
} // namespace

Process::Process(std::vector<std::string> arguments)
    : m_arguments(std::move(arguments)), m_runLoop(std::make_unique<RunLoop>(Device::current().clock())), m_darwin(std::make_unique<DarwinNotifyCenter>()),
      m_serial(++g_serial)
{
    // The classes every process finds by name from its start.
    for (auto define : {&NSObject::class_, &NSString::class_, &NSArray::class_, &NSMutableArray::class_, &NSNumber::class_,
                        &NSProcessInfo::class_, &NSNotificationCenter::class_, &NSTimer::class_, &NSDate::class_})
        define();
}

Process::~Process() { shutdown(); }

void Process::shutdown()
{
    if (!m_runLoop)
        return;
    for (auto it = m_teardown.rbegin(); it != m_teardown.rend(); ++it)
        (*it)();
    m_teardown.clear();
    m_runLoop->clear();
    m_defaultCenter = nullptr;
    m_darwin = std::make_unique<DarwinNotifyCenter>();
    m_runLoop.reset();
}

Process& Process::current()
{
    if (!slot())
        slot() = std::make_unique<Process>(std::vector<std::string>{});
    return *slot();
}

Process& Process::start(std::vector<std::string> arguments)
{
    endCurrent();
    slot() = std::make_unique<Process>(std::move(arguments));
    return *slot();
}

void Process::endCurrent()
{
    if (!slot())
        return;
    // The process stays current while it tears down, so teardown code can still reach its loop
    // and centres; its classes go last, once no object of it is left.
    slot()->shutdown();
    slot().reset();
    rt::Runtime::reset();
}

NSNotificationCenter* Process::defaultCenter()
{
    if (!m_defaultCenter)
        m_defaultCenter = rt::make<NSNotificationCenter>();
    return m_defaultCenter.get();
}

DarwinNotifyCenter& Process::darwinCenter() { return *m_darwin; }

} // namespace platform
