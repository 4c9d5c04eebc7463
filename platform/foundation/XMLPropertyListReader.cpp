/*
 * Decodes an XML property list in one forward pass by recursive descent. The cursor starts at the
 * prolog, steps over the declaration, comments and document type, then reads one root element,
 * with or without a plist wrapper, and must end exactly at the end of the input. Containers call
 * back into the element reader for their children, while numbers, dates and data are cut out as
 * text and converted by XMLPropertyListScalars. A false from any step is passed straight up and
 * ends the whole read, so the cursor need not be restored after a failure.
 */
#include "XMLPropertyListReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "PropertyListLimits.h"
#include "Utf8.h"
#include "XMLPropertyListScalars.h"

namespace platform {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Printable ASCII and the three whitespace controls, the bytes of almost any text: passed
// through a table a byte at a time before the full checks. `stops` are left out of it.
constexpr std::array<bool, 256> plainBytes(std::string_view stops)
{
    std::array<bool, 256> plain{};
    for (unsigned c = 0x20; c < 0x7F; ++c)
        plain[c] = true;
    plain['\t'] = plain['\n'] = plain['\r'] = true;
    for (char c : stops)
        plain[static_cast<unsigned char>(c)] = false;
    return plain;
}
constexpr auto kPlain = plainBytes("");
// What string text may hold before a reference or markup.
constexpr auto kPlainText = plainBytes("&<");

// The length of the well-formed UTF-8 sequence of two to four bytes at p, or 0.
std::size_t sequenceAt(const unsigned char* p, const unsigned char* end)
{
    // The lead byte gives the number of continuation bytes, its own payload bits and the smallest
    // code point that needs this length. For E2 82 AC: two extra bytes, cp starts at 2, becomes
    // 130, then 8364, which is U+20AC.
    const unsigned c = *p;
    std::size_t extra = 0;
    std::uint32_t cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07, min = 0x10000;
    else return 0;
    // The distance to the end counts the lead byte too, so it must exceed the number of extra
    // bytes before they are read.
    if (static_cast<std::size_t>(end - p) <= extra)
        return 0;
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms as well as surrogates and values past the Unicode range: C0 80
    // decodes to 0, below its minimum of 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

} // namespace

// Takes plain bytes one at a time through the table and sends only the rest to the slower checks.
// NUL and malformed UTF-8 are refused even when allowControls is set; that flag admits just the
// other control characters and 0x7F.
bool XMLPropertyListReader::isCleanText(std::string_view s, bool allowControls)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        if (kPlain[c]) {
            ++p;
            continue;
        }
        if (c < 0x80) {
            if (c == 0 || (!allowControls && (c < 0x20 || c == 0x7F)))
                return false;
            ++p;
            continue;
        }
        const std::size_t n = sequenceAt(p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

namespace {

bool quotesPair(std::string_view text) { return std::count(text.begin(), text.end(), '"') % 2 == 0; }

class Reader {
public:
    explicit Reader(std::string_view s) : m_s(s) {}

    bool document(PropertyList& out)
    {
        skipSpace();
        if (at("<?xml")) {
            const auto end = m_s.find("?>", m_p);
            if (end == std::string_view::npos)
                return false;
            // The text between '<' and "?>". Another '<' in it means the terminator found belongs
            // to something later.
            const auto body = m_s.substr(m_p + 1, end - m_p - 1);
            if (body.find('<') != std::string_view::npos || !quotesPair(body) || !XMLPropertyListReader::isCleanText(body))
                return false;
            m_p = end + 2;
        }
        if (!skipMisc())
            return false;
        if (at("<!DOCTYPE")) {
            // The first '>' is taken as the end even if it stands inside a quoted string. In that
            // case the body holds an odd number of double quotes and is refused below.
            const auto end = m_s.find('>', m_p);
            if (end == std::string_view::npos)
                return false;
            const auto body = m_s.substr(m_p + 1, end - m_p - 1);
            // Refusing '[' rules out an internal subset, and with it entity declarations in the
            // document.
            if (body.find_first_of("[<") != std::string_view::npos || !quotesPair(body) || !XMLPropertyListReader::isCleanText(body))
                return false;
            m_p = end + 1;
            if (!skipMisc())
                return false;
        }
        // Remembered so that a root without the plist wrapper can be read again from its '<',
        // which the test below has already consumed.
        const std::size_t start = m_p;
        if (eat("<") && name() == "plist") {
            bool empty = false;
            // The wrapper must hold exactly one element: an empty one is refused, and a second
            // element fails where the closing tag is expected.
            if (!attributes() || !tagEnd(empty) || empty || !skipMisc() || !element(1, out) || !skipMisc() || !closeTag("plist"))
                return false;
        } else {
            m_p = start;
            if (!element(1, out))
                return false;
        }
        // Only whitespace and comments may follow the root; other trailing bytes refuse the whole
        // document.
        return skipMisc() && m_p == m_s.size();
    }

private:
    bool at(std::string_view lit) const { return m_s.substr(m_p, lit.size()) == lit; }
    bool eat(std::string_view lit)
    {
        if (!at(lit))
            return false;
        m_p += lit.size();
        return true;
    }
    void skipSpace()
    {
        while (m_p < m_s.size() && isSpace(m_s[m_p])) ++m_p;
    }
    // A comment, at "<!--". Its text may hold no '<', '>' or "--": wherever a parser took it
    // to end, no markup could hide inside it.
    bool comment()
    {
        // The search starts after the four characters of the opener, so its own dashes cannot
        // serve as part of the terminator.
        const auto end = m_s.find("-->", m_p + 4);
        if (end == std::string_view::npos)
            return false;
        const auto text = m_s.substr(m_p + 4, end - m_p - 4);
        if (text.find_first_of("<>") != std::string_view::npos || text.find("--") != std::string_view::npos ||
            !XMLPropertyListReader::isCleanText(text))
            return false;
        m_p = end + 3;
        return true;
    }
    // Whitespace and comments.
    bool skipMisc()
    {
        for (;;) {
            skipSpace();
            if (!at("<!--"))
                return true;
            if (!comment())
                return false;
        }
    }
    // Takes letters only and may return an empty view. In a tag such as "dict2" it stops before
    // the digit, and the caller's tagEnd then fails.
    std::string_view name()
    {
        const std::size_t start = m_p;
        while (m_p < m_s.size() && isLetter(m_s[m_p])) ++m_p;
        return m_s.substr(start, m_p - start);
    }
    // name="value" pairs, each after whitespace.
    bool attributes()
    {
        for (;;) {
            const std::size_t before = m_p;
            skipSpace();
            // Without whitespace no attribute can follow, so the loop stops here and leaves tagEnd
            // to judge the next character.
            if (m_p == before || at(">") || at("/>"))
                return true;
            if (name().empty())
                return false;
            skipSpace();
            if (!eat("="))
                return false;
            skipSpace();
            if (m_p >= m_s.size() || (m_s[m_p] != '"' && m_s[m_p] != '\''))
                return false;
            const char quote = m_s[m_p++];
            const auto end = m_s.find(quote, m_p);
            if (end == std::string_view::npos)
                return false;
            const auto value = m_s.substr(m_p, end - m_p);
            // Inside single quotes a double quote and '>' are refused as well.
            if (value.find_first_of(quote == '"' ? std::string_view("<&") : std::string_view("<&\">")) != std::string_view::npos ||
                !XMLPropertyListReader::isCleanText(value))
                return false;
            m_p = end + 1;
        }
    }
    bool tagEnd(bool& empty)
    {
        // Sets `empty` for the self-closing form; the caller must then expect neither content nor
        // an end tag.
        skipSpace();
        empty = eat("/>");
        return empty || eat(">");
    }
    bool closeTag(std::string_view expected)
    {
        if (!eat("</") || name() != expected)
            return false;
        skipSpace();
        return eat(">");
    }

    // A reference at '&', its character added to `out`.
    bool reference(std::string& out)
    {
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& [named, c] : kNamed)
            if (eat(named)) {
                out += c;
                return true;
            }
        // Any other named entity ends here, since only the five above are known.
        if (!eat("&#"))
            return false;
        const bool hex = eat("x");
        std::uint32_t cp = 0;
        std::size_t digits = 0;
        // The library reads no reference longer than "#x" and 6 digits or "#" and 7.
        const std::size_t maxDigits = hex ? 6 : 7;
        while (m_p < m_s.size() && (hex ? isHex(m_s[m_p]) : isDigit(m_s[m_p]))) {
            // The cap also keeps cp within 32 bits: six hex digits reach 0xFFFFFF and seven
            // decimal ones 9999999. Leading zeros count as digits.
            if (++digits > maxDigits)
                return false;
            const char c = m_s[m_p++];
            // Setting bit 0x20 lowers the letter, so 'B' and 'b' both give 11.
            const std::uint32_t d = isDigit(c) ? static_cast<std::uint32_t>(c - '0') : static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
            cp = cp * (hex ? 16 : 10) + d;
        }
        if (digits == 0 || !eat(";") || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        appendUtf8(out, cp);
        return true;
    }
    // Key and string content: text, references, comments and CDATA sections, up to the end tag.
    bool stringText(std::string& out)
    {
        const auto* data = reinterpret_cast<const unsigned char*>(m_s.data());
        const auto* end = data + m_s.size();
        for (;;) {
            // Text up to the next reference or markup, checked as it is passed over.
            const auto* p = data + m_p;
            while (p < end) {
                if (kPlainText[*p]) {
                    ++p;
                    continue;
                }
                // Bytes that are not plain text fall into two groups: ASCII ones stop the run, and
                // those from 0x80 up must start a valid sequence.
                if (*p == '&' || *p == '<' || *p < 0x80)
                    break;
                const std::size_t n = sequenceAt(p, end);
                if (n == 0)
                    return false;
                p += n;
            }
            if (p == end || (*p != '&' && *p != '<'))
                return false; // the end of the input, or a control character
            // The run is copied in one append, and the cursor moves up to the '&' or '<' that
            // ended it.
            const auto start = m_p;
            m_p = static_cast<std::size_t>(p - data);
            out.append(m_s.data() + start, m_p - start);
            if (*p == '&') {
                if (!reference(out))
                    return false;
            } else if (at("<!--")) {
                if (!comment())
                    return false;
            } else if (at("<![CDATA[")) {
                const auto close = m_s.find("]]>", m_p + 9);
                if (close == std::string_view::npos)
                    return false;
                // Copied as it stands, without decoding references: "&amp;" inside a CDATA section
                // stays five characters.
                const auto text = m_s.substr(m_p + 9, close - m_p - 9);
                if (!XMLPropertyListReader::isCleanText(text))
                    return false;
                out.append(text);
                m_p = close + 3;
            } else {
                // The '<' is not consumed. The caller's closeTag checks what it opens, so a nested
                // element inside a string is refused there.
                return true; // the end tag's '<'
            }
        }
    }
    // Content of integers, reals, dates and data: plain characters only, which each one's own
    // check limits to ASCII.
    bool plainText(std::string_view& text)
    {
        // Stops at the first '<' and leaves it for closeTag, so a comment or CDATA section inside
        // a number or date is refused.
        const auto end = m_s.find('<', m_p);
        if (end == std::string_view::npos)
            return false;
        text = m_s.substr(m_p, end - m_p);
        m_p = end;
        return text.find('&') == std::string_view::npos;
    }
    // Keys count as well as values: a dictionary with one string entry costs three. Exactly
    // maxValues is still accepted.
    bool countValue() { return ++m_values <= PropertyListLimits::maxValues; }

    bool key(std::string& out)
    {
        // No empty-element form: the library refuses <key/>.
        bool empty = false;
        if (!countValue() || !eat("<") || name() != "key" || !tagEnd(empty) || empty)
            return false;
        return stringText(out) && closeTag("key");
    }

    // Reads one value, choosing the branch by tag name. `depth` is the level this value has if it
    // is a container; scalars do not check it, so they may sit one level below the deepest
    // container.
    bool element(int depth, PropertyList& out)
    {
        if (!countValue() || !eat("<"))
            return false;
        const std::string_view tag = name();
        bool empty = false;
        if (!tagEnd(empty))
            return false;
        if (tag == "dict")
            return dictionary(depth, empty, out);
        if (tag == "array")
            return array(depth, empty, out);
        if (tag == "true" || tag == "false") {
            out = PropertyList(tag == "true");
            // Booleans exist only in the self-closing form; "<true></true>" is refused.
            return empty;
        }
        if (tag == "string") {
            std::string s;
            // Both "<string/>" and "<string></string>" give an empty string.
            if (!empty && !(stringText(s) && closeTag(tag)))
                return false;
            out = PropertyList(std::move(s));
            return true;
        }
        std::string_view text;
        if (tag == "data") {
            if (empty) {
                out = PropertyList(PropertyList::Data{});
                return true;
            }
            if (!plainText(text))
                return false;
            auto bytes = XMLPropertyListScalars::data(text);
            if (!bytes || !closeTag(tag))
                return false;
            out = PropertyList(std::move(*bytes));
            return true;
        }
        // The types that remain need content, so "<integer/>" fails here, as does an unknown
        // self-closing tag.
        if (empty || !plainText(text))
            return false;
        if (tag == "integer") {
            const auto v = XMLPropertyListScalars::integer(text);
            if (!v)
                return false;
            out = PropertyList(*v);
        } else if (tag == "real") {
            const auto v = XMLPropertyListScalars::real(text);
            if (!v)
                return false;
            out = PropertyList(*v);
        } else if (tag == "date") {
            const auto seconds = XMLPropertyListScalars::date(text);
            if (!seconds)
                return false;
            out = PropertyList(PropertyList::Date{*seconds});
        } else {
            return false;
        }
        // Shared by the integer, real and date branches, whose cursor still stands at the '<'
        // after their text.
        return closeTag(tag);
    }

    bool dictionary(int depth, bool empty, PropertyList& out)
    {
        // Tested before any child is read, which bounds the recursion: with the root at level 1, a
        // container at level 64 is read and one at 65 refused.
        if (depth > PropertyListLimits::maxDepth)
            return false;
        PropertyList::Dictionary entries;
        if (!empty) {
            for (;;) {
                if (!skipMisc())
                    return false;
                if (at("</")) {
                    if (!closeTag("dict"))
                        return false;
                    break;
                }
                std::string keyText;
                // A key directly followed by an end tag has no value and refuses the list.
                if (!key(keyText) || !skipMisc() || at("</"))
                    return false;
                // A key stored twice keeps its last value. The writers store keys in order, so
                // the end is the place to look first.
                auto slot = entries.end();
                // With "a" and "b" stored, "c" is appended at the end without a search. A second
                // "b" is not greater than the last key, so try_emplace finds the existing slot and
                // the new value overwrites it.
                if (entries.empty() || std::prev(slot)->first < keyText)
                    slot = entries.emplace_hint(slot, std::move(keyText), PropertyList());
                else
                    slot = entries.try_emplace(std::move(keyText)).first;
                // The value is decoded straight into its slot. Nested containers build their own
                // entries, so this map does not change meanwhile.
                if (!element(depth + 1, slot->second))
                    return false;
            }
        }
        out = PropertyList(std::move(entries));
        return true;
    }

    bool array(int depth, bool empty, PropertyList& out)
    {
        if (depth > PropertyListLimits::maxDepth)
            return false;
        PropertyList::Array items;
        if (!empty) {
            for (;;) {
                if (!skipMisc())
                    return false;
                if (at("</")) {
                    if (!closeTag("array"))
                        return false;
                    break;
                }
                // The reference to the new item stays valid through the call, because nested
                // arrays grow their own vectors and not this one.
                if (!element(depth + 1, items.emplace_back()))
                    return false;
            }
        }
        out = PropertyList(std::move(items));
        return true;
    }

    // A view of the caller's bytes, which must outlive the reader.
    std::string_view m_s;
    std::size_t m_p = 0;
    // Runs over the whole document and is not reset per container.
    std::size_t m_values = 0;
};

} // namespace

std::optional<PropertyList> XMLPropertyListReader::read(std::string_view bytes)
{
    // Checked before any scanning; input of exactly maxBytes is accepted.
    if (bytes.size() > PropertyListLimits::maxBytes)
        return std::nullopt;
    std::optional<PropertyList> value(std::in_place);
    // The root may already be filled when a later check fails, for instance on trailing bytes, so
    // the partial value is dropped and not returned.
    if (!Reader(bytes).document(*value))
        return std::nullopt;
    return value;
}

} // namespace platform
