#include "NSObject.h"

#include <atomic>
#include <new>

#include "Associations.h"
#include "ClassBuilder.h"
#include "ObjectLedger.h"

namespace {
std::atomic<std::size_t> g_liveObjects{0};
} // namespace

// The ledger's books are kept in checked builds only; elsewhere an object's life costs a count.
NSObject::NSObject()
{
    g_liveObjects.fetch_add(1, std::memory_order_relaxed);
#ifdef DW_CHECKED
    rt::ObjectLedger::began(this);
#endif
}

std::size_t NSObject::liveObjects() { return g_liveObjects.load(std::memory_order_relaxed); }

NSObject::~NSObject()
{
    g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
    delete m_associations;
    if (m_weak) {
        m_weak->target = nullptr;
        m_weak->release();
    }
#ifdef DW_CHECKED
    // Last: the ledger notes the class of the object whose memory is freed next.
    rt::ObjectLedger::ended(this);
#endif
}

void* NSObject::operator new(std::size_t size) { return ::operator new(size); } // NOLINT(misc-new-delete-overloads): the sized delete is its match

void NSObject::operator delete(void* block, std::size_t size)
{
#ifdef DW_CHECKED
    rt::ObjectLedger::free(block, size);
#else
    ::operator delete(block); // the unsized form: not every compiler declares the sized one
#endif
}

void NSObject::release()
{
#ifdef DW_CHECKED
    if (const char* ended = rt::ObjectLedger::endedClassAt(this))
        rt::ObjectLedger::overReleased(ended, "after its destruction");
    if (m_retainCount == 0)
        rt::ObjectLedger::overReleased(class_getName(m_isa), "past zero during its destruction");
#endif
    // A retain and its release during the destructors bring the count back to zero: the
    // object is already on its way out and is not destroyed twice.
    if (--m_retainCount == 0 && !m_deallocating)
        dealloc();
}

void NSObject::dealloc()
{
    // Weak links read nil before any destructor runs, so neither this object's destructors
    // nor those of the objects it releases can reach it half-destroyed through one.
    m_deallocating = true;
    if (m_weak)
        m_weak->target = nullptr;
    delete this;
}

bool NSObject::isKindOfClass(Class cls) const
{
    for (Class c = m_isa; c; c = c->superclass)
        if (c == cls)
            return true;
    return false;
}

Id NSObject::init() { return Id(this); }

rt::Ref<rt::WeakLink> NSObject::weakLink()
{
    if (!m_weak) {
        m_weak = new rt::WeakLink(m_deallocating ? nullptr : this);
        m_weak->retain();
    }
    return rt::Ref<rt::WeakLink>(m_weak);
}

NSObject::Associations& NSObject::associations()
{
    if (!m_associations)
        m_associations = new Associations;
    return *m_associations;
}

namespace {

Id imp_init(id self, SEL) { return self->init(); }
Id imp_alloc(id self, SEL) { return Id::adopt(class_createInstance(static_cast<Class>(self))); }
Id imp_new(id self, SEL)
{
    auto o = Id::adopt(class_createInstance(static_cast<Class>(self)));
    return rt::send<Id>(o.get(), DW_SEL("init"));
}
Class imp_class(id self, SEL) { return self->isa(); }
Class imp_classClass(id self, SEL) { return static_cast<Class>(self); }
bool imp_isKindOfClass(id self, SEL, Class cls) { return self->isKindOfClass(cls); }
bool imp_respondsToSelector(id self, SEL, SEL sel) { return class_respondsToSelector(self->isa(), sel); }

} // namespace

Class NSObject::class_()
{
    return rt::ClassBuilder::root<NSObject>("NSObject", [](rt::ClassBuilder& b) {
        b.method("init", &imp_init);
        b.method("class", &imp_class);
        b.method("isKindOfClass:", &imp_isKindOfClass);
        b.method("respondsToSelector:", &imp_respondsToSelector);
        b.classMethod("alloc", &imp_alloc);
        b.classMethod("new", &imp_new);
        b.classMethod("class", &imp_classClass);
    });
}
