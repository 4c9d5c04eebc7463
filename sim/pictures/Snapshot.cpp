/*
 * takePicture() ends the turn before it renders; writeSnapshot() opens its target first and
 * commits last, so a picture that fails to encode returns before any commit.
 */
#include "Snapshot.h"

#include <foundation/RunLoop.h>
#include <render/PictureFile.h>
#include <render/PngEncoder.h>
#include <render/Renderer.h>

namespace sim {

render::Surface takePicture()
{
    platform::RunLoop::main().endTurn();
    return render::Renderer().renderScreen();
}

platform::Status writeSnapshot(const std::filesystem::path& path)
{
    DW_TRY_ASSIGN(render::PictureFile file, render::PictureFile::open(path));
    render::Surface picture = takePicture();
    DW_TRY_ASSIGN(std::string png, render::PngEncoder::encode(picture.get()));
    file.append(png);
    return file.commit();
}

} // namespace sim
