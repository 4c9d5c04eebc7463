// The hub the page streams read: a bounded number of streams, the newest message of each kind
// only, and nobody left waiting once it closes.
#include <gtest/gtest.h>

#include <thread>

#include <serve/FrameHub.h>

namespace sim::serve {
namespace {

using namespace std::chrono_literals;

// Copies out the text each message points to, so that the tests compare contents and not pointers.
std::vector<std::string> texts(const std::vector<FrameHub::Message>& messages)
{
    std::vector<std::string> out;
    for (auto& m : messages)
        out.push_back(*m);
    return out;
}

TEST(FrameHub, OpensNoMoreStreamsThanItsCapacityAndFreesASlotWhenOneCloses)
{
    FrameHub hub(2);
    auto a = hub.openStream(), b = hub.openStream();
    ASSERT_TRUE(a && b);
    // Both places are taken, so the result is empty rather than a stream that waits its turn.
    EXPECT_FALSE(hub.openStream());
    auto copy = a; // a copy keeps the slot
    a.reset();
    EXPECT_FALSE(hub.openStream());
    copy.reset();
    EXPECT_TRUE(hub.openStream());
    EXPECT_EQ(hub.openStreams(), 1u); // the one just opened went at once
}

TEST(FrameHub, AStreamThatFellBehindGetsOnlyTheNewestOfEachKind)
{
    FrameHub hub(1);
    auto stream = hub.openStream();
    hub.publish("screen", "375x812");
    hub.publish("frame", "one");
    hub.publish("frame", "two");
    hub.publish("state", "{}");
    hub.publish("frame", "three");
    // The order follows each kind's newest publication: `screen` came first, `state` fourth and
    // the last `frame` fifth. A wait of 0 ms returns at once with whatever is there.
    EXPECT_EQ(texts(hub.next(*stream, 0ms)),
              (std::vector<std::string>{"event: screen\ndata: 375x812\n\n", "event: state\ndata: {}\n\n", "event: frame\ndata: three\n\n"}));
    EXPECT_TRUE(hub.next(*stream, 0ms).empty()); // nothing new since
    // `latest` gives the bare text as published, without the event lines a stream receives.
    EXPECT_EQ(hub.latest("frame"), "three");
}

TEST(FrameHub, WritesEachLineOfAMessageAsADataLine)
{
    FrameHub hub(1);
    auto stream = hub.openStream();
    hub.publish("state", "a\nb");
    // In an event stream a line break ends a field and a blank line ends the event, so the second
    // line needs its own `data:` prefix.
    EXPECT_EQ(texts(hub.next(*stream, 0ms)), std::vector<std::string>{"event: state\ndata: a\ndata: b\n\n"});
}

TEST(FrameHub, AWaitingStreamWakesForANewMessageAndForTheClose)
{
    FrameHub hub(2);
    auto stream = hub.openStream();
    std::thread publisher([&] {
        std::this_thread::sleep_for(20ms);
        hub.publish("frame", "new");
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(texts(hub.next(*stream, 5s)), std::vector<std::string>{"event: frame\ndata: new\n\n"});
    // Returning well before the 5 s limit shows that the publication woke the reader, not the
    // timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    publisher.join();

    std::thread closer([&] {
        std::this_thread::sleep_for(20ms);
        hub.close();
    });
    start = std::chrono::steady_clock::now();
    EXPECT_TRUE(hub.next(*stream, 5s).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    closer.join();
    hub.publish("frame", "late");
    // After the close a publication reaches no one, and a new stream is refused even though one of
    // the two places is free.
    EXPECT_TRUE(hub.next(*stream, 0ms).empty());
    EXPECT_FALSE(hub.openStream());
}

} // namespace
} // namespace sim::serve
