// readPreferenceFile() on a preference file holding all thirteen keys, as the settings pane
// writes them (switches as booleans, sliders as reals, colours as strings), in the binary and
// in the XML encoding. Each iteration is the whole read: resolving the device path, reading
// the file, validating, parsing and building the dictionary. The file stays in the page cache,
// as a file read at every clock update does.
//
// Beside each, on the same bytes in the same run, the floor: open the file, read it whole,
// hand it to the parsing library, free what it built. scripts/bench.sh reports the read as a
// ratio to its floor, which the machine's speed does not move.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <foundation/Device.h>
#include <foundation/PropertyListFile.h>

#include <host/PreferenceFile.h>

namespace {

using platform::PropertyList;
using Format = platform::PropertyListCodec::Format;

PropertyList thirteenKeys()
{
    return PropertyList::Dictionary{
        {"enable", true},          {"enableNotifications", true}, {"enableButtons", false},     {"enableRange", true},
        {"startSlider", 22.0},     {"endSlider", 7.0},            {"chargingAnimation", true},  {"transition", false},
        {"brightness", 0.4},       {"nightstandColour", "#ff8800"}, {"animationColour", "#00ff00"},
        {"animateWhenLocked", true}, {"hours", false},
    };
}

// A device of its own for the run, holding the file in one encoding.
class BenchDevice {
public:
    explicit BenchDevice(Format format)
    {
        char tmpl[] = "/tmp/dw-prefs-bench-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        m_root = tmpl;
        platform::Device::setCurrent(std::make_unique<platform::Device>(m_root, std::make_unique<platform::VirtualClock>()));
        if (!platform::PropertyListFile::write(duskwell::kPreferenceFilePath, thirteenKeys(), format))
            std::abort();
    }
    std::filesystem::path file() const { return m_root / std::filesystem::path(duskwell::kPreferenceFilePath).relative_path(); }
    ~BenchDevice()
    {
        platform::Device::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

private:
    std::filesystem::path m_root;
};

void readPreferences(benchmark::State& state, Format format)
{
    BenchDevice device(format);
    if (duskwell::readPreferenceFile().size() != 13) {
        state.SkipWithError("the preference file did not read back");
        return;
    }
    for (auto _ : state) {
        auto prefs = duskwell::readPreferenceFile();
        benchmark::DoNotOptimize(prefs);
    }
}

// The least any reader of the file must do: its bytes, whole, through the library's parser.
void readFloor(benchmark::State& state, Format format)
{
    BenchDevice device(format);
    const std::string path = device.file().string();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            state.SkipWithError("the preference file cannot be opened");
            return;
        }
        std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t used = 0;
        while (used < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
            if (n <= 0)
                break;
            used += static_cast<std::size_t>(n);
        }
        ::close(fd);
        plist_t root = nullptr;
        if (format == Format::Binary)
            plist_from_bin(bytes.data(), static_cast<uint32_t>(used), &root);
        else
            plist_from_xml(bytes.data(), static_cast<uint32_t>(used), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
}

// Targets (median): binary at most 10 us, XML at most 30 us; each at most 1.3 x its floor.
void BM_ReadPreferenceFileBinary(benchmark::State& state) { readPreferences(state, Format::Binary); }
void BM_ReadPreferenceFileXML(benchmark::State& state) { readPreferences(state, Format::XML); }
void BM_PreferenceFloorBinary(benchmark::State& state) { readFloor(state, Format::Binary); }
void BM_PreferenceFloorXML(benchmark::State& state) { readFloor(state, Format::XML); }
BENCHMARK(BM_ReadPreferenceFileBinary)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadPreferenceFileXML)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_PreferenceFloorBinary)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_PreferenceFloorXML)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace
