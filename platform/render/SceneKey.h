#pragma once
// SceneKey: everything a picture of the screen follows from, read off the windows now, so that
// two equal keys taken under the same drawing overrides (see AlphaOverride) give pictures with
// the same bytes (one renderer, one device). It holds, for every window and view the renderer
// could draw (from the ScreenCover on: what lies under it is never drawn), in drawing order:
// its kind, placement (presented centre, size and transform, bounds, clipping, corner),
// presented alpha, background colour and subview count, and its content: a label's text, font,
// colour, alignment, line limit and line breaking; an image view's image, content mode, image
// rectangle and tint; a blur's style; a ring's progress, strokes and colours. A hidden view, or
// one at alpha 0, is drawn as nothing whatever it holds, and is keyed as such: what changes
// inside it changes no key. Images and fonts are named by address and held, so that no other
// can take that address while a key names it. The key tells more apart than the pictures do
// (the renderer leaves out even fainter subtrees): a key that differs only costs a drawing.
#include <cstdint>
#include <string>
#include <vector>

#include <runtime/NSObject.h>

class UIView;

namespace render {

class SceneKey {
public:
    // The key of what every window shows now.
    static SceneKey ofScreen();

    bool operator==(const SceneKey& other) const { return m_words == other.m_words && m_texts == other.m_texts; }

private:
    void addView(const UIView& view);
    void add(double value);
    void add(const void* address) { m_words.push_back(reinterpret_cast<uintptr_t>(address)); }

    std::vector<uint64_t> m_words; // numbers by their bits, addresses by value
    std::string m_texts;           // every label's text, each after its length
    std::vector<rt::Ref<NSObject>> m_held;
};

} // namespace render
