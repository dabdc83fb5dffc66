/*
 * Reads a WAV recording, averages its channels to mono, runs the note detector over it in blocks
 * of up to 4096 frames, and prints each heard note's onset in milliseconds and its note number. A
 * read, decode or sample-rate failure ends in one line on `err` and a return of 1.
 */
#include "microphone/hear_file.h"

#include <cmath>
#include <string>
#include <vector>

#include "listen/note_detector.h"
#include "system/regular_file.h"
#include "sound/wav.h"

namespace melvanda {

namespace {

// Some eight minutes of CD sound: a lesson's recording, far beyond a key sound's limit.
constexpr std::uintmax_t MaxHeardFileBytes = 100u << 20;

}  // namespace

int hearFile(const std::filesystem::path& path, std::FILE* out, std::FILE* err) {
    std::string error;
    RegularFile file = readRegularFile(path, MaxHeardFileBytes);
    std::optional<SoundClip> clip;
    if (file.status != RegularFile::Status::Read) {
        error = file.reason;
    } else {
        clip = decodeWav(file.bytes, 1e9, error);
    }
    // Resetting the clip sends a too-low rate down the same error path as a failed decode, so one
    // message covers every case.
    if (clip && clip->rate < 8000) {
        error = "has too low a sample rate for notes up to 1109 Hz (" + std::to_string(clip->rate) +
                " Hz; at least 8000)";
        clip.reset();
    }
    if (!clip) {
        std::fprintf(err, "melvanda: --hear: '%s' %s\n", path.c_str(), error.c_str());
        return 1;
    }
    file.bytes = {};
    NoteDetector detector(clip->rate);
    std::vector<HeardNote> heard;
    std::vector<float> mono(4096);
    const std::size_t frames = clip->frames();
    // `at` advances in the inner loop; 10000 frames go in as blocks of 4096, 4096 and 1808.
    for (std::size_t at = 0; at < frames;) {
        const std::size_t n = std::min(mono.size(), frames - at);
        for (std::size_t i = 0; i < n; ++i, ++at) {
            float sum = 0;
            for (unsigned c = 0; c < clip->channels; ++c) {
                sum += clip->samples[at * clip->channels + c];
            }
            // A stereo frame of 0.5 and -0.1 becomes 0.2.
            mono[i] = sum / static_cast<float>(clip->channels);
        }
        detector.feed({mono.data(), n}, heard);
    }
    // `heard` is never cleared, so it holds every note of the whole file in the order the detector
    // gave them.
    for (const HeardNote& note : heard) {
        std::fprintf(out, "%.0f %d\n", std::floor(detector.millisecondsOf(note.onsetFrame)),
                     note.note);
    }
    // A failed write, such as to a closed pipe, shows at the flush or in the stream's error flag.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "melvanda: cannot write to standard output\n");
        return 1;
    }
    return 0;
}

}  // namespace melvanda
