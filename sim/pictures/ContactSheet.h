#pragma once
// ContactSheet: one picture of a whole run: frames scaled down into a grid, in order, each with
// the time it shows and the last event before it written under it. It keeps at most
// `maxCells` frames spread evenly over the run: when one more would not fit, every other frame
// kept so far is dropped and only every second frame from then on is taken, so memory stays
// bounded however long the run. The sheet is written whole to its file (checked when that was
// opened) by finish(); a failure is an Error naming it.
#include <filesystem>
#include <string>
#include <vector>

#include <foundation/Result.h>
#include <render/PictureFile.h>
#include <render/Surface.h>

namespace sim {

class ContactSheet {
public:
    explicit ContactSheet(render::PictureFile file, size_t maxCells = 48);

    // Whether the next frame offered is one the sheet keeps, so that a frame it would drop
    // need not be scaled down.
    bool keepsNext() const;
    // The next frame (already scaled down) at run time `seconds`, after `lastEvent`; dropped
    // unless keepsNext().
    void add(render::Surface thumbnail, double seconds, std::string lastEvent);
    size_t cellCount() const { return m_cells.size(); }
    // The run times of the frames kept, in order.
    std::vector<double> times() const;
    // Draws the sheet and writes it; a sheet without frames is an error.
    [[nodiscard]] platform::Status finish();

    // The sheet as it would be written.
    render::Surface draw() const;

private:
    struct Cell {
        render::Surface thumbnail;
        double seconds;
        std::string lastEvent;
    };
    render::PictureFile m_file;
    size_t m_maxCells;
    size_t m_stride = 1; // frames offered per frame kept
    size_t m_offered = 0;
    std::vector<Cell> m_cells;
};

} // namespace sim
