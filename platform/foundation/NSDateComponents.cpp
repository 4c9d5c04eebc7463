/*
 * Binds a getter and a setter selector for each calendar field directly to the C++ accessors, with
 * no logic in between.
 */
#include "NSDateComponents.h"

Class NSDateComponents::class_()
{
    return rt::ClassBuilder::subclass<NSDateComponents, NSObject>("NSDateComponents", [](rt::ClassBuilder& b) {
        b.member<&NSDateComponents::era>("era");
        b.member<&NSDateComponents::year>("year");
        b.member<&NSDateComponents::month>("month");
        b.member<&NSDateComponents::day>("day");
        b.member<&NSDateComponents::hour>("hour");
        b.member<&NSDateComponents::minute>("minute");
        b.member<&NSDateComponents::second>("second");
        b.member<&NSDateComponents::weekday>("weekday");
        // Setters store the value unchecked, so month 13 reads back as 13. A field left unset
        // reads LONG_MAX, so test for NSDateComponentUndefined before arithmetic: adding 1 to it
        // overflows.
        b.member<&NSDateComponents::setEra>("setEra:");
        b.member<&NSDateComponents::setYear>("setYear:");
        b.member<&NSDateComponents::setMonth>("setMonth:");
        b.member<&NSDateComponents::setDay>("setDay:");
        b.member<&NSDateComponents::setHour>("setHour:");
        b.member<&NSDateComponents::setMinute>("setMinute:");
        b.member<&NSDateComponents::setSecond>("setSecond:");
        b.member<&NSDateComponents::setWeekday>("setWeekday:");
    });
}
