/*
 * Cuts a dotted path into segments, fetches the first from a named root or a class, and lets
 * step() read each further segment from the value before it. For an object, step() looks the
 * getter up at run time and callGetter() calls it with the result type its encoding names.
 * unwrap() turns boxed strings, numbers and dates into plain values along the way, while
 * presentable() rewrites a colour only once the path has ended. toJson() reads its listed getters
 * through the same step(). Roots and getter lists are registered first; the const methods only
 * look them up.
 */
#include "Inspector.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <foundation/NSArray.h>
#include <foundation/NSDate.h>
#include <foundation/NSNumber.h>
#include <foundation/NSString.h>
#include <runtime/MessageSend.h>
#include <uikit/UIColor.h>

namespace sim {

namespace {

constexpr std::string_view kClassPrefix = "class:";

// The number in a segment such as "[2]", or nothing for other text. The whole body has to be
// digits: "[]" is too short, "[2x]" leaves from_chars short of the end, and "[-1]" fails because
// size_t takes no sign. step() then treats such a segment as a name.
std::optional<size_t> indexOf(std::string_view seg)
{
    if (seg.size() < 3 || seg.front() != '[' || seg.back() != ']')
        return std::nullopt;
    size_t i = 0;
    auto body = seg.substr(1, seg.size() - 2);
    auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), i);
    if (ec != std::errc() || p != body.data() + body.size())
        return std::nullopt;
    return i;
}

// Splits "a.b[2].c" into "a", "b", "[2]", "c".
std::vector<std::string> segments(std::string_view path)
{
    // Empty pieces are dropped, so the dot after "[2]" adds nothing and "a..b" reads as "a", "b".
    // Later code relies on this when it takes the first character of a segment.
    std::vector<std::string> out;
    std::string cur;
    for (char c : path) {
        if (c == '.') {
            if (!cur.empty())
                out.push_back(std::move(cur));
            cur.clear();
        } else if (c == '[') {
            if (!cur.empty())
                out.push_back(std::move(cur));
            cur = "[";
        } else if (c == ']') {
            cur += ']';
            out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(std::move(cur));
    return out;
}

// Whether `name` is `word` or `word` followed by more of a selector ("initWithFrame", not
// "initial"): the platform's naming convention for a method's family.
bool inFamily(std::string_view name, std::string_view word)
{
    return name.starts_with(word) && (name.size() == word.size() || !std::islower(static_cast<unsigned char>(name[word.size()])));
}

// Calls a no-argument getter by its type encoding.
std::optional<InspectValue> callGetter(id obj, Method m)
{
    SEL sel = m->name;
    std::string_view types = m->types;
    // A getter's encoding is its result's followed by the receiver's and the selector's "@:".
    auto receiver = types.find("@:");
    // In "q@:" the receiver starts at 1 and its two characters end the text, so the result is "q".
    // "v@:@" has an argument after the selector and is turned down. In "@@:" the first match is at
    // 1, which leaves "@" as the result.
    if (receiver == std::string_view::npos || receiver + 2 != types.size())
        return std::nullopt;
    std::string_view result = types.substr(0, receiver);
    // The type given to send() must be the one the encoding names, since caller and method have to
    // agree on how the result is passed back. An encoding not listed here, such as "v" for a
    // method without a result, is left uncalled, so a path cannot set off an action that answers
    // nothing.
    if (result == "B") return InspectValue(rt::send<bool>(obj, sel));
    if (result == "c") return InspectValue(rt::send<signed char>(obj, sel) != 0);
    if (result == "i") return InspectValue(rt::send<int>(obj, sel));
    if (result == "I") return InspectValue(static_cast<int64_t>(rt::send<unsigned>(obj, sel)));
    if (result == "q") return InspectValue(static_cast<int64_t>(rt::send<long>(obj, sel)));
    if (result == "Q") return InspectValue(static_cast<int64_t>(rt::send<unsigned long>(obj, sel)));
    if (result == "f") return InspectValue(rt::send<float>(obj, sel));
    if (result == "d") return InspectValue(rt::send<double>(obj, sel));
    if (result == "@") return InspectValue(rt::send<Id>(obj, sel));
    if (result == "#") return InspectValue(std::string(class_getName(rt::send<Class>(obj, sel))));
    if (result == rt::Encoding<CGRect>::get()) return InspectValue(rt::send<CGRect>(obj, sel));
    if (result == rt::Encoding<CGAffineTransform>::get()) return InspectValue(rt::send<CGAffineTransform>(obj, sel));
    if (result == rt::Encoding<CGPoint>::get()) {
        CGPoint p = rt::send<CGPoint>(obj, sel);
        return InspectValue(InspectRecord{{"x", p.x}, {"y", p.y}});
    }
    if (result == rt::Encoding<CGSize>::get()) {
        CGSize s = rt::send<CGSize>(obj, sel);
        return InspectValue(InspectRecord{{"width", s.width}, {"height", s.height}});
    }
    return std::nullopt;
}

// Strings and numbers read as values rather than as objects.
InspectValue unwrap(InspectValue v)
{
    // Values that are not objects pass through. A boxed number becomes a double even when it held
    // an integer or a boolean, while a getter that answers int or bool directly keeps that type.
    if (!v.is<Id>())
        return v;
    NSObject* o = v.as<Id>().get();
    if (auto* s = dynamic_cast<NSString*>(o))
        return InspectValue(s->utf8());
    if (auto* n = dynamic_cast<NSNumber*>(o))
        return InspectValue(n->doubleValue());
    if (auto* d = dynamic_cast<NSDate*>(o))
        return InspectValue(InspectDate{d->timeIntervalSince1970()});
    return v;
}

const UIColor* colourOf(const InspectValue& v) { return v.is<Id>() ? dynamic_cast<const UIColor*>(v.as<Id>().get()) : nullptr; }

// A colour at the end of a path reads as its "#rrggbb" form; on the way it reads further by
// its components, at full precision.
InspectValue presentable(InspectValue v)
{
    if (const UIColor* c = colourOf(v))
        return InspectValue(c->hexString());
    return v;
}

std::optional<InspectValue> colourComponent(const UIColor& c, std::string_view name)
{
    if (name == "red") return InspectValue(c.red);
    if (name == "green") return InspectValue(c.green);
    if (name == "blue") return InspectValue(c.blue);
    if (name == "alpha") return InspectValue(c.alpha);
    return std::nullopt;
}

} // namespace

// The function is kept, not its result: each read() or dump() calls it afresh and sees the state
// of that moment.
void Inspector::addRoot(std::string name, Root root) { m_roots.emplace_back(std::move(name), std::move(root)); }

void Inspector::describeClass(std::string className, std::vector<std::string> getters)
{
    m_classGetters.emplace_back(std::move(className), std::move(getters));
}

std::string Inspector::refusal(std::string_view segment)
{
    // Family names also match with more behind them, so "copyWithZone" is refused as "copy"; the
    // ownership names further down match only in full.
    for (std::string_view family : {"init", "new", "alloc", "copy", "mutableCopy"})
        if (inFamily(segment, family))
            return "\"" + std::string(segment) + "\" is not a getter: " + std::string(family) +
                   "… methods make objects, and a path only reads";
    for (std::string_view own : {"retain", "release", "autorelease", "dealloc"})
        if (segment == own)
            return "\"" + std::string(segment) + "\" is not a getter: it changes who owns the object, and a path only reads";
    return {};
}

// The first root registered under a name wins. The pointer leads into m_roots, so it must not be
// kept across an addRoot(), which may move the elements.
const Inspector::Root* Inspector::findRoot(std::string_view name) const
{
    for (auto& [rootName, fn] : m_roots)
        if (rootName == name)
            return &fn;
    return nullptr;
}

std::string Inspector::unknownRoot(std::string_view name) const
{
    std::string names;
    for (auto& [rootName, fn] : m_roots)
        names += (names.empty() ? "" : ", ") + rootName;
    return "unknown root \"" + std::string(name) + "\" (roots: " + names + ", " + std::string(kClassPrefix) + "NAME)";
}

std::vector<std::string> Inspector::rootNames() const
{
    std::vector<std::string> names;
    for (auto& [name, fn] : m_roots)
        names.push_back(name);
    return names;
}

// Works on the text alone: no root function runs and no class is looked up. A misspelt getter or
// an absent class therefore passes here and shows only when read() walks the path.
std::string Inspector::check(std::string_view path) const
{
    auto segs = segments(path);
    if (segs.empty())
        return "empty path";
    // Comes before the root test, which would let the bare prefix through as a class root.
    if (segs[0] == kClassPrefix)
        return "a class root names its class (" + std::string(kClassPrefix) + "NAME)";
    if (!segs[0].starts_with(kClassPrefix) && !findRoot(segs[0]))
        return unknownRoot(segs[0]);
    for (const auto& seg : segs)
        if (std::string why = refusal(seg); !why.empty())
            return why;
    return {};
}

// Takes one segment from one value. An index is tried first, then the kind of value decides which
// names it has; a name that its branch does not answer falls through to the error at the end.
platform::Result<InspectValue> Inspector::step(const InspectValue& from, std::string_view seg) const
{
    if (auto index = indexOf(seg)) {
        if (from.is<std::shared_ptr<InspectList>>()) {
            auto& list = *from.as<std::shared_ptr<InspectList>>();
            if (*index < list.size())
                return list[*index];
            return platform::fail("index " + std::to_string(*index) + " is past the end (" + std::to_string(list.size()) + " items)");
        }
        if (from.is<Id>()) {
            if (auto* a = dynamic_cast<NSArray*>(from.as<Id>().get())) {
                if (*index < a->count())
                    return unwrap(InspectValue(Id(a->objectAtIndex(*index))));
                return platform::fail("index " + std::to_string(*index) + " is past the end (" + std::to_string(a->count()) + " items)");
            }
        }
        // Nil also ends here: a name read through nil answers nil, but an index into it is an
        // error.
        return platform::fail("not a list");
    }
    std::string name(seg);
    if (from.isNil())
        return InspectValue(); // reading through nil answers nil, as a message to nil does
    if (from.is<CGRect>()) {
        const CGRect& r = from.as<CGRect>();
        if (name == "x") return InspectValue(r.origin.x);
        if (name == "y") return InspectValue(r.origin.y);
        if (name == "width") return InspectValue(r.size.width);
        if (name == "height") return InspectValue(r.size.height);
    } else if (from.is<CGAffineTransform>()) {
        const CGAffineTransform& t = from.as<CGAffineTransform>();
        if (name == "a") return InspectValue(t.a);
        if (name == "b") return InspectValue(t.b);
        if (name == "c") return InspectValue(t.c);
        if (name == "d") return InspectValue(t.d);
        if (name == "tx") return InspectValue(t.tx);
        if (name == "ty") return InspectValue(t.ty);
        if (name == "scale") return InspectValue(t.a);
    } else if (from.is<std::shared_ptr<InspectRecord>>()) {
        auto& rec = *from.as<std::shared_ptr<InspectRecord>>();
        if (auto it = rec.find(name); it != rec.end())
            return it->second;
    } else if (from.is<std::shared_ptr<InspectList>>()) {
        if (name == "count")
            return InspectValue(static_cast<int64_t>(from.as<std::shared_ptr<InspectList>>()->size()));
    } else if (from.is<std::string>()) {
        if (name == "length")
            return InspectValue(static_cast<int64_t>(from.as<std::string>().size()));
    } else if (from.is<Id>()) {
        NSObject* o = from.as<Id>().get();
        // Refused before the lookup, so a method that makes or frees an object is not sent even
        // when the path never went through check().
        if (std::string refused = refusal(name); !refused.empty())
            return platform::fail(std::move(refused));
        if (const UIColor* colour = colourOf(from))
            if (auto component = colourComponent(*colour, name))
                return std::move(*component);
        if (name == "class")
            return InspectValue(std::string(class_getName(o->isa())));
        // For "hidden" this tries "hidden" and then "isHidden". A candidate that exists but that
        // callGetter() cannot read does not end the search. For a class root, isa is the
        // metaclass, so the same lookup finds class methods.
        for (const std::string& candidate : {name, "is" + std::string(1, static_cast<char>(std::toupper(name[0]))) + name.substr(1)}) {
            Method m = class_getInstanceMethod(o->isa(), sel_registerName(candidate));
            if (!m)
                continue;
            if (auto v = callGetter(o, m))
                return unwrap(*v);
        }
        return platform::fail("\"" + name + "\" is not a property of " + class_getName(o->isa()));
    }
    return platform::fail("\"" + name + "\" is not a field of " + describe(from));
}

platform::Result<InspectValue> Inspector::read(std::string_view path) const
{
    auto segs = segments(path);
    if (segs.empty())
        return platform::fail("empty path");
    InspectValue v;
    if (segs[0].starts_with(kClassPrefix)) {
        // A class as the root: its getters are its class methods. An absent class reads as
        // nil, as NSClassFromString answers it.
        if (Class cls = objc_getClass(segs[0].c_str() + kClassPrefix.size()))
            v = InspectValue(Id(cls));
    } else if (const Root* root = findRoot(segs[0])) {
        v = unwrap((*root)());
    } else {
        return platform::fail(unknownRoot(segs[0]));
    }
    // The part of the path resolved so far, which an error is placed within. For
    // "windows[9].alpha" with two windows it is still "windows" when "[9]" fails.
    std::string walked = segs[0];
    for (size_t i = 1; i < segs.size(); ++i) {
        auto next = step(v, segs[i]);
        if (!next)
            return next.error().within(walked);
        v = std::move(*next);
        walked += segs[i][0] == '[' ? segs[i] : "." + segs[i];
    }
    // Only the last value is rewritten. Were it done inside the loop, a path ending in a colour's
    // "red" would look for that name in a text.
    return presentable(std::move(v));
}

// The first described class on the way up from the object's own wins, and lists are not merged. If
// a class and its superclass are both described, only the subclass's getters are shown; an object
// with no described class gets none.
std::vector<std::string> Inspector::gettersFor(const NSObject* o) const
{
    for (Class c = o->isa(); c; c = c->superclass)
        for (auto& [name, getters] : m_classGetters)
            if (c->name == name)
                return getters;
    return {};
}

nlohmann::json Inspector::toJson(const InspectValue& v, int depth) const
{
    using nlohmann::json;
    return std::visit(
        [&](auto&& x) -> json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, InspectValue::Nil>)
                return nullptr;
            else if constexpr (std::is_same_v<T, InspectDate>)
                return x.secondsSince1970;
            else if constexpr (std::is_same_v<T, CGRect>)
                return json::array({x.origin.x, x.origin.y, x.size.width, x.size.height});
            else if constexpr (std::is_same_v<T, CGAffineTransform>)
                return json::array({x.a, x.b, x.c, x.d, x.tx, x.ty});
            else if constexpr (std::is_same_v<T, Id>) {
                if (const auto* colour = dynamic_cast<const UIColor*>(x.get()))
                    return colour->hexString();
                json j = json::object();
                j["class"] = class_getName(x->isa());
                auto* array = dynamic_cast<const NSArray*>(x.get());
                if (depth <= 0) {
                    // An array may hold itself, or what holds it: below the bound, only its size.
                    if (array)
                        j["count"] = array->count();
                    return j;
                }
                if (array) {
                    json items = json::array();
                    for (const Id& item : array->items())
                        items.push_back(toJson(unwrap(InspectValue(item)), depth - 1));
                    return items;
                }
                for (auto& g : gettersFor(x.get())) {
                    // A listed getter that cannot be read is left out of the object instead of
                    // failing the whole dump.
                    if (auto sub = step(InspectValue(x), g))
                        j[g] = toJson(*sub, depth - 1);
                }
                return j;
            } else if constexpr (std::is_same_v<T, std::shared_ptr<InspectRecord>>) {
                json j = json::object();
                // Records are expanded whatever the depth but still use up a level, so at the
                // bound the objects inside them show only their class.
                for (auto& [k, sub] : *x)
                    j[k] = toJson(unwrap(sub), depth - 1);
                return j;
            } else if constexpr (std::is_same_v<T, std::shared_ptr<InspectList>>) {
                json j = json::array();
                for (auto& sub : *x)
                    j.push_back(toJson(unwrap(sub), depth - 1));
                return j;
            } else
                return x;
        },
        v.value);
}

nlohmann::json Inspector::dump(std::string_view path) const
{
    if (!path.empty()) {
        auto r = read(path);
        return r ? toJson(*r) : nlohmann::json(r.error().message);
    }
    nlohmann::json j = nlohmann::json::object();
    for (auto& [name, fn] : m_roots)
        j[name] = toJson(unwrap(fn()));
    return j;
}

std::string describeDate(double secondsSince1970, int offsetMinutes)
{
    // The bound keeps the arithmetic below in range: 1e13 seconds are 1e16 milliseconds, well
    // inside a long long. A NaN or an infinity could not be rounded to an integer at all.
    if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > 1e13)
        return "date:?";
    // The offset is added first, so that the UTC fields of gmtime_r() are those of the local
    // clock. Rounding also comes before the split, so 59.9996 seconds carries into the next minute
    // instead of showing 1000 milliseconds.
    long long millis = std::llround((secondsSince1970 + offsetMinutes * 60.0) * 1000), whole = millis / 1000;
    millis %= 1000;
    // Division rounds toward zero, so instants before 1970 need a borrow: -0.25 s gives 0 and
    // -250, which becomes -1 and 750, shown as 23:59:59.750 on the last day of 1969.
    if (millis < 0)
        millis += 1000, --whole;
    const auto t = static_cast<std::time_t>(whole);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[64];
    std::snprintf(buf, sizeof buf, "date:%04d-%02d-%02dT%02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    std::string out = buf;
    if (millis > 0) {
        std::snprintf(buf, sizeof buf, ".%03lld", millis);
        out += buf;
    }
    if (offsetMinutes == 0)
        return out + "Z";
    // The sign is written by itself, as / and % would both carry it: -90 minutes gives "-01:30".
    const int magnitude = std::abs(offsetMinutes);
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return out + buf;
}

std::string describe(const InspectValue& v)
{
    char buf[160];
    return std::visit(
        [&](auto&& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, InspectValue::Nil>)
                return "nil";
            else if constexpr (std::is_same_v<T, bool>)
                return x ? "true" : "false";
            else if constexpr (std::is_same_v<T, int64_t>)
                return std::to_string(x);
            else if constexpr (std::is_same_v<T, double>) {
                std::snprintf(buf, sizeof buf, "%.9g", x);
                return buf;
            } else if constexpr (std::is_same_v<T, float>) {
                // The shortest text that reads back as this float: 0.6f shows as "0.6".
                auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
                return std::string(buf, ec == std::errc() ? end : buf);
            } else if constexpr (std::is_same_v<T, InspectDate>)
                return describeDate(x.secondsSince1970);
            else if constexpr (std::is_same_v<T, std::string>)
                return "\"" + x + "\"";
            else if constexpr (std::is_same_v<T, CGRect>) {
                std::snprintf(buf, sizeof buf, "(%.9g, %.9g, %.9g, %.9g)", x.origin.x, x.origin.y, x.size.width, x.size.height);
                return buf;
            } else if constexpr (std::is_same_v<T, CGAffineTransform>) {
                std::snprintf(buf, sizeof buf, "[%.9g %.9g %.9g %.9g %.9g %.9g]", x.a, x.b, x.c, x.d, x.tx, x.ty);
                return buf;
            } else if constexpr (std::is_same_v<T, Id>)
                return std::string("<") + class_getName(x->isa()) + ">";
            else if constexpr (std::is_same_v<T, std::shared_ptr<InspectRecord>>)
                return "{record}";
            else
                return "[" + std::to_string(x->size()) + " items]";
        },
        v.value);
}

} // namespace sim
