/*
 * Decides whether a byte string is an XML property list of one narrow form, answering yes or no
 * and building no values. A size limit and a pass over the characters come first; then a
 * recursive-descent scanner walks the text once, from the prolog to the last byte. Its methods
 * share one cursor: each starts where the previous one stopped and moves past what it accepts. A
 * false result ends the whole scan, so the cursor is not put back after a failure. Scalar text
 * goes to form checks that must match it to its last character.
 */
#include "XMLPropertyListValidator.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

#include "PropertyListLimits.h"

namespace platform {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

bool XMLPropertyListValidator::isCleanText(std::string_view s, bool allowControls)
{
    // Printable ASCII and the three whitespace controls are most of any text: they are passed
    // through a table, a byte at a time, before the full checks below.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (unsigned c = 0x20; c < 0x7F; ++c)
            plain[c] = true;
        plain['\t'] = plain['\n'] = plain['\r'] = true;
        return plain;
    }();
    // Read as unsigned bytes, so that a byte from 0x80 up indexes the table and meets the masks
    // below as 128 to 255, not as a negative number.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        if (kPlain[c]) {
            ++p;
            continue;
        }
        if (c < 0x80) {
            if (c == 0)
                return false;
            if (!allowControls && ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F))
                return false;
            ++p;
            continue;
        }
        int extra = 0;
        std::uint32_t cp = 0, min = 0;
        // The lead byte gives the number of bytes to follow, its own payload bits and the smallest
        // code point that needs this length. A stray continuation byte such as 0x80 matches no
        // pattern and is refused.
        if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07, min = 0x10000;
        else return false;
        // The bytes left include the lead byte, so they must exceed the bytes to follow: a text
        // ending in E2 82 has two left and needs three, and is refused before p[2] is read.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80. ED A0 80 decodes to
        // 0xD800, a surrogate, and is refused too.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

namespace {

// from_chars skips no whitespace and takes no plus sign, and the end test refuses anything left
// over: "12 " and "+12" both fail. "-0x10" fails as well, since the decimal reading stops at the
// x.
bool isInteger(std::string_view t)
{
    std::int64_t v = 0;
    if (t.starts_with("0x")) {
        std::uint64_t u = 0;
        t.remove_prefix(2);
        // Read as unsigned, so no minus sign is taken after the prefix; the bound then refuses
        // 0x8000000000000000, one past the signed maximum.
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), u, 16);
        return !t.empty() && ec == std::errc{} && end == t.data() + t.size() &&
               u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    }
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
    return !t.empty() && ec == std::errc{} && end == t.data() + t.size();
}

bool isReal(std::string_view t)
{
    if (t.size() > 64)
        return false;
    std::string_view body = t;
    if (!body.empty() && (body[0] == '+' || body[0] == '-'))
        body.remove_prefix(1);
    // The whole text is compared with nan but the unsigned body with the infinities, so "-inf"
    // passes and "-nan" goes on to fail for want of digits.
    if (t == "nan" || body == "inf" || body == "infinity")
        return true;
    // Digits on both sides of the point add to one count, so "5." and ".5" pass while "." and an
    // empty text do not.
    std::size_t i = 0, digits = 0;
    while (i < body.size() && isDigit(body[i])) ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && isDigit(body[i])) ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
            ++i;
        // An exponent mark needs at least one digit after its optional sign: "1e+" is refused.
        const std::size_t start = i;
        while (i < body.size() && isDigit(body[i])) ++i;
        if (i == start)
            return false;
    }
    return i == body.size();
}

bool isDate(std::string_view t)
{
    // YYYY-MM-DDTHH:MM:SSZ
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
    if (t.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !isDigit(t[i]) : t[i] != shape[i])
            return false;
    // Does digit arithmetic without checks, so it may run only after the shape test has shown that
    // these positions hold digits.
    auto field = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = 0; i < n; ++i) v = v * 10 + (t[at + i] - '0');
        return v;
    };
    const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    // The day is held to 31 whatever the month, so 2023-02-31 passes.
    return year >= 1933 && year <= 2068 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 &&
           second <= 59;
}

bool isBase64(std::string_view t)
{
    // Padding counts toward the length as well: "QQ==" gives n = 4 and padding = 2 and passes,
    // "QQ=" fails on n = 3, and "Q===" on its three signs. Empty text passes with both at zero.
    std::size_t n = 0, padding = 0;
    for (char c : t) {
        if (isSpace(c))
            continue;
        if (c == '=') {
            ++padding, ++n;
            continue;
        }
        // Once padding has begun, only more padding or whitespace may follow.
        if (padding || !(isLetter(c) || isDigit(c) || c == '+' || c == '/'))
            return false;
        ++n;
    }
    return n % 4 == 0 && padding <= 2;
}

// Holds a view and no copy, so the bytes must outlive the scanner. One object serves one document,
// as the cursor and the value count are never reset.
class Scanner {
public:
    explicit Scanner(std::string_view s) : m_s(s) {}

    bool document()
    {
        skipSpace();
        if (at("<?xml")) {
            const auto end = m_s.find("?>", m_p);
            if (end == std::string_view::npos || m_s.substr(m_p + 1, end - m_p - 1).find('<') != std::string_view::npos)
                return false;
            m_p = end + 2;
        }
        if (!skipMisc())
            return false;
        if (at("<!DOCTYPE")) {
            const auto end = m_s.find('>', m_p);
            if (end == std::string_view::npos)
                return false;
            const auto body = m_s.substr(m_p + 1, end - m_p - 1);
            // A '[' would open an internal subset, where a document can declare entities of its
            // own.
            if (body.find_first_of("[<") != std::string_view::npos)
                return false;
            m_p = end + 1;
            if (!skipMisc())
                return false;
        }
        // Kept because looking for plist consumes the '<' and the name; a bare value needs the
        // cursor back at its '<' before element reads it.
        const std::size_t start = m_p;
        if (eat("<") && name() == "plist") {
            bool empty = false;
            if (!attributes() || !tagEnd(empty) || empty || !skipMisc() || !element(1) || !skipMisc() || !closeTag("plist"))
                return false;
        } else {
            m_p = start;
            if (!element(1))
                return false;
        }
        // Nothing but whitespace and comments may follow the value, so a second root element is
        // refused here.
        return skipMisc() && m_p == m_s.size();
    }

private:
    // The cursor never passes the end of the text, which substr would answer with an exception; at
    // the end itself it gives an empty view that matches no literal.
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
        // The search starts after the opening four characters, so the dashes of "<!-->" cannot
        // serve as its end as well.
        const auto end = m_s.find("-->", m_p + 4);
        if (end == std::string_view::npos)
            return false;
        const auto text = m_s.substr(m_p + 4, end - m_p - 4);
        if (text.find_first_of("<>") != std::string_view::npos || text.find("--") != std::string_view::npos)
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
    // Takes letters only and may return an empty view. A name with a digit, colon or dash stops
    // short, and the caller's next step fails on the character left over.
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
            // Without whitespace no further attribute can start, so the loop stops and leaves the
            // rest to tagEnd: in a="1"b="2" it then meets the b and refuses the tag.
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
            if (end == std::string_view::npos || m_s.substr(m_p, end - m_p).find_first_of("<&") != std::string_view::npos)
                return false;
            m_p = end + 1;
        }
    }
    // Takes no attributes, so an element whose name is followed directly by this call can have
    // none.
    bool tagEnd(bool& empty)
    {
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

    bool reference()
    {
        for (std::string_view named : {"&lt;", "&gt;", "&amp;", "&quot;", "&apos;"})
            if (eat(named))
                return true;
        if (!eat("&#"))
            return false;
        const bool hex = eat("x");
        std::uint32_t cp = 0;
        std::size_t digits = 0;
        while (m_p < m_s.size() && (hex ? isHex(m_s[m_p]) : isDigit(m_s[m_p]))) {
            // Eight digits keep the sum within 32 bits, at most 0xFFFFFFFF in hexadecimal, so it
            // cannot wrap round to an allowed value before the range test below.
            if (++digits > 8)
                return false;
            const char c = m_s[m_p++];
            // Setting bit 0x20 makes a letter lowercase: 'F' becomes 'f', which gives 15.
            const std::uint32_t d = isDigit(c) ? static_cast<std::uint32_t>(c - '0') : static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
            cp = cp * (hex ? 16 : 10) + d;
        }
        return digits > 0 && eat(";") && cp != 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    // Key and string content: text, references, comments and CDATA sections, up to the end tag.
    bool stringText()
    {
        while (m_p < m_s.size()) {
            const char c = m_s[m_p];
            if (c != '&' && c != '<') {
                ++m_p;
                continue;
            }
            if (c == '&') {
                if (!reference())
                    return false;
            } else if (at("<!--")) {
                if (!comment())
                    return false;
            } else if (at("<![CDATA[")) {
                // The section's content is skipped unread, so '<' and '&' may stand in it; it ends
                // at the first "]]>".
                const auto end = m_s.find("]]>", m_p + 9);
                if (end == std::string_view::npos)
                    return false;
                m_p = end + 3;
            } else {
                return true; // the end tag's '<'
            }
        }
        return false;
    }
    // Content of integers, reals, dates and data: plain characters only.
    bool plainText(std::string_view& text)
    {
        // The cursor stops on the '<', where closeTag must find the end tag; a comment or CDATA
        // section within a number therefore fails there.
        const auto end = m_s.find('<', m_p);
        if (end == std::string_view::npos)
            return false;
        text = m_s.substr(m_p, end - m_p);
        m_p = end;
        return text.find('&') == std::string_view::npos;
    }
    // Keys count too: a dict of three pairs with scalar values uses seven. The total runs over the
    // whole document, and reaching the limit exactly is allowed.
    bool countValue() { return ++m_values <= PropertyListLimits::maxValues; }

    bool key()
    {
        // No empty-element form: the library refuses <key/>.
        bool empty = false;
        if (!countValue() || !eat("<") || name() != "key" || !tagEnd(empty) || empty)
            return false;
        return stringText() && closeTag("key");
    }

    // Reads one value and recurses for what a container holds. The depth is this element's own
    // level, 1 for the outermost value, and bounds the recursion.
    bool element(int depth)
    {
        if (!countValue() || !eat("<"))
            return false;
        const std::string_view tag = name();
        bool empty = false;
        if (!tagEnd(empty))
            return false;
        if (tag == "dict" || tag == "array") {
            // Tested for containers only, and before the empty form: one at maxDepth may hold
            // scalars, but not even an <array/>.
            if (depth > PropertyListLimits::maxDepth)
                return false;
            if (empty)
                return true;
            for (;;) {
                if (!skipMisc())
                    return false;
                if (at("</"))
                    return closeTag(tag);
                if (tag == "dict") {
                    // Each round takes a whole pair, so a key followed by the end of its dict is
                    // refused.
                    if (!key() || !skipMisc() || at("</"))
                        return false;
                }
                if (!element(depth + 1))
                    return false;
            }
        }
        // Only <true/> and <false/> pass; <true></true> does not.
        if (tag == "true" || tag == "false")
            return empty;
        if (tag == "string")
            return empty || (stringText() && closeTag(tag));
        std::string_view text;
        if (tag == "data")
            return empty || (plainText(text) && isBase64(text) && closeTag(tag));
        // Integers, reals and dates have no empty form. Unknown element names come this far too
        // and are refused by the last return.
        if (empty || !plainText(text))
            return false;
        if (tag == "integer")
            return isInteger(text) && closeTag(tag);
        if (tag == "real")
            return isReal(text) && closeTag(tag);
        if (tag == "date")
            return isDate(text) && closeTag(tag);
        return false;
    }

    std::string_view m_s;
    std::size_t m_p = 0;
    std::size_t m_values = 0;
};

} // namespace

bool XMLPropertyListValidator::isSafe(std::string_view bytes)
{
    // The size is compared first, so that an oversized input costs no scan. Empty input passes
    // both tests and fails in the scanner, which finds no element.
    if (bytes.size() > PropertyListLimits::maxBytes || !isCleanText(bytes))
        return false;
    return Scanner(bytes).document();
}

} // namespace platform
