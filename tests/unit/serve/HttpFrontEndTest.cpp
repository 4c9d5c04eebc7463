// The HTTP side on a real loopback socket: the page's files, the controls reaching the phone's
// queue, the settings pane's answers, the event stream, and every kind of bad request getting
// its status and a text body saying why.
#include <gtest/gtest.h>

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <httplib.h>

#include <serve/HttpFrontEnd.h>

namespace sim::serve {
namespace {

using namespace std::chrono_literals;

// Stands in for the settings pane and records what reaches it. The key `nope` is recorded as well
// before it is refused, so `changes` counts attempts, not successes.
class FakePane final : public SettingsPanel {
public:
    Description describe() override { return nlohmann::json{{"sections", nlohmann::json::array()}}; }
    std::optional<ControlError> change(const std::string& key, const nlohmann::json& value) override
    {
        changes.emplace_back(key, value);
        if (key == "nope")
            return ControlError{400, "no control stores \"nope\""};
        return std::nullopt;
    }
    std::optional<ControlError> respring() override
    {
        ++resprings;
        return std::nullopt;
    }
    std::vector<std::pair<std::string, nlohmann::json>> changes;
    int resprings = 0;
};

class HttpFrontEndTest : public ::testing::Test {
protected:
    static HttpLimits limits()
    {
        // Small limits let the tests reach them quickly: the fourth waiting control is refused,
        // and the short ping lets the server notice a departed stream soon.
        HttpLimits l;
        l.maxQueuedControls = 3;
        l.streamPing = 100ms;
        return l;
    }
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so tests can run side by side. `bind` returns
        // the port it got; -1 stands for a failure, after which no client could connect.
        port = front.bind("127.0.0.1", 0).valueOr(-1);
        front.start();
    }
    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", port);
        // Bounds the wait for an answer at 5 s, so that a silent server makes a test fail instead
        // of hang.
        c.set_read_timeout(5, 0);
        return c;
    }
    httplib::Result post(const std::string& path, const std::string& body, const httplib::Headers& headers = {}) const
    {
        return client().Post(path, headers, body, "application/json");
    }

    // The front end gets the queue, the hub and the pane by reference or pointer, so it is
    // declared after them: members are destroyed in reverse order and it goes first. The callback
    // does nothing and no phone runs here, so controls stay in the queue until a test takes them.
    MainQueue queue{[] {}};
    FrameHub hub{2};
    FakePane pane;
    HttpFrontEnd front{queue, hub, Controls(platform::ScreenModel{}), &pane, limits()};
    int port = 0;
};

TEST_F(HttpFrontEndTest, ServesThePageWithAPolicyThatKeepsItToThisServer)
{
    auto page = client().Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<canvas id=\"screen\""), std::string::npos);
    // Its icon is inline, and a browser asking for one anyway gets no error.
    EXPECT_NE(page->body.find("rel=\"icon\" href=\"data:image/svg+xml,"), std::string::npos);
    auto icon = client().Get("/favicon.ico");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->status, 204);
    // The policy header belongs to the page fetched first, not to the icon's answer in between.
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
    auto script = client().Get("/phone.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
}

TEST_F(HttpFrontEndTest, AControlGoesToThePhonesQueueAndNothingElseDoes)
{
    auto res = post("/control/sleep", "{}");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 204);
    // The answer comes once the task is queued, not once it has run: nothing drains this queue,
    // yet the 204 has already arrived.
    EXPECT_EQ(queue.pending(), 1u);
    post("/control/sleep", R"({"source": 1})"); // refused: no task
    post("/control/power", "{}");
    EXPECT_EQ(queue.pending(), 1u);
}

TEST_F(HttpFrontEndTest, BadRequestsGetTheirStatusAndATextBody)
{
    // 20 KiB is more than the server accepts for a control's body, so this request must end in a
    // 413.
    const std::string big(20 * 1024, 'a');
    struct Case {
        const char* method;
        std::string path;
        std::string body;
        httplib::Headers headers;
        int status;
        // A fragment the answer's body must contain. The loop also checks that the body is not
        // empty and is plain text, so a row covers more than its status.
        const char* says;
    } cases[] = {
        {"GET", "/nothing-here.html", "", {}, 404, "no such page"},
        {"GET", "/../../etc/passwd", "", {}, 404, ""},
        {"GET", "/web/%2e%2e/phone.js", "", {}, 404, ""},
        {"GET", "/", "", {{"Host", "attacker.example:80"}}, 403, "loopback"},
        {"POST", "/control/sleep", "{}", {{"Origin", "http://attacker.example"}}, 403, "another origin"},
        {"POST", "/control/self-destruct", "{}", {}, 404, "no control is called"},
        {"POST", "/control/touch", R"({"phase": "down"})", {}, 400, "\"x\" is missing"},
        {"POST", "/control/sleep", big, {}, 413, "too large"},
        {"POST", "/settings", R"({"key": "hours"})", {}, 400, "\"value\" is missing"},
        {"POST", "/settings", R"({"key": "nope", "value": true})", {}, 400, "no control stores"},
        {"POST", "/control/sleep", "", {}, 400, "the body is empty"},
        {"POST", "/settings", "", {}, 400, "the body is empty"},
        {"GET", "/control/sleep", "", {}, 405, "POST"},
        {"GET", "/settings/respring", "", {}, 405, "POST"},
    };
    for (const auto& c : cases) {
        auto cl = client();
        httplib::Result res = std::string(c.method) == "GET" ? cl.Get(c.path, c.headers)
                                                             : cl.Post(c.path, c.headers, c.body, "application/json");
        ASSERT_TRUE(res) << c.method << " " << c.path;
        EXPECT_EQ(res->status, c.status) << c.method << " " << c.path;
        EXPECT_NE(res->body.find(c.says), std::string::npos) << c.path << ": " << res->body;
        EXPECT_FALSE(res->body.empty()) << c.path;
        // Searching from position 0 makes this a test for a prefix, which leaves room for a
        // charset after the type.
        EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/plain", 0), 0u) << c.path;
    }
    // A form's body (no JSON type) cannot drive the phone from another site.
    auto form = client().Post("/control/sleep", "a=b", "application/x-www-form-urlencoded");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 415);
    // Covers the whole table as well as the form: not one of these requests may have left a task
    // behind.
    EXPECT_EQ(queue.pending(), 0u);
}

TEST_F(HttpFrontEndTest, TooManyQueuedControlsAreRefusedUntilThePhoneTakesThem)
{
    // Fills the queue to `maxQueuedControls`, which the fixture sets to 3. Nothing runs the tasks,
    // so the next control finds it full.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(post("/control/home-button", "{}")->status, 204);
    auto refused = post("/control/home-button", "{}");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_NE(refused->body.find("slow down"), std::string::npos);
    // Plays the phone's part by taking from the queue, which makes room for one more control.
    queue.take();
    EXPECT_EQ(post("/control/home-button", "{}")->status, 204);
}

TEST_F(HttpFrontEndTest, SettingsGoThroughThePane)
{
    auto shown = client().Get("/settings");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->status, 200);
    EXPECT_EQ(nlohmann::json::parse(shown->body)["sections"], nlohmann::json::array());
    EXPECT_EQ(post("/settings", R"({"key": "hours", "value": true})")->status, 204);
    // The pane is called while the request is being served, so the change is already recorded when
    // the 204 arrives.
    ASSERT_EQ(pane.changes.size(), 1u);
    EXPECT_EQ(pane.changes[0].first, "hours");
    EXPECT_EQ(pane.changes[0].second, true);
    // A successful change is also published on the hub as a `settings` event.
    EXPECT_FALSE(hub.latest("settings").empty()); // every page hears of it
    EXPECT_EQ(post("/settings/respring", "{}")->status, 204);
    EXPECT_EQ(pane.resprings, 1);
}

// Reads a stream on a thread of its own until told to stop; what it received is kept.
class Stream {
public:
    // The request runs on its own thread because `Get` does not return while the stream goes on.
    // Returning false from the receiver ends it, and that happens only when bytes arrive, so
    // stopping a quiet stream depends on the server's pings.
    explicit Stream(int port)
        : m_thread([this, port] {
              httplib::Client c("127.0.0.1", port);
              c.Get("/events", [this](const char* data, size_t n) {
                  std::lock_guard lock(m_mutex);
                  m_received.append(data, n);
                  return !m_stop;
              });
          })
    {
    }
    // The flag must be set before the join; otherwise the receiver would go on accepting data and
    // the join would wait for the stream to end.
    ~Stream()
    {
        m_stop = true;
        m_thread.join();
    }
    std::string received()
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    void stop() { m_stop = true; }
    // Polls up to 200 times with 10 ms between, about 2 s in all. Each look goes through
    // `received`, which copies the text under the lock the reading thread also takes.
    bool waitFor(const std::string& text)
    {
        for (int i = 0; i < 200; ++i, std::this_thread::sleep_for(10ms))
            if (received().find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    std::mutex m_mutex;
    std::string m_received;
    std::atomic<bool> m_stop{false};
    // Declared last so that the mutex, the text and the flag exist before the thread starts using
    // them.
    std::thread m_thread;
};

TEST_F(HttpFrontEndTest, StreamsSendTheLatestFramesAndAreLimitedInNumber)
{
    // Published before a stream is open: a new stream must still be given the latest message of
    // each kind.
    hub.publish("screen", R"({"width":375})");
    hub.publish("frame", "AAAA");
    // These two take both of the hub's places, which is why the plain request further down gets a
    // 429.
    Stream first(port), second(port);
    ASSERT_TRUE(first.waitFor("event: screen\ndata: {\"width\":375}\n\nevent: frame\ndata: AAAA\n\n"));
    ASSERT_TRUE(second.waitFor("data: AAAA"));
    hub.publish("frame", "BBBB");
    EXPECT_TRUE(first.waitFor("event: frame\ndata: BBBB\n\n"));

    auto refused = client().Get("/events");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_NE(refused->body.find("too many open streams"), std::string::npos);

    // A page that goes away frees its place within a ping.
    second.stop();
    // Waits up to 3 s for the place to come back, since the server notices the departure only when
    // it next writes to that stream.
    for (int i = 0; i < 300 && hub.openStreams() > 1; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(hub.openStreams(), 1u);
    Stream third(port);
    EXPECT_TRUE(third.waitFor("data: BBBB"));
}

TEST_F(HttpFrontEndTest, AFloodOfConnectionsIsAnsweredOrRefusedAndThePhoneStillHearsControls)
{
    // More at once than the workers (the streams' 2 and 32 more) and their 64 waiting places.
    constexpr int kClients = 160;
    // Counted from many threads at once, hence atomic. `other` should stay 0 and is printed to
    // help when it does not.
    std::atomic<int> answered{0}, refused{0}, other{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&] {
            auto res = client().Get("/state");
            if (res && res->status == 200)
                ++answered;
            else if (res && res->status == 503 && res->body.find("too many connections") != std::string::npos)
                ++refused;
            else
                ++other;
        });
    for (auto& t : clients)
        t.join();
    // 2 + 32 + 64 makes 98 places for 160 clients, but how many overlap depends on timing. So the
    // test fixes only the sum of the two outcomes, and that some were answered, not how many were
    // refused.
    EXPECT_EQ(answered + refused, kClients) << other << " neither answered nor refused";
    EXPECT_GT(answered, 0);
    EXPECT_EQ(post("/control/lock-button", "{}")->status, 204);
    EXPECT_EQ(queue.pending(), 1u);
}

// Opens a bare socket for requests an HTTP client would not send, such as headers that never end.
// The caller owns the descriptor and must close it.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    timeval wait{10, 0}; // a generous bound: a test fails rather than hangs
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return fd;
}

// `send` may take only part of the bytes, so the loop goes on with the rest. It gives up quietly
// on an error, because a server that refuses early may close while bytes are still being sent;
// MSG_NOSIGNAL keeps that from raising SIGPIPE and ending the test program.
void sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// What the server sends until it closes the connection (or the wait runs out).
std::string readToEnd(int fd)
{
    std::string got;
    char buf[4096];
    // 0 means the server closed the connection, and a negative value an error or the receive
    // timeout. In each case what came before is returned.
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        got.append(buf, static_cast<size_t>(n));
    return got;
}

// The server checks this header against its own port, so a raw request with a wrong one would get
// a 403 instead of the status under test.
std::string host(int port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }

// Holds every settings request until released, so requests can keep the workers busy.
class BlockingPane final : public SettingsPanel {
public:
    // Counts the caller in and wakes `waitForWaiting`, then sleeps until the release. Waiting
    // gives up the mutex, so a second request can get in here too. `m_released` is never set back,
    // so later calls pass straight through.
    Description describe() override
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        return nlohmann::json::object();
    }
    std::optional<ControlError> change(const std::string&, const nlohmann::json&) override { return std::nullopt; }
    std::optional<ControlError> respring() override { return std::nullopt; }
    // Returns false if fewer than `n` requests are being held after 10 s.
    bool waitForWaiting(int n)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_waiting >= n; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_released = false;
};

TEST(HttpFrontEnd, RequestsBeyondTheWorkersAndTheirWaitingPlacesAreRefusedAtOnce)
{
    MainQueue queue([] {});
    FrameHub hub(1);
    BlockingPane pane;
    HttpLimits limits;
    limits.connectionWorkers = 1; // two workers with the stream's
    limits.maxWaitingConnections = 2;
    HttpFrontEnd front(queue, hub, Controls(platform::ScreenModel{}), &pane, limits);
    const int port = front.bind("127.0.0.1", 0).valueOr(-1);
    front.start();
    // Declared after the front end, so it is destroyed first. The destructor releases before it
    // joins, since the threads wait for answers that the blocked pane is holding back.
    struct Held { // released and joined however the test ends, before the server stops
        BlockingPane& pane;
        std::vector<std::thread> threads;
        ~Held()
        {
            pane.release();
            for (auto& t : threads)
                t.join();
        }
    } held{pane, {}};
    auto hold = [&] { held.threads.emplace_back([port] { httplib::Client("127.0.0.1", port).Get("/settings"); }); };
    hold(); // the workers' two
    hold();
    // Both workers must be inside the pane before more requests are sent; only then are the next
    // two certain to wait instead of being picked up.
    ASSERT_TRUE(pane.waitForWaiting(2));
    hold(); // then the two that wait
    hold();
    // A connection that waits for a worker shows no sign a test could watch for, so a pause gives
    // the two time to arrive.
    std::this_thread::sleep_for(200ms);
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(5, 0);
    auto refused = c.Get("/state");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_NE(refused->body.find("too many connections"), std::string::npos);
    pane.release();
    for (auto& t : held.threads)
        t.join();
    // Empties the list so that the destructor does not join the same threads again, which would
    // throw.
    held.threads.clear();
    auto again = httplib::Client("127.0.0.1", port).Get("/state");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
}

// Requests the server must not take in whole: each is refused from its first bytes, with its
// status and a text body, and the connection is closed.
TEST(HttpFrontEnd, OversizedRequestsAreRefusedBeforeTheyAreRead)
{
    MainQueue queue([] {});
    FrameHub hub(1);
    HttpFrontEnd front(queue, hub, Controls(platform::ScreenModel{}), nullptr);
    const int port = front.bind("127.0.0.1", 0).valueOr(-1);
    front.start();
    // Two ways to exceed the header limits: by number, with 5000 short lines, and by size, with
    // three lines of 7000 characters each, about 21,000 bytes in all.
    std::string manyHeaders, bigHeaders;
    for (int i = 0; i < 5000; ++i) // small lines, none of them too long on its own
        manyHeaders += "X-" + std::to_string(i) + ": a\r\n";
    for (int i = 0; i < 3; ++i)
        bigHeaders += "X-" + std::to_string(i) + ": " + std::string(7000, 'a') + "\r\n";
    // Ends without the blank line that closes the headers, so each case can add a header of its
    // own first.
    const std::string post = "POST /control/sleep HTTP/1.1\r\n" + host(port) + "Content-Type: application/json\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
        const char* says;
    } cases[] = {
        {"many headers", "GET /state HTTP/1.1\r\n" + host(port) + manyHeaders + "\r\n", 431, "too many request headers"},
        {"large headers", "GET /state HTTP/1.1\r\n" + host(port) + bigHeaders + "\r\n", 431, "request headers too large"},
        {"a long request line", "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n", 414, "request line too long"},
        {"a huge body announced", post + "Content-Length: 1000000000000\r\n\r\n", 413, "request body too large"},
        {"a chunked body", post + "Transfer-Encoding: chunked\r\n\r\n5\r\n{...}\r\n0\r\n\r\n", 411, "Content-Length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = connectTo(port);
        // Sending runs beside reading, so the answer can be read while a large request is still
        // going out.
        std::thread sender([&] { sendAll(fd, c.request); });
        const std::string answer = readToEnd(fd);
        // The sender must be finished before the socket is closed, or it could write to a
        // descriptor number that has been given out again.
        sender.join();
        ::close(fd);
        EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0), 0u) << answer.substr(0, 200);
        EXPECT_NE(answer.find("Content-Type: text/plain"), std::string::npos);
        EXPECT_NE(answer.find(c.says), std::string::npos) << answer;
    }
    // The refused POST requests must not have left a control behind.
    EXPECT_EQ(queue.pending(), 0u);
    // Headers within the limits still reach the page.
    auto fine = httplib::Client("127.0.0.1", port).Get("/state", {{"X-A", std::string(4000, 'a')}, {"X-B", "b"}});
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->status, 200);
}

TEST(HttpFrontEnd, ARequestNotWholeWithinItsDeadlineIsAnsweredAndClosed)
{
    MainQueue queue([] {});
    FrameHub hub(1);
    HttpLimits limits;
    // Short, so the test is quick; the bytes below would go on for about 3 s (100 times 30 ms),
    // ten times as long.
    limits.requestDeadline = 300ms;
    HttpFrontEnd front(queue, hub, Controls(platform::ScreenModel{}), nullptr, limits);
    const int port = front.bind("127.0.0.1", 0).valueOr(-1);
    front.start();
    const int fd = connectTo(port);
    std::atomic<bool> done{false};
    // A header a byte at a time, each well within any per-read timeout, for longer than the deadline.
    std::thread trickle([&] {
        // The blank line that ends the headers is left out, so the request stays incomplete
        // however many bytes follow.
        sendAll(fd, "GET /state HTTP/1.1\r\n" + host(port));
        for (int i = 0; i < 100 && !done; ++i, std::this_thread::sleep_for(30ms))
            sendAll(fd, "X");
    });
    const std::string answer = readToEnd(fd);
    // Stops the thread as soon as the answer is in, so it need not go through its remaining rounds
    // before the join.
    done = true;
    trickle.join();
    ::close(fd);
    EXPECT_EQ(answer.rfind("HTTP/1.1 408 ", 0), 0u) << answer;
    EXPECT_NE(answer.find("did not arrive whole within 300 ms"), std::string::npos) << answer;
}

// Slow clients take no worker: with 200 of them trickling their headers (and a deadline far off),
// a normal request is still answered, or refused, rather than left waiting.
TEST(HttpFrontEnd, SlowClientsLeaveTheWorkersToRealRequests)
{
    MainQueue queue([] {});
    FrameHub hub(2);
    HttpLimits limits;
    // Long enough that the deadline does not clear the slow connections away during the test,
    // which would hide what they occupy.
    limits.requestDeadline = 60s;
    HttpFrontEnd front(queue, hub, Controls(platform::ScreenModel{}), nullptr, limits);
    const int port = front.bind("127.0.0.1", 0).valueOr(-1);
    front.start();
    // More than the 98 workers and waiting places counted in the flood test, so if each slow
    // connection held one, none would be left for the requests below.
    constexpr int kSlow = 200;
    std::vector<int> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(connectTo(port));
        sendAll(slow.back(), "GET /state HTTP/1.1\r\n" + host(port));
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            // One byte to each connection per round keeps them all active without ever completing
            // a request.
            for (int fd : slow)
                sendAll(fd, "X");
            std::this_thread::sleep_for(100ms);
        }
    });
    std::this_thread::sleep_for(300ms); // every slow connection has sent its first bytes
    for (int i = 0; i < 5; ++i) {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(10, 0); // a generous bound: this is about an answer coming, not its speed
        auto res = c.Get("/state");
        ASSERT_TRUE(res) << "request " << i << " got no answer";
        // A 503 is allowed because it is still a prompt answer; what must not happen is a request
        // that gets none.
        EXPECT_TRUE(res->status == 200 || res->status == 503) << res->status;
    }
    // The trickling thread uses the descriptors, so it is stopped and joined before they are
    // closed.
    done = true;
    trickle.join();
    for (int fd : slow)
        ::close(fd);
}

TEST(HttpFrontEnd, APortInUseIsAnErrorNotAShare)
{
    MainQueue queue([] {});
    FrameHub hub(1);
    HttpFrontEnd first(queue, hub, Controls(platform::ScreenModel{}), nullptr);
    // Binding alone holds the port; this server is never started.
    const int port = first.bind("127.0.0.1", 0).valueOr(-1);
    HttpFrontEnd second(queue, hub, Controls(platform::ScreenModel{}), nullptr);
    // Asks for the very port the first server holds. With port 0 the system would simply pick
    // another one.
    const auto refused = second.bind("127.0.0.1", port);
    ASSERT_FALSE(refused) << "a second server took the port";
    // The message says where and why.
    EXPECT_NE(refused.error().message.find("127.0.0.1 port " + std::to_string(port) + ": Address already in use"), std::string::npos)
        << refused.error().message;
    // The system's own error number is kept beside the text, so a caller can tell this case apart
    // without reading the message.
    EXPECT_EQ(refused.error().code, EADDRINUSE);
}

TEST(HttpFrontEnd, AnswersOnlyToTheLoopbackNamesOfItsPort)
{
    MainQueue queue([] {});
    FrameHub hub(1);
    HttpFrontEnd front(queue, hub, Controls(platform::ScreenModel{}), nullptr);
    const int port = front.bind("127.0.0.1", 0).valueOr(-1);
    front.start();
    // Both names are sent over the same loopback connection; only the Host header differs between
    // the rounds.
    for (const std::string& host : {"127.0.0.1:" + std::to_string(port), "localhost:" + std::to_string(port)}) {
        httplib::Client c("127.0.0.1", port);
        auto res = c.Get("/", {{"Host", host}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << host;
    }
    httplib::Client c("127.0.0.1", port);
    // The connection still goes to the right port, but the header names the next one. A loopback
    // name alone is not enough: the port must match too.
    auto other = c.Get("/", {{"Host", "127.0.0.1:" + std::to_string(port + 1)}});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 403);
    // Without a pane there is no settings page, and saying so is not an error of the server.
    auto settings = c.Get("/settings");
    ASSERT_TRUE(settings);
    // The front end was built with a null pane, which gives a 404 with an explanation instead of a
    // call through the pointer.
    EXPECT_EQ(settings->status, 404);
    EXPECT_NE(settings->body.find("no settings pane"), std::string::npos);
}

} // namespace
} // namespace sim::serve
