#pragma once
// Inspector: reads a dotted path ("controller.timeDisplay.view.alpha", "host.sleeps",
// "windows[2].windowLevel") from named roots. Objects of the run-time are read through their
// getters, as key-value coding would: a segment names a no-argument method (or its "is"
// form), and the method's type encoding says what it answers, so every getter the platform
// and the extension register is inspectable without a line of glue. A read never changes the
// state: names that by convention make, copy or free objects (init…, new…, alloc…, copy…,
// mutableCopy…, retain, release, autorelease, dealloc) are never called. Frames, transforms,
// records and lists read further by field name or [index]. dump() writes the whole tree as
// JSON, objects shown by their listed properties, arrays of the run-time, records and lists by
// their elements; objects and arrays nested deeper than the bound show their class (and an
// array its count), so a tree that holds itself still ends.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include <foundation/Result.h>

#include "InspectValue.h"

namespace sim {

class Inspector {
public:
    using Root = std::function<InspectValue()>;
    void addRoot(std::string name, Root root);

    // The value at `path`, or an error whose message names the segment that does not resolve.
    [[nodiscard]] platform::Result<InspectValue> read(std::string_view path) const;

    // What is wrong with `path` before anything is read: an unknown root or a segment that is
    // not a getter; empty when nothing is.
    std::string check(std::string_view path) const;
    std::vector<std::string> rootNames() const;
    // Why a segment is not read ("init" makes objects), or nothing when it may be.
    static std::string refusal(std::string_view segment);

    // The value as JSON, objects and arrays expanded `depth` levels (every root when dumping
    // the whole tree).
    nlohmann::json toJson(const InspectValue& v, int depth = 6) const;
    nlohmann::json dump(std::string_view path = {}) const;

    // The getters shown for an object of this class in dumps, most derived class first.
    void describeClass(std::string className, std::vector<std::string> getters);

private:
    const Root* findRoot(std::string_view name) const;
    std::string unknownRoot(std::string_view name) const;
    platform::Result<InspectValue> step(const InspectValue& from, std::string_view segment) const;
    std::vector<std::string> gettersFor(const NSObject* o) const;
    std::vector<std::pair<std::string, Root>> m_roots;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_classGetters;
};

// Text of a value as a trace or an error message shows it ("0.4", "true", "(0, 0, 10, 10)").
std::string describe(const InspectValue& v);
// An instant as a scenario writes it, in UTC ("date:2026-12-18T20:05:00Z") or at an offset
// ("date:2026-12-18T21:05:00+01:00"), with milliseconds when there are any.
std::string describeDate(double secondsSince1970, int offsetMinutes = 0);

} // namespace sim
