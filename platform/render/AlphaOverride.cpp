/*
 * Live overrides form a linked list per thread, headed by t_innermost and chained through m_outer;
 * a lookup walks it from the newest outwards and stops at the first match.
 */
#include "AlphaOverride.h"

namespace render {

namespace {
thread_local const AlphaOverride* t_innermost = nullptr;
}

AlphaOverride::AlphaOverride(std::vector<std::pair<const UIView*, double>> alphas) : m_alphas(std::move(alphas)), m_outer(t_innermost)
{
    t_innermost = this;
}

AlphaOverride::~AlphaOverride() { t_innermost = m_outer; }

double AlphaOverride::of(const UIView& view)
{
    for (const AlphaOverride* o = t_innermost; o; o = o->m_outer)
        for (const auto& [v, alpha] : o->m_alphas)
            if (v == &view)
                return alpha;
    return -1;
}

} // namespace render
