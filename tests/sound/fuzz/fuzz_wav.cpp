// Feeds arbitrary bytes to the WAV key-sound path: decoding, trimming, conversion and shaping.
// Whatever the bytes, the result is either a refusal with a reason or a key sound that keeps
// every promise: the output format, at most half a second, finite samples at a sane level.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "sound/wav.h"

namespace {

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace melvanda;
    // Mono output now and then, so the remixing both ways is reached too.
    const OutputFormat format{44100, size % 3 == 0 ? 1u : 2u};
    std::string error;
    const auto clip = wavKeySound(std::span(data, size), format, error);
    if (!clip) {
        require(!error.empty());
        return 0;
    }
    require(clip->rate == format.rate && clip->channels == format.channels);
    require(clip->samples.size() % clip->channels == 0);
    require(clip->seconds() <= KeySoundSeconds + 0.001);
    const float ceiling = static_cast<float>(std::pow(10.0, KeySoundPeakDbfs / 20.0)) * 1.001f;
    for (float s : clip->samples) {
        require(std::isfinite(s) && std::fabs(s) <= ceiling);
    }
    return 0;
}
