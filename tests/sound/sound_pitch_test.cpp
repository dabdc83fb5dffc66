// Every key name sounds at its key's pitch, from each of the three sources.
#include <gtest/gtest.h>

#include <cmath>

#include "music/tables.h"
#include "sound/key_sounds.h"
#include "sound/sound_analysis.h"
#include "sound/soundfont.h"

namespace melvanda {
namespace {

struct NamedKey {
    std::string name;
    double hz;
};

// The 50 key names with the frequency a piano gives them, worked out from their places in the
// table: white key w is the w-th white key up from the C two octaves below middle C (MIDI 36),
// and entry 30 + w is a semitone above white key w.
std::vector<NamedKey> keyNamesWithPitch() {
    static constexpr int whiteSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
    const auto names = makeKeySoundNames();
    std::vector<NamedKey> keys;
    for (int entry = 0; entry < SoundNameEntries; ++entry) {
        const std::string& name = names[static_cast<std::size_t>(entry)];
        if (name.empty()) {
            continue;
        }
        const int w = entry < 30 ? entry : entry - 30;
        const int midi = 36 + 12 * (w / 7) + whiteSemitones[w % 7] + (entry < 30 ? 0 : 1);
        keys.push_back({name, 440.0 * std::pow(2.0, (midi - 69) / 12.0)});
    }
    return keys;
}

TEST(KeyNames, FiftyNamesFromLowCToTheTopCSharp) {
    const auto keys = keyNamesWithPitch();
    ASSERT_EQ(keys.size(), 50u);
    std::map<std::string, double> hz;
    for (const auto& k : keys) {
        hz[k.name] = k.hz;
    }
    EXPECT_NEAR(hz["C0"], 65.406, 0.01);   // two octaves below middle C
    EXPECT_NEAR(hz["C2"], 261.626, 0.01);  // middle C
    EXPECT_NEAR(hz["A2"], 440.0, 1e-9);
    EXPECT_NEAR(hz["H2"], 493.883, 0.01);  // H is the English B
    EXPECT_NEAR(hz["Ciss4"], 1108.731, 0.01);
    for (const auto& k : keys) {
        ASSERT_TRUE(midiKeyOfSoundName(k.name)) << k.name;
        EXPECT_NEAR(frequencyOfMidiKey(*midiKeyOfSoundName(k.name)), k.hz, 1e-6) << k.name;
    }
}

TEST(KeyNames, OtherTextsHaveNoPitch) {
    for (const char* text : {"", "C", "C5", "D4", "H4", "B2", "c2", "Cis2", "Cisss2", "Ciss", "C22",
                             "Hello", "Ciss2 ", "X1", "A-1"}) {
        EXPECT_FALSE(midiKeyOfSoundName(text)) << '"' << text << '"';
    }
}

void expectInTune(const SoundClip& clip, const NamedKey& key, std::string_view source) {
    const double hz = test::fundamentalHz(clip);
    ASSERT_GT(hz, 0.0) << source << ' ' << key.name << ": no pitch found";
    EXPECT_NEAR(test::centsBetween(hz, key.hz), 0.0, 25.0)
        << source << ' ' << key.name << ": " << hz << " Hz, wanted " << key.hz << " Hz";
}

TEST(KeySoundPitch, SynthesisedToneOfEveryKeyIsInTune) {
    KeySoundRenderer renderer({{}, "/nonexistent", OutputFormat{44100, 2}},
                              [](const std::string&) {});
    for (const auto& key : keyNamesWithPitch()) {
        std::string error;
        const auto clip = renderer.renderFrom(SoundSource::Synthesis, key.name, error);
        ASSERT_TRUE(clip) << key.name << ": " << error;
        expectInTune(*clip, key, "synthesis");
    }
}

// The pitch of every key from a named SoundFont: the one the tests use, and the larger one many
// music programs bring in and some machines choose as their default (Debian's
// fluid-soundfont-gm), whose high piano notes carry a low thump under the tone.
class SoundFontPitch : public ::testing::TestWithParam<const char*> {};

TEST_P(SoundFontPitch, PianoOfEveryKeyIsInTune) {
    const auto dir = test::freshTempDir("pitch-sf2");
    if (!test::linkInstalledSoundFont(GetParam(), dir)) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << GetParam() << " is not installed in " << test::InstalledSoundFonts;
    }
    std::vector<std::string> log;
    KeySoundRenderer renderer({{}, dir, OutputFormat{44100, 2}},
                              [&](const std::string& line) { log.push_back(line); });
    for (const auto& key : keyNamesWithPitch()) {
        std::string error;
        const auto clip = renderer.renderFrom(SoundSource::SoundFont, key.name, error);
        ASSERT_TRUE(clip) << key.name << ": " << error;
        expectInTune(*clip, key, GetParam());
    }
    EXPECT_EQ(renderer.soundFontPath(), dir / GetParam());
    EXPECT_TRUE(log.empty()) << log.front();
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(KeySoundPitch, SoundFontPitch,
                         ::testing::Values(test::TestSoundFont, "FluidR3_GM.sf2"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find_first_of("_."));
                         });

// Recordings come at any rate and channel count; conversion to the output must keep the pitch.
TEST(KeySoundPitch, RecordingOfEveryKeyKeepsItsPitchThroughConversion) {
    const auto dir = test::freshTempDir("pitch-wav");
    const unsigned rates[] = {48000, 22050, 96000, 44100, 11025};
    const auto keys = keyNamesWithPitch();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const SoundClip tone =
            test::stringTone(keys[i].hz, rates[i % 5], 1 + static_cast<unsigned>(i % 2), 1.0);
        ASSERT_TRUE(test::writeWav(dir / (keys[i].name + ".wav"), tone));
    }
    KeySoundRenderer renderer({{dir}, "/nonexistent", OutputFormat{44100, 2}},
                              [](const std::string&) {});
    for (const auto& key : keys) {
        std::string error;
        const auto clip = renderer.renderFrom(SoundSource::Wav, key.name, error);
        ASSERT_TRUE(clip) << key.name << ": " << error;
        EXPECT_EQ(clip->rate, 44100u);
        EXPECT_EQ(clip->channels, 2u);
        expectInTune(*clip, key, "WAV");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace melvanda
