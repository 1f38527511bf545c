#pragma once
// The terminal around a command-line program: whether standard error is one, and termination
// signals turned into a stop request instead of an end without cleaning up.

#include <atomic>
#include <optional>
#include <string>

// True when standard error is a terminal, where a progress line can be redrawn in place.
bool StandardErrorIsTerminal();
// True when standard input is a terminal, where a person can answer a question.
bool StandardInputIsTerminal();

// A line a person types on standard input, without its end; none at the end of the input or
// once *stop holds a nonzero value (a termination signal arrived while waiting).
std::optional<std::string> ReadAnswerLine(const std::atomic<int>& stop);

// From now on SIGINT, SIGTERM, SIGHUP and SIGPIPE (a write to a closed pipe) store their number
// into *received and do not end the process; the program stops its run itself and exits. One
// receiver at a time: a later call names another.
void StoreTerminationSignals(std::atomic<int>* received);

// True when standard output or standard error is a pipe or socket whose reader has gone, before
// anything is written to it.
bool StandardOutputClosed();

// Sends the process SIGPIPE, as a write to the closed standard output would.
void RaiseBrokenPipe();

// Whether a stored signal is SIGPIPE.
bool IsBrokenPipe(int signalNumber);

// Ends the process by SIGPIPE with its default action, so that the shell sees the status a
// pipe's reader expects (141) for a program that wrote into a closed pipe.
[[noreturn]] void EndByBrokenPipe();
