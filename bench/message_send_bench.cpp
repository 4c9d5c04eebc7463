// A cached message send against a C++ virtual call measured in the same run, and a send to
// nil. The virtual call goes through a pointer whose dynamic type is chosen at run time, so
// the compiler cannot devirtualise it; the method's implementation is a plain function, as a
// replacement body is. Also an object's whole life with a weak link to it: made, linked,
// released, its link then read as nil.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <runtime/ClassBuilder.h>
#include <runtime/Weak.h>

namespace {

class Counter : public NSObject {
protected:
    friend struct rt::Factory;
    Counter() = default;

public:
    static Class class_();
    virtual int next() { return ++n; }
    int n = 0;
};

class OtherCounter final : public Counter {
protected:
    friend struct rt::Factory;
    OtherCounter() = default;

public:
    int next() override { return n += 2; }
};

int imp_next(id self, SEL) { return ++static_cast<Counter*>(self)->n; }

Class Counter::class_()
{
    return rt::ClassBuilder::subclass<Counter, NSObject>("BenchCounter", [](rt::ClassBuilder& b) { b.method("next", &imp_next); });
}

Counter* pick(rt::Ref<Counter>& a, rt::Ref<OtherCounter>& b) { return std::getenv("DUSKWELL_BENCH_OTHER") ? b.get() : a.get(); }

void BM_VirtualCall(benchmark::State& state)
{
    auto a = rt::make<Counter>();
    auto b = rt::make<OtherCounter>();
    Counter* p = pick(a, b);
    benchmark::DoNotOptimize(p);
    for (auto _ : state) {
        benchmark::DoNotOptimize(p->next());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VirtualCall);

void BM_MessageSendCached(benchmark::State& state)
{
    auto c = rt::make<Counter>();
    NSObject* p = c.get();
    benchmark::DoNotOptimize(p);
    SEL sel = sel_registerName("next");
    for (auto _ : state) {
        benchmark::DoNotOptimize(rt::send<int>(p, sel));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MessageSendCached);

void BM_MessageSendNil(benchmark::State& state)
{
    NSObject* p = nullptr;
    benchmark::DoNotOptimize(p);
    SEL sel = sel_registerName("next");
    for (auto _ : state) {
        benchmark::DoNotOptimize(rt::send<int>(p, sel));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MessageSendNil);

void BM_MakeLinkAndRelease(benchmark::State& state)
{
    for (auto _ : state) {
        auto c = rt::make<Counter>();
        rt::Weak<Counter> weak = c;
        benchmark::DoNotOptimize(weak.get());
        c = nullptr;
        benchmark::DoNotOptimize(weak.get());
    }
}
BENCHMARK(BM_MakeLinkAndRelease);

} // namespace
