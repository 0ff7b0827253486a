// Waiting for what a test asserts rather than for a time: a condition polled
// until it holds, with a deadline generous enough for a busy machine, where
// the test then fails instead of waiting for ever.
#pragma once

#include <chrono>
#include <thread>

constexpr std::chrono::seconds GENEROUS_DEADLINE{30};

// True as soon as `condition()` is; false once `deadline` has passed without.
template <class Condition>
bool eventually(Condition condition, std::chrono::steady_clock::duration deadline = GENEROUS_DEADLINE) {
    static const std::chrono::milliseconds POLL_PAUSE(1);
    const auto give_up = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= give_up)
            return false;
        std::this_thread::sleep_for(POLL_PAUSE);
    }
    return true;
}
