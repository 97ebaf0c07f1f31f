// What a run needs of the platform: the clock, the yields to the event loop, the hourglass.
#pragma once

#include <functional>

namespace kestle {

// Seconds from a monotonic clock: no wrap at midnight, sub-millisecond resolution.
double clock_seconds();

// Lets the event loop handle what is pending (and paint), then returns.
void yield_events();

// A run starts from an event handler, just after the event loop ran: its first yield is due
// 100 ms on.
void restart_yield_clock();
// Whether a run that holds the thread should yield now: the event loop has not run for 100 ms.
bool yield_due();

// The yield of a run that holds the thread: the windows paint and what is pending is handled,
// but the user's input (clicks, keys, closing a window) is dropped rather than handled after
// the run. Escape calls on_escape, when there is one.
void yield_dropping_input(const std::function<void()> &on_escape);

// The hourglass pointer while it lives; nested ones are fine.
class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

} // namespace kestle
