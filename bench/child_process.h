#pragma once
// Runs a program to its end and keeps what its parent can know of it: how it ended, what it
// printed, and the kernel's account of its resources from wait4 (CPU time and peak resident
// memory, its own children that it waited for included).

#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

struct ChildProcessResult {
    int exitCode = -1;    // -1 when a signal ended it
    int signalNumber = 0; // the signal that ended it, 0 for none
    std::string output;   // standard output
    std::string errors;   // standard error
    rusage usage{};

    bool Succeeded() const { return signalNumber == 0 && exitCode == 0; }
    double CpuSeconds() const;
    long PeakRssKB() const { return usage.ru_maxrss; }
    // "exit code 3" or "signal 9", with the last lines of standard error.
    std::string Describe() const;
};

using EnvironmentOverrides = std::vector<std::pair<std::string, std::string>>;

// A program name without a slash is looked up on the PATH. Standard input is /dev/null. Throws
// std::runtime_error when the program cannot be started.
ChildProcessResult RunChildProcess(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   const EnvironmentOverrides& environment = {});

// After Ctrl-C (which reaches the child too) or a termination request, the bench waits for the
// current child to end, then cleans up and stops, instead of dying with test files left behind.
void InstallInterruptHandler();
bool InterruptRequested();
