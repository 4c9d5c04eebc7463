// The pane's specifier-list reader under libFuzzer: the input is a bundle's "Root" list. The
// reader must answer an array whatever the bytes, empty with a reason when the list is not of
// the form it reads, and one specifier with a cell per item otherwise.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <foundation/TemporaryFolder.h>
#include <prefixui/PSListController.h>
#include <prefixui/PSSpecifier.h>

namespace {

// The bundle's folder, made on the first input and removed when the fuzzer exits.
const std::filesystem::path& bundleFolder()
{
    static const platform::TemporaryFolder folder = [] {
        auto made = platform::TemporaryFolder::make("duskwell-specifier-fuzz");
        if (!made)
            std::abort();
        return std::move(*made);
    }();
    return folder.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(bundleFolder() / "Root.plist", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto controller = rt::make<PSListController>();
    controller->setBundlePath(bundleFolder());
    auto list = controller->loadSpecifiersFromPlistName("Root", nullptr);
    if (!list)
        std::abort(); // an array, always
    if (!controller->specifierError().empty() && list->count() != 0)
        std::abort(); // a list with a reason for refusing it must be empty
    for (const Id& item : list->items())
        if (!dynamic_cast<PSSpecifier*>(item.get()))
            std::abort();
    return 0;
}
