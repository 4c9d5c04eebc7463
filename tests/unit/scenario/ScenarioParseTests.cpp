/*
 * Checks how scenario text turns into a setup and a list of timed steps. The tests pass literal
 * text through the parse helpers, or a file on disk through the file reader, and compare fields,
 * times, line numbers and argument slots with values worked out by hand. Lines before `boot` fill
 * the setup, lines after it become steps, and a step's time can depend on the steps above it.
 * Arguments carry a type as well as a value, so the small builders below say whether an expected
 * slot is a bare word, a text or a whole number.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ParseHelpers.h"

namespace scenario {
namespace {

using test::parseOk;
using test::stepArg;

// A bare word and a quoted text are built as different types. The parser draws the same line:
// `nil` gives an empty argument, while `"nil"` gives a text.
Arg word(const char* s) { return Arg(Word{s}); }
Arg str(const char* s) { return Arg(std::string(s)); }
// The 64-bit parameter keeps a literal such as 7 from becoming a double: `sleep 7` is expected as
// a whole number, but `tap 187 400` as 187.0 and 400.0.
Arg integer(std::int64_t i) { return Arg(i); }

TEST(ScenarioParse, FullScenarioGivesSetupAndTimedSteps)
{
    Scenario s = parseOk(R"(# a night on the nightstand
device iphone-x            # screen in points and scale
date 2026-12-18 21:05      # wall clock at t = 0
timezone Europe/Berlin
locale en_US
system-version 12.4
battery unplugged 0.6
pref brightness 0.5
boot

at 1.0   plug
at 2.0   sleep
at 5.0   tap 187 400
at 6.0   notify com.example.mail "Title" "Header" "Message"
at 7.0   drag 187 500 0 -80 0.3 release
+0.4     expect controller.asleep == true
+0       expect clock.alpha ~ 0.4
         dump
at 9.0   snapshot night.png
)");
    EXPECT_EQ(s.setup.device.name, "iphone-x");
    EXPECT_EQ(s.setup.device.width, 375);
    EXPECT_EQ(s.setup.device.height, 812);
    EXPECT_EQ(s.setup.device.scale, 3);
    EXPECT_EQ(s.setup.date, DateTime::fromDayAndTime("2026-12-18", "21:05"));
    EXPECT_EQ(s.setup.timeZone, "Europe/Berlin");
    EXPECT_EQ(s.setup.locale, "en_US");
    EXPECT_EQ(s.setup.systemVersion, "12.4");
    ASSERT_TRUE(s.setup.battery);
    EXPECT_EQ(s.setup.battery->state, BatteryState::Unplugged);
    EXPECT_EQ(s.setup.battery->level, 0.6);
    ASSERT_EQ(s.setup.prefs.size(), 1u);
    EXPECT_EQ(s.setup.prefs[0].key, "brightness");
    EXPECT_EQ(s.setup.prefs[0].value, Arg(0.5));
    EXPECT_EQ(s.setup.prefs[0].line, 8);
    EXPECT_EQ(s.bootLine, 9);

    struct Expected {
        double time;
        int line;
        const char* command;
    };
    // `+0.4` counts from 7.0 + 0.3 and gives 7.7. `+0` and the line without a prefix stay at that
    // time, and `at 9.0` sets it outright.
    const Expected expected[] = {
        {1.0, 11, "plug"},   {2.0, 12, "sleep"},  {5.0, 13, "tap"},  {6.0, 14, "notify"},  {7.0, 15, "drag"},
        // The drag lasts 0.3 s: the steps after it count from its end.
        {7.7, 16, "expect"}, {7.7, 17, "expect"}, {7.7, 18, "dump"}, {9.0, 19, "snapshot"},
    };
    // Stops the test on a mismatch, because the loop indexes `expected` by step and a longer list
    // would read past its end.
    ASSERT_EQ(s.steps.size(), std::size(expected));
    for (size_t i = 0; i < s.steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.steps[i].time, expected[i].time);
        EXPECT_EQ(s.steps[i].line, expected[i].line);
        EXPECT_EQ(s.steps[i].command, expected[i].command);
    }
    EXPECT_EQ(s.steps[1].args, std::vector<Arg>{Arg()}); // no sleep source given
    EXPECT_EQ(s.steps[2].args, (std::vector<Arg>{Arg(187.0), Arg(400.0)}));
    // The four written values are followed by the id, the parent and three flags. Options that are
    // not given leave the first two empty and the flags false.
    EXPECT_EQ(s.steps[3].args, (std::vector<Arg>{word("com.example.mail"), str("Title"), str("Header"), str("Message"),
                                                 Arg(), Arg(), Arg(false), Arg(false), Arg(false)}));
    EXPECT_EQ(s.steps[4].args,
              (std::vector<Arg>{Arg(187.0), Arg(500.0), Arg(0.0), Arg(-80.0), Arg(0.3), word("release")}));
    EXPECT_EQ(s.steps[5].args, (std::vector<Arg>{word("controller.asleep"), word("=="), Arg(true), Arg()}));
    // The last slot is the tolerance: `~` without one gets 1e-6, while `==` in the step before
    // leaves the slot empty.
    EXPECT_EQ(s.steps[6].args, (std::vector<Arg>{word("clock.alpha"), word("~"), Arg(0.4), Arg(1e-6)}));
    EXPECT_EQ(s.steps[8].args, std::vector<Arg>{str("night.png")});
}

TEST(ScenarioParse, AMinimalScenarioKeepsTheDefaults)
{
    Scenario s = parseOk("boot\n");
    EXPECT_EQ(s.setup.device, defaultDeviceModel());
    EXPECT_EQ(s.setup.executable, std::string(kSpringBoardExecutable));
    EXPECT_EQ(s.setup.process, ProcessKind::SpringBoard);
    EXPECT_FALSE(s.setup.prefFile);
    EXPECT_TRUE(s.setup.prefs.empty());
    // A date, time zone or battery that is not mentioned stays unset, unlike the device and
    // executable above, which get defaults.
    EXPECT_FALSE(s.setup.date || s.setup.timeZone || s.setup.battery || s.setup.locked || s.setup.orientationLock);
    EXPECT_TRUE(s.steps.empty());
    EXPECT_EQ(s.bootLine, 1);
}

TEST(ScenarioParse, EverySetupLineFillsItsField)
{
    Scenario s = parseOk(R"(device iphone-se
date 2027-01-02 03:04:05
battery charging
pref enabled yes
pref "name with spaces" "x"
pref-file prefs/base.plist binary
executable none
process application
file /var/mobile/Library/a.txt data/a.txt
file /var/mobile/b.txt "data/b c.txt"
remove /var/mobile/Library/old.plist
icon com.example.mail icons/mail.png
icon com.example.notes none
orientation-lock on
locked no
boot
)");
    const scenario::Setup& u = s.setup;
    EXPECT_EQ(u.device.name, "iphone-se");
    EXPECT_EQ(u.device.width, 320);
    EXPECT_EQ(u.device.scale, 2);
    ASSERT_TRUE(u.date);
    EXPECT_EQ(u.date->second, 5);
    // Nothing follows the time on the `date` line, so the offset stays empty. Seconds are optional
    // too, but here they were written and are kept.
    EXPECT_FALSE(u.date->offsetMinutes);
    ASSERT_TRUE(u.battery);
    EXPECT_EQ(u.battery->state, BatteryState::Charging);
    // A state without a level leaves the level empty; it does not imply 0 or 1.
    EXPECT_FALSE(u.battery->level);
    ASSERT_EQ(u.prefs.size(), 2u);
    EXPECT_EQ(u.prefs[0].value, Arg(true));
    EXPECT_EQ(u.prefs[1].key, "name with spaces");
    ASSERT_TRUE(u.prefFile);
    EXPECT_EQ(u.prefFile->path, "prefs/base.plist");
    EXPECT_EQ(u.prefFile->format, PrefFormat::Binary);
    EXPECT_EQ(u.prefFile->line, 6);
    // `none` takes away the default executable that a minimal scenario starts with.
    EXPECT_FALSE(u.executable);
    EXPECT_EQ(u.process, ProcessKind::Application);
    ASSERT_EQ(u.files.size(), 2u);
    EXPECT_EQ(u.files[0].devicePath, "/var/mobile/Library/a.txt");
    EXPECT_EQ(u.files[0].from, "data/a.txt");
    EXPECT_EQ(u.files[1].from, "data/b c.txt");
    EXPECT_EQ(u.files[1].line, 10);
    EXPECT_EQ(u.removals, std::vector<std::string>{"/var/mobile/Library/old.plist"});
    ASSERT_EQ(u.icons.size(), 2u);
    EXPECT_EQ(u.icons[0].path, "icons/mail.png");
    // `none` still makes an entry for the app, so the list has two icons and the second has no
    // path.
    EXPECT_FALSE(u.icons[1].path);
    EXPECT_EQ(u.orientationLock, true);
    EXPECT_EQ(u.locked, false);
}

TEST(ScenarioParse, PrefFileNoneAndDefaultFormat)
{
    EXPECT_FALSE(parseOk("pref-file none\nboot\n").setup.prefFile);
    // The same command stands on both sides of `boot`: the first fills the setup, the other two
    // become steps and must leave the setup's path and format alone.
    Scenario s = parseOk("pref-file p.plist\nboot\npref-file q.plist xml\npref-file none\n");
    ASSERT_TRUE(s.setup.prefFile);
    EXPECT_EQ(s.setup.prefFile->format, PrefFormat::Raw);
    EXPECT_EQ(s.steps[0].args, (std::vector<Arg>{str("q.plist"), word("xml")}));
    EXPECT_EQ(s.steps[1].args, (std::vector<Arg>{Arg(), Arg()}));
}

TEST(ScenarioParse, StepTimesFollowAtPlusAndNoPrefix)
{
    Scenario s = parseOk(R"(boot
plug
+1.5 unplug
full
at 4 plug
+0.1 plug
+0.1 plug
+0.1 plug
at 4.3 plug
wait 2
plug
at 6.3 run-until 10
plug
+0 plug
)");
    // `wait` and `run-until` are steps too and carry the time they end at: `wait 2` from 4.3 is
    // listed at 6.3, and `run-until 10` at 10. A drag, by contrast, is listed at its start.
    const double times[] = {0, 1.5, 1.5, 4, 4.1, 4.2, 4.3, 4.3, 6.3, 6.3, 10, 10, 10};
    ASSERT_EQ(s.steps.size(), std::size(times));
    for (size_t i = 0; i < s.steps.size(); ++i)
        EXPECT_DOUBLE_EQ(s.steps[i].time, times[i]) << "step on line " << s.steps[i].line;
    // `at 4.3` after three delays of 0.1 is the same moment, not one before it.
    EXPECT_EQ(s.steps[6].time, 4.3);
}

TEST(ScenarioParse, BothPhaseCommandsAreSetupBeforeBootAndStepsAfter)
{
    Scenario s = parseOk("battery full 1\ntimezone UTC\nboot\nbattery unplugged -1\ntimezone Asia/Tokyo\n");
    ASSERT_TRUE(s.setup.battery);
    EXPECT_EQ(s.setup.battery->state, BatteryState::Full);
    // The `timezone` line after `boot` must not overwrite this; it shows up only as the second
    // step.
    EXPECT_EQ(s.setup.timeZone, "UTC");
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0].args, (std::vector<Arg>{word("unplugged"), Arg(-1.0)}));
    EXPECT_EQ(s.steps[1].args, std::vector<Arg>{word("Asia/Tokyo")});
}

TEST(ScenarioParse, OptionalArgumentsAndOptionsFillTheirSlots)
{
    struct Case {
        const char* line;
        std::vector<Arg> args;
    };
    // Slots have a fixed order whatever order the options are written in. In the `notify` case
    // `parent p1 no-section id 42` puts the id in slot 4, as text, the parent in slot 5 and the
    // flag in slot 7, counting from 0.
    const Case cases[] = {
        {"drag 1 2 3 4", {Arg(1.0), Arg(2.0), Arg(3.0), Arg(4.0), Arg(0.3), word("release")}},
        // A word that does not fit DURATION skips it and lands in the next slot it fits.
        {"drag 1 2 3 4 cancel", {Arg(1.0), Arg(2.0), Arg(3.0), Arg(4.0), Arg(0.3), word("cancel")}},
        {"drag 1 2 3 4 1.5 hold", {Arg(1.0), Arg(2.0), Arg(3.0), Arg(4.0), Arg(1.5), word("hold")}},
        {"sleep 7", {integer(7)}},
        {"alert", {Arg()}},
        {"alert \"Low battery\"", {str("Low battery")}},
        {"orientation-override off \"a reason\"", {Arg(false), str("a reason")}},
        {"notify com.a.b nil \"H\" nil parent p1 no-section id 42",
         {word("com.a.b"), Arg(), str("H"), Arg(), str("42"), str("p1"), Arg(false), Arg(true), Arg(false)}},
        {"expect a.b[2].c ~ 5 0.5", {word("a.b[2].c"), word("~"), integer(5), Arg(0.5)}},
        {"expect v.frame == (0, 20.5,375 , 812)", {word("v.frame"), word("=="), Arg(Frame{0, 20.5, 375, 812}), Arg()}},
        {"expect n.title != nil", {word("n.title"), word("!="), Arg(), Arg()}},
        {"expect n.title == \"nil\"", {word("n.title"), word("=="), str("nil"), Arg()}},
        {"settings set mode \"dark\"", {str("mode"), str("dark")}},
        {"settings respring", {}},
        {"date 2027-03-01 00:00:30", {Arg(*DateTime::fromDayAndTime("2027-03-01", "00:00:30"))}},
        {"echo good   night \"moon\"", {str("good night moon")}},
        {"post com.apple.springboard.lockstate", {word("com.apple.springboard.lockstate")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Scenario s = parseOk(std::string("boot\n") + c.line + "\n");
        ASSERT_EQ(s.steps.size(), 1u);
        EXPECT_EQ(s.steps[0].args, c.args);
    }
}

TEST(ScenarioParse, QuotingCommentsAndLineEndings)
{
    EXPECT_EQ(stepArg("echo \"a # not a comment\" # a comment", 0), str("a # not a comment"));
    // The raw literal hands the backslashes to the parser untouched, so the parser itself must
    // resolve them. The three quoted texts are then joined with single spaces.
    EXPECT_EQ(stepArg(R"(echo "say \"hi\"" "back\\slash" "two\nlines")", 0), str("say \"hi\" back\\slash two\nlines"));
    EXPECT_EQ(stepArg("echo \"\"", 0), str(""));
    EXPECT_EQ(stepArg("echo\tgrüße\t\"☾\"", 0), str("grüße ☾"));
    EXPECT_EQ(stepArg("tap 1 2#no space needed", 1), Arg(2.0));

    // CRLF endings, a byte-order mark, blank and comment lines: line numbers still count them.
    Scenario s = parseOk("\xEF\xBB\xBF# header\r\n\r\n   \t\r\nboot\r\n# note\r\nplug\r\n");
    EXPECT_EQ(s.bootLine, 4);
    ASSERT_EQ(s.steps.size(), 1u);
    EXPECT_EQ(s.steps[0].line, 6);
}

TEST(ScenarioParse, ReadsAFileAndResolvesPathsFromItsFolder)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "scenario-parse-test";
    // Also succeeds when the folder is left from an earlier run; the scenario file in it is then
    // overwritten.
    fs::create_directories(dir);
    fs::path file = dir / "night.scenario";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // parser opens the file.
    std::ofstream(file) << "pref-file base.plist xml\nboot\nsnapshot out/night.png\n";

    ParseResult r = parseScenarioFile(file);
    ASSERT_TRUE(r.ok()) << r.report();
    EXPECT_EQ(r.scenario->fileName, file.string());
    // A relative path is counted from the scenario file's folder, not from the working directory;
    // an absolute one is kept as it is.
    EXPECT_EQ(r.scenario->resolve(r.scenario->setup.prefFile->path), dir / "base.plist");
    EXPECT_EQ(r.scenario->resolve("/abs/p.png"), fs::path("/abs/p.png"));

    ParseResult missing = parseScenarioFile(dir / "absent.scenario");
    ASSERT_EQ(missing.errors.size(), 1u);
    // An error about the file as a whole names the path but no line number.
    EXPECT_EQ(missing.errors[0].toString(), (dir / "absent.scenario").string() + ": cannot read: No such file or directory");
    ParseResult folder = parseScenarioFile(dir);
    ASSERT_EQ(folder.errors.size(), 1u);
    EXPECT_EQ(folder.errors[0].message, "cannot read: it is a folder");
    fs::remove_all(dir);
}

} // namespace
} // namespace scenario
