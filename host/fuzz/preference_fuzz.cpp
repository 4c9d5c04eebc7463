// libFuzzer entry point: any bytes as the device's preference file, read with every key of the
// table by its kind. PreferenceFileCheck says which rule an input broke; a broken rule traps so
// the fuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <foundation/Device.h>

#include "PreferenceFileCheck.h"

namespace {

// One device for the whole run, in a temporary folder removed when the fuzzer exits.
std::filesystem::path& deviceRoot()
{
    static std::filesystem::path root;
    return root;
}

void removeDevice()
{
    platform::Device::setCurrent(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(deviceRoot(), ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // In memory where the system offers it: every input is written and read several times.
    std::error_code ec;
    std::string folder = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm/dw-preference-fuzz-XXXXXX" : "/tmp/dw-preference-fuzz-XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::perror("preference_fuzz: mkdtemp");
        std::abort();
    }
    deviceRoot() = folder;
    platform::Device::setCurrent(std::make_unique<platform::Device>(deviceRoot(), std::make_unique<platform::VirtualClock>()));
    std::atexit(&removeDevice);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto broken = duskwell::PreferenceFileCheck::run(bytes)) {
        std::fprintf(stderr, "preference_fuzz: %s\n", broken->c_str());
        __builtin_trap();
    }
    return 0;
}
