#pragma once
// ContactSheet: one picture of a whole run: frames scaled down into a grid, in order, each with
// the time it shows and the last event before it written under it. It keeps at most
// `maxCells` frames spread evenly over the run: when one more would not fit, every other frame
// kept so far is dropped and only every second frame from then on is taken, so memory stays
// bounded however long the run. The sheet is written whole to its target, which is checked
// when the sheet is made; failures throw std::runtime_error naming it.
#include <filesystem>
#include <string>
#include <vector>

#include <render/PictureFile.h>
#include <render/Surface.h>

namespace sim {

class ContactSheet {
public:
    ContactSheet(const std::filesystem::path& target, size_t maxCells = 48);

    // A frame (already scaled down) at run time `seconds`, after `lastEvent`.
    void add(render::Surface thumbnail, double seconds, std::string lastEvent);
    size_t cellCount() const { return m_cells.size(); }
    // The run times of the frames kept, in order.
    std::vector<double> times() const;
    // Draws the sheet and writes it; a sheet without frames is an error.
    void finish();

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
