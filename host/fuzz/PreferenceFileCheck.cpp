/*
 * Stores arbitrary bytes as the device's preference file, reads them back along several routes and
 * answers with the first disagreement in words. The run method drives it: the file, the codec's
 * readers and the parsing library must agree on the bytes, then each row of the key table is read
 * through readKey into one array of values. That array is turned back into a dictionary by stored,
 * written in both encodings and read again. These later writes replace the file, so whatever
 * compares against the original bytes has to run before them.
 */
#include "PreferenceFileCheck.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

#include <foundation/Device.h>
#include <foundation/PropertyListCodec.h>
#include <foundation/PropertyListFile.h>
#include <foundation/PropertyListLimits.h>
#include <foundation/XMLPropertyListReader.h>

#include <host/PreferenceFile.h>
#include <host/PreferenceReader.h>

namespace duskwell {

namespace {

using platform::PropertyList;
using platform::PropertyListCodec;
using Format = PropertyListCodec::Format;

// One key's value as the reading rule gives it.
using ReadValue = std::variant<bool, std::int32_t, float, std::optional<std::string>>;
using ReadValues = std::array<ReadValue, kPreferenceTable.size()>;
using Broken = std::optional<std::string>;

const char* formatName(Format f) { return f == Format::Binary ? "binary" : "XML"; }

// How two reals must agree: bit for bit, or as values (a NaN equal to a NaN) with or without
// the sign of a zero (XML writes a negative zero as zero).
enum class Reals {
    Bits,
    Values,
    ValuesAnyZero,
};

// Declared ahead because the two overloads call each other: a dictionary holds values, and a value
// may be a dictionary.
bool same(const PropertyList& a, const PropertyList& b, Reals reals);

bool same(const PropertyList::Dictionary& a, const PropertyList::Dictionary& b, Reals reals)
{
    // The loop tests only the end of a, so without equal sizes it could step past the end of b.
    if (a.size() != b.size())
        return false;
    // Entries are compared in pairs, which relies on two equal dictionaries iterating their keys
    // in the same order.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !same(i->second, j->second, reals))
            return false;
    return true;
}

bool same(const PropertyList& a, const PropertyList& b, Reals reals)
{
    // Once the kinds agree, each accessor below answers for both values or for neither.
    if (a.kind() != b.kind())
        return false;
    if (const double *x = a.asReal(), *y = b.asReal(); x && y) {
        // Comparing the bit patterns lets a NaN match itself and tells 0.0 from -0.0, neither of
        // which == does.
        if (reals == Reals::Bits)
            return std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(*y);
        if (std::isnan(*x) || std::isnan(*y))
            return std::isnan(*x) && std::isnan(*y);
        // 0.0 == -0.0 is true, so outside ValuesAnyZero the sign bit has to be compared as well.
        return *x == *y && (reals == Reals::ValuesAnyZero || std::signbit(*x) == std::signbit(*y));
    }
    if (const auto *x = a.asArray(), *y = b.asArray(); x && y) {
        if (x->size() != y->size())
            return false;
        for (std::size_t i = 0; i < x->size(); ++i)
            if (!same((*x)[i], (*y)[i], reals))
                return false;
        return true;
    }
    if (const auto *x = a.asDictionary(), *y = b.asDictionary(); x && y)
        return same(*x, *y, reals);
    // Reals and containers have been dealt with above; what is left has no reals inside and needs
    // no tolerance.
    return a == b;
}

bool isScalarOrText(const PropertyList& v)
{
    // Tests that a value of that kind is there, not what it is: a stored false or 0 still counts.
    return v.asBoolean() || v.asInteger() || v.asReal() || v.asString();
}

// Reads key I of the table by its kind and checks the rules that hold for any stored value.
template <std::size_t I>
Broken readKey(const PreferenceDictionary& prefs, ReadValues& out)
{
    // Being constexpr, the row can select the branch below and build a PreferenceKey, whose
    // constructor runs only at compile time.
    constexpr PreferenceEntry entry = kPreferenceTable[I];
    const std::string name(entry.name);
    const PropertyList* stored = nullptr;
    if (auto it = prefs.find(entry.name); it != prefs.end())
        stored = &it->second;
    // Arrays, dictionaries, dates and data mean nothing to any key.
    const bool meaningless = !stored || !isScalarOrText(*stored);

    if constexpr (entry.kind == PreferenceKind::Boolean) {
        const bool v = preferenceBool(prefs, PreferenceKey<PreferenceKind::Boolean>(entry.name.data()));
        out[I] = v;
        // Strings and values of other scalar kinds pass unjudged here; only their round trip is
        // checked later. An array under "enable" must give true, since that row's fallback is 1.
        if (meaningless && v != (entry.fallback != 0))
            return name + ": no usable value, yet not the default";
        if (stored && stored->asBoolean() && v != *stored->asBoolean())
            return name + ": a boolean did not read as itself";
    } else if constexpr (entry.kind == PreferenceKind::Hour) {
        const std::int32_t v = preferenceHour(prefs, PreferenceKey<PreferenceKind::Hour>(entry.name.data()));
        out[I] = v;
        if (meaningless && v != static_cast<std::int32_t>(entry.fallback))
            return name + ": no usable value, yet not the default";
        // Integers outside 32 bits, such as 3000000000, are left unjudged, as no int32_t could
        // equal them.
        if (const std::int64_t* i = stored ? stored->asInteger() : nullptr;
            i && *i >= std::numeric_limits<std::int32_t>::min() && *i <= std::numeric_limits<std::int32_t>::max() && v != *i)
            return name + ": an integer in range did not read as itself";
        // The bound is 2 to the power 31. A stored 21.6 must read as 21 and -7.9 as -7; NaN and
        // the infinities fail the comparison and are not judged.
        if (const double* r = stored ? stored->asReal() : nullptr; r && std::fabs(*r) < 2147483648.0 && v != std::trunc(*r))
            return name + ": a real in range did not read as its integer part";
    } else if constexpr (entry.kind == PreferenceKind::Number) {
        const float v = preferenceFloat(prefs, PreferenceKey<PreferenceKind::Number>(entry.name.data()));
        out[I] = v;
        // Holds whatever was stored, even a NaN. The comparison of the arrays in run depends on
        // it, because a NaN would differ from itself there.
        if (std::isnan(v))
            return name + ": read as NaN";
        if (meaningless && v != static_cast<float>(entry.fallback))
            return name + ": no usable value, yet not the default";
        constexpr double floatMax = static_cast<double>(std::numeric_limits<float>::max());
        // The bound keeps the cast defined: 1e39 is beyond the range of float, so it is skipped,
        // as are NaN and the infinities.
        if (const double* r = stored ? stored->asReal() : nullptr; r && std::fabs(*r) <= floatMax && v != static_cast<float>(*r))
            return name + ": a real did not read as its single-precision value";
    } else {
        auto v = preferenceColour(prefs, PreferenceKey<PreferenceKind::Colour>(entry.name.data()));
        const std::string* text = stored ? stored->asString() : nullptr;
        // A stored string must come back unchanged even if it names no colour, such as "#GG0000";
        // a stored number 7 must come back as none.
        if (text ? v != *text : v.has_value())
            return name + ": a colour is not exactly the stored string, or none without one";
        out[I] = std::move(v);
    }
    return std::nullopt;
}

template <std::size_t... I>
Broken readAllKeys(const PreferenceDictionary& prefs, ReadValues& out, std::index_sequence<I...>)
{
    // The fold assigns each result and goes on only while it is empty, so rows after a broken one
    // are never read and keep their initial value in out.
    Broken broken;
    // Stops at the first broken rule.
    (void)((broken = readKey<I>(prefs, out), !broken) && ...);
    return broken;
}

Broken readAll(const PreferenceDictionary& prefs, ReadValues& out)
{
    return readAllKeys(prefs, out, std::make_index_sequence<kPreferenceTable.size()>());
}

// The values read, as the settings pane would store them.
PropertyList::Dictionary stored(const ReadValues& values)
{
    // Values go out as they were read, not as they were stored: a startSlider of 21.6 is written
    // as 21.
    PropertyList::Dictionary d;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string name(kPreferenceTable[i].name);
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::optional<std::string>>) {
                    // A colour of none is left out, since an absent key is what reads as none
                    // again.
                    if (v)
                        d.emplace(name, *v);
                } else {
                    d.emplace(name, PropertyList(v));
                }
            },
            values[i]);
    }
    return d;
}

bool coloursAreXMLText(const ReadValues& values)
{
    // Tells run whether a refused XML write is excused. Rows that are not colours, and colours of
    // none, are passed over.
    for (const ReadValue& v : values)
        if (const auto* colour = std::get_if<std::optional<std::string>>(&v); colour && *colour &&
                                                                              !platform::XMLPropertyListReader::isCleanText(**colour, false))
            return false;
    return true;
}

bool store(std::string_view bytes)
{
    // Fails when the path does not resolve on the current device, so a device must be set first.
    const auto path = platform::Device::current().resolve(kPreferenceFilePath);
    if (!path)
        return false;
    std::error_code ec;
    // The error code is not looked at, because a folder that could not be made shows up as a
    // failed stream below.
    std::filesystem::create_directories(path->parent_path(), ec);
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream stays failed after an unsuccessful open, write or flush, so this one test covers
    // all three.
    return static_cast<bool>(out.flush());
}

} // namespace

std::optional<std::string> PreferenceFileCheck::run(std::string_view bytes)
{
    if (!store(bytes))
        return "the preference file could not be stored";
    const PreferenceDictionary prefs = readPreferenceFile();

    // The library is given only what the readers take, so only they can refuse alone.
    auto read = PropertyListCodec::read(bytes);
    const auto library = PropertyListCodec::readThroughLibrary(bytes);
    if (static_cast<bool>(read) != static_cast<bool>(library))
        return "the readers took bytes that the library's tree refuses";
    // The test above made both present or both absent, so library holds a value whenever read
    // does. This has to precede the move out of read below.
    if (read && !same(*read, *library, Reals::Bits))
        return "the readers and the library's tree read the bytes as different values";

    // Stays empty when the bytes are refused or their root is not a dictionary; the file reader
    // must give an empty dictionary in both cases.
    PreferenceDictionary direct;
    if (read)
        if (auto* dictionary = read->asDictionary())
            direct = std::move(*dictionary);
    if (!same(prefs, direct, Reals::Values))
        return "the file read differently from the codec reading its bytes";
    if (!same(readPreferenceFile(), prefs, Reals::Values))
        return "two reads of one file differ";

    ReadValues first;
    if (auto broken = readAll(prefs, first))
        return broken;

    for (Format format : {Format::Binary, Format::XML}) {
        // Both rounds write from first, so the XML round does not build on what the binary round
        // left in the file.
        if (!platform::PropertyListFile::write(kPreferenceFilePath, stored(first), format)) {
            // Only XML may refuse, and only because of a colour's text; a refused binary write
            // counts as broken.
            if (format == Format::XML && !coloursAreXMLText(first))
                continue; // XML has no form for control characters
            return std::string("the values read could not be stored in ") + formatName(format);
        }
        ReadValues again;
        if (auto broken = readAll(readPreferenceFile(), again))
            return "after storing again: " + *broken;
        // Each row must match in type and value. Floats are compared with ==, so a negative zero
        // that XML turns into zero still passes.
        if (again != first)
            return std::string("the values read, stored again in ") + formatName(format) + ", read differently";
    }

    // Works on the dictionary in memory, unknown keys and nested values included; the file by now
    // holds only the table's keys.
    for (Format format : {Format::Binary, Format::XML}) {
        const auto encoded = PropertyListCodec::write(PropertyList(prefs), format);
        if (!encoded)
            continue; // the writer refuses what would not read back
        const auto decoded = PropertyListCodec::read(*encoded);
        if (!decoded || !decoded->asDictionary() || !same(*decoded->asDictionary(), prefs, format == Format::Binary ? Reals::Values : Reals::ValuesAnyZero))
            return std::string("the dictionary read, encoded again in ") + formatName(format) + ", decoded differently";
    }
    return std::nullopt;
}

} // namespace duskwell
