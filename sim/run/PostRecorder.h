#pragma once
// PostRecorder: every notification posted on the default centre of the current process, with
// its name and time, for scenarios to inspect. It follows the host across relaunches:
// attach() is cheap and re-registers only when a new process has begun.
#include <string>
#include <vector>

#include <runtime/NSObject.h>

namespace sim {

struct RecordedPost {
    std::string name;
    double time;
};

class PostRecorder {
public:
    static PostRecorder& shared();
    void attach();
    // Forgets every post (a new scenario begins).
    void reset() { m_posts.clear(); m_process = 0; m_token = nullptr; }
    const std::vector<RecordedPost>& posts() const { return m_posts; }

private:
    std::vector<RecordedPost> m_posts;
    unsigned m_process = 0;
    Id m_token;
};

} // namespace sim
