// The pictures of a run, per frame, on four processors: drawing alone (the recorder with no
// output), `--frames` (every frame a PNG file) and `--gif`, through the FrameRecorder the
// command uses. The scene is the host's lock screen (wallpaper, clock, two notification cards)
// at full size, 1125 x 2436, under a blurred card that moves and a label that changes every
// frame, so that no two frames are alike. bench/pictures.sh prints the two ratios to drawing
// (target: at most 2 each).
#include <benchmark/benchmark.h>

#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <foundation/Device.h>
#include <foundation/Process.h>
#include <pictures/FrameRecorder.h>
#include <springboard/Host.h>
#include <uikit/UIFont.h>
#include <uikit/UILabel.h>
#include <uikit/UIVisualEffectView.h>
#include <uikit/UIWindow.h>

namespace {

constexpr int kFrames = 24;    // a recording, per iteration
constexpr unsigned kCores = 4; // the processors the benchmark keeps to

// Keeps the process to the first four processors it may use, so that the figures are those of
// a four-core machine whatever this one has.
void keepToFourProcessors()
{
    cpu_set_t allowed, kept;
    CPU_ZERO(&kept);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    unsigned taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < kCores; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            CPU_SET(cpu, &kept), ++taken;
    sched_setaffinity(0, sizeof kept, &kept);
}

struct Scene {
    std::filesystem::path root;
    rt::Ref<UIWindow> window;
    rt::Ref<UIVisualEffectView> card;
    rt::Ref<UILabel> label;

    Scene()
    {
        keepToFourProcessors();
        char tmpl[] = "/tmp/duskwell-bench-pictures-XXXXXX";
        root = mkdtemp(tmpl);
        platform::Device::setCurrent(std::make_unique<platform::Device>(root / "device", std::make_unique<platform::VirtualClock>()));
        springboard::Host& host = springboard::Host::boot({});
        for (const char* title : {"Dinner", "Anna"}) {
            springboard::IncomingNotification n;
            n.sectionIdentifier = "com.example.mail";
            n.header = "Mail";
            n.title = title;
            n.message = "See you at eight?";
            host.insertNotification(n);
        }
        window = rt::create<UIWindow>();
        window->setBackgroundColor(UIColor::clearColor().get());
        window->setWindowLevel(5000);
        window->setHidden(false);
        card = rt::create<UIVisualEffectView>();
        card->setEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyleDark).get());
        card->layer()->setCornerRadius(16);
        card->setClipsToBounds(true);
        window->addSubview(card.get());
        label = rt::create<UILabel>();
        label->setFrame(CGRectMake(16, 16, 303, 24));
        label->setFont(UIFont::systemFontOfSize(17).get());
        label->setTextColor(UIColor::whiteColor().get());
        card->contentView()->addSubview(label.get());
        show(0);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene()
    {
        label = nullptr, card = nullptr, window = nullptr;
        springboard::Host::end();
        platform::Device::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void show(int frame)
    {
        card->setFrame(CGRectMake(20, 200 + 12 * frame, 335, 200));
        label->setText("Frame " + std::to_string(frame));
    }

    // One recording of kFrames frames into `options`, finished.
    void record(sim::FrameRecorderOptions options)
    {
        options.fps = 10;
        options.quiet = true;
        auto recorder = sim::FrameRecorder::create(options);
        if (!recorder)
            throw std::runtime_error(recorder.error().message);
        for (int k = 0; k < kFrames; ++k) {
            show(k);
            if (!(*recorder)->advanceTo(k / options.fps, "frame"))
                throw std::runtime_error("a frame failed");
        }
        if (!(*recorder)->finish())
            throw std::runtime_error("the recording failed");
    }
};

void perFrame(benchmark::State& state, const std::function<void(Scene&)>& recordOnce)
{
    Scene scene;
    for (auto _ : state)
        recordOnce(scene);
    state.counters["frames"] = kFrames; // per iteration
}

void BM_DrawFrames(benchmark::State& state)
{
    perFrame(state, [](Scene& s) { s.record({}); });
}

void BM_WriteFrames(benchmark::State& state)
{
    perFrame(state, [](Scene& s) {
        sim::FrameRecorderOptions o;
        o.framesFolder = s.root / "frames";
        s.record(o);
    });
}

void BM_WriteGif(benchmark::State& state)
{
    perFrame(state, [](Scene& s) {
        sim::FrameRecorderOptions o;
        o.gif = s.root / "run.gif";
        s.record(o);
    });
}

BENCHMARK(BM_DrawFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WriteFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WriteGif)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
