/*
 * Checks how colour text is read, through a table of accepted and refused spellings, then through
 * the fallback and through string objects. The tests share expectColour(), which compares a parsed
 * colour with byte-sized channels and an alpha.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <colorpicker/LCPParseColorString.h>

namespace {

// Channels are written as 0 to 255, as in the hex text, while alpha is already a fraction from 0
// to 1.
struct Expected {
    int r, g, b;
    double a;
};

// A fallback that no case reads as, so a fallback answer is unmistakable.
constexpr std::string_view kFallback = "#123456";
// Has to spell the same colour as kFallback, since refused cases are compared with it: 0x12, 0x34
// and 0x56 are 18, 52 and 86 out of 255.
constexpr Expected kFallbackColour{0x12, 0x34, 0x56, 1};

// The null assertion leaves only this helper, so a missing colour fails its own case and the
// caller carries on with the next.
void expectColour(const UIColor* c, Expected e)
{
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(c->red, e.r / 255.0);
    EXPECT_DOUBLE_EQ(c->green, e.g / 255.0);
    EXPECT_DOUBLE_EQ(c->blue, e.b / 255.0);
    EXPECT_DOUBLE_EQ(c->alpha, e.a);
}

TEST(ColourString, ReadsSixHexDigitsWithAnOptionalAlphaAndFallsBackOnEverythingElse)
{
    using namespace std::string_literals;
    // Signs, blanks, "0x", exponents, "nan" and "inf" are listed because the C library's number
    // readers accept them and this format does not. The s suffix keeps embedded NULs in the text.
    // In the second NUL case the literal is split so that the zeros after \0 are not taken into
    // the octal escape; the result has seven characters, as a valid colour does.
    const struct {
        std::string text;
        std::optional<Expected> reads; // nothing: the fallback
    } cases[] = {
        {"#ff0000", Expected{255, 0, 0, 1}},
        {"#00FF7f", Expected{0, 255, 127, 1}},
        {"#aBcDeF", Expected{0xab, 0xcd, 0xef, 1}},
        {"#000000", Expected{0, 0, 0, 1}},
        {"#ff0000:0.5", Expected{255, 0, 0, 0.5}},
        {"#ff0000:1", Expected{255, 0, 0, 1}},
        {"#ff0000:0", Expected{255, 0, 0, 0}},
        {"#ff0000:.25", Expected{255, 0, 0, 0.25}},
        {"#ff0000:1.000", Expected{255, 0, 0, 1}},
        {"", std::nullopt},
        {"red", std::nullopt},
        {"#fff", std::nullopt},
        {"#ff000", std::nullopt},
        {"#ff00000", std::nullopt},
        {"#ff0000ff", std::nullopt},
        {"ff0000", std::nullopt},
        {"##ff0000", std::nullopt},
        {"#gggggg", std::nullopt},
        {"#ff 000", std::nullopt},
        {" #ff0000", std::nullopt},
        {"#ff0000 ", std::nullopt},
        {"#-f0000", std::nullopt},
        {"#0xff00", std::nullopt},
        {"#ff0000:", std::nullopt},
        {"#ff0000:1.", std::nullopt},
        {"#ff0000:1.01", std::nullopt},
        {"#ff0000:-0", std::nullopt},
        {"#ff0000:+0.5", std::nullopt},
        {"#ff0000:1e-1", std::nullopt},
        {"#ff0000:nan", std::nullopt},
        {"#ff0000:inf", std::nullopt},
        {"#ff0000:0.5:0.5", std::nullopt},
        {"#ff0000;0.5", std::nullopt},
        {"#ff0000\0"s, std::nullopt},
        {"#ff\0" "000"s, std::nullopt},
        {"#ff０000", std::nullopt},  // a full-width digit
        {"#ｆｆ0000", std::nullopt}, // full-width letters
        {"#ff00é", std::nullopt},
        {"#ff0000:0." + std::string(30, '0'), std::nullopt}, // readable alone, but too long
        {"#" + std::string(10 << 20, 'f'), std::nullopt},
        {"#ff0000:" + std::string(10 << 20, '0'), std::nullopt},
    };
    for (const auto& c : cases) {
        // Two cases are over ten million characters long, so the label is cut to 40 to keep a
        // failure readable.
        SCOPED_TRACE(c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text);
        expectColour(LCPParseColorString(c.text, kFallback).get(), c.reads.value_or(kFallbackColour));
    }
}

// The fallback is read by the same rules as the text, alpha included: "#ff0000:0.5" comes back as
// red at half alpha.
TEST(ColourString, UnreadableFallbackGivesOpaqueBlack)
{
    expectColour(LCPParseColorString("nonsense", "#ff0000").get(), {255, 0, 0, 1});
    expectColour(LCPParseColorString("nonsense", "#ff0000:0.5").get(), {255, 0, 0, 0.5});
    expectColour(LCPParseColorString("nonsense", "also nonsense").get(), {0, 0, 0, 1});
    expectColour(LCPParseColorString("", "").get(), {0, 0, 0, 1});
}

// A null string object counts as unreadable text and leads to the fallback; a null fallback in
// turn leads to opaque black.
TEST(ColourString, StringObjectsAndNilReadTheSame)
{
    expectColour(LCPParseColorString(NSString::make("#00ff00").get(), NSString::make("#ff0000").get()).get(), {0, 255, 0, 1});
    expectColour(LCPParseColorString(NSString::make("#zz").get(), NSString::make("#ff0000").get()).get(), {255, 0, 0, 1});
    expectColour(LCPParseColorString(nullptr, NSString::make("#0000ff").get()).get(), {0, 0, 255, 1});
    // The cast gives the null its string-object type, so this call pairs a missing object with a
    // fallback in plain text.
    expectColour(LCPParseColorString(static_cast<const NSString*>(nullptr), "#0000ff").get(), {0, 0, 255, 1});
    expectColour(LCPParseColorString(nullptr, static_cast<const NSString*>(nullptr)).get(), {0, 0, 0, 1});
}

} // namespace
