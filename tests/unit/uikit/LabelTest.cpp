/*
 * Checks how UILabel and its fonts turn text into a measured, wrapped, cut, aligned and drawn
 * Pango layout. A label's text, font, line limit, break mode and bounds feed a TextLayout; tests
 * size the label or ask for its layout, then inspect line count, truncation, position or pixels.
 * Some go on to the underlying Pango objects for what the label doesn't report itself. Glyph
 * widths depend on the font in use, so text sizes are mostly compared with one another or within a
 * tolerance.
 */
#include <cmath>
#include <functional>
#include <string>

#include <pango/pangocairo.h>

#include <foundation/NSString.h>
#include <runtime/MessageSend.h>
#include <uikit/UILabel.h>

#include "ProcessFixture.h"

namespace {

using Label = ProcessTest;

// Sets just text and font; the line limit, break mode and alignment stay at UILabel's defaults,
// and the caller sets a frame if the test needs bounds.
rt::Ref<UILabel> label(const std::string& text, double size = 16)
{
    auto l = rt::create<UILabel>();
    l->setText(text);
    l->setFont(UIFont::systemFontOfSize(size).get());
    return l;
}

// Where the first line of a layout starts, from the left of its box.
double firstLineX(const TextLayout& layout)
{
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout.pangoLayout(), 0), nullptr, &logical);
    PangoRectangle whole;
    pango_layout_get_extents(layout.pangoLayout(), nullptr, &whole);
    // The line's own extents leave out the shift that alignment gives it; the x of the whole
    // layout brings it in. That x belongs to the leftmost line, so the sum is right for one-line
    // layouts, which is how it is used here. Pango counts in units of 1/PANGO_SCALE, hence the
    // division.
    return static_cast<double>(whole.x + logical.x) / PANGO_SCALE;
}

TEST_F(Label, FontsComeFromTheRunTimeWithTheirSizeAndWeight)
{
    Id light = rt::send<Id>(UIFont::class_(), DW_SEL("systemFontOfSize:weight:"), 76.0, UIFontWeightLight);
    Id bold = rt::send<Id>(UIFont::class_(), DW_SEL("boldSystemFontOfSize:"), 16.0);
    Id regular = rt::send<Id>(UIFont::class_(), DW_SEL("systemFontOfSize:"), 24.0);
    EXPECT_DOUBLE_EQ(rt::send<double>(light, DW_SEL("pointSize")), 76);
    EXPECT_DOUBLE_EQ(rt::send<double>(light, DW_SEL("weight")), -0.4);
    EXPECT_DOUBLE_EQ(rt::send<double>(bold, DW_SEL("weight")), 0.4);
    EXPECT_DOUBLE_EQ(rt::send<double>(regular, DW_SEL("weight")), 0);

    auto* desc = static_cast<UIFont*>(light.get())->pangoDescription();
    EXPECT_EQ(pango_font_description_get_family(desc), UIFont::familyName());
    // An absolute size is not scaled by the screen resolution, so 76 points of font are 76 layout
    // units.
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(desc));
    EXPECT_EQ(pango_font_description_get_size(desc), 76 * PANGO_SCALE);
    EXPECT_EQ(pango_font_description_get_weight(desc), PANGO_WEIGHT_LIGHT);
    EXPECT_TRUE(UIFont::familyName() == "Inter" || UIFont::familyName() == "DejaVu Sans") << UIFont::familyName();
}

TEST_F(Label, PlatformWeightsMapToTheNearestNamedWeight)
{
    // Values between the named weights go to the nearer one: 0.1 to regular, 0.27 to semibold.
    // Those beyond either end, such as -2 and 3, stop at 100 and 900.
    const std::pair<double, int> cases[] = {
        {UIFontWeightLight, 300}, {UIFontWeightRegular, 400}, {UIFontWeightMedium, 500}, {UIFontWeightSemibold, 600},
        {UIFontWeightBold, 700},  {0.1, 400},                 {0.27, 600},               {-2, 100}, {3, 900},
    };
    for (auto [weight, css] : cases)
        EXPECT_EQ(UIFont::pangoWeight(weight), css) << weight;
}

TEST_F(Label, DefaultsAreOneTruncatedLineOfBlackSeventeenPointText)
{
    // Made directly, since label() would set a text and a font over the defaults.
    auto l = rt::create<UILabel>();
    EXPECT_EQ(l->numberOfLines(), 1);
    EXPECT_EQ(l->lineBreakMode(), NSLineBreakByTruncatingTail);
    EXPECT_EQ(l->textAlignment(), NSTextAlignmentNatural);
    EXPECT_DOUBLE_EQ(l->font()->pointSize(), 17);
    EXPECT_TRUE(l->textColor()->isEqual(UIColor::blackColor().get()));
    EXPECT_FALSE(l->isUserInteractionEnabled());
}

TEST_F(Label, TextTravelsThroughTheRunTimeAsStrings)
{
    auto l = rt::create<UILabel>();
    rt::send<void>(l.get(), DW_SEL("setText:"), NSString::make("Tuesday 05"));
    EXPECT_EQ(l->text(), "Tuesday 05");
    EXPECT_EQ(textOf(rt::sendAs<NSString>(l.get(), DW_SEL("text")).get()), "Tuesday 05");
    // A nil string clears the text, and text() then gives an empty string.
    rt::send<void>(l.get(), DW_SEL("setText:"), static_cast<id>(nullptr));
    EXPECT_EQ(l->text(), "");
    rt::send<void>(l.get(), DW_SEL("setTextAlignment:"), NSTextAlignmentRight);
    EXPECT_EQ(l->textAlignment(), NSTextAlignmentRight);
}

TEST_F(Label, SizeToFitGivesTheSingleLineSizeInWholePoints)
{
    auto shortText = label("9:05");
    auto longText = label("9:05 and a good deal more");
    // The frame starts too small for the text: sizeToFit must replace the size and leave the
    // origin alone.
    shortText->setFrame(CGRectMake(10, 20, 5, 5));
    shortText->sizeToFit();
    longText->sizeToFit();
    CGRect s = shortText->frame(), l = longText->frame();
    EXPECT_EQ(s.origin, CGPointMake(10, 20));
    EXPECT_GT(s.size.width, 0);
    EXPECT_GT(l.size.width, 2 * s.size.width);
    // A single line's height comes from the font and not from the characters, so both texts agree.
    EXPECT_EQ(s.size.height, l.size.height);
    EXPECT_GE(s.size.height, 16);
    EXPECT_LE(s.size.height, 16 * 1.5);
    // Sizes are rounded up to whole points, so that a label fitted to its text doesn't cut off the
    // last fraction.
    for (double v : {s.size.width, s.size.height, l.size.width})
        EXPECT_EQ(v, std::ceil(v));
    // One line whatever width is offered.
    EXPECT_EQ(longText->sizeThatFits(CGSizeMake(30, 0)), l.size);
}

TEST_F(Label, LargerFontsMeasureLarger)
{
    CGSize small = label("12:30", 24)->sizeThatFits({});
    CGSize large = label("12:30", 76)->sizeThatFits({});
    // Not exactly the ratio of the font sizes, 3.17, because measured sizes are rounded up to
    // whole points, which weighs more on the smaller font.
    EXPECT_NEAR(large.width / small.width, 76.0 / 24, 0.15);
    EXPECT_NEAR(large.height / small.height, 76.0 / 24, 0.15);
}

TEST_F(Label, EmptyTextMeasuresZero)
{
    // One line and no limit at all (0) are both tried, because wrapping labels otherwise keep the
    // width of their frame.
    for (long lines : {1L, 0L}) {
        auto l = label("");
        l->setNumberOfLines(lines);
        l->setFrame(CGRectMake(0, 0, 200, 50));
        l->sizeToFit();
        EXPECT_EQ(l->frame().size, CGSizeMake(0, 0)) << lines;
    }
    // Laid out without Pango, and placed where its alignment puts a line of no width: within
    // bounds when it has no width of its own, at their left edge when it has.
    struct Case {
        NSTextAlignment alignment;
        double width, x;
    };
    // With width 0 the text is placed within the 200-point bounds: centre gives 200 / 2 = 100 and
    // right gives 200. With width 150 the alignment belongs inside that box, and the box itself
    // starts at the left edge.
    const Case cases[] = {
        {NSTextAlignmentLeft, 0, 0},
        {NSTextAlignmentCenter, 0, 100},
        {NSTextAlignmentRight, 0, 200},
        {NSTextAlignmentNatural, 0, 0},
        {NSTextAlignmentJustified, 0, 0},
        {NSTextAlignmentRight, 150, 0},
        {NSTextAlignmentCenter, 150, 0},
    };
    for (const auto& c : cases) {
        const TextLayout empty("", {nullptr, c.alignment, 0, NSLineBreakByTruncatingTail, 30}, c.width);
        // Empty text has no Pango layout, so code that passes this pointer on to Pango must first
        // check it for null.
        EXPECT_EQ(empty.pangoLayout(), nullptr);
        EXPECT_EQ(empty.lineCount(), 0);
        EXPECT_FALSE(empty.isTruncated());
        // The y of 20 is half of the 40-point height, as the text has no height to subtract.
        EXPECT_EQ(empty.originIn(CGRectMake(0, 0, 200, 40)), CGPointMake(c.x, 20)) << c.alignment << " " << c.width;
    }
}

TEST_F(Label, WrappingLabelKeepsItsWidthAndFitsTheHeightToItsLines)
{
    auto l = label("A long message wraps at word boundaries over as many lines as it needs to show all of it");
    l->setNumberOfLines(0);
    l->setLineBreakMode(NSLineBreakByWordWrapping);
    l->setFrame(CGRectMake(5, 5, 150, 10));
    l->sizeToFit();
    double oneLine = label("A")->sizeThatFits({}).height;
    EXPECT_DOUBLE_EQ(l->frame().size.width, 150);
    // Heights are rounded up once for the whole text but also for the single line, so three lines
    // may come out slightly below three times oneLine; the 1 allows for it.
    EXPECT_GT(l->frame().size.height, 3 * oneLine - 1);

    TextLayout layout = l->layoutForBounds();
    ASSERT_GT(layout.lineCount(), 3);
    EXPECT_FALSE(layout.isTruncated());
    EXPECT_LE(layout.size().width, 150);
    PangoLayout* p = layout.pangoLayout();
    for (int i = 1; i < layout.lineCount(); ++i) { // every line but the first starts a word
        int start = pango_layout_get_line_readonly(p, i)->start_index;
        EXPECT_EQ(l->text()[static_cast<size_t>(start) - 1], ' ') << "line " << i;
    }
    EXPECT_NEAR(l->frame().size.height, std::ceil(layout.size().height), 1e-9);
}

TEST_F(Label, LineLimitAndTailTruncation)
{
    const std::string text = "One two three four five six seven eight nine ten eleven twelve thirteen";
    auto two = label(text);
    two->setNumberOfLines(2);
    // 200 points leave room for more than two lines, so it is the line limit that cuts the text
    // and not the height.
    two->setFrame(CGRectMake(0, 0, 120, 200));
    TextLayout layout = two->layoutForBounds();
    EXPECT_EQ(layout.lineCount(), 2);
    EXPECT_TRUE(layout.isTruncated());
    double oneLine = label("A")->sizeThatFits({}).height;
    // The tolerance takes up the rounding: oneLine is already rounded up, and doubling it doubles
    // that excess.
    EXPECT_NEAR(two->sizeThatFits(CGSizeMake(120, 0)).height, 2 * oneLine, 1.5);

    auto single = label(text);
    // The line limit is still the default of 1 with tail truncation, so the width of 120 does the
    // cutting here, and Pango reports an ellipsis.
    single->setFrame(CGRectMake(0, 0, 120, 30));
    TextLayout cut = single->layoutForBounds();
    EXPECT_EQ(cut.lineCount(), 1);
    EXPECT_TRUE(cut.isTruncated());
    EXPECT_TRUE(pango_layout_is_ellipsized(cut.pangoLayout()));
    EXPECT_LE(cut.size().width, 120);
}

// The layout a drawing keeps is made again after any change it follows from, and is what a
// fresh layout of the label gives; with nothing changed it is the same layout, not a new one.
TEST_F(Label, KeptLayoutIsMadeAgainAfterEveryChangeItFollowsFrom)
{
    auto l = label("One two three four five six seven eight nine ten");
    l->setNumberOfLines(0);
    l->setFrame(CGRectMake(0, 0, 200, 200));
    const PangoLayout* kept = l->keptLayoutForBounds().pangoLayout();
    EXPECT_EQ(l->keptLayoutForBounds().pangoLayout(), kept);
    // The changes build on one another and are not undone. The height case keeps the width of 90
    // from the case before, so the height is all that differs.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"text", [&] { l->setText("One two three four five six seven eight nine ten eleven twelve"); }},
        {"font", [&] { l->setFont(UIFont::systemFontOfSize(30).get()); }},
        {"alignment", [&] { l->setTextAlignment(NSTextAlignmentRight); }},
        {"line limit", [&] { l->setNumberOfLines(1); }},
        {"line-break mode", [&] { l->setLineBreakMode(NSLineBreakByTruncatingHead); }},
        {"width", [&] { l->setFrame(CGRectMake(0, 0, 90, 200)); }},
        {"height", [&] { l->setFrame(CGRectMake(0, 0, 90, 40)); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        const TextLayout& now = l->keptLayoutForBounds();
        const TextLayout fresh = l->layoutForBounds();
        // Contents are compared and not addresses: a new layout may be given the memory of the one
        // just freed, so an unequal pointer can't be relied on as a sign of rebuilding.
        EXPECT_EQ(now.shownText(), fresh.shownText()) << what;
        EXPECT_EQ(now.size(), fresh.size()) << what;
        EXPECT_EQ(now.lineCount(), fresh.lineCount()) << what;
        EXPECT_EQ(pango_layout_get_alignment(now.pangoLayout()), pango_layout_get_alignment(fresh.pangoLayout())) << what;
        EXPECT_EQ(pango_layout_get_ellipsize(now.pangoLayout()), pango_layout_get_ellipsize(fresh.pangoLayout())) << what;
    }
}

TEST_F(Label, SingleLineOfSeveralParagraphsShowsTheFirstWithAMark)
{
    // A line feed, a carriage return with line feed and a Unicode paragraph separator all end the
    // paragraph. None of their characters may be left in front of the ellipsis, so the shown text
    // is the same for the three.
    for (const char* text : {"first\nsecond", "first\r\nsecond", "first\u2029second"}) {
        auto l = label(text);
        l->setFrame(CGRectMake(0, 0, 300, 30));
        TextLayout layout = l->layoutForBounds();
        EXPECT_EQ(layout.lineCount(), 1);
        EXPECT_EQ(layout.shownText(), "first\u2026");
        // Measuring uses the shortened text as well, so the label doesn't ask for room for the
        // part it leaves out.
        EXPECT_LT(l->sizeThatFits({}).width, label("first second")->sizeThatFits({}).width);
    }
}

TEST_F(Label, BoundsShowWholeLinesOnly)
{
    auto l = label("One two three four five six seven eight nine ten eleven twelve thirteen");
    l->setNumberOfLines(0);
    double oneLine = label("A")->sizeThatFits({}).height;
    // There is no line limit, so the height alone decides: 2.5 lines of room show two whole lines,
    // and the half line is dropped and counted as truncation.
    l->setFrame(CGRectMake(0, 0, 100, 2.5 * oneLine));
    TextLayout layout = l->layoutForBounds();
    EXPECT_EQ(layout.lineCount(), 2);
    EXPECT_TRUE(layout.isTruncated());
}

TEST_F(Label, AlignmentPlacesTheLineInTheBoundsWhateverTheTextsDirection)
{
    struct Case {
        const char* text;
        NSTextAlignment alignment;
        bool atRight;
    };
    // Natural alignment follows the direction of the text, so the right-to-left word goes to the
    // right. Left and right mean the sides of the box whatever the direction, and must not be
    // swapped for such text.
    const Case cases[] = {
        {"Hi", NSTextAlignmentLeft, false},     {"Hi", NSTextAlignmentRight, true},
        {"Hi", NSTextAlignmentNatural, false},  {"\u05e9\u05dc\u05d5\u05dd", NSTextAlignmentNatural, true},
        {"\u05e9\u05dc\u05d5\u05dd", NSTextAlignmentLeft, false}, {"\u05e9\u05dc\u05d5\u05dd", NSTextAlignmentRight, true},
    };
    for (const auto& c : cases) {
        auto l = label(c.text);
        l->setTextAlignment(c.alignment);
        l->setFrame(CGRectMake(0, 0, 200, 40));
        TextLayout layout = l->layoutForBounds();
        double x = firstLineX(layout);
        // At the right, a line starts where its own width still fits before the edge at 200; at
        // the left it starts at 0.
        double expected = c.atRight ? 200 - layout.size().width : 0;
        EXPECT_NEAR(x, expected, 0.5) << c.text << " " << c.alignment;
    }
    auto centred = label("Hi");
    centred->setTextAlignment(NSTextAlignmentCenter);
    centred->setFrame(CGRectMake(0, 0, 200, 40));
    TextLayout layout = centred->layoutForBounds();
    EXPECT_NEAR(firstLineX(layout), (200 - layout.size().width) / 2, 0.5);
    EXPECT_NEAR(layout.originIn(centred->bounds()).y, (40 - layout.size().height) / 2, 1e-9); // centred vertically
}

TEST_F(Label, AnyTextLaysOut)
{
    // Inputs that strain shaping, decoding or line breaking. The text with a zero byte is given
    // its length, 6 + 1 + 5 = 12, since a plain literal would end at that byte. The run of 100,000
    // letters offers no space to break at, and the last entry repeats a mixed-direction phrase up
    // to at least 200,000 bytes.
    const std::string cases[] = {
        "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd",                          // right to left
        "\u0645\u0631\u062d\u0628\u0627 abc \u0645\u0631\u062d\u0628\u0627",          // mixed directions
        "\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 \U0001F3F3\uFE0F\u200D\U0001F308", // emoji
        "e\u0301\u0301\u0301\u0301\u0301\u0301",                                       // stacked combining marks
        "\u0301 leading mark",
        std::string("\xff\xfe\xed\xa0\x80 invalid bytes"),
        std::string("before\0after", 12),
        "\u200B\u200B\u200B",
        std::string(100000, 'x'),
        [] { std::string s; while (s.size() < 200000) s += "word \u05e9\u05dc\u05d5\u05dd "; return s; }(),
    };
    for (const auto& text : cases) {
        for (long lines : {1L, 0L, 3L}) {
            auto l = label(text);
            l->setNumberOfLines(lines);
            l->setLineBreakMode(lines == 0 ? NSLineBreakByWordWrapping : NSLineBreakByTruncatingTail);
            l->setFrame(CGRectMake(0, 0, 240, 400));
            CGSize s = l->sizeThatFits(CGSizeMake(240, 0));
            EXPECT_TRUE(std::isfinite(s.width) && std::isfinite(s.height));
            // Even text without visible glyphs, such as the zero-width spaces, takes up a line's
            // height; zero height is for the empty string. The message shows the first 40 bytes,
            // as some inputs are very long.
            EXPECT_GT(s.height, 0) << text.substr(0, 40) << " lines " << lines;
            TextLayout layout = l->layoutForBounds();
            EXPECT_GE(layout.lineCount(), 1);
            EXPECT_LE(layout.size().width, 240.5);
            // A limit of 0 means as many lines as needed, so there is nothing to compare the count
            // with.
            if (lines > 0) {
                EXPECT_LE(layout.lineCount(), lines);
            }
        }
    }
}

TEST_F(Label, VeryLongTextIsCutAndCountsAsTruncated)
{
    // Measured without a width limit, a million letters would be wider than kMaxWidth unless the
    // text were cut first.
    auto l = label(std::string(1'000'000, 'x'));
    CGSize s = l->sizeThatFits({});
    EXPECT_GT(s.width, 1000);
    EXPECT_LT(s.width, TextLayout::kMaxWidth);
    // A width of 0 sets no limit, as the short text shows by not being truncated. So the
    // truncation reported here comes from the length of the text.
    EXPECT_TRUE(TextLayout(l->text(), {}, 0).isTruncated());
    EXPECT_FALSE(TextLayout("short", {}, 0).isTruncated());
}

TEST_F(Label, DrawingPutsInkInsideTheBounds)
{
    auto l = label("Hello");
    l->setFrame(CGRectMake(0, 0, 80, 30));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 30);
    cairo_t* cr = cairo_create(surface);
    TextLayout layout = l->layoutForBounds();
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    layout.draw(cr, l->textOriginInBounds(layout));
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface must be flushed before its pixels are read
    // directly.
    cairo_surface_flush(surface);
    int inked = 0;
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Counts pixels that are more than half opaque. A pixel takes four bytes, and the one at
    // offset 3 is alpha on a little-endian machine. Rows are stepped by the stride, which may be
    // larger than 4 * 80.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            inked += data[y * cairo_image_surface_get_stride(surface) + 4 * x + 3] > 128;
    // The pixel data belongs to the surface, so this has to wait until the loop has read it.
    cairo_surface_destroy(surface);
    EXPECT_GT(inked, 20);
}

} // namespace
