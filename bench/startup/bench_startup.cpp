// Start-up and memory of the program beside a bare Qt Widgets window of the same size.
//
//   bench_startup [runs]
//
// Start-up is the time from just before the process is spawned to its first complete frame,
// median of `runs` (default 15) runs of each, alternating, on whatever display the environment
// names. Memory is the peak resident memory of one run each: the program after an exercise of
// 20 notes with sound, the bare window after its first frame.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Runs `program mode` and returns the number printed after `key`, or -1.
long long run(const char* program, const char* mode, const std::string& key, long long* started) {
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(mode), nullptr};
    pid_t pid = 0;
    *started = monotonicNs();
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto at = text.find(key + " ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
        std::fprintf(stderr, "bench_startup: %s %s failed:\n%s\n", program, mode, text.c_str());
        return -1;
    }
    return std::atoll(text.c_str() + at + key.size() + 1);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<double> program, bare, label;
    for (int i = 0; i < runs; ++i) {
        long long started = 0;
        const long long p = run(PROBE_PATH, "startup", "first-frame-ns", &started);
        if (p > 0) {
            program.push_back((p - started) / 1e6);
        }
        const long long b = run(BARE_PATH, "startup", "first-frame-ns", &started);
        if (b > 0) {
            bare.push_back((b - started) / 1e6);
        }
        const long long l = run(BARE_PATH, "label", "first-frame-ns", &started);
        if (l > 0) {
            label.push_back((l - started) / 1e6);
        }
    }
    if (program.empty() || bare.empty() || label.empty()) {
        return 1;
    }
    long long unused = 0;
    const long long programKb = run(PROBE_PATH, "memory", "peak-kb", &unused);
    const long long bareKb = run(BARE_PATH, "memory", "peak-kb", &unused);

    const double p = median(program);
    const double b = median(bare);
    const double l = median(label);
    std::printf("startup-ms program %.1f bare %.1f ratio %.2f runs %zu\n", p, b, p / b,
                program.size());
    std::printf("startup-ms bare-with-text %.1f ratio %.2f\n", l, p / l);
    std::printf("peak-mb program %.1f bare %.1f difference %.1f\n", programKb / 1024.0,
                bareKb / 1024.0, (programKb - bareKb) / 1024.0);
    return programKb > 0 && bareKb > 0 ? 0 : 1;
}
