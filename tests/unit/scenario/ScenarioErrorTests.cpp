/*
 * Pins how the parser refuses a scenario: the line an error names, its exact wording and the
 * number of errors. Most rules are rows of one table, each parsed alone and expected to give a
 * single error and no scenario. Separate tests cover what a row cannot express: the path callback,
 * source files on disk, the order of several errors, the cap on them and huge or random input.
 * Since messages are compared in full, a change of wording in the parser has to be repeated here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "ParseHelpers.h"

namespace scenario {
namespace {

using test::parse;

// One faulty input and the error it must give. what only labels a failure, line counts from 1, and
// message is the part after "night.scenario:LINE: ". text is a std::string rather than a char
// pointer so that it can hold NUL bytes.
struct ErrorCase {
    const char* what;
    std::string text;
    int line;
    std::string message;
};

// The list of forms that pref offers for its VALUE. expect also takes nil and frames, so its row
// spells out a longer list instead of using this one.
const std::string kValueKinds =
    "a value (true, false, yes, no, a number, a \"quoted string\", date:ISO-8601 or data:HEX)";

// Each row may hold one fault only, because the test demands exactly one error. That is why a
// setup row still ends with boot: leaving it out would add the "missing boot" error. Rows that
// look alike often mark a boundary: "#00ff00" after a key earns the hint about quoting, while "#
// the value" after an operator is taken as a plain comment. A fault between two lines is reported
// on the later one and names the earlier, except for "pref-file none", which is reported on its
// own line even when the pref line follows it.
std::vector<ErrorCase> errorCases()
{
    using namespace std::string_literals;
    // Times add up: "at 1 wait 2" ends at 3, so "at 2.5" goes backwards, and 999999999.9 plus a
    // drag of 0.3 passes the limit of 1000000000. Columns count characters from 1, not bytes:
    // after echo, a space and two moons in quotes, the control character is at column 11, though
    // it is the 15th byte. The long line has 5 bytes for "echo " beyond the limit, so 65541. The s
    // suffix on the NUL rows keeps the bytes after the NUL, where a plain literal would be cut
    // off.
    return {
        // Commands and their arguments.
        {"typo", "boot\nplugg\n", 2, "unknown command \"plugg\" (did you mean \"plug\"?)"},
        {"unknown", "boot\nfrobnicate 1\n", 2, "unknown command \"frobnicate\""},
        {"two-word family", "boot\nsettings reset\n", 2,
         "unknown command \"settings reset\" (settings is followed by one of set, respring)"},
        {"quoted command", "boot\n\"tap\" 1 2\n", 2, "a line must start with a command, got the string \"tap\""},
        {"too few", "boot\ntap 10\n", 2, "tap takes X Y (two numbers), got \"tap 10\""},
        {"too many", "boot\nrespring now\n", 2, "respring takes no arguments, got \"respring now\""},
        {"too many optionals", "boot\nalert a b\n", 2, "alert takes [TITLE], got \"alert a b\""},
        {"mixed shape", "boot\ntouch down 1\n", 2, "touch takes down|move|up|cancel X Y (down|move|up|cancel and two numbers), got \"touch down 1\""},
        {"not a number", "boot\ntap 10 abc\n", 2, "tap: Y must be a number, got \"abc\""},
        {"quoted number", "boot\ntap \"10\" 1\n", 2, "tap: X must be a number, got the string \"10\""},
        {"not a choice", "boot\ntouch sideways 1 2\n", 2, "touch: expected one of down, move, up, cancel, got \"sideways\""},
        {"level range", "boot\nlevel 1.5\n", 2, "level: L must be a level from -1 to 1, got \"1.5\""},
        {"integer", "boot\nsleep 1.5\n", 2, "sleep: SOURCE must be an integer, got \"1.5\""},
        {"negative wait", "boot\nwait -1\n", 2, "wait: D must be a non-negative number of seconds, got \"-1\""},
        {"infinity", "boot\ntap 1e999 0\n", 2, "tap: X must be a number, got \"1e999\" (out of range)"},
        {"nan", "boot\ntap nan 0\n", 2, "tap: X must be a number, got \"nan\""},
        {"hex number", "boot\ntap 0x10 0\n", 2, "tap: X must be a number, got \"0x10\""},
        {"unknown device", "device iphone-99\nboot\n", 1,
         "device: NAME must be a device name, got \"iphone-99\" (known: iphone-x, iphone-8, iphone-8-plus, "
         "iphone-xr, iphone-11-pro-max, iphone-se)"},
        {"impossible date", "date 2026-02-29 10:00\nboot\n", 1,
         "date: expected a date and time YYYY-MM-DD HH:MM[:SS], got \"2026-02-29 10:00\""},
        {"date without time", "date 2026-12-18\nboot\n", 1,
         "date takes YYYY-MM-DD HH:MM[:SS] (a date and time), got \"date 2026-12-18\""},
        {"version", "system-version 12\nboot\n", 1, "system-version: expected a version X.Y[.Z], got \"12\""},
        {"zone", "timezone ../etc/passwd\nboot\n", 1,
         "timezone: NAME must be a time-zone name such as Europe/Berlin, got \"../etc/passwd\""},
        {"device path", "file relative/a.txt a.txt\nboot\n", 1,
         "file: DEVICE-PATH must be an absolute path below the device's root, got \"relative/a.txt\""},
        {"unknown zone", "timezone Nowhere/Land\nboot\n", 1,
         "timezone: NAME must be a time-zone name such as Europe/Berlin, got \"Nowhere/Land\" (the time-zone database "
         "knows no such zone)"},
        {"unknown zone step", "boot\ntimezone Europe/Atlantis\n", 2,
         "timezone: NAME must be a time-zone name such as Europe/Berlin, got \"Europe/Atlantis\" (the time-zone database "
         "knows no such zone)"},
        {"bundle id", "boot\nnotify \"com.x\" a b c\n", 2, "notify: BUNDLE-ID must be a bundle id, got the string \"com.x\""},
        {"keyword without value", "boot\nnotify com.x a b c id\n", 2, "notify: id needs ID"},
        {"keyword twice", "boot\nnotify com.x a b c id 1 id 2\n", 2, "notify: id is given twice"},
        {"key path", "boot\nexpect a..b == 1\n", 2,
         "expect: PATH must be a dotted path such as controller.view.alpha or notifications[0].app, got \"a..b\""},
        {"class without a name", "boot\nexpect class:.sharedInstance == nil\n", 2,
         "expect: PATH must be a dotted path such as controller.view.alpha or notifications[0].app, got \"class:.sharedInstance\""},
        {"operator", "boot\nexpect a === 1\n", 2, "expect: OP must be one of == != < <= > >= ~, got \"===\""},
        {"tolerance without ~", "boot\nexpect a == 1 0.5\n", 2, "expect: a tolerance only follows ~"},
        {"~ on a boolean", "boot\nexpect a ~ true\n", 2, "expect: ~ compares numbers or frames, got true"},
        {"< on a string", "boot\nexpect a < \"x\"\n", 2, "expect: < compares numbers or dates, got \"x\""},
        {"short frame", "boot\nexpect f == (1, 2, 3)\n", 2,
         "expect: VALUE must be a value (true, false, yes, no, a number, a \"quoted string\", date:ISO-8601, "
         "data:HEX, nil or a frame (x, y, w, h)), got \"(1, 2, 3)\" (a frame is (x, y, width, height))"},
        {"frame elsewhere", "boot\ntap (1,2) 3\n", 2, "tap: X must be a number, got \"(1,2)\""},
        {"pref typo", "pref enabled ture\nboot\n", 1,
         "pref: VALUE must be " + kValueKinds + ", got \"ture\" (quote a text to make it a string)"},
        {"pref odd hex", "pref d data:abc\nboot\n", 1,
         "pref: VALUE must be " + kValueKinds + ", got \"data:abc\" (an odd number of hex digits)"},
        {"pref big integer", "boot\npref n 9223372036854775808\n", 2,
         "pref: VALUE must be " + kValueKinds + ", got \"9223372036854775808\" (out of range)"},
        {"pref nil", "boot\npref n nil\n", 2,
         "pref: VALUE must be " + kValueKinds + ", got \"nil\" (quote a text to make it a string)"},
        {"a # meant as text", "pref animationColour #00ff00\nboot\n", 1,
         "pref takes KEY VALUE (a key and a value), got \"pref animationColour\"; \"#\" starts a comment: quote a text "
         "that holds one, as \"#00ff00\""},
        {"a comment after too few", "boot\nexpect a == # the value\n", 2,
         "expect takes PATH OP VALUE [TOL] (a path, an operator and a value), got \"expect a ==\""},
        {"pref key twice", "pref a 1\npref a 2\nboot\n", 2, "pref: \"a\" is set twice (first on line 1)"},
        {"icon twice", "icon com.a x.png\nicon com.a none\nboot\n", 2, "icon: \"com.a\" has an icon already (line 1)"},
        {"none with format", "pref-file none xml\nboot\n", 1, "pref-file: none takes no format"},
        {"none with prefs", "pref-file none\npref a 1\nboot\n", 1, "pref-file none cannot go with pref lines (first on line 2)"},
        {"raw with prefs", "pref a 1\npref-file p.plist\nboot\n", 2,
         "a raw pref-file cannot take pref lines; give its format, xml or binary (first on line 1)"},

        // The setup, boot and the steps.
        {"step before boot", "tap 1 2\nboot\n", 1, "tap is a step; steps come after \"boot\""},
        {"setup after boot", "boot\ndevice iphone-x\n", 2, "device belongs to the setup, before \"boot\" (line 1)"},
        {"timed setup", "at 1 timezone UTC\nboot\n", 1, "timezone: a setup line has no time"},
        {"setup twice", "locale en_US\nlocale de_DE\nboot\n", 2, "locale is given twice (first on line 1)"},
        {"boot twice", "boot\nplug\nboot\n", 3, "boot is given twice (first on line 1)"},
        {"timed boot", "at 0 boot\n", 1, "boot takes no time"},
        {"boot arguments", "boot now\n", 1, "boot takes no arguments, got \"boot now\""},
        {"missing boot", "device iphone-x\n# the end\n", 2, "missing \"boot\": the setup must end with a \"boot\" line"},
        {"empty file", "", 1, "missing \"boot\": the setup must end with a \"boot\" line"},
        {"backwards", "boot\nat 5 plug\nat 3 plug\n", 3, "time goes backwards: at 3 is before the previous step's time 5"},
        {"backwards after wait", "boot\nat 1 wait 2\nat 2.5 plug\n", 3,
         "time goes backwards: at 2.5 is before the previous step's time 3"},
        {"run-until earlier", "boot\nat 5 run-until 2\n", 2, "run-until 2 is before the step's own time 5"},
        {"negative delay", "boot\n+-1 plug\n", 2, "+D: the delay must be a non-negative number of seconds, got \"+-1\""},
        {"bare plus", "boot\n+ plug\n", 2, "+D: the delay must be a non-negative number of seconds, got \"+\""},
        {"at a word", "boot\nat soon plug\n", 2, "at: the time must be a non-negative number of seconds, got \"soon\""},
        {"at alone", "boot\nat\n", 2, "at: the time must be a non-negative number of seconds, got nothing"},
        {"time alone", "boot\nat 5\n", 2, "a time must be followed by a command"},
        {"huge time", "boot\nat 1e300 plug\n", 2,
         "at: the time must be a non-negative number of seconds, got \"1e300\" (at most 1000000000)"},
        {"time overflow", "boot\nat 999999999 plug\n+2 plug\n", 3, "the scenario's time passes 1000000000 seconds"},
        // Durations are times too: each within the limit, and their sum as well.
        {"huge wait", "boot\nwait 1e10\n", 2,
         "wait: D must be a non-negative number of seconds, got \"1e10\" (at most 1000000000)"},
        {"huge run-until", "boot\nrun-until 1e10\n", 2,
         "run-until: T must be a non-negative number of seconds, got \"1e10\" (at most 1000000000)"},
        {"huge drag", "boot\ndrag 1 1 0 0 1e300\n", 2,
         "drag: DURATION must be a non-negative number of seconds, got \"1e300\" (at most 1000000000)"},
        {"waits past the limit", "boot\nwait 1e9\nwait 1e9\n", 3, "the scenario's time passes 1000000000 seconds"},
        {"drag past the limit", "boot\nat 999999999.9 drag 1 1 0 0 0.3\n", 2,
         "the scenario's time passes 1000000000 seconds"},
        {"back into a drag", "boot\nat 1 drag 1 1 0 0 2\nat 2.5 plug\n", 3,
         "time goes backwards: at 2.5 is before the previous step's end 3"},

        // Characters and tokens.
        {"unterminated string", "boot\necho \"abc\n", 2, "unterminated string starting at column 6"},
        {"backslash at end", "boot\necho \"abc\\\n", 2, "unterminated string starting at column 6"},
        {"unknown escape", "boot\necho \"a\\tb\"\n", 2, "unknown escape \\t at column 8 (a string knows \\\" \\\\ and \\n)"},
        {"text after quote", "boot\necho \"a\"b\n", 2, "text straight after a closing quote at column 9"},
        {"quote in a word", "boot\necho a\"b\"\n", 2, "a quote inside a word at column 7"},
        {"nested parentheses", "boot\nexpect a == ((1,2,3,4))\n", 2, "nested parenthesis at column 14"},
        {"unterminated parenthesis", "boot\nexpect a == (1,2,3,4\n", 2, "unterminated parenthesis starting at column 13"},
        {"unmatched parenthesis", "boot\necho )\n", 2, "unmatched \")\" at column 6"},
        {"invalid UTF-8", "boot\necho \xC3\x28\n", 2, "invalid UTF-8 at column 6"},
        {"overlong UTF-8", "boot\necho \xC0\xAF\n", 2, "invalid UTF-8 at column 6"},
        {"surrogate", "boot\necho \xED\xA0\x80\n", 2, "invalid UTF-8 at column 6"},
        {"column counts characters", "boot\necho \"☾☾\" \x01\n", 2, "control character 0x01 at column 11"},
        {"NUL", "boot\necho a\0b\n"s, 2, "control character 0x00 at column 7"},
        {"NUL in a string", "boot\necho \"a\0\"\n"s, 2,
         "control character 0x00 at column 8 (write \\n for a new line)"},
        {"long line", "boot\necho " + std::string(kMaxLineBytes, 'x') + "\n", 2,
         "line is too long (" + std::to_string(kMaxLineBytes + 5) + " bytes; the limit is 65536)"},
    };
}

// Runs each row of errorCases by itself. A failed ASSERT ends the loop, so the rows after it are
// not tried in that run.
TEST(ScenarioErrors, EachFaultIsReportedWithItsLineAndMessage)
{
    for (const auto& c : errorCases()) {
        SCOPED_TRACE(c.what);
        ParseResult r = parse(c.text);
        // One fault is enough to withhold the scenario; a caller gets no half-read one.
        EXPECT_FALSE(r.scenario);
        // Guards errors[0] below, and also catches a fault that sets off a second error.
        ASSERT_EQ(r.errors.size(), 1u) << r.report();
        // toString() puts the scenario's name and the line before the message, so this one
        // comparison covers all three.
        EXPECT_EQ(r.errors[0].toString(), "night.scenario:" + std::to_string(c.line) + ": " + c.message);
    }
}

// The device's root, however it is written, is neither removed nor written over.
TEST(ScenarioErrors, TheDeviceRootIsNoPathForRemoveOrFile)
{
    // Each spelling comes down to "/" once empty parts and "." are dropped and ".." removes the
    // name before it: /var/mobile/../.. loses both names, and /.. cannot climb above the root.
    for (const std::string_view path : {"/", "//", "///", "/.", "/./", "/var/..", "/var/mobile/../..", "/.."}) {
        // Both commands share the rule for DEVICE-PATH. file needs a second argument as well, or
        // it would fail for having too few. a.txt need not exist, since sources are not checked
        // here.
        for (const std::string& line : {"remove " + std::string(path), "file " + std::string(path) + " a.txt"}) {
            SCOPED_TRACE(line);
            ParseResult r = parse(line + "\nboot\n");
            ASSERT_EQ(r.errors.size(), 1u) << r.report();
            // The text up to the first space is the command's name, which starts the message:
            // "remove" or "file".
            EXPECT_EQ(r.errors[0].message, line.substr(0, line.find(' ')) +
                                               ": DEVICE-PATH must be an absolute path below the device's root, got \"" +
                                               std::string(path) + "\" (it names the root itself)");
        }
    }
    // Near misses that must pass: "..x" is an ordinary name, /var/mobile/.. is /var, and /v/../a
    // is /a. The comparison below also shows that paths are stored as written and not in their
    // shortened form.
    Scenario s = test::parseOk("remove /var/..x\nremove /var/mobile/..\nfile /v/../a a.txt\nboot\n");
    EXPECT_EQ(s.setup.removals, (std::vector<std::string>{"/var/..x", "/var/mobile/.."}));
}

// checkPath lets a caller judge the paths of expect and dump. An empty answer accepts the path;
// any other text becomes the error, on the path's line and behind the command's name.
TEST(ScenarioErrors, PathsGoThroughTheInspectorsCheck)
{
    std::vector<std::string> asked;
    ParseOptions options;
    // Captures asked by reference, so the list must outlive the parse. Each path is copied into a
    // string, because the view need not stay valid after the call.
    options.checkPath = [&](std::string_view path) -> std::string {
        asked.emplace_back(path);
        return path.starts_with("bad") ? "unknown root \"bad\"" : "";
    };
    ParseResult r = parseScenario("boot\nexpect good.x == 1\nexpect bad.x == 1\ndump bad\ndump\n", "night.scenario", options);
    EXPECT_EQ(asked, (std::vector<std::string>{"good.x", "bad.x", "bad"}));
    ASSERT_EQ(r.errors.size(), 2u) << r.report();
    EXPECT_EQ(r.errors[0].toString(), "night.scenario:3: expect: unknown root \"bad\"");
    EXPECT_EQ(r.errors[1].toString(), "night.scenario:4: dump: unknown root \"bad\"");
}

// The files a run reads from this computer: regular files within the cap, or refused before it
// starts. Unchecked, the language alone does not look at them.
TEST(ScenarioErrors, SourcesAreRegularFilesWithinTheCap)
{
    namespace fs = std::filesystem;
    // Names such as small.plist are looked up next to the scenario, whose path below is in this
    // directory.
    const fs::path dir = fs::path(::testing::TempDir()) / "scenario-sources-test";
    fs::create_directories(dir / "folder");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is resized. Its content no longer matters: the check looks at type and size.
    std::ofstream(dir / "small.plist") << "<plist/>";
    fs::resize_file(dir / "small.plist", kMaxSourceBytes); // at the cap: still read
    std::ofstream(dir / "huge.plist") << "x";
    fs::resize_file(dir / "huge.plist", kMaxSourceBytes + 1); // sparse: costs no disk
    // A link is judged by its target, so this one is refused although its own name looks harmless;
    // reading /dev/zero would never come to an end.
    fs::create_symlink("/dev/zero", dir / "zero-link");
    const std::string tooLarge = "larger than " + std::to_string(kMaxSourceBytes) + " bytes";
    // line is 0 in the accepted rows, where it is not looked at.
    struct Case {
        std::string text;
        int line;
        std::string message; // empty: accepted
    } cases[] = {
        {"pref-file small.plist\nboot\n", 0, ""},
        {"pref-file huge.plist xml\nboot\n", 1, "pref-file: \"huge.plist\": " + tooLarge},
        {"pref-file /dev/zero\nboot\n", 1, "pref-file: \"/dev/zero\": not a regular file"},
        {"pref-file zero-link\nboot\n", 1, "pref-file: \"zero-link\": not a regular file"},
        {"boot\npref-file huge.plist\n", 2, "pref-file: \"huge.plist\": " + tooLarge},
        {"file /var/mobile/a folder\nboot\n", 1, "file: \"folder\": not a regular file"},
        {"file /var/mobile/a absent\nboot\n", 1, "file: \"absent\": no such file"},
        {"icon com.a " + (dir / "huge.plist").string() + "\nboot\n", 1,
         "icon: \"" + (dir / "huge.plist").string() + "\": " + tooLarge},
        {"icon com.a none\npref-file none\nboot\npref-file none\n", 0, ""},
    };
    ParseOptions options;
    // Off unless asked for, as the second parse at the end of the loop shows.
    options.checkSources = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is passed in directly and night.scenario is never created; its path only gives
        // the directory for relative names. The icon row uses an absolute path, which is taken as
        // it is.
        ParseResult r = parseScenario(c.text, (dir / "night.scenario").string(), options);
        if (c.message.empty()) {
            EXPECT_TRUE(r.ok()) << r.report();
            continue;
        }
        ASSERT_EQ(r.errors.size(), 1u) << r.report();
        EXPECT_EQ(r.errors[0].line, c.line);
        // Only the message is compared, because toString() would include the temporary directory.
        EXPECT_EQ(r.errors[0].message, c.message);
        // The same text passes without the option, so the error above came from looking at the
        // file and not from the language.
        EXPECT_TRUE(parseScenario(c.text, (dir / "night.scenario").string()).ok());
    }
    // Removes the link but not its target. The directory has to go, since create_symlink throws if
    // the link exists already, which would stop the next run.
    fs::remove_all(dir);
}

// Keeps the order in which the errors are stored and does not sort, so comparing the result checks
// the order as well as the lines.
std::vector<int> errorLines(const ParseResult& r)
{
    std::vector<int> lines;
    for (const auto& e : r.errors)
        lines.push_back(e.line);
    return lines;
}

TEST(ScenarioErrors, AllFaultsOfAFileAreCollectedInLineOrder)
{
    ParseResult r = parse("devce iphone-x\ntap 1 2\nboot\ntap 1\nplug\nat 0 plug\n\"x\n");
    EXPECT_EQ(errorLines(r), (std::vector<int>{1, 2, 4, 7})) << r.report();
    // A rule across setup lines is only checked at boot, yet its error keeps its line's place.
    r = parse("pref a 1\npref-file p.plist\npref b x\nboot\n");
    EXPECT_EQ(errorLines(r), (std::vector<int>{2, 3})) << r.report();
}

// A boot line with a fault still ends the setup. If it did not, plug would be refused as a step
// before boot and the end of the text would report a missing boot, burying the one real mistake.
TEST(ScenarioErrors, StepsAfterAFaultyBootAreStillReadAsSteps)
{
    ParseResult r = parse("boot now\nplug\nbattery full\n");
    ASSERT_EQ(r.errors.size(), 1u) << r.report();
    EXPECT_EQ(r.errors[0].line, 1);
}

// Needs more faulty lines than the cap, so kMaxErrors has to stay below 200 for this input to
// reach it.
TEST(ScenarioErrors, ReportingStopsAtTheCap)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "plugg\n";
    ParseResult r = parse(text);
    // The extra entry is the closing notice. With one fault per line, it carries the line after
    // the last one reported. The text has no boot either, but that error is not added once
    // reporting has stopped.
    ASSERT_EQ(r.errors.size(), kMaxErrors + 1);
    EXPECT_EQ(r.errors.back().toString(), "night.scenario:" + std::to_string(kMaxErrors + 1) + ": too many errors; stopping here");
    // report() puts each error on a line of its own, so the text up to the first line break is the
    // first error.
    EXPECT_EQ(r.report().substr(0, r.report().find('\n')), "night.scenario:1: unknown command \"plugg\" (did you mean \"plug\"?)");
}

// Inputs meant to break a parser: each must come back as errors, with lines that exist.
TEST(ScenarioErrors, HostileInputGivesErrorsNotCrashes)
{
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::string junk(1 << 20, '\0');
    for (auto& c : junk)
        c = static_cast<char>(random());
    // Inputs of 60000 characters stay below the limit of 65536 bytes a line and so get as far as
    // the token and number reading; those of 100000 and 10 MiB exceed it. The many parentheses
    // would exhaust the stack of a reader that calls itself for each one. In the row ending in
    // "plugg" the only fault is on the last line, 100003, which has no line break after it.
    const std::string inputs[] = {
        junk,
        "boot\necho " + std::string(10 << 20, 'x') + "\n",
        "boot\nexpect a == " + std::string(100000, '(') + "\n",
        "boot\nexpect a == " + std::string(100000, ')') + "\n",
        "boot\n" + std::string(100000, '"') + "\n",
        "boot\ntap " + std::string(60000, '9') + " 1\n",
        "boot\npref x 1e" + std::string(60000, '9') + "\n",
        "boot\nat 0." + std::string(60000, '1') + "e-99999999999 tap nan inf\n",
        "boot\n" + std::string(60000, '#') + "\n" + std::string(100000, '\n') + "plugg",
        std::string(5000, '\xff') + "\nboot\n",
        "boot\n" + std::string(50000, '+') + "\n",
    };
    for (const auto& input : inputs) {
        // Only the start of the input goes into a failure message, as some inputs are megabytes
        // long.
        SCOPED_TRACE(input.substr(0, 40));
        ParseResult r = parse(input);
        ASSERT_FALSE(r.ok());
        EXPECT_FALSE(r.scenario);
        // The same bound as in ReportingStopsAtTheCap: kMaxErrors errors and the closing notice.
        EXPECT_LE(r.errors.size(), kMaxErrors + 1);
        // One more than the line breaks, since text after the last break is a line too; an empty
        // input would count as one line.
        const auto lineCount = std::count(input.begin(), input.end(), '\n') + 1;
        for (const auto& e : r.errors) {
            EXPECT_GE(e.line, 1);
            EXPECT_LE(e.line, lineCount);
        }
    }
}

} // namespace
} // namespace scenario
