// Figures of the key sound service: SoundFont load time, rendering time per key and source, the
// time from a play call to the first samples handed to ALSA (on a name not rendered yet, and on
// a cached one), and the memory the service adds.
//
//   sound_bench [ALSA device]    (default "null": alsa-lib's own sink, which never blocks)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "music/tables.h"
#include "sound/key_sounds.h"
#include "sound/piano_sound.h"
#include "sound/soundfont.h"
#include "sound/wav.h"

using namespace melvanda;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stats {
    double min, median, max;
};

Stats statsOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void print(const char* what, const Stats& s, const char* unit = "ms") {
    std::printf("%-58s min %8.3f  median %8.3f  max %8.3f %s\n", what, s.min, s.median, s.max,
                unit);
}

// Resident and peak resident set, in MiB.
std::pair<double, double> memoryMiB() {
    std::ifstream status("/proc/self/status");
    double rss = 0, hwm = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            rss = std::stod(line.substr(6)) / 1024.0;
        } else if (line.rfind("VmHWM:", 0) == 0) {
            hwm = std::stod(line.substr(6)) / 1024.0;
        }
    }
    return {rss, hwm};
}

std::vector<std::string> keyNames() {
    std::vector<std::string> names;
    for (const auto& n : makeKeySoundNames()) {
        if (!n.empty()) {
            names.push_back(n);
        }
    }
    return names;
}

PianoSound::Options optionsFor(const std::string& device, bool renderAhead) {
    PianoSound::Options o;
    o.device = device;
    o.renderAhead = renderAhead;
    o.wavDirectories = {};  // the SoundFont path, as on a machine without recordings
    o.keySoundHelper = MELVANDA_KEYSOUNDS;  // as the installed program finds it
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string device = argc > 1 ? argv[1] : "null";
    const auto names = keyNames();
    std::printf("sound_bench: device \"%s\", %zu key names\n\n", device.c_str(), names.size());

    // Memory first, while the process is fresh.
    {
        const auto before = memoryMiB();
        const auto start = Clock::now();
        auto sound = std::make_unique<PianoSound>(optionsFor(device, true));
        const double ctor = msSince(start);
        sound->waitUntilRendered();
        const double ready = msSince(start);
        // The SoundFont is freed on the worker right after the last key; let it finish.
        sound->play("C2");
        const auto after = memoryMiB();
        std::printf("PianoSound constructor returned in %.3f ms; all keys rendered after %.1f ms\n",
                    ctor, ready);
        std::printf(
            "memory: RSS %.1f MiB before, %.1f MiB with every key cached (+%.1f MiB); "
            "peak %.1f MiB while rendering (+%.1f MiB)\n\n",
            before.first, after.first, after.first - before.first, after.second,
            after.second - before.first);
    }

    const OutputFormat format{44100, 2};
    std::vector<double> loads;
    for (int i = 0; i < 10; ++i) {
        const auto fonts = soundFontCandidates("/usr/share/sounds/sf2");
        if (fonts.empty()) {
            std::printf("no SoundFont installed: skipping the SoundFont figures\n");
            break;
        }
        std::string error;
        const auto start = Clock::now();
        auto font = SoundFontRenderer::load(fonts.front(), format, error);
        loads.push_back(msSince(start));
        if (!font) {
            std::printf("SoundFont %s %s\n", fonts.front().c_str(), error.c_str());
            break;
        }
    }
    if (!loads.empty()) {
        print("SoundFont load (settings, synth, file), 10 times", statsOf(loads));
    }

    const std::string tmp = "/tmp/melvanda-sound-bench";
    std::filesystem::create_directories(tmp);
    for (SoundSource source : {SoundSource::SoundFont, SoundSource::Synthesis, SoundSource::Wav}) {
        KeySoundRenderer renderer({{tmp}, "/usr/share/sounds/sf2", format},
                                  [](const std::string&) {});
        if (source == SoundSource::Wav) {
            // Recordings at 48 kHz stereo, so that each needs converting.
            KeySoundRenderer maker({{}, "/usr/share/sounds/sf2", OutputFormat{48000, 2}},
                                   [](const std::string&) {});
            for (const auto& n : names) {
                std::string error;
                const auto clip = maker.renderFrom(SoundSource::Synthesis, n, error);
                std::vector<short> pcm(clip->samples.size());
                std::transform(clip->samples.begin(), clip->samples.end(), pcm.begin(),
                               [](float s) { return static_cast<short>(s * 32767); });
                std::ofstream out(tmp + "/" + n + ".wav", std::ios::binary);
                const auto u32 = [&](std::uint32_t v) {
                    out.write(reinterpret_cast<char*>(&v), 4);
                };
                const auto u16 = [&](std::uint16_t v) {
                    out.write(reinterpret_cast<char*>(&v), 2);
                };
                const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
                out << "RIFF";
                u32(36 + bytes);
                out << "WAVEfmt ";
                u32(16), u16(1), u16(2), u32(48000), u32(48000 * 4), u16(4), u16(16);
                out << "data";
                u32(bytes);
                out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
            }
        } else if (source == SoundSource::SoundFont && !renderer.loadSoundFont()) {
            continue;
        }
        std::vector<double> times;
        for (const auto& n : names) {
            std::string error;
            const auto start = Clock::now();
            const auto clip = renderer.renderFrom(source, n, error);
            times.push_back(msSince(start));
        }
        const std::string what = "render one key from " + std::string(sourceName(source)) +
                                 (source == SoundSource::Wav ? " (48 kHz, converted)" : "");
        print(what.c_str(), statsOf(times));
    }
    std::filesystem::remove_all(tmp);
    std::printf("\n");

    // Play call to the first samples handed to ALSA.
    {
        std::vector<double> firstOnDemand, firstAfterStart, cached;
        for (int round = 0; round < 5; ++round) {
            // A click on a key not rendered yet: the SoundFont is loaded and the key rendered
            // on the spot (render-ahead off), the worst case.
            PianoSound lazy(optionsFor(device, false));
            lazy.play("A1");
            if (!lazy.lastPlay().played) {
                std::printf("device \"%s\" does not play: no playing figures\n", device.c_str());
                return 1;
            }
            firstOnDemand.push_back(lazy.lastPlay().toFirstWrite.count() / 1e6);

            // The normal case: the first click comes after start-up rendering has finished.
            PianoSound ahead(optionsFor(device, true));
            ahead.waitUntilRendered();
            ahead.play("A1");
            firstAfterStart.push_back(ahead.lastPlay().toFirstWrite.count() / 1e6);
            for (const auto& n : names) {
                ahead.play(n);
                cached.push_back(ahead.lastPlay().toFirstWrite.count() / 1e6);
            }
        }
        print("play -> first write, key not rendered yet (5 starts)", statsOf(firstOnDemand));
        print("play -> first write, first click after start-up (5 starts)",
              statsOf(firstAfterStart));
        print("play -> first write, cached keys (250 plays)", statsOf(cached));
    }
    return 0;
}
