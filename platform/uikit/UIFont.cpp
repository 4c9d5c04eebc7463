/*
 * Turns a point size and a weight into a Pango font description and registers the font class with
 * the run-time. Making a font stores just the two numbers; pangoDescription() does the work when
 * first asked, with the family from familyName() and the CSS weight from pangoWeight(). The font
 * keeps that description until its destructor frees it, so callers borrow the pointer and must not
 * use it after the font is gone.
 */
#include "UIFont.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include <pango/pangocairo.h>

namespace {

// The platform's named weights and the CSS weight each stands for.
constexpr std::array<std::pair<UIFontWeight, int>, 9> kWeights{{
    {UIFontWeightUltraLight, 100},
    {UIFontWeightThin, 200},
    {UIFontWeightLight, 300},
    {UIFontWeightRegular, 400},
    {UIFontWeightMedium, 500},
    {UIFontWeightSemibold, 600},
    {UIFontWeightBold, 700},
    {UIFontWeightHeavy, 800},
    {UIFontWeightBlack, 900},
}};

// Compares names without regard to ASCII case. Pango hands over the array but keeps the families
// in it, so just the array is freed.
bool familyInstalled(const char* name)
{
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), name) == 0;
    g_free(families);
    return found;
}

} // namespace

UIFont::~UIFont()
{
    if (m_description)
        pango_font_description_free(m_description);
}

rt::Ref<UIFont> UIFont::systemFontOfSize(double pointSize, UIFontWeight weight)
{
    return rt::make<UIFont>(pointSize, weight);
}

const std::string& UIFont::familyName()
{
    // Fonts do not come and go while a process runs; ask fontconfig once.
    static const std::string family = familyInstalled("Inter") ? "Inter" : "DejaVu Sans";
    return family;
}

int UIFont::pangoWeight(UIFontWeight weight)
{
    // Starts from regular, which is also the result for NaN or an infinite weight, since no
    // distance then compares as smaller. A weight of 0.5 lies 0.1 from bold and 0.06 from heavy,
    // so it gives 800.
    int best = 400;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (auto [w, css] : kWeights) {
        double d = std::fabs(w - weight);
        if (d < bestDistance) {
            bestDistance = d;
            best = css;
        }
    }
    return best;
}

const PangoFontDescription* UIFont::pangoDescription() const
{
    if (!m_description) {
        m_description = pango_font_description_new();
        pango_font_description_set_family(m_description, familyName().c_str());
        pango_font_description_set_weight(m_description, static_cast<PangoWeight>(pangoWeight(m_weight)));
        // Absolute: one unit is one point, whatever resolution the drawing surface has.
        double size = std::isfinite(m_pointSize) && m_pointSize > 0 ? m_pointSize : 0;
        // PANGO_SCALE is 1024, so size 17 is stored as 17408. A size that is negative, zero or not
        // finite has become 0 by now.
        pango_font_description_set_absolute_size(m_description, size * PANGO_SCALE);
    }
    return m_description;
}

Class UIFont::class_()
{
    return rt::ClassBuilder::subclass<UIFont, NSObject>("UIFont", [](rt::ClassBuilder& b) {
        b.classMethod("systemFontOfSize:", +[](id, SEL, double size) { return Id(UIFont::systemFontOfSize(size)); });
        b.classMethod("systemFontOfSize:weight:",
                      +[](id, SEL, double size, double weight) { return Id(UIFont::systemFontOfSize(size, weight)); });
        b.classMethod("boldSystemFontOfSize:", +[](id, SEL, double size) { return Id(UIFont::boldSystemFontOfSize(size)); });
        b.member<&UIFont::pointSize>("pointSize");
        b.member<&UIFont::weight>("weight");
        b.member<&UIFont::fontWithSize>("fontWithSize:");
    });
}
