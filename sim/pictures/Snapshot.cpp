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

void writeSnapshot(const std::filesystem::path& path)
{
    render::PictureFile file(path); // a bad path is reported before anything is drawn
    render::Surface picture = takePicture();
    file.append(render::PngEncoder::encode(picture.get()));
    file.commit();
}

} // namespace sim
