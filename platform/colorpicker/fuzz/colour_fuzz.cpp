// Feeds arbitrary bytes to the colour-string reader as string and fallback (split at the
// first newline) and checks what must always hold: a colour comes back, its components lie
// in 0 to 1, and a string of the plain "#rrggbb" form reads as exactly its own bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <colorpicker/LCPParseColorString.h>

namespace {

int hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return (c | 0x20) - 'a' + 10;
    return -1;
}

bool inRange(double v) { return v >= 0 && v <= 1; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t cut = all.find('\n');
    const std::string_view string = all.substr(0, cut);
    const std::string_view fallback = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);

    auto colour = LCPParseColorString(string, fallback);
    if (!colour || !inRange(colour->red) || !inRange(colour->green) || !inRange(colour->blue) || !inRange(colour->alpha))
        __builtin_trap();

    if (string.size() == 7 && string[0] == '#') {
        int v[6];
        bool plain = true;
        for (size_t i = 0; i < 6; ++i)
            plain = plain && (v[i] = hex(string[i + 1])) >= 0;
        if (plain && (colour->red != (v[0] * 16 + v[1]) / 255.0 || colour->green != (v[2] * 16 + v[3]) / 255.0 ||
                      colour->blue != (v[4] * 16 + v[5]) / 255.0 || colour->alpha != 1.0))
            __builtin_trap();
    }

    auto viaObjects = LCPParseColorString(NSString::make(std::string(string)).get(), NSString::make(std::string(fallback)).get());
    if (!viaObjects || !viaObjects->isEqual(colour.get()))
        __builtin_trap();
    return 0;
}
