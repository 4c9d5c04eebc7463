/*
 * Runs the library's start-up as two load-time constructors. The first registers the restart
 * observer, decides from the executable path and the preference file whether the gated rows belong
 * here, and installs the ungated rows in either case. The second registers for reloads and fills
 * the settings once.
 */
#include "StartUp.h"

#include <foundation/NSArray.h>
#include <foundation/NSString.h>
#include <runtime/MessageSend.h>

#include "DuskwellSettings.h"
#include "HookTable.h"
#include "PreferenceFile.h"
#include "PreferenceReader.h"
#include "ProcessGate.h"
#include "Respring.h"

namespace duskwell {

namespace {

// The executable path, or nothing when the argument list is empty or its first element nil.
std::optional<std::string> executablePath()
{
    Id info = rt::send<Id>(objc_getClass("NSProcessInfo"), DW_SEL("processInfo"));
    auto arguments = rt::sendAs<NSArray>(info.get(), DW_SEL("arguments"));
    if (!arguments || arguments->count() == 0)
        return std::nullopt;
    auto* first = dynamic_cast<NSString*>(arguments->objectAtIndex(0));
    if (!first)
        return std::nullopt;
    return first->utf8();
}

bool nightstandBelongsHere()
{
    auto path = executablePath();
    if (!path)
        return false;
    // Read straight from the file because the settings are not loaded until the second
    // constructor. The string literal is checked against the key table at compile time.
    if (!preferenceBool(readPreferenceFile(), "enable"))
        return false;
    return processQualifies(*path);
}

} // namespace

void startUp()
{
    CFNotificationCenterAddObserver(CFNotificationCenterGetDarwinNotifyCenter(), nullptr, &respringDeviceCallback,
                                    CFSTR(kRespringNotification), nullptr, CFNotificationSuspensionBehaviorDeliverImmediately);
    // The gate covers only this call; a missing path or a disabled system still leaves the ungated
    // rows to install.
    if (nightstandBelongsHere())
        installGatedRows();
    installUngatedRows();
}

void startPreferenceLoader()
{
    // Observing before the first load means a reload posted while that load runs is not missed.
    CFNotificationCenterAddObserver(CFNotificationCenterGetDarwinNotifyCenter(), nullptr, &loadPreferences, CFSTR(kReloadNotification),
                                    nullptr, CFNotificationSuspensionBehaviorCoalesce);
    loadPreferences();
}

} // namespace duskwell

// The order of the two is fixed by their priorities.
__attribute__((constructor(101))) static void duskwellStartUp() { duskwell::startUp(); }
__attribute__((constructor(102))) static void duskwellPreferenceLoader() { duskwell::startPreferenceLoader(); }
