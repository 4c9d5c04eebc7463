#pragma once
// HttpFrontEnd: the page's HTTP side, listening on one address only (loopback unless the user
// asked for another). It serves the embedded page, the event stream (GET /events: server-sent
// "screen", "frame", "state" and "settings" events), the read-out (GET /state), the controls
// (POST /control/NAME), and the settings pane (GET /settings, POST /settings,
// POST /settings/respring), and the time controls (GET and POST /time, GET /time/scenario: a
// TimePanel, the live phone's recording or a played scenario's transport; with a read-only
// panel every control and pane request is refused with 403).
//
// Handlers never touch the phone: they check a request completely and post the work to the
// phone's MainQueue; the settings pane, a process of its own, they ask directly. A request
// reaches a handler only once it has arrived whole (FrontReader), so a slow client never holds
// a worker. Every error is an HTTP status with a one-line text body: 400 malformed, 403 a
// foreign host or origin, 404 unknown, 408 a request not whole within its deadline, 411 a body
// without a Content-Length, 413 a body over the limit, 415 a POST that is not JSON, 429 too
// many open streams or queued controls, 431 too many or too large headers, 503 the phone
// shutting down, the settings pane not answering, more requests at once than the workers and
// their waiting places, or more connections open than the reader keeps.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <foundation/Result.h>

#include "Controls.h"
#include "FrameHub.h"
#include "MainQueue.h"
#include "SettingsPanel.h"
#include "TimePanel.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace sim::serve {

class BoundedTaskQueue;
class FrontReader;

struct HttpLimits {
    size_t maxBody = 16 * 1024;
    size_t maxHeadBytes = 16 * 1024; // the request line and the headers
    size_t maxHeaders = 64;
    std::chrono::milliseconds requestDeadline{5000}; // from a request's first byte to its last
    std::chrono::milliseconds idleTimeout{5000};     // for a connection's next request
    size_t maxConnections = 512; // reading a request or waiting for the next, at once
    std::chrono::milliseconds writeTimeout{5000};    // for room to write any part of an answer
    size_t maxQueuedControls = 256;
    size_t connectionWorkers = 32; // beyond the streams' own
    size_t maxWaitingConnections = 64;
    std::chrono::milliseconds streamPing{5000};
};

class HttpFrontEnd {
public:
    // `settings` may be null: the page then shows no pane.
    HttpFrontEnd(MainQueue& phone, FrameHub& hub, Controls controls, SettingsPanel* settings, HttpLimits limits = {});
    ~HttpFrontEnd();
    HttpFrontEnd(const HttpFrontEnd&) = delete;
    HttpFrontEnd& operator=(const HttpFrontEnd&) = delete;

    // Binds to the address and port (0: any free one) and answers the port, or says why it
    // cannot (with the errno, 0 when the name is no address of this machine).
    [[nodiscard]] platform::Result<int> bind(const std::string& address, int port);
    // The time controls' panel, or none (404); set before start(), it must outlive the server.
    void setTimePanel(TimePanel* panel) { m_time = panel; }
    // Serves on a thread of its own until stop().
    void start();
    // Stops listening, ends the streams and waits for every handler to finish.
    void stop();

    // Only this machine reaches the address (127.0.0.0/8, ::1, localhost).
    static bool isLoopback(const std::string& address);

private:
    void routes();
    bool admits(const httplib::Request& req, httplib::Response& res) const;
    void control(const httplib::Request& req, httplib::Response& res);
    void events(const httplib::Request& req, httplib::Response& res);
    void settings(const httplib::Request& req, httplib::Response& res);
    void changeSetting(const httplib::Request& req, httplib::Response& res);
    void respring(const httplib::Request& req, httplib::Response& res);
    void time(const TimeReply& reply, httplib::Response& res);
    bool refusedAsReadOnly(httplib::Response& res) const;

    MainQueue& m_phone;
    FrameHub& m_hub;
    Controls m_controls;
    SettingsPanel* m_settings;
    TimePanel* m_time = nullptr;
    HttpLimits m_limits;
    std::unique_ptr<httplib::Server> m_server;
    std::vector<std::string> m_hosts; // what the Host header may say
    std::unique_ptr<BoundedTaskQueue> m_workers;
    std::unique_ptr<FrontReader> m_reader;
};

} // namespace sim::serve
