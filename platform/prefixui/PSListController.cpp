/*
 * Turns a property list from the controller's bundle into an array of specifiers. The name is
 * checked, the file is read and its whole shape validated, and only then are specifiers built, so
 * a bad item yields an empty array and not a partial one. The reason for a failure is left in
 * m_specifierError.
 */
#include "PSListController.h"

#include <dlfcn.h>

#include <cerrno>

#include <foundation/FileReader.h>
#include <foundation/PropertyListCodec.h>
#include <foundation/PropertyListLimits.h>
#include <runtime/MessageSend.h>

#include "PSSpecifier.h"

namespace {

using platform::PropertyList;

// The list's items, or what is wrong with the file.
platform::Result<PropertyList::Array> readItems(const std::filesystem::path& file)
{
    using platform::fail;
    auto bytes = platform::FileReader::readHost(file, platform::PropertyListLimits::maxBytes);
    if (!bytes) {
        // These three codes share one message but keep their own number; codes not listed pass
        // through with the reader's error.
        switch (bytes.error().code) {
        case ENOENT:
        case EISDIR:
        case EINVAL: return fail("no such file", bytes.error().code);
        case EFBIG: return fail("too large", EFBIG);
        default: return bytes.error();
        }
    }
    auto list = platform::PropertyListCodec::read(*bytes);
    if (!list)
        return list.error();
    const PropertyList* items = list->find("items");
    if (!list->asDictionary() || !items || !items->asArray())
        return fail("no \"items\" array in a dictionary", EILSEQ);
    // Counted from zero for the messages, so the third item is reported as "item 2".
    size_t index = 0;
    for (const PropertyList& item : *items->asArray()) {
        const PropertyList* cell = item.find("cell");
        if (!item.asDictionary() || !cell || !cell->asString())
            return fail("item " + std::to_string(index) + " is not a dictionary with a \"cell\" string", EILSEQ);
        // These properties are optional: absence is accepted, but a present one must be a string.
        for (const char* property : {"label", "key", "defaults", "id"}) {
            const PropertyList* v = item.find(property);
            if (v && !v->asString())
                return fail("item " + std::to_string(index) + ": \"" + property + "\" is not a string", EILSEQ);
        }
        ++index;
    }
    // Returns a copy, since items points into the local list, which ends with this function.
    return *items->asArray();
}

bool isPlainName(const std::string& name)
{
    // The name has to stay a single path component: a slash would lead into another directory, and
    // a NUL would end the path early once it is passed on as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace

// Answers the field as it is. Loading does not fill it, so whoever calls
// loadSpecifiersFromPlistName must keep the result.
Id PSListController::specifiers() { return Id(_specifiers.get()); }

rt::Ref<NSArray> PSListController::loadSpecifiersFromPlistName(const std::string& name, id target)
{
    // Cleared first, so an empty message after the call means success, even for a list without
    // items.
    m_specifierError.clear();
    const std::filesystem::path file = bundlePath() / (name + ".plist");
    if (!isPlainName(name)) {
        m_specifierError = "\"" + name + "\" is no specifier list name";
        return NSArray::make();
    }
    auto items = readItems(file);
    if (!items) {
        m_specifierError = file.string() + ": " + items.error().message;
        return NSArray::make();
    }
    std::vector<Id> specifiers;
    for (const PropertyList& item : *items)
        specifiers.emplace_back(rt::make<PSSpecifier>(*item.asDictionary(), target));
    return NSArray::make(std::move(specifiers));
}

std::filesystem::path PSListController::bundlePath() const
{
    // A path that was set explicitly wins over the lookup below.
    if (!m_bundlePath.empty())
        return m_bundlePath;
    // The library that makes instances of the controller's class is the bundle's executable.
    for (Class c = isa(); c; c = c->superclass) {
        // Classes without a factory are passed over in favour of the nearest ancestor that has
        // one.
        if (!c->factory)
            continue;
        Dl_info info{};
        // dladdr names the loaded file that contains the factory's code; for
        // Example.bundle/Example the answer is Example.bundle.
        if (dladdr(reinterpret_cast<void*>(c->factory), &info) && info.dli_fname)
            return std::filesystem::path(info.dli_fname).parent_path();
        // Only the first factory found is tried; if its lookup fails the path is empty, not that
        // of a superclass's library.
        break;
    }
    return {};
}

Class PSListController::class_()
{
    using T = PSListController;
    return rt::ClassBuilder::subclass<T, UIViewController>("PSListController", [](rt::ClassBuilder& b) {
        b.member<&T::specifiers>("specifiers");
        b.method("loadSpecifiersFromPlistName:target:", +[](id self, SEL, id name, id target) {
            return Id(static_cast<T*>(self)->loadSpecifiersFromPlistName(textOf(dynamic_cast<NSString*>(name)), target));
        });
    });
}
