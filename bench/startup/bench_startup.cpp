// Start-up and memory of the program beside a bare Qt Widgets window of the same size.
//
//   bench_startup [runs] [another SoundFont directory]
//
// Start-up is the time from just before the process is spawned to its first complete frame,
// median of `runs` (default 15) runs of each, alternating, on whatever display the environment
// names. Memory is the peak resident memory of one run each: the program after an exercise of
// 20 notes with sound, the bare window after its first frame. The program's memory is measured
// with the system's SoundFont, with the other directory's if one is given, and with no sound
// device at all; beside it, the peak of the helper process that renders the key sounds, which
// ends once they are rendered.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "music/tables.h"
#include "sound/key_sound_helper.h"

extern char** environ;

namespace {

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Runs `program mode [extra]` and returns the number printed after `key`, or -1.
long long run(const char* program, const char* mode, const std::string& key, long long* started,
              const char* extra = nullptr) {
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(mode), const_cast<char*>(extra),
                    nullptr};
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

// The key sound helper's peak resident memory in kB while it renders every key from the
// directory's SoundFont, as the program starts it; -1 when it fails.
long helperPeakKb(const char* soundFonts) {
    std::vector<std::string> names;
    for (const auto& name : melvanda::makeKeySoundNames()) {
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    std::vector<std::string> args = melvanda::keySoundHelperArguments(
        melvanda::KeySoundSettings{
            .wavDirectories = {}, .soundFontDirectory = soundFonts, .format = {44100, 2}},
        names);
    args.insert(args.begin(), KEYSOUNDS_PATH);
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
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
    const char* otherSoundFonts = argc > 2 && *argv[2] != '\0' ? argv[2] : nullptr;
    long long unused = 0;
    const long long programKb = run(PROBE_PATH, "memory", "peak-kb", &unused);
    const long long bareKb = run(BARE_PATH, "memory", "peak-kb", &unused);
    const long long otherKb =
        otherSoundFonts ? run(PROBE_PATH, "memory", "peak-kb", &unused, otherSoundFonts) : -1;
    // alsa-lib reads its configuration at every open: a missing file leaves no device at all.
    const char* alsaConfig = std::getenv("ALSA_CONFIG_PATH");
    const std::string savedConfig = alsaConfig ? alsaConfig : "";
    setenv("ALSA_CONFIG_PATH", "/nonexistent/melvanda-bench-no-device.conf", 1);
    const long long noDeviceKb = run(PROBE_PATH, "memory", "peak-kb", &unused);
    if (alsaConfig) {
        setenv("ALSA_CONFIG_PATH", savedConfig.c_str(), 1);
    } else {
        unsetenv("ALSA_CONFIG_PATH");
    }
    const long helperKb = helperPeakKb("/usr/share/sounds/sf2");
    const long otherHelperKb = otherSoundFonts ? helperPeakKb(otherSoundFonts) : -1;

    const double p = median(program);
    const double b = median(bare);
    const double l = median(label);
    std::printf("startup-ms program %.1f bare %.1f ratio %.2f runs %zu\n", p, b, p / b,
                program.size());
    std::printf("startup-ms bare-with-text %.1f ratio %.2f\n", l, p / l);
    // MiB, as the goals are set.
    const auto mib = [](long long kb) { return kb / 1024.0; };
    std::printf("peak-mib program %.1f bare %.1f difference %.1f helper %.1f\n", mib(programKb),
                mib(bareKb), mib(programKb - bareKb), mib(helperKb));
    if (otherSoundFonts != nullptr) {
        std::printf("peak-mib other-soundfont %.1f difference %.1f helper %.1f\n", mib(otherKb),
                    mib(otherKb - bareKb), mib(otherHelperKb));
    }
    std::printf("peak-mib no-device %.1f difference %.1f\n", mib(noDeviceKb),
                mib(noDeviceKb - bareKb));
    const bool measured = programKb > 0 && bareKb > 0 && noDeviceKb > 0 && helperKb > 0 &&
                          (otherSoundFonts == nullptr || (otherKb > 0 && otherHelperKb > 0));
    return measured ? 0 : 1;
}
