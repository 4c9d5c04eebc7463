#pragma once
// EventGenerator: the seeded stream of a soak's events. Its days have a rhythm: at night
// (22:00 to 7:00, local time) the phone is mostly on its charger and left alone, with
// notifications coming in and now and then a hand reaching for it; by day it is unplugged more
// and used more. Gaps between events mix bursts (under two seconds, so that events land inside
// each other's animations), short pauses and long silences. Everything drawn comes from the
// seed, so a seed replays exactly. A notification is often followed within seconds by a hand
// going for its card (a swipe towards the quick reply, or a tap on one of its buttons), which
// random touches alone would hardly ever hit in the card's four seconds; and an event that
// starts an animation of the face or the layer is often chased by another inside it.
#include <cstdint>
#include <string>
#include <vector>

#include "SoakEvent.h"
#include "SoakRandom.h"

namespace soak {

class EventGenerator {
public:
    EventGenerator(std::uint64_t seed, double screenWidth, double screenHeight);

    // Seconds until the next event, at this local hour.
    double gap(int localHour);
    SoakEvent next(int localHour);

    // The preference file a soak starts with: nothing (every default), or some keys set.
    std::vector<std::pair<std::string, platform::PropertyList>> initialPreferences();

private:
    SoakEvent preference();
    platform::PropertyList valueFor(std::size_t tableIndex);
    std::string colour();
    springboard::IncomingNotification notification();

    SoakRandom m_random;
    double m_width, m_height;
    unsigned m_notifications = 0;
    // Set after a notification: the next event comes soon and goes for its card.
    bool m_followUp = false;
    SoakEvent::Kind m_last = SoakEvent::Kind::Tap;
    std::vector<std::string> m_sent; // identifiers of notifications sent, newest last
};

} // namespace soak
