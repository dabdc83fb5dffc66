// PianoSound against ALSA: no device, a device that fails, and what a working device is
// actually given, captured to a WAV file through ALSA's file plugin.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "sound/piano_sound.h"
#include "sound/sound_analysis.h"

namespace melvanda {
namespace {

class PianoSoundDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::freshTempDir("device");
        const char* old = std::getenv("ALSA_CONFIG_PATH");
        savedConfig = old ? std::optional<std::string>(old) : std::nullopt;
    }
    void TearDown() override {
        if (savedConfig) {
            setenv("ALSA_CONFIG_PATH", savedConfig->c_str(), 1);
        } else {
            unsetenv("ALSA_CONFIG_PATH");
        }
        std::filesystem::remove_all(dir);
    }

    // alsa-lib reads the variable at every open: a missing file makes every device missing.
    void noDevice() { setenv("ALSA_CONFIG_PATH", (dir / "missing.conf").c_str(), 1); }
    // The default device writes what it is given to `wav` instead of a sound card.
    void captureTo(const std::filesystem::path& wav) {
        const auto conf = dir / "capture.conf";
        std::ofstream(conf) << "pcm.!default { type file slave.pcm \"null\" file \"" << wav.string()
                            << "\" format \"wav\" }\n";
        setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + conf.string()).c_str(), 1);
    }

    // The default device writes into the FIFO `fifo` (made here) instead of a sound card.
    void writeInto(const std::filesystem::path& fifo) {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const auto conf = dir / "fifo.conf";
        std::ofstream(conf) << "pcm.!default { type file slave.pcm \"null\" file \""
                            << fifo.string() << "\" format \"raw\" }\n";
        setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + conf.string()).c_str(), 1);
    }

    PianoSound::Options options() {
        PianoSound::Options o;
        o.wavDirectories = {dir / "sounds"};
        haveSoundFont = test::linkInstalledSoundFont(test::TestSoundFont, dir / "sf2");
        o.soundFontDirectory = dir / "sf2";
        o.log = &log;
        o.now = [this] { return clock; };
        // Rendering is not what these tests are about; a loaded machine may be slow at it.
        o.renderWait = std::chrono::seconds(60);
        return o;
    }
    static double secondsSince(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::istringstream in(log.str());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::filesystem::path dir;
    std::optional<std::string> savedConfig;
    bool haveSoundFont = false;
    std::ostringstream log;
    std::chrono::steady_clock::time_point clock{std::chrono::hours(1)};
};

TEST_F(PianoSoundDevice, WithoutDeviceClicksAreSilentAndAnsweredWithoutRendering) {
    noDevice();
    auto o = options();
    o.renderAhead = false;
    PianoSound sound(o);
    for (int i = 0; i < 5; ++i) {
        sound.play("C2");
        EXPECT_FALSE(sound.lastPlay().played);
    }
    // Nothing was rendered to answer the clicks, so none of them waited for rendering.
    EXPECT_EQ(sound.renderedCount(), 0u);
    EXPECT_EQ(sound.deviceOpenAttempts(), 1);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u) << log.str();
    EXPECT_NE(lines[0].find("\"default\""), std::string::npos) << lines[0];

    // A later click tries again once the retry interval has passed, and stays quiet about it.
    clock += o.retryInterval - std::chrono::milliseconds(1);
    sound.play("D2");
    EXPECT_EQ(sound.deviceOpenAttempts(), 1);
    clock += std::chrono::milliseconds(1);
    sound.play("D2");
    sound.play("E2");
    EXPECT_EQ(sound.deviceOpenAttempts(), 2);
    EXPECT_EQ(logLines().size(), 1u) << log.str();
}

TEST_F(PianoSoundDevice, DeviceThatComesBackIsUsed) {
    noDevice();
    auto o = options();
    PianoSound sound(o);
    sound.play("A1");
    EXPECT_FALSE(sound.lastPlay().played);
    captureTo(dir / "out.wav");
    clock += o.retryInterval;
    sound.play("A1");
    EXPECT_TRUE(sound.lastPlay().played);
    EXPECT_EQ(sound.deviceOpenAttempts(), 2);
}

// The file plugin opens fine when the file's directory is missing, then fails on writing.
TEST_F(PianoSoundDevice, DeviceFailingWhilePlayingCostsOneLineAndIsRetriedLater) {
    captureTo(dir / "no-such-dir" / "out.wav");
    auto o = options();
    o.renderAhead = false;
    PianoSound sound(o);
    sound.play("C2");
    EXPECT_FALSE(sound.lastPlay().played);
    ASSERT_EQ(logLines().size(), 1u) << log.str();
    const std::size_t rendered = sound.renderedCount();
    sound.play("D2");
    EXPECT_EQ(sound.renderedCount(), rendered);  // answered without rendering
    EXPECT_EQ(sound.deviceOpenAttempts(), 1);
    clock += o.retryInterval;
    sound.play("D2");  // opens, fails again: still the one line
    EXPECT_EQ(sound.deviceOpenAttempts(), 2);
    EXPECT_FALSE(sound.lastPlay().played);
    EXPECT_EQ(logLines().size(), 1u) << log.str();
}

// The file plugin opening a FIFO that nothing reads waits in open() for good: a click meanwhile
// is silent instead of stuck, later clicks do not wait at all, and nothing piles up.
TEST_F(PianoSoundDevice, DeviceThatNeverOpensLeavesClicksSilentNotStuck) {
    writeInto(dir / "nobody-reads");
    auto o = options();
    o.openWait = std::chrono::milliseconds(200);
    o.renderAhead = false;
    {
        PianoSound sound(o);
        const auto start = std::chrono::steady_clock::now();
        sound.play("C2");
        EXPECT_FALSE(sound.lastPlay().played);
        sound.play("D2");
        clock += o.retryInterval;
        sound.play("E2");
        EXPECT_LT(secondsSince(start), 5.0) << "the clicks waited for the device";
        EXPECT_EQ(sound.deviceOpenAttempts(), 1);
        EXPECT_EQ(sound.renderedCount(), 0u);
        const auto lines = logLines();
        ASSERT_EQ(lines.size(), 1u) << log.str();
        EXPECT_NE(lines[0].find("still opening"), std::string::npos) << lines[0];
    }  // and the destructor does not wait for the open either
}

// A device that takes a little and then nothing more (the file plugin writing into a FIFO whose
// reader never reads): the click gives up after the sound's length and the margin, the device
// counts as failed, and once the device's thread is free again it is retried.
TEST_F(PianoSoundDevice, DeviceThatStopsTakingSoundIsGivenUpAfterTheSoundsLengthAndAMargin) {
    const auto fifo = dir / "never-read";
    writeInto(fifo);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto o = options();
    o.playMargin = std::chrono::milliseconds(300);
    o.renderAhead = false;
    PianoSound sound(o);
    auto start = std::chrono::steady_clock::now();
    sound.play("C2");
    EXPECT_FALSE(sound.lastPlay().played);
    EXPECT_LT(secondsSince(start), 5.0) << "the click waited for the device";
    ASSERT_EQ(logLines().size(), 1u) << log.str();
    EXPECT_NE(logLines()[0].find("did not take the sound within 0.8 s"), std::string::npos)
        << log.str();
    // While the device's thread hangs in the system, no other is started beside it.
    clock += o.retryInterval;
    start = std::chrono::steady_clock::now();
    sound.play("C2");
    EXPECT_LT(secondsSince(start), 1.0) << "a click after the failure waited";
    EXPECT_EQ(sound.deviceOpenAttempts(), 1);

    // Reading from now on frees it; the device comes back on a later click.
    std::atomic<bool> reading = true;
    std::thread drain([&] {
        char bytes[65536];
        while (reading) {
            if (read(reader, bytes, sizeof bytes) <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    });
    for (int i = 0; i < 200 && sound.deviceOpenAttempts() == 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        clock += o.retryInterval;
        sound.play("C2");
    }
    EXPECT_EQ(sound.deviceOpenAttempts(), 2);
    sound.play("D2");
    EXPECT_TRUE(sound.lastPlay().played);
    reading = false;
    drain.join();
    close(reader);
    EXPECT_EQ(logLines().size(), 1u) << log.str();
}

struct Heard {
    std::string name;
    double hz;
};

TEST_F(PianoSoundDevice, WhatTheDeviceIsGivenIsOneHalfSecondToneAtTheRightPitchPerKey) {
    const auto wav = dir / "played.wav";
    captureTo(wav);
    std::filesystem::create_directories(dir / "sounds");
    // A teacher's recording at another rate and channel count stands in for "E2".
    ASSERT_TRUE(test::writeWav(dir / "sounds" / "E2.wav", test::stringTone(329.63, 48000, 1, 1.2)));
    const std::vector<Heard> wanted{
        {"C0", 65.41}, {"A1", 220.0}, {"E2", 329.63}, {"Ciss4", 1108.73}, {"Fiss2", 369.99}};
    unsigned rate = 0;
    {
        PianoSound sound(options());
        for (const auto& key : wanted) {
            sound.play(key.name);
            const auto report = sound.lastPlay();
            EXPECT_TRUE(report.played) << key.name;
            ASSERT_TRUE(report.source) << key.name;
            if (key.name == "E2") {
                EXPECT_EQ(*report.source, SoundSource::Wav);
            } else {
                EXPECT_EQ(*report.source,
                          haveSoundFont ? SoundSource::SoundFont : SoundSource::Synthesis)
                    << key.name;
            }
            // Nothing is played for these, and nothing is written.
            sound.play("");
            EXPECT_FALSE(sound.lastPlay().played);
            sound.play("Xiss9");
            EXPECT_FALSE(sound.lastPlay().played);
        }
        EXPECT_EQ(sound.deviceOpenAttempts(), 1);
    }  // closing the device completes the WAV header
    EXPECT_EQ(log.str(), "");

    const SoundClip played = test::readSoundFile(wav);
    ASSERT_GT(played.rate, 0u) << "nothing captured in " << wav;
    rate = played.rate;
    EXPECT_EQ(played.frames(), wanted.size() * static_cast<std::size_t>(KeySoundSeconds * rate));
    const auto segments = test::soundSegments(played);
    ASSERT_EQ(segments.size(), wanted.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto [first, end] = segments[i];
        const double seconds = static_cast<double>(end - first) / rate;
        EXPECT_GT(seconds, 0.4) << wanted[i].name;
        EXPECT_LE(seconds, KeySoundSeconds - KeySoundSilenceSeconds + 1e-3) << wanted[i].name;
        const double hz = test::fundamentalHz(test::sliceOf(played, first, end));
        EXPECT_NEAR(test::centsBetween(hz, wanted[i].hz), 0.0, 25.0)
            << wanted[i].name << ": " << hz << " Hz";
    }
}

}  // namespace
}  // namespace melvanda
