/*
 * Serves the phone's page, its controls and its event stream over HTTP. start() joins a reader
 * thread to a pool of workers: a request that has arrived whole is queued, a worker has the
 * library parse and route it in answer(), and the connection goes back to the reader unless it is
 * finished. admits() can turn a request away before its route runs. Controls are posted to the
 * phone's queue, settings and time requests call their objects directly, and /events sends what
 * the hub publishes. bind() must succeed before start(), which hands the bound listener to the
 * reader; stop() takes things down in a fixed order.
 */
#include "HttpFrontEnd.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <httplib.h>

#include <foundation/Device.h>

#include "BoundedTaskQueue.h"
#include "BufferedSocketStream.h"
#include "ControlArgs.h"
#include "FrontReader.h"
#include "WebAssets.h"

namespace sim::serve {

namespace {

// The body it sets also keeps the error handler in routes() from putting reasonFor()'s general
// text in place of this message.
void fail(httplib::Response& res, int status, const std::string& message)
{
    res.status = status;
    res.set_content(message + "\n", "text/plain; charset=utf-8");
}

const char* reasonFor(int status)
{
    switch (status) {
    case 400: return "malformed request";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 408: return "request timeout";
    case 413: return "request body too large";
    case 414: return "request target too long";
    case 415: return "unsupported media type";
    case 429: return "too many requests";
    case 500: return "internal error";
    case 503: return "the phone is not answering";
    default: return "error";
    }
}

// The library parses, routes and answers; it neither accepts nor reads requests here, as its
// reading waits on the client (FrontReader reads them instead).
class Server final : public httplib::Server {
public:
    // The library listens with a backlog of 5: a burst of page connections beyond that would
    // wait on the kernel's retries. A deeper one lets them in, to be served or refused at once.
    static constexpr int kBacklog = 256;
    // Calling listen() again on a socket that already listens only changes its backlog; the kernel
    // may cap the value.
    void deepenBacklog() { ::listen(svr_sock_, kBacklog); }
    int listener() const { return svr_sock_; }
    // The streams' loops end too: they run while the listening socket is there.
    void closeListener()
    {
        // The exchange leaves INVALID_SOCKET behind, so a second call, as when stop() runs again
        // from the destructor, does not close a descriptor number that may since belong to
        // something else.
        const int sock = svr_sock_.exchange(INVALID_SOCKET);
        if (sock != INVALID_SOCKET)
            ::close(sock);
    }
    // Answers one request that has arrived whole; false when the connection is done with.
    bool answer(const std::shared_ptr<FrontReader::Connection>& c, std::chrono::milliseconds writeTimeout)
    {
        // request() is a view into the connection's own buffer, so the connection must stay alive
        // and unchanged while the stream is in use.
        BufferedSocketStream stream(c->fd(), c->request(), writeTimeout);
        bool closed = false;
        // Both must hold for the connection to be used again: the library reports success and has
        // not marked the connection as closed.
        return process_request(stream, false, closed, [](httplib::Request&) {}) && !closed;
    }
};

} // namespace

// m_server is made as the local Server class here, which is what makes the static_cast to Server&
// in bind(), start() and stop() valid.
HttpFrontEnd::HttpFrontEnd(MainQueue& phone, FrameHub& hub, Controls controls, SettingsPanel* settings, HttpLimits limits)
    : m_phone(phone), m_hub(hub), m_controls(std::move(controls)), m_settings(settings), m_limits(limits),
      m_server(std::make_unique<Server>())
{
    m_server->set_payload_max_length(m_limits.maxBody);
    // The library's default also shares the port with any other server that asks (SO_REUSEPORT):
    // a second `serve` on the same port must fail, not take half of the first one's pages.
    m_server->set_socket_options([](int sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    routes();
}

HttpFrontEnd::~HttpFrontEnd() { stop(); }

bool HttpFrontEnd::isLoopback(const std::string& address)
{
    return address == "localhost" || address == "::1" || address.rfind("127.", 0) == 0;
}

platform::Result<int> HttpFrontEnd::bind(const std::string& address, int port)
{
    int bound = port;
    // Cleared so that an error left by some earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    if (port == 0)
        bound = m_server->bind_to_any_port(address);
    else if (!m_server->bind_to_port(address, port))
        bound = -1;
    if (bound <= 0) {
        // The socket calls leave their reason behind; a name that does not resolve leaves none.
        const int error = errno;
        // The reason was copied out first, because building the message may itself change errno.
        return platform::fail("cannot listen on " + address + " port " + std::to_string(port) + ": " +
                                  (error ? std::strerror(error) : "the address is not one of this machine's"),
                              error);
    }
    static_cast<Server&>(*m_server).deepenBacklog();
    // A page of another site must not drive the phone through a name that resolves here; on
    // loopback only the loopback names are accepted.
    if (isLoopback(address)) {
        const std::string p = ":" + std::to_string(bound);
        m_hosts = {"127.0.0.1" + p, "localhost" + p, "[::1]" + p};
        if (address != "127.0.0.1" && address != "localhost" && address != "::1")
            m_hosts.push_back(address + p);
    }
    return bound;
}

void HttpFrontEnd::start()
{
    auto& server = static_cast<Server&>(*m_server);
    // An open event stream keeps its worker for as long as it lasts, so the hub's capacity is
    // added on top: with 4 streams and 8 connection workers there are 12, and 8 still answer other
    // requests when all streams are open.
    m_workers = std::make_unique<BoundedTaskQueue>(m_hub.capacity() + m_limits.connectionWorkers,
                                                   m_limits.maxWaitingConnections);
    FrontLimits front;
    front.framing = {m_limits.maxHeadBytes, m_limits.maxHeaders, m_limits.maxBody};
    front.requestDeadline = m_limits.requestDeadline;
    front.idleTimeout = m_limits.idleTimeout;
    front.maxConnections = m_limits.maxConnections;
    const auto writeTimeout = m_limits.writeTimeout;
    // Runs on the reader's thread, so it only queues the work. The job's copy of c keeps the
    // socket open until a worker has answered; when answer() says false, the connection is not
    // given back.
    m_reader = std::make_unique<FrontReader>(server.listener(), front, [this, &server, writeTimeout](auto c) {
        m_workers->enqueue([this, &server, writeTimeout, c] {
            if (server.answer(c, writeTimeout))
                m_reader->giveBack(c);
        });
    });
    m_reader->start();
}

void HttpFrontEnd::stop()
{
    // Streams first: their handlers wait on the hub, and the workers finish their handlers.
    m_hub.close();
    // The reader goes before the listener because its thread polls that descriptor, and before the
    // workers because its dispatch puts jobs in their queue. The reader object itself stays, as
    // workers still finishing may call giveBack().
    if (m_reader)
        m_reader->stop();
    static_cast<Server&>(*m_server).closeListener();
    if (m_workers)
        m_workers->shutdown();
}

// Writes the refusal into res itself; false makes the pre-routing handler report the request as
// handled, so no route runs.
bool HttpFrontEnd::admits(const httplib::Request& req, httplib::Response& res) const
{
    if (BoundedTaskQueue::isOverflow()) {
        res.set_header("Connection", "close");
        fail(res, 503, "too many connections at once; try again");
        return false;
    }
    const std::string host = req.get_header_value("Host");
    // Compares the whole header, port included. The list is empty when bind() was given an address
    // that is not loopback, and then no Host is refused here.
    if (!m_hosts.empty() && std::find(m_hosts.begin(), m_hosts.end(), host) == m_hosts.end()) {
        fail(res, 403, "this server answers only to its loopback address");
        return false;
    }
    if (req.method == "POST") {
        const std::string origin = req.get_header_value("Origin");
        if (!origin.empty() && origin != "http://" + host) {
            fail(res, 403, "requests from another origin are refused");
            return false;
        }
        // A cross-site form cannot send JSON without the browser asking first, which this
        // server never allows.
        if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
            fail(res, 415, "send the arguments as application/json");
            return false;
        }
    }
    return true;
}

void HttpFrontEnd::routes()
{
    auto& s = *m_server;
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        return admits(req, res) ? httplib::Server::HandlerResponse::Unhandled : httplib::Server::HandlerResponse::Handled;
    });
    // Fills in errors the library raises by itself, such as 404 for a path without a route; a
    // message that fail() has set stays.
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            fail(res, res.status, reasonFor(res.status));
    });
    // A std::runtime_error("x") from a handler is answered as "internal error: x"; anything not
    // derived from std::exception gives just "internal error".
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, const std::exception_ptr& ep) {
        std::string what = "internal error";
        try {
            if (ep)
                std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what += std::string(": ") + e.what();
        } catch (...) {
        }
        fail(res, 500, what);
    });

    s.Get("/events", [this](const httplib::Request& req, httplib::Response& res) { events(req, res); });
    s.Get("/state", [this](const httplib::Request&, httplib::Response& res) {
        std::string state = m_hub.latest("state");
        res.set_header("Cache-Control", "no-store");
        // Nothing may have been published yet; an empty object keeps the answer valid JSON.
        res.set_content(state.empty() ? "{}" : state, "application/json");
    });
    s.Get("/settings", [this](const httplib::Request& req, httplib::Response& res) { settings(req, res); });
    s.Post("/settings", [this](const httplib::Request& req, httplib::Response& res) { changeSetting(req, res); });
    s.Post("/settings/respring", [this](const httplib::Request& req, httplib::Response& res) { respring(req, res); });
    s.Get("/time", [this](const httplib::Request&, httplib::Response& res) {
        if (!m_time)
            return fail(res, 404, "this phone has no time controls");
        time(m_time->describe(), res);
    });
    s.Post("/time", [this](const httplib::Request& req, httplib::Response& res) {
        if (!m_time)
            return fail(res, 404, "this phone has no time controls");
        time(m_time->act(req.body), res);
    });
    s.Get("/time/scenario", [this](const httplib::Request&, httplib::Response& res) {
        if (!m_time)
            return fail(res, 404, "this phone has no time controls");
        time(m_time->download(), res);
    });
    s.Post(R"(/control/([a-z-]{1,32}))", [this](const httplib::Request& req, httplib::Response& res) { control(req, res); });
    // A control or the respring link opened as a page: it exists, but only a POST works it.
    s.Get(R"(/control/([a-z-]{1,32}))", [](const httplib::Request& req, httplib::Response& res) {
        // Tells the two mistakes apart: a name that is no control gets 404, a real control asked
        // for with GET gets 405.
        const auto names = Controls::names();
        if (std::find(names.begin(), names.end(), req.matches[1].str()) == names.end())
            return fail(res, 404, "no control is called \"" + req.matches[1].str() + "\"");
        res.set_header("Allow", "POST");
        fail(res, 405, "a control takes a POST with a JSON object");
    });
    s.Get("/settings/respring", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Allow", "POST");
        fail(res, 405, "the respring link takes a POST with a JSON object");
    });
    // The page carries its icon inline; a client that asks for one all the same gets no error.
    s.Get("/favicon.ico", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "max-age=86400");
        res.status = 204;
    });
    // Must stay the last GET route, as the library takes the first match and this pattern also
    // fits /events, /state, /settings, /time and /favicon.ico. It matches "/" too, with no
    // characters after the slash, but no path with a second slash.
    s.Get(R"(/[A-Za-z0-9._-]{0,64})", [](const httplib::Request& req, httplib::Response& res) {
        const WebAsset* asset = WebAssets::find(req.path);
        if (!asset)
            return fail(res, 404, "no such page: " + req.path);
        res.set_header("Cache-Control", "no-store");
        // The page loads nothing but its own files and talks to nothing but this server.
        res.set_header("Content-Security-Policy", "default-src 'self'; img-src 'self' data: blob:; connect-src 'self'");
        res.set_content(std::string(asset->bytes), std::string(asset->contentType));
    });
}

void HttpFrontEnd::time(const TimeReply& reply, httplib::Response& res)
{
    res.status = reply.status;
    res.set_header("Cache-Control", "no-store");
    // A reply with a file name is saved by the browser as a download instead of being shown.
    if (!reply.fileName.empty())
        res.set_header("Content-Disposition", "attachment; filename=\"" + reply.fileName + "\"");
    // A 204 answer must not carry a body.
    if (reply.status != 204)
        res.set_content(reply.body, reply.contentType);
}

// Fills in the refusal when it returns true, so the caller just returns. Controls, setting changes
// and respring ask it first; POST /time does not, and goes straight to m_time.
bool HttpFrontEnd::refusedAsReadOnly(httplib::Response& res) const
{
    if (!m_time || !m_time->readOnly())
        return false;
    fail(res, 403, "the phone plays a scenario: its controls are read-only");
    return true;
}

void HttpFrontEnd::control(const httplib::Request& req, httplib::Response& res)
{
    if (refusedAsReadOnly(res))
        return;
    // Checked before the arguments are parsed, so a client that sends too fast costs little work.
    if (m_phone.pending() >= m_limits.maxQueuedControls)
        return fail(res, 429, "too many controls waiting for the phone; slow down");
    auto prepared = m_controls.prepare(req.matches[1].str(), req.body);
    if (auto* error = std::get_if<ControlError>(&prepared))
        return fail(res, error->status, error->message);
    auto action = std::get<Controls::Action>(std::move(prepared));
    // The closure takes copies of the name and the body, because the request may be gone by the
    // time the phone's queue runs it.
    const bool posted = m_phone.post([action = std::move(action), name = req.matches[1].str(), body = req.body, time = m_time] {
        // With a clock that is not a WallClock the job does nothing. controlDone() comes after the
        // action, so an action that throws is not passed on as done.
        if (auto* wall = dynamic_cast<platform::WallClock*>(&platform::Device::current().clock())) {
            action(*wall);
            if (time)
                time->controlDone(name, body);
        }
    });
    if (!posted)
        return fail(res, 503, "the phone is shutting down");
    // Says that the control was accepted and queued, not that it has already run.
    res.status = 204;
}

void HttpFrontEnd::events(const httplib::Request&, httplib::Response& res)
{
    auto cursor = m_hub.openStream();
    if (!cursor)
        return fail(res, 429, "too many open streams (at most " + std::to_string(m_hub.capacity()) + "); close a page");
    res.set_header("Cache-Control", "no-store");
    const auto ping = m_limits.streamPing;
    FrameHub& hub = m_hub;
    // The library calls this again and again until it returns false; each call sends one batch of
    // messages or one ping. The captured cursor holds the stream's slot, which is freed when the
    // provider is destroyed. A new cursor has sent nothing, so the first call sends the latest
    // message of each kind at once.
    res.set_chunked_content_provider("text/event-stream", [cursor, ping, &hub](size_t, httplib::DataSink& sink) {
        auto messages = hub.next(*cursor, ping);
        // Asked separately because next() answers empty both after a timeout and once the hub is
        // closed, and only the first should lead to a ping.
        if (hub.isClosed())
            return false;
        if (messages.empty()) {
            // A comment line: keeps the connection open and finds out when the page has gone.
            static constexpr std::string_view kPing = ": ping\n\n";
            return sink.write(kPing.data(), kPing.size());
        }
        for (const auto& m : messages)
            if (!sink.write(m->data(), m->size()))
                return false;
        return true;
    });
}

void HttpFrontEnd::settings(const httplib::Request&, httplib::Response& res)
{
    if (!m_settings)
        return fail(res, 404, "this phone has no settings pane");
    auto pane = m_settings->describe();
    if (auto* error = std::get_if<ControlError>(&pane))
        return fail(res, error->status, error->message);
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::get<nlohmann::json>(pane).dump(), "application/json");
}

void HttpFrontEnd::changeSetting(const httplib::Request& req, httplib::Response& res)
{
    if (refusedAsReadOnly(res))
        return;
    if (!m_settings)
        return fail(res, 404, "this phone has no settings pane");
    std::string key;
    nlohmann::json value;
    // Only BadArgument becomes a 400; any other exception goes on to the handler set in routes()
    // and is answered with 500.
    try {
        ControlArgs args(req.body);
        key = args.text("key", 64);
        const nlohmann::json* v = args.raw("value");
        if (!v)
            throw BadArgument("\"value\" is missing");
        // Copied, since v comes from args, which ends with this block, while the value is used
        // after it.
        value = *v;
        args.finish();
    } catch (const BadArgument& e) {
        return fail(res, 400, std::string("settings: ") + e.what());
    }
    if (auto error = m_settings->change(key, value))
        return fail(res, error->status, "settings: " + error->message);
    // Reached only when change() reported no error, so a refused value is neither passed on nor
    // published.
    if (m_time)
        m_time->settingChanged(key, value);
    // Every open page shows the control's new value.
    if (auto pane = m_settings->describe(); auto* description = std::get_if<nlohmann::json>(&pane))
        m_hub.publish("settings", description->dump());
    // Still a success if describe() failed above: the setting has changed, and only the update to
    // the open pages is left out.
    res.status = 204;
}

void HttpFrontEnd::respring(const httplib::Request&, httplib::Response& res)
{
    if (refusedAsReadOnly(res))
        return;
    if (!m_settings)
        return fail(res, 404, "this phone has no settings pane");
    // An error ends the request here, so respringDone() hears only of a respring that was
    // accepted.
    if (auto error = m_settings->respring())
        return fail(res, error->status, "respring: " + error->message);
    if (m_time)
        m_time->respringDone();
    res.status = 204;
}

} // namespace sim::serve
