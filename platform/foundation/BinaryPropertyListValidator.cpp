#include "BinaryPropertyListValidator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "PropertyListLimits.h"

namespace platform {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

// What the graph walk needs of one object, and what it has found out about it.
struct Object {
    std::size_t refs = 0;     // offset of its first reference
    std::uint64_t count = 0;  // references it holds (a dictionary: keys then values)
    std::uint64_t values = 1; // values it decodes to, itself included
    std::uint32_t height = 0; // containers on its longest path down
    std::uint8_t type = 0;    // high nibble of its marker
    std::uint8_t state = 0;   // of the walk: unseen, on the path, done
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

class Checker {
public:
    explicit Checker(std::string_view bytes)
        : m_data(reinterpret_cast<const unsigned char*>(bytes.data())), m_size(bytes.size())
    {
    }

    bool run() { return readTrailer() && readObjects() && checkKeys() && checkGraph(); }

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
        object.type = static_cast<std::uint8_t>(marker >> 4);
        std::uint64_t length = 0;
        switch (object.type) {
        case 0x0: // only false and true: null and fill have no value in this system
            return marker == 0x08 || marker == 0x09;
        case 0x1: // integers of 1, 2, 4 or 8 bytes
            return nibble <= 3 && fits(at, 1u << nibble, 1);
        case 0x2: // reals of 4 or 8 bytes
            return (nibble == 2 || nibble == 3) && fits(at, 1u << nibble, 1);
        case 0x3: { // a date: seconds since 2001 as a double, which the library keeps in 32 bits
            if (marker != 0x33 || !fits(at, 8, 1))
                return false;
            const double seconds = std::bit_cast<double>(bigEndian(at, 8));
            return std::isfinite(seconds) && seconds >= std::numeric_limits<std::int32_t>::min() &&
                   seconds <= std::numeric_limits<std::int32_t>::max();
        }
        case 0x4: // data
            return readLength(nibble, at, length) && fits(at, length, 1);
        case 0x5: // ASCII string
            return readLength(nibble, at, length) && fits(at, length, 1) && asciiClean(at, length);
        case 0x6: // UTF-16 string, big-endian code units
            return readLength(nibble, at, length) && fits(at, length, 2) && utf16Clean(at, length);
        case 0xA: // array
        case 0xD: // dictionary: keys, then values
            if (!readLength(nibble, at, length))
                return false;
            object.refs = at;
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

    std::uint64_t ref(const Object& o, std::uint64_t i) const { return bigEndian(static_cast<std::size_t>(o.refs + i * m_refSize), m_refSize); }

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
        enum : std::uint8_t { Unseen, OnPath, Done };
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

bool BinaryPropertyListValidator::isSafe(std::string_view bytes)
{
    if (bytes.size() > PropertyListLimits::maxBytes)
        return false;
    return Checker(bytes).run();
}

} // namespace platform
