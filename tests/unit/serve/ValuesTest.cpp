// The small pure pieces: base64 (RFC 4648's vectors) and what a settings control is sent for a
// JSON value.
#include <gtest/gtest.h>

#include <serve/Base64.h>
#include <serve/PaneSettingsPanel.h>

namespace sim::serve {
namespace {

TEST(Base64, EncodesTheStandardVectors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xff\xfe", 3), "AP/+"}, // every bit of the alphabet's two last letters
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Base64::encode(in), out) << in;
}

TEST(PaneSettingsPanel, SendsEachKindOfValueAsTheControlTakesIt)
{
    using nlohmann::json;
    EXPECT_EQ(PaneSettingsPanel::controlText(true), "true");
    EXPECT_EQ(PaneSettingsPanel::controlText(false), "false");
    EXPECT_EQ(PaneSettingsPanel::controlText(0.5), "0.5");
    EXPECT_EQ(PaneSettingsPanel::controlText(7), "7");
    EXPECT_EQ(PaneSettingsPanel::controlText("#00ff00"), "#00ff00");
    EXPECT_FALSE(PaneSettingsPanel::controlText(json()));
    EXPECT_FALSE(PaneSettingsPanel::controlText(json::array({1})));
    EXPECT_FALSE(PaneSettingsPanel::controlText(json::object()));
    EXPECT_FALSE(PaneSettingsPanel::controlText(std::string(65, 'a')));
}

} // namespace
} // namespace sim::serve
