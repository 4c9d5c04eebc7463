#pragma once
// Block: a callable object, as the platform's blocks are: retained by whoever keeps it,
// encoded "@?", and callable any number of times.
#include <functional>

#include "NSObject.h"

class Block final : public NSObject {
protected:
    friend struct rt::Factory;
    explicit Block(std::function<void()> fn) : m_fn(std::move(fn)) {}

public:
    static Class class_();
    static rt::Ref<Block> make(std::function<void()> fn);
    void operator()() const { if (m_fn) m_fn(); }

private:
    std::function<void()> m_fn;
};
