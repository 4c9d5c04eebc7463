/*
 * Passes a report's JSON and page to PictureFile, the JSON first, so a page that fails leaves a
 * JSON already written; an unset path skips its output.
 */
#include "ReportFiles.h"

#include <render/PictureFile.h>

#include "ReportPage.h"

namespace sim::report {

platform::Status ReportFiles::check(const std::filesystem::path& path)
{
    DW_TRY(render::PictureFile::open(path));
    return {};
}

platform::Status ReportFiles::write(const NightReport& report) const
{
    if (json)
        DW_TRY(render::PictureFile::write(*json, report.figures().dump(1) + "\n"));
    if (page)
        DW_TRY(render::PictureFile::write(*page, ReportPage::html(report)));
    return {};
}

} // namespace sim::report
