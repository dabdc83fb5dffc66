// A pianist and the room around the microphone, on a JACK server, for the end-to-end test:
//
//   jack_player CLIENT SOUNDFONT
//
// The output port CLIENT:out is the microphone's signal: piano notes played on cue, plus
// whatever arrives at the input port CLIENT:in (a program's own playback coming back, as it does
// through a room). Commands, one a line, each answered by one line on standard output:
//   connected SECONDS   waits until something listens to out and plays into in -> connected
//                                                                                  or timeout
//   play NOTE           strikes the MIDI note on the acoustic grand piano      -> started NS
//                       (NS: the wall clock, in ns since the epoch, at which the note's sound
//                       went out, to time the answer against)
//   chord NOTE...       strikes the MIDI notes together, held as one note is   -> started NS
//                       (one play after another cannot: each note cuts the one before)
//   peak                the loudest sample that came in since the last peak    -> peak LEVEL
// A command it cannot follow is answered with "error: ..." and changes nothing.

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/listen_corpus.h"

namespace {

using Clock = std::chrono::system_clock;

jack_port_t* out = nullptr;
jack_port_t* in = nullptr;

std::mutex mutex;
std::vector<float> pending;  // the next note, taken by the next period
bool hasPending = false;
std::vector<float> sounding;
std::size_t position = 0;
std::atomic<std::int64_t> startedNs{0};  // when the last note taken began going out
std::atomic<float> loudestIn{0};

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

int process(jack_nframes_t frames, void*) {
    auto* output = static_cast<float*>(jack_port_get_buffer(out, frames));
    const auto* input = static_cast<const float*>(jack_port_get_buffer(in, frames));
    if (std::unique_lock lock(mutex, std::try_to_lock); lock.owns_lock() && hasPending) {
        sounding.swap(pending);
        hasPending = false;
        position = 0;
        startedNs.store(nowNs());
    }
    float loudest = 0.0f;
    for (jack_nframes_t i = 0; i < frames; ++i) {
        loudest = std::max(loudest, std::fabs(input[i]));
        output[i] = input[i] + (position < sounding.size() ? sounding[position++] : 0.0f);
    }
    // A peak command may reset it meanwhile: raise it, never write an older maximum back.
    float seen = loudestIn.load();
    while (loudest > seen && !loudestIn.compare_exchange_weak(seen, loudest)) {
    }
    return 0;
}

bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace melvanda::test;
    if (argc != 3) {
        std::cerr << "usage: jack_player CLIENT SOUNDFONT\n";
        return 2;
    }
    jack_client_t* client = jack_client_open(argv[1], JackNoStartServer, nullptr);
    if (client == nullptr) {
        std::cerr << "jack_player: no JACK server\n";
        return 1;
    }
    const unsigned rate = jack_get_sample_rate(client);
    std::string error;
    const std::unique_ptr<GmRenderer> piano = GmRenderer::load(argv[2], rate, error);
    if (!piano) {
        std::cerr << "jack_player: " << error << '\n';
        return 1;
    }
    out = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    in = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, process, nullptr);
    if (out == nullptr || in == nullptr || jack_activate(client) != 0) {
        std::cerr << "jack_player: cannot register its ports\n";
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::string reply;
        if (command == "connected") {
            double seconds = 5;
            words >> seconds;
            const bool both =
                waitFor([] { return jack_port_connected(out) > 0 && jack_port_connected(in) > 0; },
                        seconds);
            reply = both ? "connected" : "timeout";
        } else if (command == "play" || command == "chord") {
            std::vector<int> notes;
            for (int note = 0; words >> note;) {
                notes.push_back(note);
            }
            const bool bad = !words.eof() || notes.empty() ||
                             (command == "play" && notes.size() != 1) ||
                             std::any_of(notes.begin(), notes.end(),
                                         [](int note) { return note < 0 || note > 127; });
            if (bad) {
                reply = "error: no MIDI note in: " + line;
            } else {
                // Held 0.6 s as a pupil holds a key, then let go.
                Recording recording;
                recording.rate = rate;
                if (notes.size() == 1) {
                    piano->play(recording, 0, notes[0], 100, 0.6, 0.0);
                } else {
                    piano->playChord(recording, 0, notes, 100, 0.6, 0.0, 0.0);
                }
                piano->rest(recording, 0.4);
                const std::int64_t soundNs =
                    recording.notes.back().soundFrame * 1000000000 / std::int64_t{rate};
                const std::int64_t before = startedNs.load();
                {
                    std::lock_guard lock(mutex);
                    pending = std::move(recording.samples);
                    hasPending = true;
                }
                reply = waitFor([&] { return startedNs.load() != before; }, 2)
                            ? "started " + std::to_string(startedNs.load() + soundNs)
                            : "error: the note did not start within 2 s";
            }
        } else if (command == "peak") {
            std::ostringstream level;
            level << "peak " << loudestIn.exchange(0.0f);
            reply = level.str();
        } else {
            reply = "error: unknown command " + command;
        }
        std::cout << reply << std::endl;
    }
    jack_client_close(client);
    return 0;
}
