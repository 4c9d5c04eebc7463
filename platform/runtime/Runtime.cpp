/*
 * Keeps the current world's classes and serves sends, hooks, instance creation and associations. A
 * send that misses its cache ends in resolveSend; lookupSlow walks the superclass chain and stores
 * the hit in the cache of the class where the search began. Adding or replacing a method therefore
 * flushes the caches of the whole world. Type encodings are interned, so checks compare addresses.
 * Runtime::reset replaces the world and raises the generation, which makes ClassBuilder define its
 * classes again.
 */
#include "Runtime.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "Associations.h"
#include "Block.h"
#include "ClassBuilder.h"
#include "Hooking.h"
#include "ObjectLedger.h"

namespace rt {

// The mask is the byte offset of the last of the 8 slots, not an index, so insert divides what
// probe answers by the entry size.
MethodCache::MethodCache() : m_entries(8), m_offsetMask(7 * sizeof(CacheEntry)) {}

void MethodCache::insert(SEL sel, IMP imp, const char* types)
{
    // Keeps at least a quarter of the slots free: with 8 slots, the seventh insert gives 28 > 24
    // and doubles the table to 16, while the sixth, 24 > 24, does not.
    if ((m_count + 1) * 4 > m_entries.size() * 3) {
        std::vector<CacheEntry> old(m_entries.size() * 2);
        old.swap(m_entries);
        // Mask and count must fit the new size before the old entries go back in; these are too
        // few to make it grow again.
        m_offsetMask = (m_entries.size() - 1) * sizeof(CacheEntry);
        m_count = 0;
        for (auto& e : old)
            if (e.sel)
                insert(e.sel, e.imp, e.types);
    }
    CacheEntry& e = m_entries[probe(sel) / sizeof(CacheEntry)];
    if (!e.sel)
        ++m_count;
    e = {sel, imp, types};
}

void MethodCache::flush()
{
    if (m_count == 0)
        return; // nothing to forget: methods change often at start-up, before any send
    std::fill(m_entries.begin(), m_entries.end(), CacheEntry{});
    m_count = 0;
}

namespace {

struct World {
    std::map<std::string, std::unique_ptr<objc_class>, std::less<>> classes; // by name
    std::vector<std::unique_ptr<objc_class>> metaclasses;
    objc_class* rootMeta = nullptr;
};

World*& world()
{
    static World* w = new World;
    return w;
}

uint64_t& generationCounter()
{
    static uint64_t g = 1;
    return g;
}

std::set<std::string>& internedTypes()
{
    // Lives outside the world, as hook refusals keep these addresses across resets. Set nodes
    // never move, so each c_str stays valid.
    static auto* s = new std::set<std::string>;
    return *s;
}

} // namespace

const char* internTypes(const std::string& types)
{
    return internedTypes().insert(types).first->c_str();
}

uint64_t Runtime::generation() { return generationCounter(); }

size_t Runtime::classCount() { return world()->classes.size(); }

namespace {

// An object that outlives its world would keep a class that is gone: in checked builds the end
// of a world with objects of it still alive stops the program, naming how many and of which
// classes.
void requireNoSurvivors()
{
    const auto survivors = ObjectLedger::survivorsByClass();
    if (survivors.empty())
        return;
    std::size_t total = 0;
    std::string classes;
    for (const auto& [name, count] : survivors) {
        total += count;
        classes += (classes.empty() ? "" : ", ") + name + " x" + std::to_string(count);
    }
    std::fprintf(stderr, "Runtime::reset: %zu object%s outlived their process world: %s\n", total, total == 1 ? "" : "s",
                 classes.c_str());
    std::abort();
}

} // namespace

void Runtime::reset()
{
    // Must come before the delete: the survivors' names are read through their classes.
    if (ObjectLedger::checks())
        requireNoSurvivors();
    delete world();
    world() = new World;
    ++generationCounter();
}

void Runtime::flushCaches()
{
    for (auto& [name, cls] : world()->classes)
        cls->cache.flush();
    for (auto& meta : world()->metaclasses)
        meta->cache.flush();
}

Class Runtime::define(const char* name, Class superclass, NSObject* (*factory)())
{
    World& w = *world();
    // The name decides: an existing class comes back as it is, and the superclass and factory
    // passed now are ignored.
    if (auto it = w.classes.find(name); it != w.classes.end())
        return it->second.get();

    auto meta = std::make_unique<objc_class>();
    meta->name = name;
    meta->isMeta = true;
    auto cls = std::make_unique<objc_class>();
    cls->name = name;
    cls->superclass = superclass;
    cls->factory = factory;
    if (superclass) {
        meta->superclass = object_getClass(superclass);
        meta->setIsa(w.rootMeta);
    } else {
        // A root class: its metaclass inherits from the class itself and is its own class.
        meta->superclass = cls.get();
        meta->setIsa(meta.get());
        if (!w.rootMeta)
            w.rootMeta = meta.get();
    }
    cls->setIsa(meta.get());
    Class result = cls.get();
    w.metaclasses.push_back(std::move(meta));
    w.classes.emplace(name, std::move(cls));
    return result;
}

const CacheEntry* lookupSlow(Class cls, SEL sel)
{
    if (!sel)
        return nullptr;
    // For a class as receiver the chain runs through the metaclasses to the root class, so
    // respondsToSelector: sent to a class finds NSObject's instance method.
    for (Class c = cls; c; c = c->superclass) {
        if (auto it = c->methods.find(sel); it != c->methods.end()) {
            // Cached on cls, not on c, so the next send from cls hits at once. The returned entry
            // lives inside that cache, so a later insert or flush can invalidate it.
            cls->cache.insert(sel, it->second.imp, it->second.types);
            return &cls->cache.slot(sel);
        }
    }
    return nullptr;
}

const CacheEntry* resolveSend(Class cls, id self, SEL sel, const char* (*callTypes)())
{
    const CacheEntry* e = lookup(cls, sel);
    if (!e)
        unrecognizedSelector(self, sel);
    const char* want = callTypes();
    if (e->types != want)
        typeMismatch(self, sel, e->types, want);
    return e;
}

void unrecognizedSelector(id self, SEL sel)
{
    Class cls = object_getClass(self);
    throw std::logic_error(std::string(cls && cls->isMeta ? "+[" : "-[") + class_getName(cls) + " " + sel_getName(sel) +
                           "]: unrecognized selector");
}

void typeMismatch(id self, SEL sel, const char* methodTypes, const char* callTypes)
{
    throw std::logic_error(std::string("-[") + class_getName(object_getClass(self)) + " " + sel_getName(sel) +
                           "]: sent with types \"" + callTypes + "\" but the method's are \"" + methodTypes + "\"");
}

std::vector<HookRefusal>& refusals()
{
    static auto* r = new std::vector<HookRefusal>;
    return *r;
}

const std::vector<HookRefusal>& hookRefusals() { return refusals(); }

bool hookChecked(Class cls, SEL selector, const char* replacementTypes)
{
    Method m = class_getInstanceMethod(cls, selector);
    // No method means true here: the untyped MSHookMessageEx then finds none either and installs
    // nothing. Both encodings must be interned, as only addresses are compared.
    if (!m || m->types == replacementTypes)
        return true;
    // The list outlives the world, so the class name is interned rather than pointed to in the
    // class.
    refusals().push_back({internTypes(cls->name), sel_getName(selector), m->types, replacementTypes});
    std::fprintf(stderr, "MSHookMessageEx: -[%s %s] has types \"%s\"; replacement has \"%s\"; not installed\n",
                 cls->name.c_str(), sel_getName(selector), m->types, replacementTypes);
    return false;
}

} // namespace rt

Class objc_getClass(const char* name)
{
    if (!name)
        return nullptr;
    auto& classes = rt::world()->classes;
    auto it = classes.find(std::string_view(name));
    return it == classes.end() ? nullptr : it->second.get();
}

Class objc_lookUpClass(const char* name) { return objc_getClass(name); }

Class NSClassFromString(std::string_view name) { return objc_getClass(std::string(name).c_str()); }

Class object_getClass(id obj) { return obj ? obj->isa() : nullptr; }

const char* class_getName(Class cls) { return cls ? cls->name.c_str() : "nil"; }

Class class_getSuperclass(Class cls) { return cls ? cls->superclass : nullptr; }

bool class_isMetaClass(Class cls) { return cls && cls->isMeta; }

bool class_addMethod(Class cls, SEL name, IMP imp, const char* types)
{
    if (!cls || !name || !imp)
        return false;
    if (cls->methods.contains(name))
        return false;
    cls->methods.emplace(name, objc_method{name, imp, rt::internTypes(types ? types : "")});
    rt::Runtime::flushCaches();
    return true;
}

IMP class_replaceMethod(Class cls, SEL name, IMP imp, const char* types)
{
    if (!cls || !name || !imp)
        return nullptr;
    if (auto it = cls->methods.find(name); it != cls->methods.end()) {
        IMP old = it->second.imp;
        // The entry keeps its old encoding; types matters only when the method is added below,
        // where the null answer says that the class had no such method of its own.
        it->second.imp = imp;
        rt::Runtime::flushCaches();
        return old;
    }
    class_addMethod(cls, name, imp, types);
    return nullptr;
}

// May answer an entry of a superclass; changing that entry changes the method for every class that
// inherits it.
Method class_getInstanceMethod(Class cls, SEL name)
{
    if (!name)
        return nullptr;
    for (Class c = cls; c; c = c->superclass)
        if (auto it = c->methods.find(name); it != c->methods.end())
            return &it->second;
    return nullptr;
}

Method class_getClassMethod(Class cls, SEL name) { return class_getInstanceMethod(object_getClass(cls), name); }

bool class_respondsToSelector(Class cls, SEL name) { return class_getInstanceMethod(cls, name) != nullptr; }

IMP method_getImplementation(Method m) { return m ? m->imp : nullptr; }

const char* method_getTypeEncoding(Method m) { return m ? m->types : nullptr; }

IMP method_setImplementation(Method m, IMP imp)
{
    if (!m || !imp)
        return nullptr;
    IMP old = m->imp;
    m->imp = imp;
    rt::Runtime::flushCaches();
    return old;
}

NSObject* class_createInstance(Class cls)
{
    if (!cls || cls->isMeta)
        return nullptr;
    for (Class c = cls; c; c = c->superclass) {
        if (c->factory) {
            NSObject* o = c->factory();
            // A class without a factory gets the C++ object of its nearest superclass that has
            // one, but keeps its own class. The caller owns the object's first retain and should
            // adopt it.
            o->setIsa(cls);
            return o;
        }
    }
    return nullptr;
}

Class objc_allocateClassPair(Class superclass, const char* name, size_t)
{
    if (!name || objc_getClass(name))
        return nullptr;
    return rt::Runtime::define(name, superclass, nullptr);
}

// Nothing is left to do: define has already entered the class in the world.
void objc_registerClassPair(Class) {}

void MSHookMessageEx(Class cls, SEL selector, IMP replacement, IMP* result)
{
    if (!cls || !selector || !replacement)
        return;
    Method m = class_getInstanceMethod(cls, selector);
    if (!m)
        return;
    if (cls->methods.contains(selector)) {
        // Filled before the replacement goes in, so the replacement can call on from its first
        // run.
        if (result)
            *result = m->imp;
        method_setImplementation(m, replacement);
        return;
    }
    // m belongs to a superclass here, so it is only read; the override takes over its encoding and
    // typed sends still match.
    IMP inherited = m->imp;
    const char* types = m->types;
    if (result)
        *result = inherited;
    class_addMethod(cls, selector, replacement, types);
}

void objc_setAssociatedObject(id object, const void* key, id value, objc_AssociationPolicy policy)
{
    if (!object)
        return;
    auto& entries = object->associations().entries;
    Id previous; // released after the table is consistent, in case its release touches the carrier
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->key == key) {
            // When the same object is set again, this also keeps it alive if the entry held its
            // last retain.
            previous = std::move(it->strong);
            entries.erase(it);
            break;
        }
    }
    if (value) {
        NSObject::Associations::Entry e{key, {}, {}};
        // Assign holds the value weakly and reads nil once it is gone; every other policy retains
        // it, and none copies it.
        if (policy == OBJC_ASSOCIATION_ASSIGN)
            e.weak = value;
        else
            e.strong = Id(value);
        entries.push_back(std::move(e));
    }
}

Id objc_getAssociatedObject(id object, const void* key)
{
    if (!object || !object->associationsIfAny())
        return {};
    for (auto& e : object->associationsIfAny()->entries)
        if (e.key == key)
            return e.strong ? e.strong : Id(e.weak.get());
    return {};
}

void objc_removeAssociatedObjects(id object)
{
    if (!object || !object->associationsIfAny())
        return;
    // The values are released when taken goes out of scope, after the table is empty, so a
    // destructor that looks there finds nothing.
    auto taken = std::move(object->associations().entries);
    object->associations().entries.clear();
}

Class Block::class_()
{
    // With no build function the class adds no methods and relies on those of NSObject.
    return rt::ClassBuilder::subclass<Block, NSObject>("NSBlock", nullptr);
}

rt::Ref<Block> Block::make(std::function<void()> fn) { return rt::make<Block>(std::move(fn)); }
