#pragma once
// ReportPage: a NightReport as one self-contained HTML page: its style, script, data and
// pictures (the hover frames and the heat map, as PNG data URIs) all inline, so it opens from
// a file and fetches nothing. The figures it shows are NightReport::figures(), the same as the
// JSON; the page draws the timeline, the light table and curve and the heat map from them.
#include <string>
#include <string_view>

#include "NightReport.h"

namespace sim::report {

class ReportPage {
public:
    static std::string html(const NightReport& report);
    // What the page says the reduced scale costs in accuracy, for a screen of `screenScale`
    // pixels per point.
    static std::string accuracyNote(double pixelsPerPoint, double screenScale);

    // The page with a marker where the data goes (generated from page/report.html).
    static std::string_view pageTemplate();
};

} // namespace sim::report
