/*
 * Reads the set of CPUs the kernel allows this thread, settles on one of them and narrows the
 * thread's affinity to it. The choice is checked against the set first, so a refusal can list the
 * CPUs that would do. When either system call fails, the error carries errno's text.
 */
#include "bench/cpu_pin.h"

#include "bench/bench_error.h"

#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sched.h>

namespace {

QString AllowedList(const cpu_set_t& allowed) {
    QStringList cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus << QString::number(cpu);
    return cpus.join(", ");
}

} // namespace

int PinToOneCpu(std::optional<int> requestedCpu) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        throw BenchError(QString("Cannot read the CPUs the bench may run on: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
    int cpu = requestedCpu.value_or(-1);
    if (!requestedCpu) {
        for (int candidate = 0; candidate < CPU_SETSIZE && cpu < 0; ++candidate)
            if (CPU_ISSET(candidate, &allowed)) cpu = candidate;
    }
    // The range tests keep CPU_ISSET's index within the set; a cpu still at -1 is also refused
    // here.
    if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed))
        throw BenchError(QString("CPU %1 is not one the bench may run on (%2).")
                             .arg(cpu)
                             .arg(AllowedList(allowed)));
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        throw BenchError(QString("Cannot keep the bench on CPU %1: %2")
                             .arg(cpu)
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return cpu;
}
