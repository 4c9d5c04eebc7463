// A cached message send against a C++ virtual call in the same run, and a send to nil.
#include <benchmark/benchmark.h>

#include <runtime/ClassBuilder.h>

namespace {

class Counter : public NSObject {
public:
    static Class class_();
    virtual int next() { return ++m_n; }

private:
    int m_n = 0;
};

Class Counter::class_()
{
    return rt::ClassBuilder::subclass<Counter, NSObject>("BenchCounter", [](rt::ClassBuilder& b) { b.member<&Counter::next>("next"); });
}

void BM_VirtualCall(benchmark::State& state)
{
    auto c = rt::make<Counter>();
    Counter* volatile p = c.get();
    for (auto _ : state)
        benchmark::DoNotOptimize(p->next());
}
BENCHMARK(BM_VirtualCall);

void BM_MessageSendCached(benchmark::State& state)
{
    auto c = rt::make<Counter>();
    NSObject* volatile p = c.get();
    SEL sel = sel_registerName("next");
    for (auto _ : state)
        benchmark::DoNotOptimize(rt::send<int>(p, sel));
}
BENCHMARK(BM_MessageSendCached);

void BM_MessageSendNil(benchmark::State& state)
{
    NSObject* volatile p = nullptr;
    SEL sel = sel_registerName("next");
    for (auto _ : state)
        benchmark::DoNotOptimize(rt::send<int>(p, sel));
}
BENCHMARK(BM_MessageSendNil);

} // namespace
