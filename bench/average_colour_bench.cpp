// The icon-colour recipe end to end: open a 1 × 1 image context, medium interpolation, draw
// the whole icon into the pixel with copy, read the four bytes, close the context. Icons are
// 180 × 180 pixels; the larger size shows how the cost grows with the image.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include <uikit/UIGraphics.h>
#include <uikit/UIImage.h>

namespace {

rt::Ref<UIImage> icon(int side)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, side, side);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.4, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.2, 0.9, 0.6);
    cairo_set_source(cr, g);
    cairo_arc(cr, side / 2.0, side / 2.0, side * 0.45, 0, 6.2832);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_destroy(cr);
    return rt::make<UIImage>(s, 1.0);
}

void BM_AverageColour(benchmark::State& state)
{
    auto image = icon(static_cast<int>(state.range(0)));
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
