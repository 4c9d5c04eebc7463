// Frames of the extension's own views at the instants that cost most to draw, at the full size
// of an iPhone X (1125 × 2436 pixels) on one core: each state is a scenario under
// bench/frames/ played on the simulated phone with the extension loaded, as `duskwell run`
// plays it, and the screen is drawn at the instant its last step leaves it. Target: 8.3 ms a
// frame (120 Hz), the nightstand face at rest 2 ms. Each frame follows the same one, so a blur
// finds its picture kept (as it does on the phone while nothing behind it moves: only the
// quick reply has blurs, over the still face); the quick reply is measured again with every
// blur made anew, as a frame would cost if its backdrop had moved. Encoding a frame as PNG is
// measured on its own, at the level frame sequences use and at the one snapshots use.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include <foundation/RunLoop.h>
#include <layout/ProjectFiles.h>
#include <render/PngEncoder.h>
#include <render/Renderer.h>
#include <run/ScenarioRunner.h>
#include <scenario/Parser.h>

namespace {

// One state of the phone: its scenario played to its last step, the phone kept there.
class PlayedState {
public:
    explicit PlayedState(const std::string& name)
    {
        auto parsed = scenario::parseScenarioFile(std::string(DW_FRAME_STATES) + "/" + name + ".scenario");
        if (!parsed.ok()) {
            m_error = parsed.report();
            return;
        }
        m_scenario = std::move(*parsed.scenario);
        const sim::ProjectFiles files = sim::ProjectFiles::besideThisProgram();
        sim::RunOptions options;
        options.extensionLibrary = files.extensionLibrary;
        options.assetsFolder = files.assetsFolder;
        options.trace = sim::TraceFormat::None;
        m_runner = std::make_unique<sim::ScenarioRunner>(m_scenario, options, m_out, m_err);
        if (m_runner->run() != 0)
            m_error = m_err.str();
        // The screen is drawn at the end of a turn, after the layout pass, as pictures are.
        platform::RunLoop::main().endTurn();
    }
    const std::string& error() const { return m_error; }

private:
    scenario::Scenario m_scenario;
    std::ostringstream m_out, m_err;
    std::unique_ptr<sim::ScenarioRunner> m_runner;
    std::string m_error;
};

void BM_Frame(benchmark::State& state, const std::string& name)
{
    PlayedState played(name);
    if (!played.error().empty()) {
        state.SkipWithError(played.error().c_str());
        return;
    }
    // Frames drawn one after another into one surface, as a display draws them.
    render::Renderer renderer;
    render::Surface frame;
    for (auto _ : state) {
        renderer.renderScreen(frame);
        benchmark::DoNotOptimize(frame.data());
    }
}

void BM_Frame_QuickReplyBlursMadeAnew(benchmark::State& state)
{
    PlayedState played("quick-reply");
    if (!played.error().empty()) {
        state.SkipWithError(played.error().c_str());
        return;
    }
    render::Surface frame;
    for (auto _ : state) {
        render::Renderer fresh; // nothing kept from the frame before
        fresh.renderScreen(frame);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_Frame_QuickReplyBlursMadeAnew)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

#define DW_FRAME(NAME, FILE)                                                 \
    void BM_Frame_##NAME(benchmark::State& state) { BM_Frame(state, FILE); } \
    BENCHMARK(BM_Frame_##NAME)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)

DW_FRAME(Charging, "charging");
DW_FRAME(FaceEntering, "face-entering");
DW_FRAME(Face, "face");
DW_FRAME(PreviewEntering, "preview-entering");
DW_FRAME(QuickReply, "quick-reply");
DW_FRAME(DismissClosing, "dismiss-closing");
DW_FRAME(LockScreen, "lock-screen");

void BM_PngEncodeFrame(benchmark::State& state)
{
    PlayedState played("quick-reply");
    if (!played.error().empty()) {
        state.SkipWithError(played.error().c_str());
        return;
    }
    render::Surface frame = render::Renderer().renderScreen();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = render::PngEncoder::encode(frame.get(), static_cast<render::PngEncoder::Effort>(state.range(0))).value().size();
    state.counters["KB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_PngEncodeFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
