// Writes every key sound "<name>.wav" (mono, 16 bits, at the rate given) into a directory,
// rendered exactly as the desktop renders a key from the system's General MIDI SoundFont: the
// same renderer, the same length, release and level. The browser page ships them encoded.
//
//   render_key_sounds <SoundFont directory> <rate> <output directory>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "music/tables.h"
#include "sound/key_sounds.h"

namespace {

// Writes v little-endian, low byte first, as the WAV format requires.
void put16(std::ofstream& out, std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(bytes, 2);
}

// Writes 32 bits as two little-endian halves, low half first.
void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Writes a 44-byte PCM header and then the samples; the RIFF size counts all bytes after its first
// eight, so 44100 mono samples give 88200 data bytes and a RIFF size of 88236.
bool writeWav(const std::filesystem::path& path, const melvanda::SoundClip& clip) {
    std::ofstream out(path, std::ios::binary);
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, static_cast<std::uint16_t>(clip.channels));
    put32(out, clip.rate);
    // Byte rate and block align assume 16-bit samples: 44100 Hz mono gives 88200 bytes per second
    // and 2 bytes per frame.
    put32(out, clip.rate * clip.channels * 2);
    put16(out, static_cast<std::uint16_t>(clip.channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (const float s : clip.samples) {
        // Clamping first keeps a sample above full scale from wrapping around; 1.0 becomes 32767
        // and -1.0 becomes -32767.
        const long v = std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767.0f);
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    // The stream's state after every write reports a failed open or write.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: render_key_sounds <SoundFont directory> <rate> <output directory>\n");
        return 2;
    }
    // std::stoul throws on a rate that is not a number.
    const unsigned rate = static_cast<unsigned>(std::stoul(argv[2]));
    const std::filesystem::path outDir = argv[3];
    std::filesystem::create_directories(outDir);
    // With no WAV directories the SoundFont is the only source; the output is mono at the rate
    // given, and the renderer's log lines go to stderr.
    melvanda::KeySoundRenderer renderer(
        {.wavDirectories = {}, .soundFontDirectory = argv[1], .format = {rate, 1}},
        [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    if (!renderer.loadSoundFont()) {
        std::fprintf(stderr, "render_key_sounds: no usable SoundFont in %s\n", argv[1]);
        return 1;
    }
    std::set<std::string> done;
    for (const std::string& name : melvanda::makeKeySoundNames()) {
        // Empty or repeated names are skipped, so each distinct name is rendered once and done's
        // size is the number of files written.
        if (name.empty() || !done.insert(name).second) {
            continue;
        }
        std::string error;
        const auto clip = renderer.renderFrom(melvanda::SoundSource::SoundFont, name, error);
        // The first failure ends the run with status 1, and files already written stay in the
        // directory.
        if (!clip) {
            std::fprintf(stderr, "render_key_sounds: %s: %s\n", name.c_str(), error.c_str());
            return 1;
        }
        if (!writeWav(outDir / (name + ".wav"), *clip)) {
            std::fprintf(stderr, "render_key_sounds: cannot write %s.wav\n", name.c_str());
            return 1;
        }
    }
    std::printf("%zu key sounds from %s\n", done.size(),
                renderer.soundFontPath().filename().c_str());
    return 0;
}
