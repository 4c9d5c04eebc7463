/*
 * Checks the table of scenario commands on its own and against the parser. One helper turns a
 * parameter's kind into a token that can be written, the other into the argument kinds that may
 * come back; the parse test joins them by building a line from each row and comparing the step's
 * arguments with the parameters index by index. The other tests pin what is derived from the rows:
 * usage, shape, reference text, typo suggestions and the device list. A new row is picked up by
 * the loops, but a new parameter kind needs a case in both helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <scenario/Command.h>

#include "ParseHelpers.h"

namespace scenario {
namespace {

using test::parse;

// A token every parameter of the kind accepts.
std::string sampleFor(const Param& p)
{
    // The switch has no default label, so a compiler that warns about unhandled enumerators points
    // here when a kind is added.
    switch (p.kind) {
    case ParamKind::Number: return "-1.5";
    case ParamKind::Duration: return "0.25";
    case ParamKind::NonNegative: return "0.5";
    case ParamKind::Integer: return "2";
    case ParamKind::Level: return "0.5";
    case ParamKind::Text: return "\"some text\"";
    case ParamKind::Word: return "some.name";
    case ParamKind::BundleId: return "com.example.app";
    case ParamKind::HostPath: return "data/file.txt";
    case ParamKind::DevicePath: return "/var/mobile/file.txt";
    case ParamKind::Choice:
    // back() needs a non-empty list. RowsAreWellFormed demands that of a Choice and exactly two
    // entries of a Switch that is not a flag; flags never get here, as they are written by name.
    case ParamKind::Switch: return std::string(p.choices.back());
    case ParamKind::Value:
    // "7" reads as an integer, which both value kinds admit in kindsFor.
    case ParamKind::Expected: return "7";
    case ParamKind::Operator: return "==";
    case ParamKind::KeyPath: return "controller.view[0].alpha";
    case ParamKind::Date: return "2026-12-18 21:05";
    case ParamKind::Version: return "13.1.2";
    case ParamKind::TimeZone: return "America/New_York";
    case ParamKind::Locale: return "de_DE";
    case ParamKind::Device: return "iphone-xr";
    case ParamKind::RestText: return "a b";
    }
    return "?";
}

// The kinds an argument of the parameter may hold once parsed.
std::set<ArgKind> kindsFor(const Param& p)
{
    std::set<ArgKind> k;
    switch (p.kind) {
    case ParamKind::Number:
    case ParamKind::Duration:
    case ParamKind::NonNegative:
    case ParamKind::Level: k = {ArgKind::Real}; break;
    case ParamKind::Integer: k = {ArgKind::Integer}; break;
    case ParamKind::Text:
    case ParamKind::HostPath:
    case ParamKind::DevicePath:
    case ParamKind::RestText: k = {ArgKind::String}; break;
    case ParamKind::Switch: k = {ArgKind::Bool}; break;
    case ParamKind::Date: k = {ArgKind::Date}; break;
    case ParamKind::Value:
        k = {ArgKind::Bool, ArgKind::Integer, ArgKind::Real, ArgKind::String, ArgKind::Date, ArgKind::Data};
        break;
    case ParamKind::Expected:
        k = {ArgKind::Nil,  ArgKind::Bool, ArgKind::Integer, ArgKind::Real,
             ArgKind::String, ArgKind::Date, ArgKind::Data,  ArgKind::Frame};
        break;
    // Words, ids, choices, operators, paths, versions, zones, locales and devices all stay words.
    // A new kind without a case of its own lands here too.
    default: k = {ArgKind::Word}; break;
    }
    // A flag is written as its bare name, so its argument is a Bool whatever its kind says. This
    // assignment has to come before Nil is inserted, or it would wipe Nil out again.
    if (p.form == ParamForm::Flag)
        k = {ArgKind::Bool};
    // Anything that may be left out can come back nil. So can a required parameter with an
    // absentWord, since that word is written in place of a value.
    if (p.form != ParamForm::Required || !p.absentWord.empty())
        k.insert(ArgKind::Nil);
    return k;
}

TEST(ScenarioCommandTable, RowsAreWellFormed)
{
    std::set<std::string_view> names;
    for (const auto& c : commands()) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_TRUE(names.insert(c.name).second) << "duplicate name";
        EXPECT_FALSE(c.summary.empty());
        // phases is a bit mask; a row with neither bit could be used neither before nor after
        // boot.
        EXPECT_NE(c.phases & InBoth, 0u);
        if (c.phases & InSetup) {
            EXPECT_NE(c.apply, nullptr) << "a setup command must store itself";
        }
        if (c.time != TimeEffect::None) {
            // timeArg counts only for Lasts; the other time effects have their duration first. In
            // "drag X Y DX DY [DURATION]" the duration has index 4.
            const size_t at = c.time == TimeEffect::Lasts ? c.timeArg : 0;
            // Must hold before params is indexed below. A failed ASSERT leaves the whole test, so
            // later rows go unchecked until it is mended.
            ASSERT_LT(at, c.params.size());
            EXPECT_EQ(c.params[at].kind, ParamKind::Duration);
        }
        // Both start afresh for each row and enforce the order required, optional, then keywords
        // and flags.
        bool optionalSeen = false, optionSeen = false;
        for (const auto& p : c.params) {
            SCOPED_TRACE(p.usage());
            if (p.kind == ParamKind::Choice) {
                EXPECT_FALSE(p.choices.empty());
            }
            // Two choices, one for each value of the Bool the argument becomes.
            if (p.kind == ParamKind::Switch && p.form != ParamForm::Flag) {
                EXPECT_EQ(p.choices.size(), 2u);
            }
            if (p.form == ParamForm::Keyword) {
                EXPECT_FALSE(p.valueName.empty());
            }
            if (p.form == ParamForm::Keyword || p.form == ParamForm::Flag) {
                EXPECT_FALSE(p.name.empty());
                optionSeen = true;
            } else {
                EXPECT_FALSE(optionSeen) << "positionals come before options";
                if (p.form == ParamForm::Required) {
                    EXPECT_FALSE(optionalSeen) << "a required parameter after an optional one";
                }
                optionalSeen = optionalSeen || p.form == ParamForm::Optional;
            }
            // The rest of the line can only belong to the last parameter. The addresses are
            // compared, so the loop has to take p by reference.
            if (p.kind == ParamKind::RestText) {
                EXPECT_EQ(&p, &c.params.back());
            }
        }
    }
}

// Every command, written with only its required arguments and then with all of them, parses
// into one argument per parameter of the promised kind.
TEST(ScenarioCommandTable, EveryCommandParsesWithRequiredAndWithAllArguments)
{
    for (const auto& c : commands()) {
        // boot is the divider the lines below add themselves, and a second one is an error.
        if (c.name == "boot")
            continue;
        for (bool all : {false, true}) {
            std::string line(c.name);
            for (const auto& p : c.params) {
                if (p.form == ParamForm::Required || (all && p.form == ParamForm::Optional))
                    line += " " + sampleFor(p);
                else if (all && p.form == ParamForm::Keyword)
                    line += " " + std::string(p.name) + " " + sampleFor(p);
                else if (all && p.form == ParamForm::Flag)
                    line += " " + std::string(p.name);
            }
            // The usual sample operator is ==, which takes no tolerance. The replacement still
            // fills all four parameters, PATH OP VALUE [TOL], so the checks below apply unchanged.
            if (c.name == "expect" && all)
                line = "expect a.b ~ 7 0.5"; // a tolerance only follows ~
            SCOPED_TRACE(line);
            // A command allowed in both phases is tried on either side of boot. In the setup only
            // acceptance is checked, as there is no step to look at.
            if (c.phases & InSetup) {
                ParseResult r = parse(line + "\nboot\n");
                EXPECT_TRUE(r.ok()) << r.report();
            }
            if (!(c.phases & InSteps))
                continue;
            ParseResult r = parse("boot\n" + line + "\n");
            ASSERT_TRUE(r.ok()) << r.report();
            ASSERT_EQ(r.scenario->steps.size(), 1u);
            const Step& step = r.scenario->steps[0];
            EXPECT_EQ(step.command, c.name);
            // An omitted argument still has its place, as nil, so the same index fits params and
            // args.
            ASSERT_EQ(step.args.size(), c.params.size());
            for (size_t i = 0; i < c.params.size(); ++i) {
                SCOPED_TRACE(c.params[i].usage());
                EXPECT_TRUE(kindsFor(c.params[i]).count(step.args[i].kind())) << step.args[i].toString();
                // kindsFor admits Nil for these parameters, so the check above would not notice a
                // lost argument.
                if (all && c.params[i].form != ParamForm::Required) {
                    EXPECT_FALSE(step.args[i].isNil()) << "a given optional argument was dropped";
                }
            }
        }
    }
}

// usage() shows everything, with optional parts in brackets, while shape() describes only the
// required ones, grouped by kind: drag has six parameters but the shape "four numbers". Without
// parameters the shape is empty.
TEST(ScenarioCommandTable, UsageAndShapeComeFromTheParameters)
{
    EXPECT_EQ(findCommand("drag")->usage(), "drag X Y DX DY [DURATION] [release|cancel|hold]");
    EXPECT_EQ(findCommand("drag")->shape(), "four numbers");
    EXPECT_EQ(findCommand("notify")->shape(), "a bundle id and three texts");
    EXPECT_EQ(findCommand("expect")->shape(), "a path, an operator and a value");
    EXPECT_EQ(findCommand("icon")->usage(), "icon BUNDLE-ID PATH|none");
    EXPECT_EQ(findCommand("settings set")->usage(), "settings set KEY VALUE");
    EXPECT_EQ(findCommand("respring")->shape(), "");
    // A two-word command is found by its full name only; its first word alone is no command.
    EXPECT_EQ(findCommand("settings"), nullptr);
}

TEST(ScenarioCommandTable, ReferenceListsEveryCommandWithItsSummary)
{
    const std::string reference = commandReference();
    for (const auto& c : commands()) {
        SCOPED_TRACE(std::string(c.name));
        size_t at = reference.find(c.usage());
        ASSERT_NE(at, std::string::npos);
        // The search starts at the usage, so a summary that stands only before it does not count.
        EXPECT_NE(reference.find(c.summary, at), std::string::npos);
    }
}

// The accepted typos add a letter, drop one or swap two neighbours. An empty answer means that
// nothing is near enough, also for a very long word.
TEST(ScenarioCommandTable, SuggestionsCatchSmallTyposOnly)
{
    EXPECT_EQ(suggestCommand("plugg"), "plug");
    EXPECT_EQ(suggestCommand("slep"), "sleep");
    EXPECT_EQ(suggestCommand("expcet"), "expect");
    EXPECT_EQ(suggestCommand("orientation-lok"), "orientation-lock");
    EXPECT_EQ(suggestCommand("xyz"), "");
    EXPECT_EQ(suggestCommand(std::string(1000, 'a')), "");
}

TEST(ScenarioCommandTable, DeviceTable)
{
    // The unknown-device message in ScenarioErrorTests.cpp lists these names in order, so a change
    // to the table has to be made there as well.
    ASSERT_EQ(deviceModels().size(), 6u);
    const DeviceModel* xr = findDeviceModel("iphone-xr");
    ASSERT_NE(xr, nullptr);
    EXPECT_EQ(*xr, (DeviceModel{"iphone-xr", 414, 896, 2}));
    // Same width and height as the iphone-xr; only the last number tells the two rows apart.
    EXPECT_EQ(*findDeviceModel("iphone-11-pro-max"), (DeviceModel{"iphone-11-pro-max", 414, 896, 3}));
    EXPECT_EQ(findDeviceModel("iphone-99"), nullptr);
    EXPECT_EQ(defaultDeviceModel().name, "iphone-x");
}

} // namespace
} // namespace scenario
