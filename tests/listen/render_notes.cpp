// Renders notes of a General MIDI instrument from the test SoundFont into a WAV file, for the
// tests that feed the real program a recording, and prints each note's onset in ms.
//
//   render_notes OUT.wav PROGRAM VELOCITY NOTE...   (each note held 0.6 s at 48 kHz; SECONDS and
//   RATE change that)
#include <cstdio>
#include <cstdlib>

#include "support/listen_corpus.h"

int main(int argc, char** argv) {
    using namespace melvanda::test;
    if (argc < 5) {
        std::fprintf(stderr, "usage: render_notes OUT.wav PROGRAM VELOCITY NOTE...\n");
        return 2;
    }
    std::string error;
    const char* rate = std::getenv("RATE");
    const char* font = std::getenv("SOUNDFONT");
    auto renderer = GmRenderer::load(font ? font : "/usr/share/sounds/sf2/TimGM6mb.sf2",
                                     rate ? static_cast<unsigned>(std::atoi(rate)) : 48000, error);
    if (!renderer) {
        std::fprintf(stderr, "render_notes: %s\n", error.c_str());
        return 1;
    }
    const char* seconds = std::getenv("SECONDS");
    Recording recording;
    for (int i = 4; i < argc; ++i) {
        renderer->play(recording, std::atoi(argv[2]), std::atoi(argv[i]), std::atoi(argv[3]),
                       seconds ? std::atof(seconds) : 0.6, 0.25);
    }
    renderer->rest(recording, 0.5);
    if (!writeRecording(argv[1], recording)) {
        std::fprintf(stderr, "render_notes: cannot write %s\n", argv[1]);
        return 1;
    }
    for (const PlayedNote& note : recording.notes) {
        std::printf("%.0f %d\n", 1000.0 * double(note.onsetFrame) / recording.rate, note.note);
    }
    return 0;
}
