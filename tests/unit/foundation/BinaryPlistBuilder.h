/*
 * Assembles a header, the objects, their offset table and the trailer, in that order, into one
 * byte string. An object's position in the list is the number by which others refer to it, so it
 * may name objects that are added later. The helpers encode references at once with the current
 * width, while build() reads the widths, top and overrides at the end. Nothing is checked, which
 * lets a caller produce inconsistent files.
 */
#pragma once
// Hand-made binary property lists, for shapes that no writer produces: each object is given
// as its raw bytes, references are one byte wide unless set otherwise, and every trailer
// field can be overridden after the fact.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct BinaryPlistBuilder {
    std::vector<std::string> objects;
    // Set this before calling array() or dict(). A later change reaches only the trailer and
    // leaves the encoded references at their old width.
    unsigned refSize = 1;
    unsigned offsetSize = 1;
    std::uint64_t top = 0;
    std::optional<std::uint64_t> objectCount; // overrides
    std::optional<std::uint64_t> tableOffset;

    std::size_t add(std::string bytes)
    {
        objects.push_back(std::move(bytes));
        return objects.size() - 1;
    }

    static std::string bigEndian(std::uint64_t v, unsigned width)
    {
        std::string s(width, '\0');
        // Fills from the last byte backwards: 258 in two bytes gives 01 02. Bytes beyond the
        // eighth stay zero, since shifting a 64-bit value by 64 or more is undefined.
        for (unsigned i = 0; i < width; ++i)
            s[width - 1 - i] = i < 8 ? static_cast<char>((v >> (8 * i)) & 0xFF) : '\0';
        return s;
    }
    static std::string marker(unsigned type, std::uint64_t count)
    {
        // Counts up to 14 fit the low four bits, so an array of 3 starts with A3. From 15 on those
        // bits are all set and an eight-byte integer object carries the count.
        if (count < 15)
            return std::string(1, static_cast<char>((type << 4) | count));
        return std::string(1, static_cast<char>((type << 4) | 0xF)) + "\x13" + bigEndian(count, 8);
    }
    std::string refs(const std::vector<std::uint64_t>& list) const
    {
        std::string s;
        for (auto r : list) s += bigEndian(r, refSize);
        return s;
    }
    std::string array(const std::vector<std::uint64_t>& items) const { return marker(0xA, items.size()) + refs(items); }
    std::string dict(const std::vector<std::uint64_t>& keys, const std::vector<std::uint64_t>& values) const
    {
        return marker(0xD, keys.size()) + refs(keys) + refs(values);
    }
    static std::string ascii(const std::string& s) { return marker(0x5, s.size()) + s; }
    static std::string integer(std::uint8_t v) { return std::string("\x10") + static_cast<char>(v); }
    static std::string boolean(bool b) { return b ? "\x09" : "\x08"; }

    std::string build() const
    {
        std::string out = "bplist00";
        std::vector<std::uint64_t> offsets;
        for (const auto& o : objects) {
            offsets.push_back(out.size());
            out += o;
        }
        const std::uint64_t table = out.size();
        for (auto off : offsets) out += bigEndian(off, offsetSize);
        out += std::string(6, '\0');
        out += static_cast<char>(offsetSize);
        out += static_cast<char>(refSize);
        out += bigEndian(objectCount.value_or(objects.size()), 8);
        out += bigEndian(top, 8);
        out += bigEndian(tableOffset.value_or(table), 8);
        return out;
    }
};
