// Requests to stop from outside the program, taken only between pieces of
// work.
#pragma once

// For a program that works in ticks without a window: from this call on, a
// request to stop (Ctrl+C, the system asking politely, the terminal closing)
// is held until the program asks for it between ticks, so the work in
// progress is never cut off. A program started with nohup outlives its
// terminal.
void hold_stop_requests();
// Sleeps for up to `seconds`, waking for nothing else; true as soon as a stop
// has been requested, also when one came while the program was busy, false
// when the time has run out.
bool wait_for_stop_request(double seconds);
// For the window program: a request to stop calls `stop` from the event loop,
// between events, so never in the middle of a tick.
void watch_stop_requests(void (*stop)());
// Both programs call one of the two above. From then on a write that the
// system refuses (a file-size limit, a pipe whose reader has gone) fails like
// a full disk, instead of ending the program.
