// The icon-colour recipe end to end: open a 1 × 1 image context, medium interpolation, draw
// the whole icon into the pixel with copy, read the four bytes, close the context. Icons are
// 180 × 180 pixels; the larger size shows how the cost grows with the image.
#include <benchmark/benchmark.h>

#include "BenchIcon.h"

#include <cstdint>
#include <cstring>

#include <uikit/UIGraphics.h>
#include <uikit/UIImage.h>

namespace {

void BM_AverageColour(benchmark::State& state)
{
    auto image = benchIcon(static_cast<int>(state.range(0)));
    uint32_t pixel = 0;
    for (auto _ : state) {
        UIGraphicsBeginImageContext(CGSizeMake(1, 1));
        CGContextSetInterpolationQuality(UIGraphicsGetCurrentContext(), kCGInterpolationMedium);
        image->drawInRect(CGRectMake(0, 0, 1, 1), kCGBlendModeCopy, 1.0);
        std::memcpy(&pixel, CGBitmapContextGetData(UIGraphicsGetCurrentContext()), 4);
        UIGraphicsEndImageContext();
        benchmark::DoNotOptimize(pixel);
    }
}
BENCHMARK(BM_AverageColour)->Arg(180)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace
