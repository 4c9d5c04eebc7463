#pragma once
// NSArray / NSMutableArray: ordered collections of retained objects. Identity matters: an
// array handed out keeps its own content when its former owner replaces it with a new one.
#include <vector>

#include <runtime/ClassBuilder.h>

class NSArray : public NSObject {
protected:
    friend struct rt::Factory;
    NSArray() = default;
    explicit NSArray(std::vector<Id> items) : m_items(std::move(items)) {}

public:
    static Class class_();
    static rt::Ref<NSArray> make(std::vector<Id> items = {}) { return rt::make<NSArray>(std::move(items)); }

    size_t count() const { return m_items.size(); }
    NSObject* objectAtIndex(size_t i) const { return m_items.at(i).get(); }
    const std::vector<Id>& items() const { return m_items; }
    bool containsString(const std::string& s) const;

protected:
    std::vector<Id> m_items;
};

class NSMutableArray final : public NSArray {
protected:
    friend struct rt::Factory;
    NSMutableArray() = default;

public:
    static Class class_();
    static rt::Ref<NSMutableArray> make() { return rt::make<NSMutableArray>(); }
    void addObject(id o) { if (o) m_items.emplace_back(o); }
    void removeAllObjects() { m_items.clear(); }
};
