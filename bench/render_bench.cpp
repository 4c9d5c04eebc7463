// One frame of the screen at full size (1125 × 2436 pixels, an iPhone X): the host's lock
// screen (wallpaper, clock, two notification cards) under a window with a blurred card and two
// blurred buttons (target ≤ 8.3 ms, a frame at 120 Hz), and a dim nightstand face, black with
// green text and a small ring (target ≤ 4 ms). Encoding a frame as PNG is measured on its own,
// at the level frame sequences use and at the one snapshots use.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <foundation/Device.h>
#include <springboard/Host.h>
#include <foundation/Process.h>
#include <progress/CircularProgressView.h>
#include <render/PngEncoder.h>
#include <render/Renderer.h>
#include <uikit/UIFont.h>
#include <uikit/UILabel.h>
#include <uikit/UIVisualEffectView.h>
#include <uikit/UIWindow.h>

namespace {

// A fresh device and process, with the scene's windows kept alive for as long as it lasts.
struct Scene {
    std::filesystem::path root;
    std::vector<rt::Ref<UIView>> keep;

    Scene()
    {
        char tmpl[] = "/tmp/duskwell-bench-XXXXXX";
        root = mkdtemp(tmpl);
        platform::Device::setCurrent(std::make_unique<platform::Device>(root, std::make_unique<platform::VirtualClock>()));
        platform::Process::start({});
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene()
    {
        keep.clear();
        springboard::Host::end();
        platform::Process::endCurrent();
        platform::Device::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    UIWindow* window(UIColor* background)
    {
        auto w = rt::create<UIWindow>();
        w->setBackgroundColor(background);
        w->setHidden(false);
        keep.emplace_back(w.get());
        return w.get();
    }
};

template <class T = UIView>
rt::Ref<T> make(CGRect frame, UIColor* background = nullptr)
{
    auto v = rt::create<T>();
    if (v) {
        v->setFrame(frame);
        v->setBackgroundColor(background);
    }
    return v;
}

rt::Ref<UILabel> label(CGRect frame, const char* text, double size, UIColor* colour)
{
    auto l = make<UILabel>(frame);
    l->setText(text);
    l->setFont(UIFont::systemFontOfSize(size).get());
    l->setTextColor(colour);
    l->setTextAlignment(NSTextAlignmentCenter);
    return l;
}

rt::Ref<UIVisualEffectView> blur(CGRect frame, double radius)
{
    auto b = make<UIVisualEffectView>(frame);
    b->setEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyleDark).get());
    b->layer()->setCornerRadius(radius);
    b->setClipsToBounds(true);
    return b;
}

void buildBusyScene(Scene& scene)
{
    springboard::Host& host = springboard::Host::boot({});
    for (const char* title : {"Dinner", "Anna"}) {
        springboard::IncomingNotification n;
        n.sectionIdentifier = "com.example.mail";
        n.header = "Mail";
        n.title = title;
        n.message = "See you at eight?";
        host.insertNotification(n);
    }
    UIWindow* w = scene.window(UIColor::clearColor().get());
    w->setWindowLevel(5000);
    auto card = blur(CGRectMake(20, 300, 335, 200), 16);
    card->contentView()->addSubview(label(CGRectMake(16, 16, 303, 24), "A notification", 17, UIColor::whiteColor().get()).get());
    w->addSubview(card.get());
    w->addSubview(blur(CGRectMake(40, 560, 130, 50), 25).get());
    w->addSubview(blur(CGRectMake(205, 560, 130, 50), 25).get());
    UIWindow::layoutAllWindows();
}

void buildDimFace(Scene& scene)
{
    UIWindow* w = scene.window(UIColor::clearColor().get());
    auto face = make(CGRectMake(0, 0, 375, 812), UIColor::blackColor().get());
    auto green = UIColor::colorWithRed(0, 1, 0, 1);
    auto time = label(CGRectMake(0, 270, 375, 100), "21:05", 90, green.get());
    time->setAlpha(0.4);
    face->addSubview(time.get());
    auto date = label(CGRectMake(0, 370, 375, 30), "Friday 18", 20, green.get());
    date->setAlpha(0.4);
    face->addSubview(date.get());
    auto ring = make<CircularProgressView>(CGRectMake(256, 250, 20, 20));
    ring->setProgress(0.6);
    ring->setProgressColor(green.get());
    ring->setTrackColor(UIColor::colorWithWhite(0.3, 1).get());
    ring->setAlpha(0.4);
    face->addSubview(ring.get());
    w->addSubview(face.get());
}

void BM_BusySceneWithBlurs(benchmark::State& state)
{
    Scene scene;
    buildBusyScene(scene);
    render::Renderer renderer;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.renderScreen());
}
BENCHMARK(BM_BusySceneWithBlurs)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DimNightstandFace(benchmark::State& state)
{
    Scene scene;
    buildDimFace(scene);
    render::Renderer renderer;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.renderScreen());
}
BENCHMARK(BM_DimNightstandFace)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PngEncodeFrame(benchmark::State& state)
{
    Scene scene;
    buildBusyScene(scene);
    render::Surface frame = render::Renderer().renderScreen();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = render::PngEncoder::encode(frame.get(), static_cast<render::PngEncoder::Effort>(state.range(0))).value().size();
    state.counters["KB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_PngEncodeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
