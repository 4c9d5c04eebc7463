/*
 * Wraps locale identifiers as objects, copying the device's setting for the current locale, and
 * registers the class.
 */
#include "NSLocale.h"

#include "Device.h"
#include "NSString.h"

rt::Ref<NSLocale> NSLocale::currentLocale() { return rt::make<NSLocale>(platform::Device::current().locale); }

Class NSLocale::class_()
{
    return rt::ClassBuilder::subclass<NSLocale, NSObject>("NSLocale", [](rt::ClassBuilder& b) {
        b.classMethod("currentLocale", +[](id, SEL) -> Id { return NSLocale::currentLocale(); });
        b.classMethod("localeWithLocaleIdentifier:", +[](id, SEL, id identifier) -> Id {
            // An argument of another class becomes null in the cast, so textOf is never handed a
            // wrongly typed pointer.
            return NSLocale::localeWithLocaleIdentifier(textOf(dynamic_cast<NSString*>(identifier)));
        });
        b.method("localeIdentifier", +[](id self, SEL) -> Id { return NSString::make(static_cast<NSLocale*>(self)->localeIdentifier()); });
    });
}
