/*
 * Surfaces go round in a circle: take() hands one out, share() wraps it once drawn, and the last
 * holder's release runs giveBack(), so the free list is the one state threads share, under the
 * mutex.
 */
#include "SurfacePool.h"

#include <utility>

namespace sim {

render::Surface SurfacePool::take()
{
    std::lock_guard lock(m_mutex);
    if (m_free.empty())
        return {};
    render::Surface s = std::move(m_free.back());
    m_free.pop_back();
    return s;
}

std::shared_ptr<const render::Surface> SurfacePool::share(render::Surface surface)
{
    // Held weakly, so a surface still shared does not keep the pool alive.
    std::weak_ptr<SurfacePool> pool = weak_from_this();
    return {new render::Surface(std::move(surface)), [pool](const render::Surface* s) {
                std::unique_ptr<render::Surface> owned(const_cast<render::Surface*>(s)); // made above, not const
                if (auto p = pool.lock())
                    p->giveBack(std::move(*owned));
            }};
}

void SurfacePool::giveBack(render::Surface surface)
{
    if (!surface)
        return;
    std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(surface));
}

} // namespace sim
