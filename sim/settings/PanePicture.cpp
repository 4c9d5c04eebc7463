/*
 * Stretches the current device's screen to the pane's content height, lays the controller's view
 * out in a temporary window and has the renderer write the PNG.
 */
#include "PanePicture.h"

#include <algorithm>
#include <cmath>

#include <foundation/Device.h>
#include <render/Renderer.h>
#include <runtime/MessageSend.h>
#include <uikit/UIWindow.h>

namespace sim {

void PanePicture::write(PRXRootListController& controller, const std::filesystem::path& file)
{
    auto& screen = platform::Device::current().screen;
    const double height = controller.sectionViewController()->contentHeight(screen.width);
    // Rounding up keeps a fractional last row: a content height of 1000.2 gives 1001.
    screen.height = std::max(screen.height, std::ceil(height));

    auto window = rt::create<UIWindow>();
    UIView* pane = controller.view();
    pane->setFrame(window->bounds());
    window->addSubview(pane);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    render::Renderer().writePng(file);
    pane->removeFromSuperview();
}

} // namespace sim
