/*
 * Checks which libraries the loader brings into a process and when. The first tests give filters
 * straight to the matching function; the rest install the test extension into a fresh device, boot
 * a host and compare its record of loaded libraries and errors with the log the extension keeps.
 * Installation has to come before the boot, since loading happens during it. One test runs the
 * loader in a child process with little address space, to show that an oversized filter is passed
 * over by its size.
 */
#include <cstdio>
#include <fstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <foundation/PropertyListCodec.h>
#include <runtime/Runtime.h>
#include <springboard/ExtensionLoader.h>
#include <springboard/HostClasses.h>

#include "HostFixture.h"

namespace {

using springboard::BootOptions;
using springboard::ExtensionLoader;
using springboard::Host;
using springboard::ProcessKind;
using platform::PropertyList;

// Takes a whole property-list value, not just an array of names, so that malformed filters can be
// built with it too.
PropertyList filterOf(PropertyList executables)
{
    return PropertyList(PropertyList::Dictionary{{"Filter", PropertyList(PropertyList::Dictionary{{"Executables", std::move(executables)}})}});
}

// Names match only when equal in full: a difference in case, a longer name and an empty name are
// all refused.
TEST(ExtensionFilter, NamesOnlyExecutablesListedExactly)
{
    const PropertyList springBoard = filterOf(PropertyList(PropertyList::Array{"Preferences", "SpringBoard"}));
    EXPECT_TRUE(ExtensionLoader::filterNames(springBoard, "SpringBoard"));
    EXPECT_TRUE(ExtensionLoader::filterNames(springBoard, "Preferences"));
    EXPECT_FALSE(ExtensionLoader::filterNames(springBoard, "springboard"));
    EXPECT_FALSE(ExtensionLoader::filterNames(springBoard, "SpringBoardX"));
    EXPECT_FALSE(ExtensionLoader::filterNames(springBoard, ""));
}

TEST(ExtensionFilter, MalformedFiltersNameNothing)
{
    EXPECT_FALSE(ExtensionLoader::filterNames(PropertyList(), "SpringBoard"));                          // no Filter
    EXPECT_FALSE(ExtensionLoader::filterNames(filterOf(PropertyList("SpringBoard")), "SpringBoard"));    // not an array
    // The array holds the number 1 and a boolean, and the name asked for is "1", so a matcher that
    // turned numbers into text would wrongly succeed.
    EXPECT_FALSE(ExtensionLoader::filterNames(filterOf(PropertyList(PropertyList::Array{1, true})), "1")); // not strings
    const PropertyList bundles(PropertyList::Dictionary{
        {"Filter", PropertyList(PropertyList::Dictionary{{"Bundles", PropertyList(PropertyList::Array{"SpringBoard"})}})}});
    // The right name under another key of the filter does not count; only the Executables list is
    // consulted.
    EXPECT_FALSE(ExtensionLoader::filterNames(bundles, "SpringBoard"));
}

class ExtensionLoading : public HostFixture {};

// One row of the table below: how the process is started and whether the extension, whose filter
// names SpringBoard, should load into it.
struct LoadCase {
    const char* what;
    std::vector<std::string> arguments;
    ProcessKind kind;
    // When set, this name is matched against the filter in place of the one taken from the
    // arguments.
    std::optional<std::string> imageName;
    bool loads;
};

TEST_F(ExtensionLoading, LoadsIntoTheProcessesItsFilterNames)
{
    // The name matched is the last part of the first argument, so "/opt/SpringBoard" loads and
    // "/usr/bin/SpringBoardHelper" does not. Without arguments the kind of process decides, and an
    // explicit image name outweighs the arguments.
    const LoadCase cases[] = {
        {"SpringBoard", {springboard::kSpringBoardExecutable}, ProcessKind::SpringBoard, {}, true},
        {"SpringBoard elsewhere", {"/opt/SpringBoard"}, ProcessKind::SpringBoard, {}, true},
        {"another executable", {"/Applications/MobileMail.app/MobileMail"}, ProcessKind::Application, {}, false},
        {"a name containing SpringBoard", {"/usr/bin/SpringBoardHelper"}, ProcessKind::SpringBoard, {}, false},
        {"no arguments", {}, ProcessKind::SpringBoard, {}, true},
        {"application without arguments", {}, ProcessKind::Application, {}, false},
        {"image named apart from the arguments", {"/usr/bin/SpringBoardHelper"}, ProcessKind::SpringBoard, "SpringBoard", true},
    };
    installTestExtension();
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        BootOptions options;
        options.arguments = c.arguments;
        options.kind = c.kind;
        options.imageName = c.imageName;
        // Boots again for each row without ending the previous host, so state() must be read after
        // this call to describe the row at hand.
        Host::boot(options);
        EXPECT_EQ(state().loadedLibraries.size(), c.loads ? 1u : 0u);
        // Looking up an exported function gives null when the library is not loaded, which
        // confirms the recorded list by a second route.
        EXPECT_EQ(extension<int (*)()>("DWTestLoads") != nullptr, c.loads);
        // A filter that does not name the process is an ordinary skip, not an error.
        EXPECT_TRUE(state().loadErrors.empty());
    }
}

TEST_F(ExtensionLoading, InitialisersRunInOrderBeforeTheFirstLayoutAndTheHostsOwnCalls)
{
    installTestExtension();
    Host::boot({});
    ASSERT_EQ(extension<int (*)()>("DWTestLoads")(), 1);
    // The gesture view's frame and the list controller's init are sent by the host while it
    // builds its windows, after loading; the status-bar window's first layout comes last.
    EXPECT_EQ(extensionLog(), "init101,init102,gestureFrame,listInit,layout");
    EXPECT_EQ(state().loadedLibraries, std::vector<std::string>{"/Library/MobileSubstrate/DynamicLibraries/TestExtension.dylib"});
}

TEST_F(ExtensionLoading, LibrariesLoadInFilterNameOrder)
{
    // The same library is installed under three names, with Zeta before Alpha, so the expected
    // order cannot come from the order of installation. Middle is left out by its filter.
    installTestExtension({"SpringBoard"}, "Zeta");
    installTestExtension({"SpringBoard"}, "Alpha");
    installTestExtension({"Preferences"}, "Middle");
    Host::boot({});
    EXPECT_EQ(state().loadedLibraries, (std::vector<std::string>{"/Library/MobileSubstrate/DynamicLibraries/Alpha.dylib",
                                                                 "/Library/MobileSubstrate/DynamicLibraries/Zeta.dylib"}));
}

TEST_F(ExtensionLoading, ApplicationProcessHasTheToolkitButNoneOfSpringBoardsClasses)
{
    installTestExtension();
    BootOptions options;
    // The last part of this path, "Notes", becomes the screen name "app:Notes" checked below.
    options.arguments = {"/var/containers/Bundle/Application/X/Notes.app/Notes"};
    options.kind = ProcessKind::Application;
    options.imageName = "SpringBoard"; // load the extension here anyway
    Host::boot(options);
    // The names are string views, which need not end in a null character, so each is copied into a
    // string before the lookup.
    for (std::string_view name : springboard::springBoardClassNames())
        EXPECT_EQ(objc_getClass(std::string(name).c_str()), nullptr) << name;
    EXPECT_NE(objc_getClass("UIStatusBarWindow"), nullptr);
    EXPECT_NE(objc_getClass("NSProcessInfo"), nullptr);
    // The class whose sleep method the extension would replace is absent here, so the extension
    // loads but that hook is not in place.
    EXPECT_FALSE(extension<bool (*)()>("DWTestSleepHooked")());
    EXPECT_EQ(extensionLog(), "init101,init102,layout"); // the status bar is the toolkit's
    EXPECT_FALSE(state().locked);
    EXPECT_EQ(state().screen, "app:Notes");
    // Host events that need SpringBoard's objects do nothing here.
    host().pressLock();
    host().requestSleep();
    EXPECT_TRUE(state().displayOn);
    EXPECT_EQ(state().hostSleeps, 0u);
}

// The same list of names is checked as in the application test, with the opposite result, so a
// class added to it is covered in both kinds of process.
TEST_F(ExtensionLoading, SpringBoardProcessDefinesEveryHostClassBeforeLoading)
{
    Host::boot({});
    for (std::string_view name : springboard::springBoardClassNames())
        EXPECT_NE(objc_getClass(std::string(name).c_str()), nullptr) << name;
}

// A filter file is read within a small limit: one of many gigabytes (sparse, so it costs no
// disk) is skipped from its size, never read whole. The address space is lowered far below the
// file's size in a child, so an attempt to read it all cannot succeed quietly.
TEST_F(ExtensionLoading, AHugeFilterIsSkippedUnread)
{
#if defined(__SANITIZE_ADDRESS__)
    // One compiler family announces the sanitizer with this macro and another through
    // __has_feature. The second check is nested because a preprocessor without __has_feature could
    // not parse its call.
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under a lowered address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under a lowered address-space limit";
#endif
#endif
    installTestExtension({"SpringBoard"}, "Huge");
    const auto filter = root() / "Library/MobileSubstrate/DynamicLibraries/Huge.plist";
    // Eight times 2^30 is 8,589,934,592 bytes; the cast comes before the shift because the result
    // does not fit in a 32-bit int.
    constexpr off_t kHuge = off_t(8) << 30;
    {
        std::ofstream grow(filter, std::ios::binary | std::ios::trunc);
        // The text is a proper filter naming SpringBoard, so the name alone would not be a reason
        // to pass the file over.
        grow << "<plist><dict><key>Filter</key><dict><key>Executables</key><array><string>SpringBoard</string></array></dict></dict></plist>";
    }
    ASSERT_EQ(::truncate(filter.c_str(), kHuge), 0);
    // Empties the output buffers before the fork, so that text waiting in them does not exist in
    // both processes.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // What the process maps now, plus room for the loader but not for the file.
        std::ifstream statm("/proc/self/statm");
        // The first number in statm is the process's total mapped size in pages, the quantity that
        // RLIMIT_AS bounds.
        unsigned long pages = 0;
        statm >> pages;
        // With 10,000 pages of 4,096 bytes, for example, this is 40,960,000 + 268,435,456 =
        // 309,395,456 bytes, a small part of the file's 8 GiB.
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
        struct rlimit lowered {};
        lowered.rlim_cur = lowered.rlim_max = limit;
        if (::setrlimit(RLIMIT_AS, &lowered) != 0)
            std::_Exit(3);
        // The child reports by exit code: 0 for a quiet skip, 1 if something was opened or an
        // error recorded, 2 for an exception, and 3 if the limit could not be set. It leaves
        // through _Exit, which runs no destructors or exit handlers, so it neither goes on with
        // the tests nor removes the folder the parent still uses.
        try {
            ExtensionLoader loader;
            const size_t opened = loader.loadFor("SpringBoard");
            std::_Exit(opened == 0 && loader.errors().empty() ? 0 : 1);
        } catch (...) {
            std::_Exit(2); // out of memory: the filter was read
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code of its own, so this is checked apart from the
    // code below.
    EXPECT_TRUE(WIFEXITED(status)) << "the loader died reading the filter (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ExtensionLoading, AFilterWithoutItsLibraryIsReported)
{
    // Two kinds of failure are set up: Orphan has a filter but no library, while Broken has a file
    // of that name which cannot be loaded as one.
    ASSERT_TRUE(springboard::DeviceLayout(device()).writeFile("/Library/MobileSubstrate/DynamicLibraries/Orphan.plist",
                                                              *platform::PropertyListCodec::write(filterOf(PropertyList(PropertyList::Array{"SpringBoard"})),
                                                                                                  platform::PropertyListCodec::Format::XML)));
    ASSERT_TRUE(springboard::DeviceLayout(device()).writeFile("/Library/MobileSubstrate/DynamicLibraries/Broken.dylib", "not a library"));
    ASSERT_TRUE(springboard::DeviceLayout(device()).writeFile("/Library/MobileSubstrate/DynamicLibraries/Broken.plist",
                                                              *platform::PropertyListCodec::write(filterOf(PropertyList(PropertyList::Array{"SpringBoard"})),
                                                                                                  platform::PropertyListCodec::Format::XML)));
    Host::boot({});
    EXPECT_TRUE(state().loadedLibraries.empty());
    ASSERT_EQ(state().loadErrors.size(), 2u);
    // Errors come in the order of the filters' names, Broken before Orphan, although Orphan was
    // written first.
    EXPECT_NE(state().loadErrors[0].find("Broken.dylib"), std::string::npos);
    EXPECT_NE(state().loadErrors[1].find("Orphan.dylib: no such library"), std::string::npos);
    EXPECT_TRUE(state().displayOn); // the host runs on without them
}

} // namespace
