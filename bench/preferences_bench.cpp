// readPreferenceFile() on a preference file holding all thirteen keys, as the settings pane
// writes them (switches as booleans, sliders as reals, colours as strings), in the binary and
// in the XML encoding. Each iteration is the whole read: resolving the device path, reading
// the file, validating, parsing and building the dictionary. The file stays in the page cache,
// as a file read at every clock update does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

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

// Targets (median): binary at most 10 us, XML at most 30 us.
void BM_ReadPreferenceFileBinary(benchmark::State& state) { readPreferences(state, Format::Binary); }
void BM_ReadPreferenceFileXML(benchmark::State& state) { readPreferences(state, Format::XML); }
BENCHMARK(BM_ReadPreferenceFileBinary)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadPreferenceFileXML)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace
