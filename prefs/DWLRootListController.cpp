#include "DWLRootListController.h"

#include <foundation/DarwinNotifyCenter.h>
#include <foundation/NSString.h>
#include <runtime/MessageSend.h>

#include "PaneBuilder.h"
#include "PaneTable.h"

Id DWLRootListController::init()
{
    // [super init] through the run-time, so whatever the base's init answers is what counts.
    Id self = rt::sendSuper<Id>(DWLRootListController::class_(), this, DW_SEL("init"));
    if (!self)
        return {};
    duskwell::prefs::PaneBuilder(self.get()).build(duskwell::prefs::paneSections());
    return self;
}

Id DWLRootListController::specifiers()
{
    if (!_specifiers)
        _specifiers = rt::sendAs<NSArray>(this, DW_SEL("loadSpecifiersFromPlistName:target:"), NSString::make("Root").get(),
                                          static_cast<id>(this));
    return Id(_specifiers.get());
}

void DWLRootListController::respring()
{
    CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(), CFSTR(duskwell::prefs::kRespringNotification),
                                         nullptr, nullptr, true);
}

Class DWLRootListController::class_()
{
    using T = DWLRootListController;
    return rt::ClassBuilder::subclass<T, PRXRootListController>("DWLRootListController", [](rt::ClassBuilder& b) {
        b.member<&T::init>("init");
        b.member<&T::specifiers>("specifiers");
        b.member<&T::respring>("respring");
    });
}

namespace {

// A bundle's classes are known by name as soon as it is loaded, so the Settings app can find
// the principal class that the bundle's Info names.
[[gnu::constructor]] void defineClasses() { DWLRootListController::class_(); }

} // namespace
