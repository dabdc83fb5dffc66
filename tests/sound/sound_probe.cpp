// Checks a captured sound file from the command line, for the scripts that drive the real
// program:
//
//   sound_probe <file> <Hz>...
//
// The file must hold one key sound per given frequency, in order: each a stretch of tone of
// 0.4 to 0.47 s at that pitch (within 25 cents), separated by silence. Prints what it found;
// exits 0 when it matches, 1 when not, 2 on bad usage or an unreadable file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sound/sound_analysis.h"

int main(int argc, char** argv) {
    using namespace melvanda;
    if (argc < 2) {
        std::fprintf(stderr, "usage: sound_probe <file> <Hz>...\n");
        return 2;
    }
    const SoundClip clip = test::readSoundFile(argv[1]);
    if (clip.rate == 0) {
        std::fprintf(stderr, "sound_probe: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<double> wanted;
    for (int i = 2; i < argc; ++i) {
        wanted.push_back(std::atof(argv[i]));
    }
    const auto segments = test::soundSegments(clip);
    std::printf("sound_probe: %s: %.3f s at %u Hz, %u channels, %zu sounds\n", argv[1],
                clip.seconds(), clip.rate, clip.channels, segments.size());
    bool ok = segments.size() == wanted.size();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto [first, end] = segments[i];
        const double seconds = static_cast<double>(end - first) / clip.rate;
        const double hz = test::fundamentalHz(test::sliceOf(clip, first, end));
        std::printf("sound_probe: sound %zu at %.3f s: %.3f s long, %.2f Hz", i + 1,
                    static_cast<double>(first) / clip.rate, seconds, hz);
        if (i < wanted.size()) {
            const double cents = test::centsBetween(hz, wanted[i]);
            const bool good = seconds >= 0.4 && seconds <= 0.471 && std::fabs(cents) <= 25.0;
            std::printf(" (wanted %.2f Hz: %+.1f cents) %s", wanted[i], cents,
                        good ? "ok" : "WRONG");
            ok = ok && good;
        }
        std::printf("\n");
    }
    if (segments.size() != wanted.size()) {
        std::printf("sound_probe: wanted %zu sounds\n", wanted.size());
    }
    return ok ? 0 : 1;
}
