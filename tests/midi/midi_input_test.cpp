// The MIDI input service over a fake MIDI system: which messages are key presses, which ports
// are listened to, ports that come and go, and the --midi option.

#include "midi/midi_input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <thread>

#include "fake_midi.h"

namespace melvanda {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds the messages, in order, through one NoteOnReader, so that running status carries from one
// message to the next, and collects each note the reader reports. Each call makes a new reader, so
// one call cannot affect another.
std::vector<int> noteOns(const std::vector<Bytes>& messages) {
    NoteOnReader reader;
    std::vector<int> notes;
    for (const Bytes& message : messages) {
        reader.read(message.data(), message.size(), [&](int note) { notes.push_back(note); });
    }
    return notes;
}

// The low four bits of the status byte are the channel, so 0x90 | 5 is 0x95, a note-on on the
// sixth channel. A note-on counts for any velocity from 1 to 127. Velocity 0 and a 0x8n note-off
// count as releases and give nothing.
TEST(NoteOnReader, NoteOnsAboveVelocityZeroOnEveryChannel) {
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        SCOPED_TRACE(int(channel));
        EXPECT_EQ(noteOns({{std::uint8_t(0x90 | channel), 60, 1}}), std::vector<int>{60});
        EXPECT_EQ(noteOns({{std::uint8_t(0x90 | channel), 60, 127}}), std::vector<int>{60});
        EXPECT_EQ(noteOns({{std::uint8_t(0x90 | channel), 60, 0}}), std::vector<int>{});
        EXPECT_EQ(noteOns({{std::uint8_t(0x80 | channel), 60, 64}}), std::vector<int>{});
    }
    // Both ends of the note range, 0 and 127, are reported.
    EXPECT_EQ(noteOns({{0x90, 0, 5}, {0x90, 127, 5}}), (std::vector<int>{0, 127}));
}

// Only the 0x9n status gives notes: pressure, controllers, program change, pitch bend, system
// common, system exclusive and real-time messages give nothing.
TEST(NoteOnReader, EveryOtherMessageIsPassedOver) {
    EXPECT_EQ(noteOns({
                  {0xA0, 60, 100},                    // key pressure
                  {0xB0, 64, 127},                    // sustain pedal
                  {0xC0, 60},                         // program change
                  {0xD0, 100},                        // channel pressure
                  {0xE0, 0, 64},                      // pitch bend
                  {0xF0, 0x43, 0x10, 60, 100, 0xF7},  // system exclusive
                  {0xF1, 60},                         // time code
                  {0xF2, 60, 100},                    // song position
                  {0xF3, 60},                         // song select
                  {0xF6},                             // tune request
                  {0xF8},
                  {0xFA},
                  {0xFE},
                  {0xFF},  // real-time
              }),
              std::vector<int>{});
    // Data bytes after them have no note-on to continue.
    EXPECT_EQ(noteOns({{0xF0, 0x7E, 0xF7}, {60, 100}}), std::vector<int>{});
    // After 0xB0, the pair 61, 100 continues the controller change under running status. It is not
    // read as a note.
    EXPECT_EQ(noteOns({{0xB0, 60, 100, 61, 100}}), std::vector<int>{});
}

// Each pair of data bytes after one 0x90 is another note-on. The pair 64, 0 is a release inside
// the chord and is skipped.
TEST(NoteOnReader, RunningStatusAndChordsInOneMessage) {
    // A chord in running status, with a key released (velocity 0) in between.
    EXPECT_EQ(noteOns({{0x90, 60, 100, 64, 100, 64, 0, 67, 90}}), (std::vector<int>{60, 64, 67}));
    // Running status carries over from one message to the next.
    EXPECT_EQ(noteOns({{0x91, 48, 80}, {50, 80}, {52}, {80}}), (std::vector<int>{48, 50, 52}));
    // A clock byte inside a message changes nothing.
    EXPECT_EQ(noteOns({{0x90, 60, 0xF8, 100, 62, 0xFE, 100}}), (std::vector<int>{60, 62}));
    // A system message ends it; a new status byte starts another.
    EXPECT_EQ(noteOns({{0x90, 60, 100, 0xF6, 62, 100}}), std::vector<int>{60});
    // 0x80 arrives before the velocity of note 60, so that note-on is dropped. The pairs after it
    // run under the note-off status, so none of them is a note.
    EXPECT_EQ(noteOns({{0x90, 60, 0x80, 60, 100, 62, 100}}), std::vector<int>{});
    // Switching to 0x92 (channel 3) and back to 0x90 loses nothing: each status byte starts its
    // own note-ons.
    EXPECT_EQ(noteOns({{0x90, 60, 100, 0x92, 62, 100, 0x90, 64, 100}}),
              (std::vector<int>{60, 62, 64}));
}

// Records what the service reports. The mutex is there because, once start() has run, the
// service's thread calls these methods while the test reads the vectors. The time of a key press
// is ignored.
class RecordingListener : public MidiKeyListener {
  public:
    void keyPressed(int note, std::chrono::steady_clock::time_point) override {
        std::lock_guard lock(mutex);
        keys.push_back(note);
    }
    void keyboardsChanged(const std::vector<std::string>& names) override {
        std::lock_guard lock(mutex);
        keyboards.push_back(names);
    }
    std::mutex mutex;
    std::vector<int> keys;
    std::vector<std::vector<std::string>> keyboards;
};

// A 5 ms interval keeps the tests that wait on the service's thread short. The log points at a
// stream owned by the test, so that stream must outlive the MidiInput.
MidiInputOptions optionsFor(MidiPortChoice choice, std::ostream& log) {
    MidiInputOptions options;
    options.ports = std::move(choice);
    options.pollInterval = std::chrono::milliseconds(5);
    options.log = &log;
    return options;
}

// The order of the members matters. Members are built in the order they are declared, so system,
// listener and log exist before input's constructor uses them. Input is destroyed first, so it
// closes its ports while the fake system still exists. The factory copies the shared_ptr, so each
// backend it makes shares the test's FakeMidiSystem.
struct Rig {
    explicit Rig(MidiPortChoice choice = {})
        : input([s = system] { return std::make_unique<FakeMidiBackend>(s); }, listener,
                optionsFor(std::move(choice), log)) {}
    std::shared_ptr<FakeMidiSystem> system = std::make_shared<FakeMidiSystem>();
    RecordingListener listener;
    std::ostringstream log;
    MidiInput input;
};

// The first three names have a trailing client:port address. The last has the client:port form
// with no address.
const std::string usb = "USB Keyboard:USB Keyboard MIDI 1 24:0";
const std::string piano = "Digital Piano:Digital Piano MIDI 1 28:0";
const std::string through = "Midi Through:Midi Through Port-0 14:0";
const std::string jack = "sender:out";

// The through port, the two ports named after the program's own client and the a2j through port
// are passed over. Only usb and the jack sender are opened.
TEST(MidiInput, ListensToEveryPortButItsOwnAndPassThroughOnes) {
    Rig rig;
    rig.system->ports = {through,
                         usb,
                         "MELVANDA:keys 129:0",
                         "MELVANDA-01:keys",
                         jack,
                         "a2j:Midi Through [14] (capture): Midi Through Port-0"};
    // poll() makes one look on the caller's thread; no thread is started here.
    rig.input.poll();
    EXPECT_EQ(rig.system->opened, (std::vector<std::string>{usb, jack}));
    ASSERT_EQ(rig.listener.keyboards.size(), 1U);
    EXPECT_EQ(rig.listener.keyboards[0],
              (std::vector<std::string>{"USB Keyboard MIDI 1", "sender:out"}));

    // Each port's key presses, in the order they come; releases and pedals do nothing.
    rig.system->send(usb, {0x90, 60, 100});
    rig.system->send(jack, {0x90, 64, 0});
    // Three note-ons in one message give three key presses, 36, 85 and 35. The earlier 64 with
    // velocity 0 is a release.
    rig.system->send(jack, {0x90, 36, 1, 0x90, 85, 127, 0x90, 35, 64});
    rig.system->send(usb, {0x80, 60, 0});
    rig.system->send(usb, {0xB0, 64, 127});
    // 0x9F is a note-on on the last channel.
    rig.system->send(usb, {0x9F, 86, 90});
    EXPECT_EQ(rig.listener.keys, (std::vector<int>{60, 36, 85, 35, 86}));

    // Looking again changes nothing.
    rig.input.poll();
    // Ports that are already open are not opened again, and an unchanged set of keyboards is not
    // reported again.
    EXPECT_EQ(rig.system->opened.size(), 2U);
    EXPECT_EQ(rig.listener.keyboards.size(), 1U);
    EXPECT_EQ(rig.log.str(), "");
}

TEST(MidiInput, PortsThatComeAreOpenedAndPortsThatGoAreForgotten) {
    Rig rig;
    // An empty port list leaves the keyboard set unchanged at empty, so keyboardsChanged is never
    // called.
    rig.input.poll();
    EXPECT_TRUE(rig.system->opened.empty());
    EXPECT_TRUE(rig.listener.keyboards.empty()) << "no news without a keyboard";

    rig.system->ports = {usb};
    rig.input.poll();
    rig.system->ports = {usb, piano};
    rig.input.poll();
    // The test expects name order, piano before usb, even though usb was opened first.
    EXPECT_EQ(rig.input.openPorts(), (std::vector<std::string>{piano, usb}));
    // Each keeps its own running status.
    rig.system->send(usb, {0x90, 60, 100});
    rig.system->send(piano, {0x90, 48, 100});
    // 62, 100 runs on usb's note-on status, even though piano's message came in between.
    rig.system->send(usb, {62, 100});
    rig.system->send(piano, {50, 100});
    EXPECT_EQ(rig.listener.keys, (std::vector<int>{60, 48, 62, 50}));

    rig.system->ports = {piano};
    rig.input.poll();
    // A port that leaves the list is closed.
    EXPECT_EQ(rig.system->closed, std::vector<std::string>{usb});
    // A port that fails to open is tried again at the next look.
    rig.system->ports = {piano, usb};
    rig.system->refused = {usb};
    // The refused port is left out of openPorts, and no attempt is recorded as opened.
    rig.input.poll();
    EXPECT_EQ(rig.input.openPorts(), std::vector<std::string>{piano});
    rig.system->refused.clear();
    rig.input.poll();
    EXPECT_EQ(rig.input.openPorts(), (std::vector<std::string>{piano, usb}));

    // The whole system goes (a JACK server stops): every port is forgotten, and comes back.
    rig.system->ports.reset();
    // When the list cannot be had at all, every open port is closed and an empty keyboard list is
    // reported.
    rig.input.poll();
    EXPECT_TRUE(rig.input.openPorts().empty());
    rig.system->ports = {usb};
    rig.input.poll();
    EXPECT_EQ(rig.input.openPorts(), std::vector<std::string>{usb});

    using Names = std::vector<std::string>;
    // One entry for each change to the open set. The poll with usb refused left the set at
    // {piano}, the same as before, so that poll added no entry.
    EXPECT_EQ(rig.listener.keyboards,
              (std::vector<Names>{{"USB Keyboard MIDI 1"},
                                  {"Digital Piano MIDI 1", "USB Keyboard MIDI 1"},
                                  {"Digital Piano MIDI 1"},
                                  {"Digital Piano MIDI 1", "USB Keyboard MIDI 1"},
                                  {},
                                  {"USB Keyboard MIDI 1"}}));
    EXPECT_EQ(rig.log.str(), "") << "ports come and go without a word";
}

// An unreachable system, polled twice, opens nothing, reports no keyboards and writes nothing to
// the log.
TEST(MidiInput, WithoutAMidiSystemNothingIsOpenedOrPrinted) {
    Rig rig;
    rig.system->ports.reset();
    rig.input.poll();
    rig.input.poll();
    EXPECT_TRUE(rig.system->opened.empty());
    EXPECT_TRUE(rig.listener.keyboards.empty());
    EXPECT_EQ(rig.log.str(), "");

    // Nor when there is no backend at all.
    RecordingListener listener;
    std::ostringstream log;
    // A factory that returns nullptr leaves the service with no backend. It must still poll
    // without output.
    MidiInput none([] { return nullptr; }, listener, optionsFor({}, log));
    none.poll();
    none.poll();
    EXPECT_TRUE(listener.keyboards.empty());
    EXPECT_EQ(log.str(), "");
}

TEST(MidiInput, OnlyPortsWhoseNameHoldsTheChosenText) {
    // The text is matched without regard to case: "usb" matches "USB Keyboard".
    Rig rig(*parseMidiOption("usb"));
    rig.system->ports = {through, usb, piano, jack};
    rig.input.poll();
    EXPECT_EQ(rig.system->opened, std::vector<std::string>{usb});
    EXPECT_EQ(rig.log.str(), "");

    // "none" opens nothing, even when ports are there.
    Rig none(*parseMidiOption("none"));
    none.system->ports = {usb, piano};
    none.input.poll();
    EXPECT_TRUE(none.system->opened.empty());
    EXPECT_EQ(none.log.str(), "");
}

TEST(MidiInput, AChosenTextThatMatchesNoPortIsReportedOnceAndListenedFor) {
    Rig rig(*parseMidiOption("Digital Piano"));
    rig.system->ports = {usb};
    rig.input.poll();
    // Two polls with no match print the notice only once.
    rig.input.poll();
    EXPECT_EQ(rig.log.str(),
              "melvanda: no MIDI input has \"Digital Piano\" in its name yet; MELVANDA listens "
              "for one\n");
    rig.system->ports = {usb, piano};
    rig.input.poll();
    EXPECT_EQ(rig.system->opened, std::vector<std::string>{piano});
    rig.system->ports = {usb};
    rig.input.poll();
    rig.input.poll();
    const std::string log = rig.log.str();
    // The notice is not repeated when the matching port appears and then goes again.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);

    // Also when there is no MIDI system: the text was asked for.
    Rig without(*parseMidiOption("Digital Piano"));
    // With no MIDI system at all, the same single notice is still printed.
    without.system->ports.reset();
    without.input.poll();
    EXPECT_EQ(without.log.str(), rig.log.str());
}

TEST(MidiInput, ItsThreadFindsPortsByItselfAndClosesThemAtTheEnd) {
    auto rig = std::make_unique<Rig>();
    // start() runs the service on its own thread. setPorts takes the system's mutex because that
    // thread lists the ports at the same time.
    rig->input.start();
    rig->system->setPorts({usb});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rig->input.openPorts().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(rig->input.openPorts(), std::vector<std::string>{usb});
    // A copy of the system is kept so it outlives the Rig. Destroying the Rig then has to close
    // usb and leave no receiver registered.
    const std::shared_ptr<FakeMidiSystem> system = rig->system;
    rig.reset();
    EXPECT_EQ(system->closed, std::vector<std::string>{usb});
    EXPECT_TRUE(system->open.empty());
}

TEST(MidiInput, APortTheSystemTellsOfIsOpenedWithoutWaitingForTheNextLook) {
    RecordingListener listener;
    std::ostringstream log;
    auto system = std::make_shared<FakeMidiSystem>();
    MidiInputOptions options = optionsFor({}, log);
    // With an hour between looks, only the change notice can explain the port being opened within
    // the deadline.
    options.pollInterval = std::chrono::hours(1);
    MidiInput input([system] { return std::make_unique<FakeMidiBackend>(system); }, listener,
                    options);
    input.start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!system->watched() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(system->watched()) << "the service did not ask to be told";
    system->setPorts({usb});
    // The notice is called on the test's thread, and the service's thread must pick up the new
    // list.
    system->changed();
    while (input.openPorts().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(input.openPorts(), std::vector<std::string>{usb});
}

// Nothing wakes the service while nothing changes, where the system tells of every change.
TEST(MidiInput, ASystemThatTellsOfChangesIsNotLookedAtOnATimer) {
    RecordingListener listener;
    std::ostringstream log;
    auto system = std::make_shared<FakeMidiSystem>();
    // tells makes needsLooking() return false.
    system->tells = true;
    MidiInput input([system] { return std::make_unique<FakeMidiBackend>(system); }, listener,
                    optionsFor({}, log));  // a look every 5 ms otherwise
    input.start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!system->watched() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // 200 ms is forty 5 ms intervals. Exactly one listing means only the first look happened and
    // no timer ran.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        // The service's thread increments looks under this mutex.
        std::lock_guard lock(system->mutex);
        EXPECT_EQ(system->looks, 1);
    }
    system->setPorts({usb});
    system->changed();
    while (input.openPorts().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(input.openPorts(), std::vector<std::string>{usb});
}

TEST(MidiOption, AllNoneOrText) {
    EXPECT_EQ(parseMidiOption("all")->kind, MidiPortChoice::Kind::All);
    EXPECT_EQ(parseMidiOption("none")->kind, MidiPortChoice::Kind::None);
    const auto text = parseMidiOption("Piano 2");
    EXPECT_EQ(text->kind, MidiPortChoice::Kind::Matching);
    EXPECT_EQ(text->text, "Piano 2");
    // An empty text is rejected, not read as a text that every port matches.
    EXPECT_FALSE(parseMidiOption("").has_value());

    const MidiPortChoice piano2 = *text;
    // "Digital piano 2" holds "Piano 2" when case is ignored. The next name lacks the "2", and a
    // port of the program's own client is refused even when its name matches.
    EXPECT_TRUE(isWantedPort("Yamaha:Digital piano 2 MIDI 1 20:0", piano2, "MELVANDA"));
    EXPECT_FALSE(isWantedPort("Yamaha:Digital Piano MIDI 1 20:0", piano2, "MELVANDA"));
    EXPECT_FALSE(isWantedPort("MELVANDA:Piano 2", piano2, "MELVANDA"));
}

TEST(MidiInput, KeyboardsAreNamedWithoutAddressOrRepeatedDeviceName) {
    // The trailing address " 24:0" is dropped, and so is the client part, because the port name
    // repeats it.
    EXPECT_EQ(keyboardName("USB Keyboard:USB Keyboard MIDI 1 24:0"), "USB Keyboard MIDI 1");
    // The client name is kept because the port name does not repeat it.
    EXPECT_EQ(keyboardName("Roland:Port A 20:1"), "Roland:Port A");
    // A name with no trailing address is left as it is.
    EXPECT_EQ(keyboardName("system:midi_capture_1"), "system:midi_capture_1");
    // " 1:y" does not end in digits, so it is not an address and is kept.
    EXPECT_EQ(keyboardName("Piano 2:x 1:y"), "Piano 2:x 1:y");
}

}  // namespace
}  // namespace melvanda
