#pragma once

// What the start-up probes print: the monotonic clock at the first frame, in nanoseconds, and
// the peak resident memory.

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

inline long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Peak resident memory of this process, in kB.
inline long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

inline void printFirstFrame() {
    std::printf("first-frame-ns %lld\n", monotonicNs());
    std::fflush(stdout);
}
