// Audio: recipe synthesis, WAV reading, the mixer and its command ring, sources and the silent
// mixer's account of what plays (and the `sound` events it reports).

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/CommandQueue.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace pw;

namespace {

const std::string kAssets = std::string(PELLWORTH_SOURCE_DIR) + "/assets/audio";
constexpr int kRate = 44100;

// Matches a substring of a captured line, so a test can pin the part of a message it cares about
// and ignore the rest.
bool contains(const std::vector<std::string>& lines, const std::string& part) {
    for (auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// Counts sign changes between neighbouring samples that both lie in [from, to), stopping early at
// the clip's end. Zero counts as positive. A steady tone crosses twice per cycle, so f Hz gives
// about 2 * f crossings a second, which lets the tests measure pitch without a Fourier transform.
int zeroCrossings(const AudioClip& c, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to && i < c.samples.size(); ++i)
        if ((c.samples[i - 1] < 0) != (c.samples[i] < 0)) ++n;
    return n;
}

// Fixture with a world, an audio system on top of it, and two recordings: log lines and `sound`
// events. Tests act on sources, step the world by hand, then read the recordings or ask the audio
// system what is playing. No real time has to pass.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEchoToStderr(false);
        // The text arrives as a string_view, so it is copied into an owned string that outlives
        // the call.
        sink = std::make_unique<ScopedLogSink>([this](LogLevel, std::string_view text) { logs.emplace_back(text); });
        listener = world.events().listen([this](const Json& e) {
            if (e["type"] == "sound") sounds.push_back(e);
        });
    }
    // The callbacks write into this fixture's vectors, which are destroyed before `audio` and
    // `world`. Detaching both here keeps anything sent during destruction from reaching dead
    // members.
    void TearDown() override {
        world.events().unlisten(listener);
        sink.reset();
        Log::setEchoToStderr(true);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60.0f);
    }
    // Adding 0.5 rounds to the nearest whole frame: 0.2 s becomes 12 frames even if the float
    // product lands just under 12.
    void seconds(float s) { frames(int(s * 60.0f + 0.5f)); }
    std::shared_ptr<AudioClip> synth(const char* json) { return synthesizeClip(Json::parse(json), "test", kRate, "test.json"); }

    World world;
    // Declared after `world` because it is built on it; members are destroyed in reverse, so the
    // world outlives the audio system.
    AudioSystem audio{world, {kAssets}};
    std::vector<std::string> logs;
    std::vector<Json> sounds;
    std::unique_ptr<ScopedLogSink> sink;
    int listener = 0;
};

} // namespace

// [SECTION] clips ------------------------------------------------------------------------------

TEST_F(AudioTest, RecipesRenderToTheirLengthAndPeak) {
    struct Case {
        const char* recipe;
        float length; ///< seconds
        float peak;
    };
    // Lengths follow from the latest part end plus the tail. In the third recipe `interval` runs
    // from start to start, so the last repeat begins at 1.0 s and 1.0 + 0.1 + 0.2 = 1.3 s. In the
    // fourth the second part starts at 0.1 s and ends at 0.3 s. A top-level `peak` rescales the
    // finished mix, which is how a volume of 0.1 comes out at 0.8; without it the part's own
    // volume is the peak.
    const Case cases[] = {
        {R"({"parts": [{"freq": 440, "duration": 0.5, "volume": 0.5, "envelope": {"attack": 0, "release": 0}}]})", 0.5f, 0.5f},
        {R"({"peak": 0.8, "parts": [{"freq": 440, "duration": 0.25, "volume": 0.1}]})", 0.25f, 0.8f},
        {R"({"tail": 0.2, "parts": [{"type": "noise", "duration": 0.1, "volume": 0.3, "repeat": 3, "interval": 0.5}]})", 1.3f, 0.3f},
        {R"({"peak": 1, "parts": [{"freq": 100, "duration": 0.2}, {"freq": 100, "duration": 0.2, "start": 0.1}]})", 0.3f, 1.0f},
        {R"({"parts": [{"type": "sweep", "wave": "square", "freq": 200, "freqEnd": 800, "duration": 0.3, "volume": 0.4,
                        "envelope": {"attack": 0, "release": 0}}]})", 0.3f, 0.4f},
    };
    for (const Case& c : cases) {
        auto clip = synth(c.recipe);
        ASSERT_NE(clip, nullptr) << c.recipe;
        // Allows one sample of rounding plus a little float error.
        EXPECT_NEAR(clip->length(), c.length, 1.0f / kRate + 1e-4f) << c.recipe;
        EXPECT_NEAR(clip->peak(), c.peak, c.peak * 0.03f) << c.recipe;
    }
}

TEST_F(AudioTest, TonesAndSweepsHaveTheirPitch) {
    auto tone = synth(R"({"parts": [{"freq": 1000, "duration": 1.0}]})");
    // 1000 cycles in one second cross zero 2000 times; the slack covers the clip's edges.
    EXPECT_NEAR(zeroCrossings(*tone, 0, kRate), 2000, 4);
    auto sweep = synth(R"({"parts": [{"type": "sweep", "freq": 200, "freqEnd": 1600, "duration": 1.0}]})");
    // Compares the first and last 4410 samples. By the formula below, about 44 crossings are
    // expected early and 289 late; a linear sweep would give clearly different counts.
    int early = zeroCrossings(*sweep, 0, kRate / 10), late = zeroCrossings(*sweep, kRate * 9 / 10, kRate);
    // An exponential sweep: the mean pitch over [a, b] is 200 * (8^b - 8^a) / ((b - a) ln 8).
    EXPECT_NEAR(early, 2 * 222.0 * 0.1, 3) << "about 222 Hz over the first tenth";
    EXPECT_NEAR(late, 2 * 1445.0 * 0.1, 4) << "about 1445 Hz over the last tenth";
    // Noise is the same on every run, and low-passing takes the edge off it.
    auto a = synth(R"({"parts": [{"type": "noise", "duration": 0.2, "seed": 4}]})");
    auto b = synth(R"({"parts": [{"type": "noise", "duration": 0.2, "seed": 4}]})");
    auto soft = synth(R"({"parts": [{"type": "noise", "duration": 0.2, "seed": 4, "lowpass": 300}]})");
    EXPECT_EQ(a->samples, b->samples);
    EXPECT_LT(zeroCrossings(*soft, 0, soft->samples.size()), zeroCrossings(*a, 0, a->samples.size()) / 4);
}

TEST_F(AudioTest, BadRecipesNameTheClipAndField) {
    struct Case {
        const char* recipe;
        const char* message;
    };
    // Each message is only a fragment of the expected log line. The envelope case fails because
    // attack and release add up to 0.2 s in a part lasting 0.1 s.
    const Case cases[] = {
        {R"({"parts": [{"freq": 0}]})", "parts[0].freq: must be above 0 Hz"},
        {R"({"parts": [{"type": "sweep", "freq": 100}]})", "parts[0].freqEnd"},
        {R"({"parts": [{"type": "buzz"}]})", "parts[0].type: unknown value 'buzz'"},
        {R"({"parts": [{"duration": 0.1, "envelope": {"attack": 0.1, "release": 0.1}}]})", "is longer than the part"},
        {R"({"parts": [{"duration": -1}]})", "parts[0].duration"},
        {R"({"parts": [{"freq": 100, "volum": 1}]})", "parts[0].volum: unknown field"},
        {R"({"parts": []})", "at least one part"},
        {R"({"parts": [{"duration": 40}]})", "at most 30 s"},
        {R"({"peak": 2, "parts": [{}]})", "peak: must lie in 0..1"},
        {R"([1, 2])", "expected a record"},
    };
    for (const Case& c : cases) {
        // Cleared for each recipe so that a match can't come from an earlier case.
        logs.clear();
        EXPECT_EQ(synthesizeClip(Json::parse(c.recipe), "ding", kRate, "ding.json"), nullptr) << c.recipe;
        EXPECT_TRUE(contains(logs, c.message)) << c.recipe << "\n first: " << (logs.empty() ? "(none)" : logs.front());
        EXPECT_TRUE(contains(logs, "audio clip ding (ding.json)")) << c.recipe;
    }
}

TEST_F(AudioTest, EveryShippedSoundLoads) {
    int files = 0;
    // The comparison adds 0 or 1 per directory entry, giving the number of recipe files that
    // loadAll must match; one recipe failing to load breaks the equality.
    for (auto& e : std::filesystem::directory_iterator(kAssets)) files += e.path().extension() == ".json";
    EXPECT_EQ(audio.clips().loadAll(), files) << (logs.empty() ? "" : logs.front());
    for (const char* name : {"click", "success", "fail", "door", "car_engine", "footstep", "alarm", "music_menu", "music_mission",
                             "quiz_right", "quiz_wrong", "therapy_press"}) {
        const AudioClip* c = audio.clips().get(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_GT(c->length(), 0.02f) << name;
        EXPECT_GT(c->peak(), 0.2f) << name;
        EXPECT_LE(c->peak(), 1.0f) << name;
    }
    EXPECT_EQ(audio.clips().get("no_such_sound"), nullptr);
    EXPECT_EQ(audio.clips().get("no_such_sound"), nullptr);
    // The count covers the whole test, so it also shows that loading the shipped clips logged
    // nothing.
    EXPECT_EQ(logs.size(), 1u) << "a missing clip is reported once";
}

TEST_F(AudioTest, WavFilesAreConvertedToTheMixerFormat) {
    // 0.25 s of 16-bit stereo at 22050 Hz: the left channel at +half scale, the right at zero.
    auto dir = std::filesystem::temp_directory_path() / "pellworth-audio-test";
    std::filesystem::create_directories(dir);
    // Integer division gives 5512 frames, a hair under 0.25 s, well inside the tolerance used
    // below.
    const int rate = 22050, frames = rate / 4;
    std::ofstream out(dir / "beep.wav", std::ios::binary);
    // These write the integer's bytes in host order, which matches the WAV format on little-endian
    // machines.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // A minimal PCM header. Each frame takes 2 channels * 2 bytes = 4 bytes, so the data is 5512 *
    // 4 = 22048 bytes and the RIFF size, which leaves out its own first 8 bytes, is 36 + 22048 =
    // 22084.
    out.write("RIFF", 4), u32(36 + frames * 4), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(2), u32(rate), u32(rate * 4), u16(4), u16(16);
    out.write("data", 4), u32(frames * 4);
    // 16384 / 32768 = 0.5 on the left and 0 on the right, so the mono average is 0.25.
    for (int i = 0; i < frames; ++i) u16(16384), u16(0);
    // Flushes the samples to disk before the library opens the file.
    out.close();
    std::ofstream(dir / "broken.wav") << "not a wave file";

    AudioClipLibrary library(dir.string(), kRate);
    const AudioClip* beep = library.get("beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_NEAR(beep->length(), 0.25f, 0.002f);
    // Reads the middle sample, away from any edge effects of the rate conversion.
    EXPECT_NEAR(beep->samples[beep->samples.size() / 2], 0.25f, 0.02f) << "mono: the two channels averaged";
    EXPECT_EQ(library.get("broken"), nullptr);
    EXPECT_TRUE(contains(logs, "broken.wav"));
    std::filesystem::remove_all(dir);
}

TEST_F(AudioTest, ClipFilesThatNestTooDeepOrAreNoFilesAreReportedByName) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("pellworth-audio-test-" + std::to_string(::getpid()));
    // Creates the test directory and, inside it, a directory whose name looks like a recipe file.
    std::filesystem::create_directories(dir / "folder.json");
    // The parser must stop at its depth limit: the 257th bracket is the first one too deep, hence
    // column 257 in the expected message.
    std::ofstream(dir / "deep.json") << std::string(100000, '[');
    // Opening a FIFO for reading normally blocks until a writer appears, so the library has to
    // look at the file type first or this test would hang.
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "tape.wav").c_str(), 0600), 0);
    AudioClipLibrary library(dir.string(), kRate);
    for (const auto& [name, message] : std::vector<std::pair<const char*, const char*>>{
             {"deep", "deep.json): line 1, column 257: lists and records nested deeper than 256 levels"},
             {"folder", "folder.json): is a directory, not a file"},
             {"pipe", "pipe.json): is not a regular file (a device, FIFO or socket)"},
             {"tape", "tape.wav): is not a regular file (a device, FIFO or socket)"}}) {
        EXPECT_EQ(library.get(name), nullptr) << name;
        // Logs pile up over the loop, but each message includes its own file name, so one case
        // can't satisfy another.
        EXPECT_TRUE(contains(logs, message)) << message;
    }
    std::filesystem::remove_all(dir);
}

// [SECTION] the mixer --------------------------------------------------------------------------

TEST_F(AudioTest, CommandRingKeepsOrderRefusesWhenFullAndCrossesThreads) {
    // All four slots are usable. The refused 99 leaves no trace, and the push after one pop shows
    // a freed slot being reused with the order intact.
    CommandQueue<int, 4> small;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(small.push(i));
    EXPECT_FALSE(small.push(99));
    EXPECT_EQ(small.pop(), 0);
    EXPECT_TRUE(small.push(4));
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(small.pop(), i);
    EXPECT_EQ(small.pop(), std::nullopt);

    CommandQueue<int, 64> ring;
    constexpr int kCount = 200000;
    // One thread pops while the test thread pushes. Checking against a running counter catches
    // lost, repeated and reordered values alike.
    std::thread consumer([&] {
        int expected = 0;
        while (expected < kCount)
            if (auto v = ring.pop()) {
                ASSERT_EQ(*v, expected);
                ++expected;
            }
    });
    // Advances only when the push succeeds, so a value refused by a full ring is tried again.
    // 200000 values through 64 slots wrap the ring thousands of times.
    for (int i = 0; i < kCount;)
        if (ring.push(i)) ++i;
    // The consumer holds references to locals of this test, so it must finish before they go out
    // of scope.
    consumer.join();
}

TEST_F(AudioTest, MixerAppliesGainPanMasterPauseAndEnds) {
    // 441 Hz at 44100 Hz is exactly 100 samples per cycle, so every 441-frame block contains a
    // full crest. With no attack or release the level is constant, and the clip lasts 4410 frames.
    // The mixer gets a raw pointer, so `clip` must stay alive while a voice uses it.
    auto clip = synth(R"({"parts": [{"freq": 441, "duration": 0.1, "envelope": {"attack": 0, "release": 0}}]})");
    Mixer mixer;
    // Interleaved left and right samples, enough for 4410 frames, the largest block rendered
    // below.
    std::vector<float> out(2 * 4410);
    // Renders the next block and returns the loudest absolute sample per channel. Each call moves
    // playback on, so the order of the calls matters.
    auto peaks = [&](int frames) {
        mixer.render(out.data(), frames);
        float l = 0, r = 0;
        for (int i = 0; i < frames; ++i) l = std::max(l, std::fabs(out[2 * i])), r = std::max(r, std::fabs(out[2 * i + 1]));
        return std::pair{l, r};
    };
    ASSERT_TRUE(mixer.send({MixCommand::Kind::Play, 1, clip.get(), 0.5f, -1, false}));
    auto [l, r] = peaks(441);
    EXPECT_NEAR(l, 0.5f, 0.01f);
    EXPECT_EQ(r, 0) << "panned hard left";

    // Master and voice gain multiply: 0.5 * 0.5 = 0.25.
    ASSERT_TRUE(mixer.send({MixCommand::Kind::SetMaster, 0, nullptr, 0.5f, 0, false}));
    EXPECT_NEAR(peaks(441).first, 0.25f, 0.01f);
    // The gain field doubles as the flag here: 1 pauses, 0 resumes.
    ASSERT_TRUE(mixer.send({MixCommand::Kind::SetPaused, 0, nullptr, 1, 0, false}));
    EXPECT_EQ(peaks(441).first, 0);
    ASSERT_TRUE(mixer.send({MixCommand::Kind::SetPaused, 0, nullptr, 0, 0, false}));
    EXPECT_EQ(mixer.activeVoices(), 1);
    // 882 frames were heard before the pause, so at most 3528 remain and a 4410-frame block runs
    // past them.
    peaks(4410); // past the clip's end
    EXPECT_EQ(mixer.activeVoices(), 0);

    ASSERT_TRUE(mixer.send({MixCommand::Kind::Play, 2, clip.get(), 1, 0, true}));
    // Each block is as long as the clip, so a voice that didn't loop would be over after these
    // two.
    peaks(4410);
    peaks(4410);
    EXPECT_EQ(mixer.activeVoices(), 1) << "a loop goes on";
    // Stop finds its voice by the id given to Play, here 2.
    ASSERT_TRUE(mixer.send({MixCommand::Kind::Stop, 2, nullptr, 0, 0, false}));
    EXPECT_EQ(peaks(100).first, 0);
}

// [SECTION] sources and the silent mixer -------------------------------------------------------

TEST_F(AudioTest, SourcesPlayReportAndFinishOnUnscaledTime) {
    GameObject& menu = world.createObject("GameManager");
    auto* source = menu.addComponent<AudioSource>(); // no clip: nothing to play on awake
    EXPECT_TRUE(sounds.empty());
    source->clip = "click";
    source->play();
    // No frame has run yet, so the event is sent from within play() itself.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["clip"], "click");
    EXPECT_EQ(sounds[0]["object"], "GameManager");
    EXPECT_TRUE(source->isPlaying());

    source->playOneShot("success", 0.7f);
    EXPECT_EQ(sounds.back()["clip"], "success");
    EXPECT_FLOAT_EQ(sounds.back()["volume"].get<float>(), 0.7f);
    EXPECT_TRUE(audio.isPlaying("success"));

    world.setTimeScale(0); // popups stop time; sounds go on
    // Long enough to end the click but not `success`. The source then reports that it isn't
    // playing although its one-shot is still heard: isPlaying() follows the voice started by
    // play(), not one-shots.
    seconds(0.2f);
    EXPECT_FALSE(source->isPlaying()) << "the click is over";
    EXPECT_TRUE(audio.isPlaying("success"));
    seconds(float(audio.clips().get("success")->length()));
    EXPECT_TRUE(audio.playing().empty());
}

TEST_F(AudioTest, LoopsPauseVolumesAndSwitchingOff) {
    GameObject& car = world.createObject("Car");
    auto* engine = car.addComponent<AudioSource>();
    engine->clip = "car_engine";
    engine->loop = true;
    engine->play();
    seconds(5);
    EXPECT_TRUE(engine->isPlaying()) << "a loop outlasts its 2 s clip";

    // Another object turns the source down; the voice follows at the frame's end.
    engine->volume = 0.2f;
    frames(1);
    ASSERT_EQ(audio.playing().size(), 1u);
    EXPECT_FLOAT_EQ(audio.playing()[0].gain, 0.2f);

    GameObject& ui = world.createObject("UI");
    auto* click = ui.addComponent<AudioSource>();
    click->playOneShot("click", 1);
    audio.setPaused(true);
    // Voices are listed in starting order, so index 0 is the engine and index 1 the click.
    float left = audio.playing()[1].remaining;
    // Far longer than the click, which would have ended and left the list if its time were
    // running.
    seconds(1);
    EXPECT_FLOAT_EQ(audio.playing()[1].remaining, left) << "paused sounds wait";
    audio.setPaused(false);
    seconds(0.2f);
    EXPECT_EQ(audio.playing().size(), 1u);

    // Switching the object off ends its voice at once; no frame is needed before the checks.
    car.setActive(false);
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_TRUE(audio.playing().empty());
    // Emptied so that the count below covers only the sound started by switching the car back on.
    sounds.clear();
    engine->playOnAwake = true;
    car.setActive(true); // plays on being switched on
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["clip"], "car_engine");
    world.destroy(car);
    // The silence is checked after a frame has run; `car` and `engine` must not be used once the
    // object is destroyed.
    frames(1);
    EXPECT_TRUE(audio.playing().empty());
}

TEST_F(AudioTest, SpatialSourcesFadeAndPanAroundTheListener) {
    world.createObject("Camera").addComponent<AudioListener>();
    GameObject& dog = world.createObject("Dog");
    dog.transform().setPosition({10, 0, 0});
    auto* bark = dog.addComponent<AudioSource>();
    bark->spatialBlend = 1;
    // Gain falls linearly from minDistance to maxDistance: at 10 units it is (20 - 10) / (20 - 0)
    // = 0.5. Positive x is to the listener's right, so pan is 1.
    bark->minDistance = 0;
    bark->maxDistance = 20;
    bark->clip = "alarm";
    bark->play();
    frames(1);
    EXPECT_NEAR(audio.playing()[0].gain, 0.5f, 0.01f);
    EXPECT_NEAR(audio.playing()[0].pan, 1.0f, 0.01f) << "to the right";
    // 30 units is beyond maxDistance, so the gain is exactly 0, yet the voice stays in the list
    // and could become audible again.
    dog.transform().setPosition({0, 0, 30});
    frames(1);
    EXPECT_EQ(audio.playing()[0].gain, 0);
}

TEST_F(AudioTest, UnknownClipsAreReportedAndPlayNothing) {
    GameObject& o = world.createObject("LevelManager");
    auto* s = o.addComponent<AudioSource>();
    // Neither way of playing by name may send a `sound` event or leave a voice behind when the
    // clip doesn't exist.
    s->playOneShot("SuccesAudio", 1);
    s->playClip("SuccesAudio");
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(audio.playing().empty());
    EXPECT_TRUE(contains(logs, "no clip 'SuccesAudio'"));
}

TEST_F(AudioTest, DeviceOpensOnSdlsDummyDriver) {
    // Must be set before the audio system below opens its device, since SDL reads the variable
    // when it picks a driver. The dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A separate world, because the fixture's own is already tied to the silent audio system.
    World w;
    AudioSystem device(w, {kAssets, true});
    if (!device.deviceOpen()) GTEST_SKIP() << "no SDL audio driver here";
    GameObject& o = w.createObject("Speaker");
    auto* s = o.addComponent<AudioSource>();
    s->playOneShot("click", 1);
    device.setMasterVolume(0.3f);
    device.setPaused(true);
    device.setPaused(false);
    // Steps the local world directly; the fixture's frames() would advance the other one.
    for (int i = 0; i < 30; ++i) w.frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(device.masterVolume(), 0.3f);
}
