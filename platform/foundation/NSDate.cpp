/*
 * Makes date objects from the device's clock or from given seconds, and registers the class so
 * that both ways and the seconds getter answer to selectors.
 */
#include "NSDate.h"

#include "Device.h"

rt::Ref<NSDate> NSDate::date() { return rt::make<NSDate>(platform::Device::current().currentDate()); }

Class NSDate::class_()
{
    return rt::ClassBuilder::subclass<NSDate, NSObject>("NSDate", [](rt::ClassBuilder& b) {
        b.classMethod("date", +[](id, SEL) -> Id { return NSDate::date(); });
        b.classMethod("dateWithTimeIntervalSince1970:", +[](id, SEL, double s) -> Id { return NSDate::dateWithTimeIntervalSince1970(s); });
        b.member<&NSDate::timeIntervalSince1970>("timeIntervalSince1970");
    });
}
