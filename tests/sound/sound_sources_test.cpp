// Which source a key sound comes from, what a bad file at each stage costs, and the shape every
// key sound gets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "sound/key_sounds.h"
#include "sound/sound_analysis.h"
#include "sound/soundfont.h"
#include "sound/wav.h"

namespace melvanda {
namespace {

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A RIFF header that claims a WAV file, followed by junk.
std::string fakeWav() {
    return std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + "junk junk junk";
}

std::string littleEndian(std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) {
        s += static_cast<char>((v >> (8 * i)) & 0xff);
    }
    return s;
}

// A well-formed 16-bit PCM WAV header with the given fields and `dataBytes` of data following.
std::string wavHeader(std::uint32_t rate, std::uint16_t channels, std::uint32_t dataBytes) {
    return "RIFF" + littleEndian(36 + dataBytes, 4) + "WAVEfmt " + littleEndian(16, 4) +
           littleEndian(1, 2) + littleEndian(channels, 2) + littleEndian(rate, 4) +
           littleEndian(rate * channels * 2, 4) + littleEndian(channels * 2u, 2) +
           littleEndian(16, 2) + "data" + littleEndian(dataBytes, 4);
}

class KeySoundSources : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::freshTempDir("sources");
        first = dir / "here";
        second = dir / "installed";
        fonts = dir / "sf2";
        std::filesystem::create_directories(first);
        std::filesystem::create_directories(second);
        std::filesystem::create_directories(fonts);
        havePiano = test::linkInstalledSoundFont(test::TestSoundFont, piano = dir / "piano");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    KeySoundRenderer renderer(std::filesystem::path soundFonts) {
        return KeySoundRenderer({{first, second}, std::move(soundFonts), OutputFormat{44100, 2}},
                                [this](const std::string& line) { log.push_back(line); });
    }
    // A SoundFont the renderer can load, under a name of our choosing.
    bool linkTestSoundFont(const std::string& name) {
        if (!havePiano) {
            return false;
        }
        std::filesystem::create_symlink(std::filesystem::canonical(piano / test::TestSoundFont),
                                        fonts / name);
        return true;
    }

    // `piano` holds the tests' SoundFont alone, when it is installed.
    std::filesystem::path dir, first, second, fonts, piano;
    bool havePiano = false;
    std::vector<std::string> log;
};

// The pitch tells which file was used: 300 and 500 Hz are far from A1's 220 Hz.
TEST_F(KeySoundSources, RecordingInTheWorkingDirectoryComesFirst) {
    ASSERT_TRUE(test::writeWav(first / "A1.wav", test::stringTone(300, 48000, 1, 1.0)));
    ASSERT_TRUE(test::writeWav(second / "A1.wav", test::stringTone(500, 48000, 1, 1.0)));
    auto r = renderer(piano);
    const auto sound = r.render("A1");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->source, SoundSource::Wav);
    EXPECT_NEAR(test::fundamentalHz(*sound->clip), 300, 2);
    EXPECT_TRUE(log.empty());
}

TEST_F(KeySoundSources, CorruptRecordingGivesWayToTheNextDirectory) {
    writeBytes(first / "A1.wav", fakeWav());
    ASSERT_TRUE(test::writeWav(second / "A1.wav", test::stringTone(500, 22050, 2, 1.0)));
    auto r = renderer(piano);
    const auto sound = r.render("A1");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->source, SoundSource::Wav);
    EXPECT_NEAR(test::fundamentalHz(*sound->clip), 500, 3);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find((first / "A1.wav").string()), std::string::npos) << log[0];
}

TEST_F(KeySoundSources, WithoutRecordingTheSoundFontPianoPlays) {
    if (!havePiano) {
        GTEST_SKIP() << test::TestSoundFont << " is not installed";
    }
    writeBytes(first / "A1.wav", "not even RIFF");
    auto r = renderer(piano);
    const auto sound = r.render("A1");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->source, SoundSource::SoundFont);
    EXPECT_NEAR(test::centsBetween(test::fundamentalHz(*sound->clip), 220), 0, 25);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("is not a WAV file"), std::string::npos) << log[0];
    // The SoundFont stays loaded for the next key: no further lines, same source.
    EXPECT_EQ(r.render("C2")->source, SoundSource::SoundFont);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(KeySoundSources, CorruptSoundFontGivesWayToTheNextOneThenToSynthesis) {
    if (!havePiano) {
        GTEST_SKIP() << test::TestSoundFont << " is not installed";
    }
    // Sorted before the good one; the RIFF/sfbk header gets it past the first check into
    // FluidSynth's own reader.
    writeBytes(fonts / "a-broken.sf2",
               std::string("RIFF\x40\x00\x00\x00sfbkLIST", 16) + std::string(60, '\x7f'));
    writeBytes(fonts / "b-text.sf2", "a text file named like a SoundFont");
    ASSERT_TRUE(linkTestSoundFont("c-good.sf2"));
    {
        auto r = renderer(fonts);
        const auto sound = r.render("Ciss2");
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->source, SoundSource::SoundFont);
        EXPECT_EQ(r.soundFontPath(), fonts / "c-good.sf2");
        ASSERT_EQ(log.size(), 2u);
        EXPECT_NE(log[0].find("a-broken.sf2"), std::string::npos) << log[0];
        EXPECT_NE(log[1].find("b-text.sf2 is not a SoundFont"), std::string::npos) << log[1];
    }
    log.clear();
    std::filesystem::remove(fonts / "c-good.sf2");
    auto r = renderer(fonts);
    const auto sound = r.render("Ciss2");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->source, SoundSource::Synthesis);
    EXPECT_NEAR(test::centsBetween(test::fundamentalHz(*sound->clip), 277.18), 0, 25);
    // One line per bad file, the last one saying what happens instead; nothing more later.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[1].find("synthesised"), std::string::npos) << log[1];
    r.render("C2");
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(KeySoundSources, SystemDefaultSoundFontIsPreferredAndLinksCountOnce) {
    writeBytes(fonts / "aaa.sf2", "x");
    writeBytes(fonts / "zzz.SF2", "x");
    writeBytes(fonts / "readme.txt", "x");
    std::filesystem::create_symlink(fonts / "zzz.SF2", fonts / "default-GM.sf2");
    const auto found = soundFontCandidates(fonts);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], fonts / "default-GM.sf2");
    EXPECT_EQ(found[1], fonts / "aaa.sf2");
    EXPECT_TRUE(soundFontCandidates(dir / "missing").empty());
}

TEST_F(KeySoundSources, NoSoundFontAtAllMeansSynthesisAndOneLine) {
    auto r = renderer(dir / "missing");
    for (const char* name : {"C0", "Aiss3"}) {
        const auto sound = r.render(name);
        ASSERT_TRUE(sound) << name;
        EXPECT_EQ(sound->source, SoundSource::Synthesis);
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find((dir / "missing").string()), std::string::npos) << log[0];
}

TEST_F(KeySoundSources, NamesWithoutPitchPlayOnlyARecording) {
    ASSERT_TRUE(test::writeWav(first / "Hello.wav", test::stringTone(300, 44100, 1, 0.3)));
    ASSERT_TRUE(test::writeWav(dir / "C2.wav", test::stringTone(300, 44100, 1, 0.3)));
    auto r = renderer(dir / "missing");
    EXPECT_FALSE(r.render(""));
    EXPECT_FALSE(r.render("X9"));
    const auto hello = r.render("Hello");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->source, SoundSource::Wav);
    // A name is never a path out of the sounds directories.
    EXPECT_FALSE(r.render("../C2"));
    EXPECT_TRUE(log.empty());
    std::string error;
    EXPECT_FALSE(r.renderFrom(SoundSource::Synthesis, "Hello", error));
    EXPECT_FALSE(error.empty());
}

// Broken recordings of many kinds: each is refused with a reason, none is played.
TEST_F(KeySoundSources, BrokenRecordingsAreRefusedWithAReason) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"empty", ""},
        {"text", "hello, I am not a sound"},
        {"header only", wavHeader(44100, 1, 0)},
        {"claims data it lacks", wavHeader(44100, 1, 1 << 20) + std::string(10, '\0')},
        {"zero rate", wavHeader(0, 1, 4) + std::string(4, '\1')},
        {"zero channels", wavHeader(44100, 0, 4) + std::string(4, '\1')},
        {"absurd channels", wavHeader(44100, 1000, 2000) + std::string(2000, '\1')},
        {"silence", wavHeader(44100, 1, 8820) + std::string(8820, '\0')},
        {"truncated fmt", fakeWav()},
    };
    for (const auto& [what, bytes] : cases) {
        std::string error;
        const auto clip = wavKeySound(
            std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
            OutputFormat{44100, 2}, error);
        EXPECT_FALSE(clip) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
    std::string error;
    EXPECT_FALSE(loadWavKeySound(dir / "nowhere.wav", OutputFormat{}, error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

// What stands under a recording's name need not be a sound file. A FIFO or a device is refused
// without being opened for long or read whole, and the next directory's recording plays.
TEST_F(KeySoundSources, AnythingButARegularFileIsRefusedUnreadAndTheNextDirectoryServes) {
    ASSERT_TRUE(test::writeWav(second / "A1.wav", test::stringTone(500, 22050, 2, 1.0)));
    const auto here = first / "A1.wav";
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[&] { ASSERT_EQ(mkfifo(here.c_str(), 0600), 0); }, "is not a regular file (a FIFO)"},
        {[&] { std::filesystem::create_symlink("/dev/zero", here); },
         "is not a regular file (a device)"},
        {[&] { std::filesystem::create_directory(here); }, "is not a regular file (a directory)"},
        {[&] {
             writeBytes(here, wavHeader(44100, 1, 2));
             std::filesystem::resize_file(here, MaxWavFileBytes + 1);  // sparse
         },
         "is too large (64 MiB; at most 64 MiB are read)"},
    };
    for (const auto& [make, reason] : cases) {
        make();
        log.clear();
        auto r = renderer(dir / "missing");
        const auto sound = r.render("A1");
        ASSERT_TRUE(sound) << reason;
        EXPECT_EQ(sound->source, SoundSource::Wav) << reason;
        EXPECT_NEAR(test::fundamentalHz(*sound->clip), 500, 3) << reason;
        ASSERT_EQ(log.size(), 1u) << reason;
        EXPECT_EQ(log[0], "melvanda: the key sound file " + here.string() + " " + reason +
                              "; using the next source");
        std::filesystem::remove(here);
    }
}

// A recording is judged after its DC offset is removed: one that only peaks below -60 dBFS is
// silence or noise, not a key (normalised, it would be a loud hiss), and a key recorded with an
// offset is normalised without it (with it, the fades would make a thump).
TEST_F(KeySoundSources, NearSilentRecordingsAreNoKeyAndAnOffsetIsNoThump) {
    const auto scaled = [](SoundClip clip, double peakDbfs, float offset) {
        const float gain = static_cast<float>(std::pow(10.0, peakDbfs / 20.0)) / peakOf(clip);
        for (float& s : clip.samples) {
            s = s * gain + offset;
        }
        return clip;
    };
    const SoundClip tone = test::stringTone(440, 44100, 1, 1.0);
    ASSERT_TRUE(test::writeWav(first / "A2.wav", scaled(tone, -90, 0.0f), true));
    ASSERT_TRUE(test::writeWav(first / "H2.wav", scaled(tone, -70, 0.25f), true));
    ASSERT_TRUE(test::writeWav(first / "C3.wav", scaled(tone, -20, 0.3f), true));
    auto r = renderer(dir / "missing");
    for (const char* name : {"A2", "H2"}) {
        log.clear();
        const auto sound = r.render(name);
        ASSERT_TRUE(sound) << name;
        EXPECT_EQ(sound->source, SoundSource::Synthesis) << name;
        // One line for the recording (the first render adds one for the missing SoundFonts).
        ASSERT_FALSE(log.empty()) << name;
        EXPECT_EQ(log[0].rfind("melvanda: the key sound file " + (first / name).string() +
                                   ".wav is only noise or silence (peaks at ",
                               0),
                  0)
            << log[0];
    }
    const auto offset = r.render("C3");
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->source, SoundSource::Wav);
    const SoundClip& clip = *offset->clip;
    EXPECT_NEAR(20 * std::log10(peakOf(clip)), KeySoundPeakDbfs, 1.0);
    double sum = 0.0;
    for (float s : clip.samples) {
        sum += s;
    }
    EXPECT_LT(std::fabs(sum / static_cast<double>(clip.samples.size())), 0.01 * peakOf(clip))
        << "the key sound keeps the recording's offset";
    EXPECT_NEAR(test::fundamentalHz(clip), 440, 3);
}

// Whatever the source and the recording's length, a key sound is half a second: at most 0.47 s
// of tone ending in a smooth release, then silence; its peak sits near -8 dBFS.
TEST_F(KeySoundSources, EveryKeySoundIsHalfASecondWithSoftEndAndComfortableLevel) {
    // A long, loud, late-starting recording: cut, trimmed and turned down.
    SoundClip loud = test::stringTone(440, 48000, 2, 3.0, 0.4);
    for (float& s : loud.samples) {
        s *= 3.0f;  // beyond full scale, as float WAVs can be
    }
    ASSERT_TRUE(test::writeWav(first / "A2.wav", loud, true));
    // A short, quiet one that ends abruptly at a peak.
    SoundClip blip = test::stringTone(523.25, 44100, 1, 0.05);
    for (float& s : blip.samples) {
        s = s * 0.01f + 0.002f;
    }
    ASSERT_TRUE(test::writeWav(first / "C3.wav", blip));
    auto r = renderer(piano);
    std::vector<std::pair<std::string, KeySound>> sounds;
    for (const char* name : {"A2", "C3", "C0", "Ciss4"}) {
        sounds.emplace_back(name, *r.render(name));
    }
    std::string error;
    sounds.emplace_back("synth C0", KeySound{SoundSource::Synthesis,
                                             std::make_shared<const SoundClip>(*r.renderFrom(
                                                 SoundSource::Synthesis, "C0", error))});
    for (const auto& [name, sound] : sounds) {
        const SoundClip& clip = *sound.clip;
        const double peakDb = 20 * std::log10(peakOf(clip));
        EXPECT_GE(peakDb, -10.0) << name;
        EXPECT_LE(peakDb, -6.0) << name;
        const auto silence = static_cast<std::size_t>(KeySoundSilenceSeconds * clip.rate);
        ASSERT_GT(clip.frames(), silence) << name;
        const std::size_t toneEnd = clip.frames() - silence;
        EXPECT_EQ(test::rmsOf(clip, toneEnd, silence), 0.0) << name;
        // The last 2 ms of tone are below -60 dBFS: no click at the end.
        EXPECT_LT(test::rmsOf(clip, toneEnd - clip.rate / 500, clip.rate / 500), 0.001) << name;
        if (name != "C3") {
            EXPECT_NEAR(clip.seconds(), KeySoundSeconds, 1e-3) << name;
        }
        EXPECT_LE(clip.seconds(), KeySoundSeconds + 1e-3) << name;
    }
    // The late start was trimmed: the tone sounds within a few milliseconds.
    const SoundClip& a2 = *sounds[0].second.clip;
    EXPECT_GT(test::rmsOf(a2, 0, a2.rate / 200), 0.01);
    // The short one keeps its length plus the silence, and still starts and ends softly.
    const SoundClip& c3 = *sounds[1].second.clip;
    EXPECT_NEAR(c3.seconds(), 0.05 + KeySoundSilenceSeconds, 2e-3);
    EXPECT_LT(std::fabs(c3.samples[0]), 0.01f);
}

}  // namespace
}  // namespace melvanda
