/*
 * Carries pictures from frame to frame by marking: finding or keeping an entry marks it used, and
 * endFrame() drops the unmarked ones and clears the marks, so an entry lasts only while every
 * frame asks for it.
 */
#include "ScaledImageCache.h"

#include <algorithm>

namespace render {

namespace {

bool same(const cairo_matrix_t& a, const cairo_matrix_t& b)
{
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

} // namespace

bool ScaledImageCache::Key::operator==(const Key& other) const
{
    return source == other.source && same(toImage, other.toImage) && same(ctm, other.ctm) && shown == other.shown && x0 == other.x0 && y0 == other.y0 &&
           x1 == other.x1 && y1 == other.y1;
}

ScaledImageCache::~ScaledImageCache()
{
    for (Entry& e : m_entries)
        release(e);
}

void ScaledImageCache::release(Entry& entry) { cairo_surface_destroy(entry.key.source); }

cairo_surface_t* ScaledImageCache::lookUp(const Key& key)
{
    for (Entry& e : m_entries)
        if (e.key == key) {
            e.used = true;
            return e.picture.get();
        }
    return nullptr;
}

cairo_surface_t* ScaledImageCache::keep(const Key& key, Surface picture)
{
    Entry entry{key, std::move(picture), true};
    // Keys compare sources by address, so this reference stops the address from being reused for
    // another surface while the entry lives.
    cairo_surface_reference(entry.key.source);
    m_entries.push_back(std::move(entry));
    return m_entries.back().picture.get();
}

void ScaledImageCache::endFrame()
{
    // References are given up before the erase, while the unused entries can still be read.
    for (Entry& e : m_entries)
        if (!e.used)
            release(e);
    std::erase_if(m_entries, [](const Entry& e) { return !e.used; });
    for (Entry& e : m_entries)
        e.used = false;
}

} // namespace render
