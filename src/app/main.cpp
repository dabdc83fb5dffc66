#include <unistd.h>
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/frmMain.h"
#include "microphone/alsa_microphone.h"
#include "microphone/hear_file.h"
#include "midi/midi_input.h"
#include "midi/system_midi.h"
#include "progress/recorder.h"
#include "qt/first_frame.h"
#include "qt/fonts.h"
#include "qt/microphone_listener.h"
#include "qt/midi_listener.h"
#include "qt/toolkit_texts.h"
#include "sound/background_sound.h"
#include "sound/piano_sound.h"
#include "storage/sqlite_store.h"
#include "texts/microphone.h"

namespace {

bool starting = true;
QtMessageHandler defaultHandler = nullptr;

void noDisplay() {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "melvanda: cannot open a display (DISPLAY=%s); MELVANDA needs a graphical "
                 "desktop session\n",
                 display && *display ? display : "unset");
    std::fflush(stderr);
    _exit(1);
}

// While the platform plugin starts, its complaints about a missing display are replaced by one
// line of our own, and its fatal error by a plain exit status 1 instead of an abort.
void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (starting) {
        if (type == QtFatalMsg) {
            noDisplay();
        }
        if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) {
            return;
        }
    }
    defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    const melvanda::CommandLine commandLine =
        melvanda::parseCommandLine({argv, static_cast<std::size_t>(argc)});
    if (commandLine.exitStatus) {
        return melvanda::finishWithoutWindow(commandLine);
    }
    if (const char* file = commandLine.value("hear", nullptr)) {
        return melvanda::hearFile(file, stdout, stderr);
    }
    const std::optional<std::string> listen = commandLine.listenDevice();
    const std::optional<melvanda::MidiPortChoice> midi =
        melvanda::parseMidiOption(commandLine.value("midi", "all"));
    if (!midi) {
        std::fprintf(stderr,
                     "melvanda: the option '--midi' needs all, none or a part of a MIDI "
                     "keyboard's name; see 'melvanda --help'\n");
        return 2;
    }
    const char* platform = commandLine.value("platform", std::getenv("QT_QPA_PLATFORM"));
    const bool xcb = !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0;
    const char* display = commandLine.value("display", std::getenv("DISPLAY"));
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (xcb && (!display || !*display) && (!wayland || !*wayland)) {
        noDisplay();
    }
    defaultHandler = qInstallMessageHandler(startupMessages);
    melvanda::FontConfigurationReader fontConfiguration;
    QApplication app(argc, argv);
    starting = false;
    fontConfiguration.wait();
    QApplication::setApplicationName(QStringLiteral("melvanda"));
    QApplication::setDesktopFileName(QStringLiteral("melvanda"));
    melvanda::installSwedishToolkitTexts(app);

    melvanda::frmMain window;
    // The sound service opens the device and renders every key in the background, the store of
    // the pupil's answers opens its file, and the MIDI service looks for keyboards on a thread of
    // its own; all start once the first frame is on screen, so that none of that delays it.
    melvanda::Form& form = window.form();
    std::unique_ptr<melvanda::PianoSound> piano;
    std::unique_ptr<melvanda::BackgroundSound> sound;
    std::unique_ptr<melvanda::SqliteStore> progress;
    std::unique_ptr<melvanda::ProgressRecorder> recorder;
    melvanda::QtMidiListener midiListener(
        &window, [&form](int note) { form.handle(melvanda::Event::midiKey(note)); },
        [&form](const std::vector<std::string>& names) { form.setMidiKeyboards(names); },
        [&form](int note) { form.handle(melvanda::Event::midiKeyUp(note)); });
    std::unique_ptr<melvanda::MidiInput> midiInput;
    // Notes heard through the microphone answer as keys do. The capture thread runs only while
    // "Lyssna i mikrofonen" is ticked.
    melvanda::QtMicrophoneListener microphoneListener(
        &window, [&form](int note) { form.handle(melvanda::Event::heardNote(note)); },
        [&form](melvanda::MicrophoneTrouble trouble, const std::string& message) {
            std::fprintf(stderr, "melvanda: %s\n", message.c_str());
            form.handle(melvanda::Event::microphoneStopped(
                std::string(melvanda::microphoneTroubleText(trouble))));
        },
        [&form](std::vector<bool> present, int extraNote) {
            form.handle(melvanda::Event::struckChord({std::move(present), extraNote}));
        });
    melvanda::AlsaMicrophone microphone(microphoneListener);
    form.setMicrophone(&microphone, listen.value_or("default"));
    melvanda::afterFirstFrame(&window, [&] {
        // The device plays one sound at a time and returns when it is done: on a thread of its
        // own, so that the window goes on while a key sounds.
        piano = std::make_unique<melvanda::PianoSound>();
        sound = std::make_unique<melvanda::BackgroundSound>(
            [&piano = *piano](const std::string& name, const std::function<void()>& starting) {
                piano.playStarting(name, starting);
            },
            [&window](std::function<void()> ended) {
                QMetaObject::invokeMethod(&window, std::move(ended), Qt::QueuedConnection);
            });
        window.setSoundPlayer(sound.get());
        if (listen) {
            form.listenFromStart();
        }
        // Every answer is kept for the pupil's progress; the file is opened, read and written
        // by a thread of the store's own, so the window never waits for the disk.
        progress = std::make_unique<melvanda::SqliteStore>(melvanda::defaultProgressPath());
        recorder = std::make_unique<melvanda::ProgressRecorder>(*progress);
        window.setRecorder(recorder.get());
        if (midi->kind != melvanda::MidiPortChoice::Kind::None) {
            melvanda::MidiInputOptions options;
            options.ports = *midi;
            midiInput = std::make_unique<melvanda::MidiInput>(
                [] { return melvanda::openSystemMidi(); }, midiListener, options);
            midiInput->start();
        }
    });
    const int status = QApplication::exec();
    midiInput.reset();
    window.setSoundPlayer(nullptr);
    sound.reset();
    form.setMicrophone(nullptr, {});
    window.setRecorder(nullptr);
    return status;
}
