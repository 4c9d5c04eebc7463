#pragma once
// SoakInvariants: what must hold after every step of a soak, whatever came before:
//   1. once the nightstand controller exists, the status-bar window sits at level 9999;
//   2. every view of every window has its model and its presented alpha within [0, 1];
//   3. at most one timer is pending that would fade the face, and it is the controller's own
//      fadeTimer;
//   4. an asleep nightstand has its layer's model alpha at 1 (it covers the screen), except
//      while the layer is being lowered;
//   5. the display is not left lit while idle on power with the nightstand enabled inside its
//      hour range (SoakInvariants.cpp says what idle means, and why).
// check() names the first broken one, or answers nothing.
#include <optional>
#include <string>

namespace soak {

// The soak's timing: the phone's idle timer (auto-lock) asks for sleep this long after the
// last event, and a display still lit this long after the last event is left lit.
inline constexpr double kAutoLockSeconds = 30;
inline constexpr double kQuietSeconds = kAutoLockSeconds + 10 + 0.4 + 1.6;

class SoakInvariants {
public:
    // `quietSeconds`: time since the soak's last event (not counting the idle timer's request).
    std::optional<std::string> check(double quietSeconds);

    // How often the states the invariants are about were seen, so a run shows what it
    // exercised.
    struct Coverage {
        unsigned long checks = 0, asleep = 0, fadePending = 0, quickReply = 0, presenting = 0, idleLooks = 0, darkWhenIdle = 0;
    };
    const Coverage& coverage() const { return m_coverage; }

private:
    Coverage m_coverage;
};

} // namespace soak
