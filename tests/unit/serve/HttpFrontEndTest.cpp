// The HTTP side on a real loopback socket: the page's files, the controls reaching the phone's
// queue, the settings pane's answers, the event stream, and every kind of bad request getting
// its status and a text body saying why.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <httplib.h>

#include <serve/HttpFrontEnd.h>

namespace sim::serve {
namespace {

using namespace std::chrono_literals;

class FakePane final : public SettingsPanel {
public:
    Description describe() override { return nlohmann::json{{"sections", nlohmann::json::array()}}; }
    std::optional<ControlError> change(const std::string& key, const nlohmann::json& value) override
    {
        changes.emplace_back(key, value);
        if (key == "nope")
            return ControlError{404, "no control stores \"nope\""};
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
        HttpLimits l;
        l.maxQueuedControls = 3;
        l.streamPing = 100ms;
        return l;
    }
    void SetUp() override
    {
        port = front.bind("127.0.0.1", 0);
        front.start();
    }
    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(5, 0);
        return c;
    }
    httplib::Result post(const std::string& path, const std::string& body, const httplib::Headers& headers = {}) const
    {
        return client().Post(path, headers, body, "application/json");
    }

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
    EXPECT_EQ(queue.pending(), 1u);
    post("/control/sleep", R"({"source": 1})"); // refused: no task
    post("/control/power", "{}");
    EXPECT_EQ(queue.pending(), 1u);
}

TEST_F(HttpFrontEndTest, BadRequestsGetTheirStatusAndATextBody)
{
    const std::string big(20 * 1024, 'a');
    struct Case {
        const char* method;
        std::string path;
        std::string body;
        httplib::Headers headers;
        int status;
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
        {"POST", "/settings", R"({"key": "nope", "value": true})", {}, 404, "no control stores"},
    };
    for (const auto& c : cases) {
        auto cl = client();
        httplib::Result res = std::string(c.method) == "GET" ? cl.Get(c.path, c.headers)
                                                             : cl.Post(c.path, c.headers, c.body, "application/json");
        ASSERT_TRUE(res) << c.method << " " << c.path;
        EXPECT_EQ(res->status, c.status) << c.method << " " << c.path;
        EXPECT_NE(res->body.find(c.says), std::string::npos) << c.path << ": " << res->body;
        EXPECT_FALSE(res->body.empty()) << c.path;
        EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/plain", 0), 0u) << c.path;
    }
    // A form's body (no JSON type) cannot drive the phone from another site.
    auto form = client().Post("/control/sleep", "a=b", "application/x-www-form-urlencoded");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 415);
    EXPECT_EQ(queue.pending(), 0u);
}

TEST_F(HttpFrontEndTest, TooManyQueuedControlsAreRefusedUntilThePhoneTakesThem)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(post("/control/home-button", "{}")->status, 204);
    auto refused = post("/control/home-button", "{}");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_NE(refused->body.find("slow down"), std::string::npos);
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
    ASSERT_EQ(pane.changes.size(), 1u);
    EXPECT_EQ(pane.changes[0].first, "hours");
    EXPECT_EQ(pane.changes[0].second, true);
    EXPECT_FALSE(hub.latest("settings").empty()); // every page hears of it
    EXPECT_EQ(post("/settings/respring", "{}")->status, 204);
    EXPECT_EQ(pane.resprings, 1);
}

// Reads a stream on a thread of its own until told to stop; what it received is kept.
class Stream {
public:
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
    std::thread m_thread;
};

TEST_F(HttpFrontEndTest, StreamsSendTheLatestFramesAndAreLimitedInNumber)
{
    hub.publish("screen", R"({"width":375})");
    hub.publish("frame", "AAAA");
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
    EXPECT_EQ(answered + refused, kClients) << other << " neither answered nor refused";
    EXPECT_GT(answered, 0);
    EXPECT_EQ(post("/control/lock-button", "{}")->status, 204);
    EXPECT_EQ(queue.pending(), 1u);
}

// A connection that says nothing holds a worker until the read timeout.
int idleConnection(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
}

TEST(HttpFrontEnd, ConnectionsBeyondTheWorkersAndTheirWaitingPlacesAreRefusedAtOnce)
{
    MainQueue queue([] {});
    FrameHub hub(1);
    HttpLimits limits;
    limits.connectionWorkers = 1; // two workers with the stream's
    limits.maxWaitingConnections = 2;
    HttpFrontEnd front(queue, hub, Controls(platform::ScreenModel{}), nullptr, limits);
    const int port = front.bind("127.0.0.1", 0);
    front.start();
    std::vector<int> idle;
    for (int round = 0; round < 2; ++round) { // the workers' two, then the two that wait
        for (int i = 0; i < 2; ++i)
            idle.push_back(idleConnection(port));
        std::this_thread::sleep_for(100ms);
    }
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(2, 0);
    const auto start = std::chrono::steady_clock::now();
    auto refused = c.Get("/state");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_NE(refused->body.find("too many connections"), std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    for (int fd : idle)
        ::close(fd);
    for (int i = 0; i < 100; ++i, std::this_thread::sleep_for(20ms))
        if (auto again = httplib::Client("127.0.0.1", port).Get("/state"); again && again->status == 200)
            return;
    ADD_FAILURE() << "the server did not recover once the idle connections went";
}

TEST(HttpFrontEnd, APortInUseIsAnErrorNotAShare)
{
    MainQueue queue([] {});
    FrameHub hub(1);
    HttpFrontEnd first(queue, hub, Controls(platform::ScreenModel{}), nullptr);
    const int port = first.bind("127.0.0.1", 0);
    HttpFrontEnd second(queue, hub, Controls(platform::ScreenModel{}), nullptr);
    EXPECT_THROW(second.bind("127.0.0.1", port), std::runtime_error);
}

TEST(HttpFrontEnd, AnswersOnlyToTheLoopbackNamesOfItsPort)
{
    MainQueue queue([] {});
    FrameHub hub(1);
    HttpFrontEnd front(queue, hub, Controls(platform::ScreenModel{}), nullptr);
    const int port = front.bind("127.0.0.1", 0);
    front.start();
    for (const std::string& host : {"127.0.0.1:" + std::to_string(port), "localhost:" + std::to_string(port)}) {
        httplib::Client c("127.0.0.1", port);
        auto res = c.Get("/", {{"Host", host}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << host;
    }
    httplib::Client c("127.0.0.1", port);
    auto other = c.Get("/", {{"Host", "127.0.0.1:" + std::to_string(port + 1)}});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 403);
    // Without a pane there is no settings page, and saying so is not an error of the server.
    auto settings = c.Get("/settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->status, 404);
    EXPECT_NE(settings->body.find("no settings pane"), std::string::npos);
}

} // namespace
} // namespace sim::serve
