#include "ReportFiles.h"

#include <render/PictureFile.h>

#include "ReportPage.h"

namespace sim::report {

void ReportFiles::check(const std::filesystem::path& path) { render::PictureFile probe(path); }

void ReportFiles::write(const NightReport& report) const
{
    if (json)
        render::PictureFile::write(*json, report.figures().dump(1) + "\n");
    if (page)
        render::PictureFile::write(*page, ReportPage::html(report));
}

} // namespace sim::report
