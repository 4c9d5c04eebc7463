#include "ObjectLedger.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "Class.h"

#if defined(__SANITIZE_ADDRESS__)
#define DW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DW_ASAN 1
#endif
#endif
#ifdef DW_ASAN
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace rt {

namespace {

#ifdef DW_CHECKED
constexpr bool kChecks = true;
#else
constexpr bool kChecks = false;
#endif

// How many destroyed objects' memory is kept back: enough to cover the releases that follow an
// object's end within the same piece of work, little enough to cost next to nothing.
constexpr std::size_t kKeptBlocks = 4096;

struct Kept {
    void* block;
    std::size_t size;
};

struct Books {
    std::mutex mutex;
    std::unordered_set<NSObject*> live;
    std::deque<Kept> kept; // oldest first
    std::unordered_map<const void*, const char*> keptClass;
    std::unordered_set<std::string> names; // class names, kept after their classes go
};

// Never destroyed: objects end during the program's exit too.
[[maybe_unused]] Books& books()
{
    static auto* b = new Books;
    return *b;
}

// The class of the object whose NSObject part ended last in this thread; its memory is the
// next one freed, as nothing runs between the last destructor and the freeing.
[[maybe_unused]] thread_local const char* t_endedClass = nullptr;

} // namespace

bool ObjectLedger::checks() { return kChecks; }

void ObjectLedger::began(NSObject* object)
{
    if constexpr (kChecks) {
        Books& b = books();
        std::lock_guard lock(b.mutex);
        b.live.insert(object);
    }
}

void ObjectLedger::ended(NSObject* object)
{
    if constexpr (kChecks) {
        Books& b = books();
        std::lock_guard lock(b.mutex);
        b.live.erase(object);
        Class cls = object->isa();
        t_endedClass = cls ? b.names.insert(cls->name).first->c_str() : "an object of no class";
    }
}

void ObjectLedger::free(void* block, std::size_t size)
{
    if constexpr (!kChecks) {
        ::operator delete(block);
    } else {
        Books& b = books();
        std::lock_guard lock(b.mutex);
        b.keptClass[block] = t_endedClass ? t_endedClass : "an object";
        t_endedClass = nullptr;
        ASAN_POISON_MEMORY_REGION(block, size);
        b.kept.push_back({block, size});
        if (b.kept.size() > kKeptBlocks) {
            const Kept oldest = b.kept.front();
            b.kept.pop_front();
            b.keptClass.erase(oldest.block);
            ASAN_UNPOISON_MEMORY_REGION(oldest.block, oldest.size);
            ::operator delete(oldest.block);
        }
    }
}

const char* ObjectLedger::endedClassAt(const void* block)
{
    if constexpr (!kChecks) {
        return nullptr;
    } else {
        Books& b = books();
        std::lock_guard lock(b.mutex);
        auto it = b.keptClass.find(block);
        return it == b.keptClass.end() ? nullptr : it->second;
    }
}

std::vector<std::pair<std::string, std::size_t>> ObjectLedger::survivorsByClass()
{
    std::map<std::string, std::size_t> counts;
    if constexpr (kChecks) {
        Books& b = books();
        std::lock_guard lock(b.mutex);
        for (NSObject* object : b.live) {
            Class cls = object->isa();
            if (cls && cls->isMeta)
                continue; // a class or a metaclass: the world's own
            ++counts[cls ? cls->name : std::string("(no class)")];
        }
    }
    return {counts.begin(), counts.end()};
}

void ObjectLedger::overReleased(const char* className, const char* when)
{
    std::fprintf(stderr, "over-release: %s released %s\n", className, when);
    std::abort();
}

} // namespace rt
