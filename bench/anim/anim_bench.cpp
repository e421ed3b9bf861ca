// Animation and audio costs per frame: posing many primitive characters, and one audio callback
// buffer mixed from many voices.

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/CharacterRig.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace pw;

namespace {

const std::string kAssets = std::string(PELLWORTH_SOURCE_DIR) + "/assets/anim";

/// One Phase::Animation step (advance, IK pass, rig posing) for N walking characters.
void AnimationStep(benchmark::State& state) {
    Log::setEchoToStderr(false);
    World world;
    AnimationSystem animation(world, {kAssets});
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& o = world.createObject("Character");
        for (const char* part : {"Torso", "Head", "ArmL", "ArmR", "LegL", "LegR"}) world.createObject(part, &o.transform());
        auto* a = o.addComponent<Animator>();
        a->setController("Character");
        a->setBool("walk", i % 2 == 0);
        o.addComponent<CharacterRig>();
    }
    world.frame(1.0f / 60.0f);
    for (auto _ : state) animation.step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AnimationStep)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

/// One 512-frame stereo callback buffer with N looping voices.
void MixerCallback(benchmark::State& state) {
    SoundRecipe recipe;
    recipe.parts.push_back(SoundPart{});
    recipe.parts[0].duration = 1.0f;
    auto clip = renderRecipe(recipe, "tone", 44100);
    Mixer mixer;
    for (int i = 0; i < state.range(0); ++i)
        (void)mixer.send({MixCommand::Kind::Play, std::uint32_t(i + 1), clip.get(), 0.1f, 0, true});
    std::vector<float> out(1024);
    for (auto _ : state) {
        mixer.render(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(MixerCallback)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
