#pragma once
// InspectValue: what a dotted path of a scenario reads: nil, a boolean, an integer, a real (in
// double or in single precision, as the getter answers it), a date, a text, a frame (x, y,
// width, height), a transform, an object of the run-time (read further through its getters),
// or a record of named values (a C++ state such as the host's).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <runtime/NSObject.h>
#include <uikit/CGGeometry.h>

namespace sim {

struct InspectValue;
using InspectRecord = std::map<std::string, InspectValue>;
using InspectList = std::vector<InspectValue>;

// An instant, in seconds since 1970-01-01 00:00 UTC.
struct InspectDate {
    double secondsSince1970 = 0;
};

struct InspectValue {
    struct Nil {};
    using Variant = std::variant<Nil, bool, int64_t, double, float, InspectDate, std::string, CGRect, CGAffineTransform, Id,
                                 std::shared_ptr<InspectRecord>, std::shared_ptr<InspectList>>;
    Variant value;

    InspectValue() = default;
    InspectValue(bool b) : value(b) {}
    InspectValue(int64_t i) : value(i) {}
    InspectValue(int i) : value(static_cast<int64_t>(i)) {}
    InspectValue(double d) : value(d) {}
    InspectValue(float f) : value(f) {}
    InspectValue(InspectDate d) : value(d) {}
    InspectValue(std::string s) : value(std::move(s)) {}
    InspectValue(const char* s) : value(std::string(s)) {}
    InspectValue(CGRect r) : value(r) {}
    InspectValue(CGAffineTransform t) : value(t) {}
    InspectValue(Id o) : value(o ? Variant(std::move(o)) : Variant(Nil{})) {}
    InspectValue(InspectRecord r) : value(std::make_shared<InspectRecord>(std::move(r))) {}
    InspectValue(InspectList l) : value(std::make_shared<InspectList>(std::move(l))) {}

    bool isNil() const { return std::holds_alternative<Nil>(value); }
    template <class T> bool is() const { return std::holds_alternative<T>(value); }
    template <class T> const T& as() const { return std::get<T>(value); }
};

} // namespace sim
