// Result and Status: a failure travels up through DW_TRY / DW_TRY_ASSIGN unchanged, a success
// carries its value, and nothing past a failed step runs.
#include <foundation/Result.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::Error;
using platform::fail;
using platform::Result;
using platform::Status;

Result<int> parsePositive(const std::string& text)
{
    // The empty test stands on its own because find_first_not_of also returns npos for an empty
    // string, which would then reach std::stoi and throw. A sign counts as a non-digit, so "-1" is
    // refused, while "0" passes.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return fail("not a number: " + text, 22);
    return std::stoi(text);
}

// stepsRun rises only after a parse succeeds, so it tells where the sum stopped: "x" and "3" leave
// it at 0, "2" and "x" at 1, "2" and "3" at 2.
Result<int> sumOf(const std::string& a, const std::string& b, int& stepsRun)
{
    DW_TRY_ASSIGN(int x, parsePositive(a));
    ++stepsRun;
    DW_TRY_ASSIGN(int y, parsePositive(b));
    ++stepsRun;
    return x + y;
}

Status checkAll(const std::string& a, const std::string& b, int& stepsRun)
{
    // The sum itself is dropped here; only a failure matters, and it leaves as a Status although
    // it began in a Result<int>.
    DW_TRY(sumOf(a, b, stepsRun));
    return Status::success();
}

TEST(ResultTest, FailuresTravelUpUnchangedAndStopTheSteps)
{
    struct Case {
        const char* a;
        const char* b;
        bool ok;
        int steps;
        const char* message;
    };
    const Case cases[] = {
        {"2", "3", true, 2, ""},
        {"x", "3", false, 0, "not a number: x"},
        {"2", "", false, 1, "not a number: "},
    };
    for (const Case& c : cases) {
        int steps = 0;
        Status status = checkAll(c.a, c.b, steps);
        EXPECT_EQ(status.ok(), c.ok) << c.a << "+" << c.b;
        EXPECT_EQ(steps, c.steps) << c.a << "+" << c.b;
        if (!c.ok) {
            EXPECT_EQ(status.error().message, c.message);
            EXPECT_EQ(status.error().code, 22);
        }
    }
    int steps = 0;
    Result<int> sum = sumOf("40", "2", steps);
    ASSERT_TRUE(sum.ok());
    EXPECT_EQ(*sum, 42);
}

TEST(ResultTest, MoveOnlyValuesAndContext)
{
    Result<std::unique_ptr<int>> held = std::make_unique<int>(7);
    ASSERT_TRUE(held);
    // The Result must be an rvalue here, since a unique_ptr can be moved out but not copied.
    std::unique_ptr<int> taken = std::move(held).value();
    EXPECT_EQ(*taken, 7);

    Result<std::unique_ptr<int>> failed = fail("gone", 2);
    EXPECT_FALSE(failed);
    // The context goes in front of the message, and the code stays 2.
    Error outer = failed.error().within("reading /var/x");
    EXPECT_EQ(outer.message, "reading /var/x: gone");
    EXPECT_EQ(outer.code, 2);
    EXPECT_EQ(Result<int>(fail("no")).valueOr(5), 5);
}

} // namespace
