// The signals that ask a program to stop: shared by the recorder's wait
// between ticks and the window program's event loop.
#pragma once

#include <csignal>

// SIGINT, SIGTERM and SIGHUP; SIGHUP only when it was not ignored as the
// program started, so that one started with nohup outlives its terminal.
// SIGINT counts even when the shell had it ignored, as it does for a
// command run in the background of a script: a script stops its recorders
// so.
sigset_t stop_signals();
// Has `handler` called for each of stop_signals(), with the others held
// meanwhile; system calls that it interrupts go on.
void catch_stop_signals(void (*handler)(int));
