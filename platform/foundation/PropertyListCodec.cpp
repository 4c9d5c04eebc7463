/*
 * Turns property-list bytes into values and values into bytes, in binary or XML. Plain reading
 * goes to one of two readers chosen by the first bytes. Writing builds a libplist tree from the
 * value and has the library encode it. A second reading path lets libplist parse the bytes, but
 * only after the plain readers have accepted them, and converts its tree back into a value. Both
 * conversions recurse with a depth that starts at 1, and a failure anywhere in the tree gives up
 * the whole result.
 */
#include "PropertyListCodec.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include <plist/plist.h>

#include "BinaryPropertyListReader.h"
#include "PropertyListLimits.h"
#include "XMLPropertyListReader.h"

namespace platform {

namespace {

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr std::int64_t kSecondsFrom1970To2001 = 978307200;

// plist_free releases a node with all its children, so only a tree's root, or a child not yet
// attached, may have an owner of this type.
struct NodeFree {
    void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

// For what the library hands over as plain allocated memory: the iterators and the copies of
// dictionary keys.
struct MemoryFree {
    void operator()(void* p) const { std::free(p); }
};

// Copies a borrowed node and everything below it into a value; the caller still owns the node.
// Null means a node of an unsupported type or containers nested too deep.
std::optional<PropertyList> fromNode(plist_t node, int depth)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return PropertyList(b != 0);
    }
    case PLIST_UINT: {
        // The library keeps integers as 64 unsigned bits; the validators let through only
        // values within the signed range, whose bits these are.
        std::uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return PropertyList(static_cast<std::int64_t>(v));
    }
    case PLIST_REAL: {
        double r = 0;
        plist_get_real_val(node, &r);
        return PropertyList(r);
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        // The pointer is into the node's own storage, so the text is copied, by length rather than
        // up to a NUL.
        return PropertyList(s ? std::string(s, static_cast<std::size_t>(length)) : std::string());
    }
    case PLIST_DATE: {
        // Seconds arrive cut toward zero, the microseconds apart (and without a reliable sign).
        std::int32_t seconds = 0, micro = 0;
        plist_get_date_val(node, &seconds, &micro);
        // The sum is made in 64 bits: 0 seconds from the library becomes 978307200.
        return PropertyList(PropertyList::Date{seconds + kSecondsFrom1970To2001});
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const auto* p = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
        return PropertyList(p ? PropertyList::Data(p, p + length) : PropertyList::Data());
    }
    case PLIST_ARRAY: {
        // Only containers are checked, since scalars cannot nest further. A list at exactly
        // maxDepth is accepted, one level more is refused.
        if (depth > PropertyListLimits::maxDepth)
            return std::nullopt;
        PropertyList::Array items;
        items.reserve(plist_array_get_size(node));
        // Walked with an iterator: indexing an array the binary parser built is linear per
        // item, which makes a long array quadratic.
        plist_array_iter rawIter = nullptr;
        plist_array_new_iter(node, &rawIter);
        std::unique_ptr<void, MemoryFree> iter(rawIter);
        for (;;) {
            plist_t child = nullptr;
            // The library leaves the child null once the items run out, which is what ends the
            // loop.
            plist_array_next_item(node, iter.get(), &child);
            if (!child)
                break;
            auto item = fromNode(child, depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return PropertyList(std::move(items));
    }
    case PLIST_DICT: {
        if (depth > PropertyListLimits::maxDepth)
            return std::nullopt;
        PropertyList::Dictionary entries;
        plist_dict_iter rawIter = nullptr;
        plist_dict_new_iter(node, &rawIter);
        std::unique_ptr<void, MemoryFree> iter(rawIter);
        for (;;) {
            char* rawKey = nullptr;
            plist_t child = nullptr;
            plist_dict_next_item(node, iter.get(), &rawKey, &child);
            // Each key is a fresh copy from the library, so it is owned at once and freed on every
            // way out of this pass.
            std::unique_ptr<char, MemoryFree> key(rawKey);
            if (!child)
                break;
            auto item = fromNode(child, depth + 1);
            if (!item || !key)
                return std::nullopt;
            // A key stored twice keeps its last value. The writers store keys in order, so the
            // end is the place to look first.
            const std::string_view name(key.get());
            // If the last key sorts strictly before this one, the key is new and goes in at the
            // end without a search. Otherwise it may be a duplicate, and the later value replaces
            // the earlier.
            if (entries.empty() || std::prev(entries.end())->first < name)
                entries.emplace_hint(entries.end(), std::piecewise_construct, std::forward_as_tuple(name),
                                     std::forward_as_tuple(std::move(*item)));
            else
                entries.insert_or_assign(std::string(name), std::move(*item));
        }
        return PropertyList(std::move(entries));
    }
    default: // UIDs and keys never stand as values in the lists this system reads
        return std::nullopt;
    }
}

// Builds the library's tree for one write. The count of values runs over the whole tree, so each
// write needs a new builder.
class NodeBuilder {
public:
    explicit NodeBuilder(PropertyListCodec::Format format) : m_format(format) {}

    Node build(const PropertyList& value, int depth)
    {
        // Every value passes through here, nested ones too, so this one test bounds the size of
        // the whole tree.
        if (++m_values > PropertyListLimits::maxValues)
            return nullptr;
        // The held type picks the node overload; the depth matters only to arrays and
        // dictionaries.
        return value.visit([&](const auto& v) { return node(v, depth); });
    }

private:
    Node node(bool b, int) { return Node(plist_new_bool(b ? 1 : 0)); }
    Node node(std::int64_t i, int) { return Node(plist_new_uint(static_cast<std::uint64_t>(i))); }
    Node node(double r, int) { return Node(plist_new_real(r)); }
    Node node(const std::string& s, int) { return writable(s) ? Node(plist_new_string(s.c_str())) : nullptr; }
    Node node(const PropertyList::Date& d, int)
    {
        const std::int64_t since2001 = d.secondsSince1970 - kSecondsFrom1970To2001;
        // The library takes the offset as 32 bits, so a date further from 2001 is refused rather
        // than wrapped.
        if (since2001 < std::numeric_limits<std::int32_t>::min() || since2001 > std::numeric_limits<std::int32_t>::max())
            return nullptr;
        return Node(plist_new_date(static_cast<std::int32_t>(since2001), 0));
    }
    Node node(const PropertyList::Data& d, int) { return Node(plist_new_data(reinterpret_cast<const char*>(d.data()), d.size())); }
    Node node(const PropertyList::Array& items, int depth)
    {
        if (depth > PropertyListLimits::maxDepth)
            return nullptr;
        // Owned from the start, so a child that fails frees the part already built.
        Node array(plist_new_array());
        for (const PropertyList& item : items) {
            Node child = build(item, depth + 1);
            if (!child)
                return nullptr;
            // The array takes ownership of the child, hence release; keeping it here as well would
            // free it twice.
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    Node node(const PropertyList::Dictionary& entries, int depth)
    {
        if (depth > PropertyListLimits::maxDepth)
            return nullptr;
        Node dict(plist_new_dict());
        for (const auto& [key, item] : entries) {
            // A dictionary with two integer entries thus counts five: itself, two keys and two
            // values.
            ++m_values; // the key is a value of its own once encoded
            Node child = writable(key) ? build(item, depth + 1) : nullptr;
            if (!child)
                return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), child.release());
        }
        return dict;
    }

    // Text the reader will take back: UTF-8 without NUL, and in XML without control characters.
    bool writable(const std::string& s) const
    {
        return XMLPropertyListReader::isCleanText(s, m_format == PropertyListCodec::Format::Binary);
    }

    PropertyListCodec::Format m_format;
    std::size_t m_values = 0;
};

} // namespace

PropertyListCodec::Format PropertyListCodec::formatOf(std::string_view bytes)
{
    // Anything without the binary signature, empty input included, is left to the XML reader to
    // accept or refuse.
    return bytes.starts_with("bplist") ? Format::Binary : Format::XML;
}

namespace {
Error malformed() { return fail("not a property list", EILSEQ); }
Error unstorable() { return fail("the value cannot be stored in a property list", EINVAL); }

// The library's tree of bytes a reader has taken, as a value.
Result<PropertyList> fromLibrary(std::string_view bytes, PropertyListCodec::Format format)
{
    plist_t raw = nullptr;
    const auto length = static_cast<std::uint32_t>(bytes.size()); // bounded by the readers
    if (format == PropertyListCodec::Format::Binary)
        plist_from_bin(bytes.data(), length, &raw);
    else
        plist_from_xml(bytes.data(), length, &raw);
    // The parsers' return codes are not used: a tree left null is what marks a failure.
    Node root(raw);
    if (!root)
        return malformed();
    auto value = fromNode(root.get(), 1);
    if (!value)
        return malformed();
    return std::move(*value);
}
} // namespace

Result<PropertyList> PropertyListCodec::read(std::string_view bytes)
{
    // Whatever a reader's reason for refusing, the caller gets the same EILSEQ error.
    auto value = formatOf(bytes) == Format::Binary ? BinaryPropertyListReader::read(bytes) : XMLPropertyListReader::read(bytes);
    if (!value)
        return malformed();
    return std::move(*value);
}

// Parses the bytes twice: the value of the first pass is dropped, and the one returned comes from
// the library's tree.
Result<PropertyList> PropertyListCodec::readThroughLibrary(std::string_view bytes)
{
    // The library is given only what the readers take: on anything else it may crash, hang or
    // exhaust the stack.
    if (!read(bytes))
        return malformed();
    return fromLibrary(bytes, formatOf(bytes));
}

Result<std::string> PropertyListCodec::write(const PropertyList& value, Format format)
{
    // A null root covers every refusal by the builder: too deep, too many values, unwritable text
    // or a date out of range.
    Node root = NodeBuilder(format).build(value, 1);
    if (!root)
        return unstorable();
    char* raw = nullptr;
    std::uint32_t length = 0;
    if (format == Format::Binary)
        plist_to_bin(root.get(), &raw, &length);
    else
        plist_to_xml(root.get(), &raw, &length);
    if (!raw)
        return unstorable();
    // The result starts as the error and is replaced only if the size is within the limit, so both
    // outcomes pass through the release of the library's buffer below.
    Result<std::string> out = unstorable();
    if (length <= PropertyListLimits::maxBytes)
        out = std::string(raw, length);
    if (format == Format::Binary)
        plist_to_bin_free(raw);
    else
        plist_to_xml_free(raw);
    return out;
}

} // namespace platform
