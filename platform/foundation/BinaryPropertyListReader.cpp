#include "BinaryPropertyListReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "PropertyListLimits.h"
#include "Utf8.h"

namespace platform {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;
// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr std::int64_t kSecondsFrom1970To2001 = 978307200;

// What the graph walk and the decoding need of one object, and what the walk has found out
// about it.
struct Object {
    std::size_t at = 0;       // offset of its contents: past its marker and length
    std::uint64_t count = 0;  // bytes of a number or data, units of a string, references of a
                              // container (a dictionary: keys then values)
    std::uint64_t values = 1; // values it decodes to, itself included
    std::uint32_t height = 0; // containers on its longest path down
    std::uint8_t marker = 0;
    std::uint8_t type = 0;  // high nibble of its marker
    std::uint8_t state = 0; // of the walk: unseen, on the path, done
};

// A stack of at most N items held in place.
template <class T, std::size_t N>
class FrameStack {
public:
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    T& back() { return m_items[m_size - 1]; }
    void push_back(const T& item) { m_items[m_size++] = item; }
    void pop_back() { --m_size; }

private:
    std::array<T, N> m_items;
    std::size_t m_size = 0;
};

class Reader {
public:
    explicit Reader(std::string_view bytes)
        : m_data(reinterpret_cast<const unsigned char*>(bytes.data())), m_size(bytes.size())
    {
    }

    // Decoded only once every object is known good: a refusal costs no allocation, and the
    // decoding needs no check of its own but the one for empty UTF-16 strings.
    bool run(PropertyList& out)
    {
        return readTrailer() && readObjects() && checkKeys() && checkGraph() && decode(static_cast<std::size_t>(m_top), out);
    }

private:
    std::uint64_t bigEndian(std::size_t at, unsigned width) const
    {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < width; ++i)
            v = (v << 8) | m_data[at + i];
        return v;
    }

    bool readTrailer()
    {
        if (m_size < kHeaderSize + 1 + kTrailerSize || std::memcmp(m_data, "bplist00", kHeaderSize) != 0)
            return false;
        const std::size_t t = m_size - kTrailerSize;
        m_offsetSize = m_data[t + 6];
        m_refSize = m_data[t + 7];
        m_objectCount = bigEndian(t + 8, 8);
        m_top = bigEndian(t + 16, 8);
        const std::uint64_t table = bigEndian(t + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return false;
        if (m_objectCount == 0 || m_objectCount > PropertyListLimits::maxValues || m_top >= m_objectCount)
            return false;
        // Objects lie between the header and the offset table; the table ends at the trailer.
        if (table <= kHeaderSize || table > t || m_objectCount > (t - table) / m_offsetSize)
            return false;
        m_objectsEnd = static_cast<std::size_t>(table);
        // A reference wider than needed is legal, but one too narrow for the count is not.
        return m_refSize >= 8 || m_objectCount <= (std::uint64_t{1} << (8 * m_refSize));
    }

    // The length of an object: the low nibble, or a following integer object when it is 0xF.
    bool readLength(unsigned nibble, std::size_t& at, std::uint64_t& length) const
    {
        if (nibble != 0xF) {
            length = nibble;
            return true;
        }
        if (at >= m_objectsEnd)
            return false;
        const unsigned marker = m_data[at];
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return false;
        const unsigned width = 1u << (marker & 0x0F);
        if (width > m_objectsEnd - at - 1)
            return false;
        length = bigEndian(at + 1, width);
        at += 1 + width;
        return true;
    }

    bool fits(std::size_t at, std::uint64_t count, std::uint64_t unit) const
    {
        return at <= m_objectsEnd && count <= (m_objectsEnd - at) / unit;
    }

    bool asciiClean(std::size_t at, std::uint64_t count) const
    {
        return std::all_of(m_data + at, m_data + at + count, [](unsigned char c) { return c != 0 && c < 0x80; });
    }

    bool utf16Clean(std::size_t at, std::uint64_t count) const
    {
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto u = static_cast<unsigned>(bigEndian(at + 2 * i, 2));
            if (u == 0 || (u >= 0xDC00 && u <= 0xDFFF))
                return false;
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (++i == count)
                    return false;
                const auto low = static_cast<unsigned>(bigEndian(at + 2 * i, 2));
                if (low < 0xDC00 || low > 0xDFFF)
                    return false;
            }
        }
        return true;
    }

    bool readObject(std::size_t at, Object& object) const
    {
        if (at < kHeaderSize || at >= m_objectsEnd)
            return false;
        const unsigned marker = m_data[at++];
        const unsigned nibble = marker & 0x0F;
        object.marker = static_cast<std::uint8_t>(marker);
        object.type = static_cast<std::uint8_t>(marker >> 4);
        object.at = at;
        std::uint64_t length = 0;
        switch (object.type) {
        case 0x0: // only false and true: null and fill have no value in this system
            return marker == 0x08 || marker == 0x09;
        case 0x1: // integers of 1, 2, 4 or 8 bytes
            object.count = 1u << nibble;
            return nibble <= 3 && fits(at, object.count, 1);
        case 0x2: // reals of 4 or 8 bytes
            object.count = 1u << nibble;
            return (nibble == 2 || nibble == 3) && fits(at, object.count, 1);
        case 0x3: { // a date: seconds since 2001 as a double, which the library keeps in 32 bits
            if (marker != 0x33 || !fits(at, 8, 1))
                return false;
            const double seconds = std::bit_cast<double>(bigEndian(at, 8));
            return std::isfinite(seconds) && seconds >= std::numeric_limits<std::int32_t>::min() &&
                   seconds <= std::numeric_limits<std::int32_t>::max();
        }
        case 0x4: // data
        case 0x5: // ASCII string
        case 0x6: // UTF-16 string, big-endian code units
            if (!readLength(nibble, at, length) || !fits(at, length, object.type == 0x6 ? 2 : 1))
                return false;
            object.at = at;
            object.count = length;
            return object.type == 0x4 || (object.type == 0x5 ? asciiClean(at, length) : utf16Clean(at, length));
        case 0xA: // array
        case 0xD: // dictionary: keys, then values
            if (!readLength(nibble, at, length))
                return false;
            object.at = at;
            object.count = object.type == 0xD ? 2 * length : length;
            // Every reference must lie inside the object area; this also bounds huge counts.
            return length <= m_objectsEnd && fits(at, object.count, m_refSize);
        default:
            return false;
        }
    }

    // A preference file has a few dozen objects: those are kept on the stack, so that the read
    // at every clock update allocates nothing here.
    bool readObjects()
    {
        const auto count = static_cast<std::size_t>(m_objectCount);
        if (count <= kInlineObjects) {
            // Only the objects the file has are made, not the whole room.
            auto* first = reinterpret_cast<Object*>(m_inlineObjects);
            for (std::size_t i = 0; i < count; ++i)
                new (first + i) Object;
            m_objects = std::span<Object>(first, count);
        } else {
            m_heapObjects.resize(count);
            m_objects = std::span<Object>(m_heapObjects);
        }
        for (std::size_t i = 0; i < m_objects.size(); ++i) {
            const std::uint64_t at = bigEndian(m_objectsEnd + i * m_offsetSize, m_offsetSize);
            if (at >= m_objectsEnd || !readObject(static_cast<std::size_t>(at), m_objects[i]))
                return false;
        }
        return true;
    }

    std::uint64_t ref(const Object& o, std::uint64_t i) const { return bigEndian(static_cast<std::size_t>(o.at + i * m_refSize), m_refSize); }

    bool checkKeys() const
    {
        for (const Object& o : m_objects) {
            if (o.type != 0xD)
                continue;
            for (std::uint64_t i = 0; i < o.count / 2; ++i) {
                const std::uint64_t k = ref(o, i);
                if (k >= m_objectCount || (m_objects[k].type != 0x5 && m_objects[k].type != 0x6))
                    return false;
            }
        }
        return true;
    }

    // Depth-first over every object with an explicit stack: refuses cycles, nesting past the
    // limit and trees that decode to too many values. Each object is finished once; what it
    // decodes to (its value count and container height) is kept for later references.
    bool checkGraph()
    {
        enum : std::uint8_t {
            Unseen,
            OnPath,
            Done,
        };
        const std::size_t n = m_objects.size();
        // What is found is kept in the objects; the path lives on the stack, as it is never
        // deeper than the limit plus the object that goes past it.
        const std::span<Object> seen = m_objects;
        struct Frame {
            std::size_t object;
            std::uint64_t next;
        };
        FrameStack<Frame, static_cast<std::size_t>(PropertyListLimits::maxDepth) + 2> stack;
        constexpr std::uint64_t kTooMany = PropertyListLimits::maxValues + 1;
        for (std::size_t root = 0; root < n; ++root) {
            if (seen[root].state != Unseen)
                continue;
            seen[root].state = OnPath;
            stack.push_back({root, 0});
            while (!stack.empty()) {
                Frame& f = stack.back();
                const Object& o = m_objects[f.object];
                const bool container = o.type == 0xA || o.type == 0xD;
                if (container && f.next < o.count) {
                    const std::uint64_t child = ref(o, f.next++);
                    if (child >= n || seen[child].state == OnPath)
                        return false;
                    if (seen[child].state == Unseen) {
                        if (stack.size() > static_cast<std::size_t>(PropertyListLimits::maxDepth))
                            return false;
                        seen[child].state = OnPath;
                        stack.push_back({static_cast<std::size_t>(child), 0});
                    }
                    continue;
                }
                // All children are done: fold them into this object.
                if (container) {
                    std::uint32_t h = 0;
                    std::uint64_t v = 1;
                    for (std::uint64_t i = 0; i < o.count; ++i) {
                        const auto child = static_cast<std::size_t>(ref(o, i));
                        h = std::max(h, seen[child].height);
                        v = std::min(kTooMany, v + seen[child].values);
                    }
                    seen[f.object].height = h + 1;
                    seen[f.object].values = v;
                    if (h + 1 > static_cast<std::uint32_t>(PropertyListLimits::maxDepth) || v >= kTooMany)
                        return false;
                }
                seen[f.object].state = Done;
                stack.pop_back();
            }
        }
        return true;
    }

    // The value of a checked object: nesting is within the limit, so the recursion is too.
    bool decode(std::size_t index, PropertyList& out) const
    {
        const Object& o = m_objects[index];
        switch (o.type) {
        case 0x0: out = PropertyList(o.marker == 0x09); return true;
        case 0x1: // 1, 2 and 4 bytes read as unsigned; 8 bytes are the bits of a signed integer
            out = PropertyList(static_cast<std::int64_t>(bigEndian(o.at, static_cast<unsigned>(o.count))));
            return true;
        case 0x2:
            if (o.count == 4)
                out = PropertyList(std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(o.at, 4))));
            else
                out = PropertyList(std::bit_cast<double>(bigEndian(o.at, 8)));
            return true;
        case 0x3: { // whole seconds, cut toward zero; checked to fit 32 bits
            const double since2001 = std::bit_cast<double>(bigEndian(o.at, 8));
            out = PropertyList(PropertyList::Date{static_cast<std::int32_t>(since2001) + kSecondsFrom1970To2001});
            return true;
        }
        case 0x4: {
            const unsigned char* p = m_data + o.at;
            out = PropertyList(PropertyList::Data(p, p + o.count));
            return true;
        }
        case 0x5:
        case 0x6: {
            std::string s;
            if (!text(o, s))
                return false;
            out = PropertyList(std::move(s));
            return true;
        }
        case 0xA: {
            PropertyList::Array items(static_cast<std::size_t>(o.count));
            for (std::uint64_t i = 0; i < o.count; ++i)
                if (!decode(static_cast<std::size_t>(ref(o, i)), items[static_cast<std::size_t>(i)]))
                    return false;
            out = PropertyList(std::move(items));
            return true;
        }
        default: { // 0xD: checkKeys saw that every key is a string
            PropertyList::Dictionary entries;
            const std::uint64_t n = o.count / 2;
            for (std::uint64_t i = 0; i < n; ++i) {
                std::string key;
                if (!text(m_objects[static_cast<std::size_t>(ref(o, i))], key))
                    return false;
                // A key stored twice keeps its last value. The writers store keys in order, so
                // the end is the place to look first.
                auto at = entries.end();
                if (entries.empty() || std::prev(at)->first < key)
                    at = entries.emplace_hint(at, std::move(key), PropertyList());
                else
                    at = entries.try_emplace(std::move(key)).first;
                if (!decode(static_cast<std::size_t>(ref(o, n + i)), at->second))
                    return false;
            }
            out = PropertyList(std::move(entries));
            return true;
        }
        }
    }

    // A checked string object as UTF-8.
    bool text(const Object& o, std::string& out) const
    {
        const auto* p = reinterpret_cast<const char*>(m_data + o.at);
        const auto count = static_cast<std::size_t>(o.count);
        if (o.type == 0x5) {
            out.assign(p, count);
            return true;
        }
        // The parsing library takes an empty UTF-16 string for a failure, so no file holding
        // one where it is reached has ever read. (An empty string is written as ASCII.)
        if (count == 0)
            return false;
        out.clear();
        out.reserve(3 * count); // a pair of units takes 4 bytes, any other unit at most 3
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t cp = static_cast<std::uint32_t>(bigEndian(o.at + 2 * i, 2));
            if (cp >= 0xD800 && cp <= 0xDBFF) // checked: a low surrogate follows
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(bigEndian(o.at + 2 * ++i, 2)) - 0xDC00);
            appendUtf8(out, cp);
        }
        return true;
    }

    const unsigned char* m_data;
    std::size_t m_size;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_top = 0;
    std::size_t m_objectsEnd = 0;
    static constexpr std::size_t kInlineObjects = 64;
    alignas(Object) unsigned char m_inlineObjects[kInlineObjects * sizeof(Object)];
    std::vector<Object> m_heapObjects;
    std::span<Object> m_objects;
};

} // namespace

std::optional<PropertyList> BinaryPropertyListReader::read(std::string_view bytes)
{
    if (bytes.size() > PropertyListLimits::maxBytes)
        return std::nullopt;
    std::optional<PropertyList> value(std::in_place);
    if (!Reader(bytes).run(*value))
        return std::nullopt;
    return value;
}

} // namespace platform
