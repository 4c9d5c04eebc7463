#pragma once
// SurfacePool: the frames of a recording, drawn into surfaces used again once no job holds
// them. A screen-sized surface is several megabytes; made anew for every frame it would come
// as fresh pages from the system, each cleared on its first touch, which costs the drawing
// thread about as much as drawing a night frame. A surface given back by any thread is taken
// again by the next frame; the pool keeps at most as many as were out at once.
#include <memory>
#include <mutex>
#include <vector>

#include <render/Surface.h>

namespace sim {

class SurfacePool : public std::enable_shared_from_this<SurfacePool> {
public:
    static std::shared_ptr<SurfacePool> create() { return std::shared_ptr<SurfacePool>(new SurfacePool()); }

    // A surface given back before (with the pixels it had), or an empty one.
    render::Surface take();
    // `surface` held for sharing; when the last holder lets go, it comes back to this pool
    // (or is freed, when the pool has gone).
    std::shared_ptr<const render::Surface> share(render::Surface surface);

private:
    SurfacePool() = default;
    void giveBack(render::Surface surface);

    std::mutex m_mutex;
    std::vector<render::Surface> m_free;
};

} // namespace sim
