// The program's own start-up, as main() does it, with a probe on the first frame.
//   bench_startup_probe startup   prints the first complete frame's time and exits
//   bench_startup_probe memory [SoundFont directory]
//                                 then plays an exercise of 20 notes with sound, answering
//                                 each right after one wrong click, and prints the peak
//                                 resident memory; the key sounds come from the directory's
//                                 SoundFont (default the system's)
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <cstring>

#include "app/frmMain.h"
#include "exercise/answer.h"
#include "midi/midi_input.h"
#include "midi/system_midi.h"
#include "probe.h"
#include "qt/canvas.h"
#include "qt/first_frame.h"
#include "qt/fonts.h"
#include "qt/midi_listener.h"
#include "services/message_box.h"
#include "sound/background_sound.h"
#include "sound/piano_sound.h"
#include "support/doubles.h"

namespace {

using namespace melvanda;

Point centreOf(const ClickedKey& key, const AnswerPanel& panel) {
    if (key.blackKey == ClickedKey::noBlackKey) {
        return {key.whiteKey - 0.5, 0.2};
    }
    const auto entry = static_cast<std::size_t>(key.blackKey - 1);
    return {(panel.BlackKeyLeft[entry] + panel.BlackKeyRight[entry]) / 2.0, 0.7};
}

// Hands the window an event and lets it carry it out, sound and box included.
void carryOut(frmMain& form, Event event) {
    form.form().handle(std::move(event));
    while (form.form().busy()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void playExercise(frmMain& form, int notes) {
    form.Text1->setText(QString::number(notes));
    carryOut(form, Event::command("Command1"));
    while (form.state().ExerciseRunning != 0) {
        const Clef clef = form.Option1[0]->isChecked() || form.Option1[2]->isChecked()
                              ? Clef::Treble
                              : Clef::Bass;
        const ClickedKey right = expectedKey(form.state().Note, clef);
        const ClickedKey wrong{right.whiteKey == 1 ? 2 : right.whiteKey - 1,
                               ClickedKey::noBlackKey};
        const Point w = centreOf(wrong, form.panel());
        carryOut(form, Event::press(w.x, w.y));
        const Point r = centreOf(right, form.panel());
        carryOut(form, Event::press(r.x, r.y));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool memory = argc > 1 && std::strcmp(argv[1], "memory") == 0;
    const char* soundFonts = memory && argc > 2 ? argv[2] : nullptr;
    FontConfigurationReader fontConfiguration;
    QApplication app(argc, argv);
    fontConfiguration.wait();
    RecordingMessageBox results;
    frmMain window(Services{.messages = memory ? &results : nullptr});
    // As the program does it: the sound and MIDI services start after the first frame.
    std::unique_ptr<PianoSound> piano;
    std::unique_ptr<BackgroundSound> sound;
    QtMidiListener midiListener(
        &window, [&window](int note) { window.form().handle(Event::midiKey(note)); },
        [&window](const std::vector<std::string>& names) {
            window.form().setMidiKeyboards(names);
        });
    std::unique_ptr<MidiInput> midi;
    afterFirstFrame(&window, [&] {
        printFirstFrame();
        PianoSound::Options options;
        options.keySoundHelper = MELVANDA_KEYSOUNDS;
        if (soundFonts != nullptr) {
            options.soundFontDirectory = soundFonts;
        }
        piano = std::make_unique<PianoSound>(options);
        sound = std::make_unique<BackgroundSound>(
            [&piano = *piano](const std::string& name, const std::function<void()>& starting) {
                piano.playStarting(name, starting);
            },
            [&window](std::function<void()> ended) {
                QMetaObject::invokeMethod(&window, std::move(ended), Qt::QueuedConnection);
            });
        window.setSoundPlayer(sound.get());
        midi = std::make_unique<MidiInput>([] { return openSystemMidi(); }, midiListener);
        midi->start();
        if (memory) {
            piano->waitUntilRendered();
            playExercise(window, 20);
            std::printf("results %zu\n", results.shown.size());
            std::printf("peak-kb %ld\n", peakResidentKb());
        }
        QApplication::exit(0);
    });
    const int status = QApplication::exec();
    midi.reset();
    window.setSoundPlayer(nullptr);
    sound.reset();
    return status;
}
