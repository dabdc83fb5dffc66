// Latency of MIDI keys on the real window over a JACK server: from the moment a key is sent to
// the paint of the frame that shows its verdict, beside what JACK itself takes to deliver the
// same message to a bare client in the same run; the same for the last key of a triad held down
// with the two before it ("Övning" > "Treklanger"); and how soon a keyboard plugged in is heard.
//
//   midi_bench [keys]    (default 500, half right and half wrong answers; the server is
//                         JACK_DEFAULT_SERVER's, the platform QT_QPA_PLATFORM's)
//
// A key is "sent" when the bench hands it to its sender client, at a random moment of the
// period as a pupil's key is; the sender writes it at the next period. Sound is silent, so only
// the program's own work is measured; the real event pump runs as in the program.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "app/frmMain.h"
#include "exercise/answer.h"
#include "midi/midi_input.h"
#include "midi/system_midi.h"
#include "qt/midi_listener.h"
#include "services/sound.h"
#include "support/doubles.h"

using namespace melvanda;
using Steady = std::chrono::steady_clock;

namespace {

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch())
        .count();
}

// A keyboard: writes the key it is given at its next period, and lets go of the keys of `releases`
// (bit n for MIDI key 36 + n).
struct Sender {
    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    std::atomic<int> pending{-1};
    std::atomic<std::uint64_t> releases{0};
    static int process(jack_nframes_t frames, void* self) {
        auto* s = static_cast<Sender*>(self);
        void* buffer = jack_port_get_buffer(s->out, frames);
        jack_midi_clear_buffer(buffer);
        if (const int note = s->pending.exchange(-1); note >= 0) {
            const jack_midi_data_t message[3]{0x90, static_cast<jack_midi_data_t>(note), 100};
            jack_midi_event_write(buffer, 0, message, 3);
        }
        for (std::uint64_t keys = s->releases.exchange(0), n = 0; keys != 0; keys >>= 1, ++n) {
            if ((keys & 1) != 0) {
                const jack_midi_data_t message[3]{0x80, static_cast<jack_midi_data_t>(36 + n), 0};
                jack_midi_event_write(buffer, 0, message, 3);
            }
        }
        return 0;
    }
};

// JACK's own delivery: a bare client that notes when a note-on reaches it.
struct Floor {
    jack_port_t* in = nullptr;
    std::atomic<long long> received{0};
    static int process(jack_nframes_t frames, void* self) {
        auto* f = static_cast<Floor*>(self);
        void* buffer = jack_port_get_buffer(f->in, frames);
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) == 0 && event.size == 3 &&
                (event.buffer[0] & 0xF0) == 0x90) {
                f->received.store(nowNs());
            }
        }
        return 0;
    }
};

// The program's listener, noting when the service's callback ran and how many keyboards it has.
class TimingListener : public MidiKeyListener {
  public:
    explicit TimingListener(frmMain& form)
        : inner_(
              &form, [&form](int note) { form.form().handle(Event::midiKey(note)); },
              [&form](const std::vector<std::string>& names) {
                  form.form().setMidiKeyboards(names);
              },
              [&form](int note) { form.form().handle(Event::midiKeyUp(note)); }) {}
    void keyPressed(int note, Steady::time_point received) override {
        callback.store(
            std::chrono::duration_cast<std::chrono::nanoseconds>(received.time_since_epoch())
                .count());
        inner_.keyPressed(note, received);
    }
    void keyReleased(int note, Steady::time_point received) override {
        inner_.keyReleased(note, received);
    }
    void keyboardsChanged(const std::vector<std::string>& names) override {
        keyboards.store(static_cast<int>(names.size()));
        inner_.keyboardsChanged(names);
    }
    std::atomic<long long> callback{0};
    std::atomic<int> keyboards{0};

  private:
    QtMidiListener inner_;
};

// Notes the first paint of the verdict label after it is armed.
class VerdictPaint : public QObject {
  public:
    QWidget* label = nullptr;
    long long painted = 0;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object == label && painted == 0) {
            painted = nowNs();
        }
        return false;
    }
};

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))];
    };
    std::printf("%-28s median %7.3f ms  p99 %7.3f ms  min %7.3f  max %7.3f  (%zu)\n", what, at(0.5),
                at(0.99), ms.front(), ms.back(), ms.size());
}

void settle(int ms) {
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "midi_bench: %s\n", why);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int keys = argc > 1 ? std::max(50, std::atoi(argv[1])) : 500;

    Sender sender;
    Floor floor;
    sender.client = jack_client_open("bench-keys", JackNoStartServer, nullptr);
    jack_client_t* floorClient = jack_client_open("bench-floor", JackNoStartServer, nullptr);
    if (sender.client == nullptr || floorClient == nullptr) {
        fail("no JACK server (JACK_DEFAULT_SERVER)");
    }
    sender.out =
        jack_port_register(sender.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    floor.in = jack_port_register(floorClient, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(sender.client, &Sender::process, &sender);
    jack_set_process_callback(floorClient, &Floor::process, &floor);
    if (jack_activate(sender.client) != 0 || jack_activate(floorClient) != 0 ||
        jack_connect(sender.client, jack_port_name(sender.out), jack_port_name(floor.in)) != 0) {
        fail("cannot set up the JACK clients");
    }
    const double periodMs =
        1000.0 * jack_get_buffer_size(sender.client) / jack_get_sample_rate(sender.client);

    SilentSound sound;
    RecordingMessageBox messages;
    ScriptedRandom random({0.11, 0.52, 0.93, 0.34, 0.75, 0.16, 0.57, 0.98, 0.29, 0.7,  0.05,
                           0.46, 0.87, 0.28, 0.69, 0.2,  0.61, 0.02, 0.43, 0.84, 0.25, 0.66});
    frmMain form({.sound = &sound, .random = &random, .messages = &messages});
    form.cboTonart->setEditText(QStringLiteral("Tillfälliga förtecken"));
    form.Text1->setText(QStringLiteral("0"));  // never ends by itself
    TimingListener listener(form);
    MidiInput midi([] { return openSystemMidi(); }, listener);
    midi.start();
    for (int i = 0; i < 1000 && jack_port_connected(sender.out) < 2; ++i) {
        settle(5);
    }
    if (jack_port_connected(sender.out) < 2) {
        fail("the program did not connect to the sender within 5 s");
    }
    settle(50);
    form.form().handle(Event::command("Command1"));
    settle(50);

    VerdictPaint verdict;
    verdict.label = form.lblFelRätt;
    app.installEventFilter(&verdict);
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> pause(0, static_cast<int>(periodMs * 1000) + 1000);
    std::vector<double> delivery, frame, added, callback;
    for (int i = 0; i < keys; ++i) {
        const bool right = i % 2 == 1;  // wrong first, so that the verdict changes every time
        const int expected =
            midiKeyOfEntry(soundEntryOf(expectedKey(form.state().Note, Clef::Treble)));
        const int note = right ? expected : (expected < 85 ? expected + 1 : expected - 1);
        const int rightBefore = form.state().CorrectCount;
        const int wrongBefore = form.state().WrongCount;
        std::this_thread::sleep_for(std::chrono::microseconds(pause(gen)));
        verdict.painted = 0;
        floor.received.store(0);
        listener.callback.store(0);
        const long long sent = nowNs();
        sender.pending.store(note);
        while (verdict.painted == 0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        while (floor.received.load() == 0) {
            std::this_thread::yield();
        }
        if (right ? form.state().CorrectCount != rightBefore + 1
                  : form.state().WrongCount != wrongBefore + 1) {
            std::fprintf(stderr, "midi_bench: key %d (%d) was not judged as meant\n", i, note);
            return 1;
        }
        delivery.push_back((floor.received.load() - sent) / 1e6);
        frame.push_back((verdict.painted - sent) / 1e6);
        added.push_back((verdict.painted - floor.received.load()) / 1e6);
        callback.push_back((listener.callback.load() - sent) / 1e6);
        QCoreApplication::processEvents();
    }

    // Triads: two keys held down, then the last one at a random moment, to the frame with the
    // verdict (the label emptied before, since two chords may share a name).
    form.form().handle(Event::command("mnuTriads"));
    form.form().handle(Event::command("Command1"));
    settle(50);
    std::vector<double> chordFrame, chordAdded;
    int resent = 0;
    // Waits up to `ms` for `done`; false when it did not come (a message the dummy driver lost
    // on a loaded machine, sent again by the caller).
    const auto within = [](int ms, const auto& done) {
        const long long until = nowNs() + ms * 1'000'000LL;
        while (!done() && nowNs() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    };
    for (int i = 0; i < keys / 5; ++i) {
        const std::vector<int> chord = form.form().session().stack()->keys;
        const int rightBefore = form.state().CorrectCount;
        for (std::size_t k = 0; k + 1 < chord.size(); ++k) {
            do {
                sender.pending.store(chord[k]);
            } while (!within(200, [&] { return form.form().panel().marks().size() > k; }) &&
                     ++resent);
        }
        form.lblFelRätt->setText(QString());
        settle(static_cast<int>(periodMs) + 2);
        std::this_thread::sleep_for(std::chrono::microseconds(pause(gen)));
        verdict.painted = 0;
        floor.received.store(0);
        const long long sent = nowNs();
        sender.pending.store(chord.back());
        // As for single keys, the window's thread sleeps until an event; the name's moment of a
        // chord before wakes it should the key be lost.
        const long long until = sent + 3'000'000'000LL;
        while (verdict.painted == 0 && nowNs() < until) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (verdict.painted == 0) {
            ++resent;
            sender.pending.store(chord.back());
            within(1000, [&] { return verdict.painted != 0; });
        } else {
            while (floor.received.load() == 0) {
                std::this_thread::yield();
            }
            chordFrame.push_back((verdict.painted - sent) / 1e6);
            chordAdded.push_back((verdict.painted - floor.received.load()) / 1e6);
        }
        if (form.state().CorrectCount != rightBefore + 1) {
            std::fprintf(stderr, "midi_bench: chord %d was not right\n", i);
            return 1;
        }
        std::uint64_t held = 0;
        for (const int key : chord) {
            held |= std::uint64_t{1} << (key - 36);
        }
        sender.releases.store(held);
        settle(static_cast<int>(periodMs) * 2 + 5);
    }
    app.removeEventFilter(&verdict);

    // Keyboards plugged in at random moments: until the program listens to them.
    std::vector<double> plugged;
    std::uniform_int_distribution<int> wait(0, 600);
    for (int i = 0; i < 6; ++i) {
        settle(wait(gen));
        jack_port_t* port = jack_port_register(sender.client, "plugged", JACK_DEFAULT_MIDI_TYPE,
                                               JackPortIsOutput, 0);
        const long long start = nowNs();
        while (jack_port_connected(port) == 0 && nowNs() - start < 5'000'000'000LL) {
            settle(1);
        }
        plugged.push_back((nowNs() - start) / 1e6);
        jack_port_unregister(sender.client, port);
        while (listener.keyboards.load() != 1 && nowNs() - start < 10'000'000'000LL) {
            settle(5);
        }
    }

    std::printf("period %u frames at %u Hz (%.2f ms), platform %s\n",
                jack_get_buffer_size(sender.client), jack_get_sample_rate(sender.client), periodMs,
                qPrintable(QGuiApplication::platformName()));
    report("JACK delivery", delivery);
    report("key to verdict frame", frame);
    report("added by the program", added);
    report("key to service callback", callback);
    report("chord's last key to verdict", chordFrame);
    report("added by the program, chord", chordAdded);
    if (resent > 0) {
        std::printf("chord keys sent again, lost on the way: %d\n", resent);
    }
    report("keyboard plugged in", plugged);
    jack_client_close(floorClient);
    jack_client_close(sender.client);
    return 0;
}
