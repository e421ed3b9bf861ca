/*
 * Turns named poses into local transforms for the six body parts of a simple figure. pose() binds
 * the parts on first use, asks animatedPose() for one RigPose built from the animator or clip
 * states, bends the arms toward hand goals through reachFor(), and writes the children.
 * samplePose() and blendPose() are pure functions that work on offsets from rest, so results do
 * not build up from frame to frame. The shared state is parts_, filled by rebind(), which must
 * hold the rest pose before anything is written to the children.
 */
#include "platform/anim/CharacterRig.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

namespace pw {

PW_REGISTER_COMPONENT(CharacterRig) {
    type.field("animator", &CharacterRig::animator)
        .field("clipAnimation", &CharacterRig::clipAnimation)
        .field("torso", &CharacterRig::torso)
        .field("head", &CharacterRig::head)
        .field("armL", &CharacterRig::armL)
        .field("armR", &CharacterRig::armR)
        .field("legL", &CharacterRig::legL)
        .field("legR", &CharacterRig::legR)
        .field("armLength", &CharacterRig::armLength)
        .field("legLength", &CharacterRig::legLength)
        .op("rebind", &CharacterRig::rebind);
}

namespace {

constexpr float kTau = 6.28318530718f;

// The array order in this code follows the RigPart enumerators, so reordering the enum means
// reordering the name lists in rebind() and animatedPose() too.
int idx(RigPart p) { return int(p); }

/// A hanging limb swung forward (+Z) by `degrees`.
Quat swing(float degrees) { return glm::angleAxis(glm::radians(-degrees), kRight); }
/// A hanging limb raised sideways by `degrees`: side -1 for the left (-X), +1 for the right.
Quat raise(float side, float degrees) { return glm::angleAxis(glm::radians(side * degrees), Vec3(0, 0, 1)); }
/// The body tipped forward (+Z) by `degrees` about the hips.
Quat lean(float degrees) { return glm::angleAxis(glm::radians(degrees), kRight); }

// Eases between 0 and 1 with zero slope at both ends, so a movement starts and stops gently. For
// example, 0.25 gives about 0.16 and 0.5 gives 0.5.
float smooth(float u) {
    u = std::clamp(u, 0.f, 1.f);
    return u * u * (3 - 2 * u);
}

/// Shortest rotation taking unit vector a onto unit vector b.
Quat fromTo(Vec3 a, Vec3 b) {
    float d = glm::dot(a, b);
    if (d > 0.99999f) return Quat(1, 0, 0, 0);
    // Opposite vectors have no unique turning axis, and the general formula below would normalise
    // a zero quaternion. Any axis perpendicular to a will do; kUp steps in when a lies along
    // kRight and the first cross product vanishes.
    if (d < -0.99999f) {
        Vec3 axis = glm::cross(a, kRight);
        if (glm::length(axis) < 1e-4f) axis = glm::cross(a, kUp);
        return glm::angleAxis(glm::radians(180.f), glm::normalize(axis));
    }
    Vec3 c = glm::cross(a, b);
    // The sum (1 + dot, cross) points along the half-angle quaternion, so normalising it avoids
    // any trigonometry. At 90 degrees it is (1, axis) divided by the square root of 2.
    return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

// The legs swing in opposition: at a quarter cycle the left is `stride` degrees forward and the
// right is as far back, and at phase 0 they pass each other.
void walkLegs(RigPose& p, float phase, float stride) {
    float s = std::sin(phase);
    p.limb[idx(RigPart::LegL)] = swing(stride * s);
    p.limb[idx(RigPart::LegR)] = swing(-stride * s);
}

} // namespace

// Starts from the identity pose, so whatever a branch does not set stays at rest. An unknown name
// gets the idle pose.
RigPose samplePose(std::string_view pose, float nt, float legLength) {
    RigPose p;
    // Keeps only the fraction of the pass: 2.25 becomes a quarter turn, and floor makes negative
    // times wrap correctly as well.
    const float phase = kTau * (nt - std::floor(nt)); // looping poses: one cycle per pass
    const float u = std::clamp(nt, 0.f, 1.f);         // one-off poses
    const float s = std::sin(phase);
    if (pose == "walk") {
        walkLegs(p, phase, 28);
        // Each arm moves against the leg on its own side: with the left leg 28 degrees forward,
        // the left arm is 22 back.
        p.limb[idx(RigPart::ArmL)] = swing(-22 * s);
        p.limb[idx(RigPart::ArmR)] = swing(22 * s);
        // Twice the leg frequency gives one bob per step, highest as the legs pass and lowest at
        // full stride.
        p.bodyOffset.y = 0.025f * std::cos(2 * phase);
    } else if (pose == "run") {
        walkLegs(p, phase, 48);
        p.limb[idx(RigPart::ArmL)] = swing(20 - 45 * s);
        p.limb[idx(RigPart::ArmR)] = swing(20 + 45 * s);
        p.bodyOffset.y = 0.05f * std::cos(2 * phase);
        p.body = lean(10);
    } else if (pose == "carry") {
        walkLegs(p, phase, 6);
        // The raise is applied first, then the forward swing. The side signs are swapped compared
        // with idle, which tilts the arms inward, toward each other.
        p.limb[idx(RigPart::ArmL)] = swing(75) * raise(1, 8);
        p.limb[idx(RigPart::ArmR)] = swing(75) * raise(-1, 8);
    } else if (pose == "push") {
        walkLegs(p, phase, 20);
        p.limb[idx(RigPart::ArmL)] = swing(85);
        p.limb[idx(RigPart::ArmR)] = swing(85);
        p.body = lean(14);
    } else if (pose == "sit") {
        p.limb[idx(RigPart::LegL)] = swing(90);
        p.limb[idx(RigPart::LegR)] = swing(90);
        p.limb[idx(RigPart::ArmL)] = swing(25);
        p.limb[idx(RigPart::ArmR)] = swing(25);
        p.bodyOffset.y = -0.45f * legLength;
    } else if (pose == "lie") {
        p.body = lean(-90); // on the back, head away from the facing direction
        // Puts the hips 0.15 above foot level: with legs of 0.8 the body drops by 0.65.
        p.bodyOffset.y = -(legLength - 0.15f);
    } else if (pose == "wave") {
        p.limb[idx(RigPart::ArmR)] = raise(1, 150 + 20 * std::sin(2 * phase));
        p.limb[idx(RigPart::ArmL)] = swing(3 * s);
    } else if (pose == "fall") {
        // The factor 1.4 ends the fall at about 71% of the pass, and the rest is spent lying
        // still. At f = 1 the body matches "lie", so going on to that pose does not shift it.
        float f = smooth(u * 1.4f);
        p.body = lean(-90 * f);
        p.bodyOffset.y = -(legLength - 0.15f) * f;
        p.limb[idx(RigPart::ArmL)] = raise(-1, 70 * f);
        p.limb[idx(RigPart::ArmR)] = raise(1, 70 * f);
    } else if (pose == "attack") {
        // Wind up behind, strike forward, come back.
        float a = u < 0.3f ? -60 * smooth(u / 0.3f) : u < 0.55f ? -60 + 160 * smooth((u - 0.3f) / 0.25f) : 100 * (1 - smooth((u - 0.55f) / 0.45f));
        // The swing runs from 0 to -60 (behind) at u = 0.3, to 100 (forward) at 0.55, and back to
        // 0 at 1.
        p.limb[idx(RigPart::ArmR)] = swing(a);
        // Twists the trunk with the blow: 9 degrees at the wind-up, taking the right shoulder
        // back, and -15 at the strike, bringing it forward.
        p.body = glm::angleAxis(glm::radians(-0.15f * a), kUp);
        p.limb[idx(RigPart::LegL)] = swing(12);
        p.limb[idx(RigPart::LegR)] = swing(-8);
    } else { // idle: breathing
        p.bodyOffset.y = 0.008f * std::sin(phase);
        p.limb[idx(RigPart::ArmL)] = swing(2 * s) * raise(-1, 3);
        p.limb[idx(RigPart::ArmR)] = swing(2 * s) * raise(1, 3);
    }
    return p;
}

// Values of t outside 0..1 return one of the inputs unchanged, so the blend does not extrapolate.
RigPose blendPose(const RigPose& a, const RigPose& b, float t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    RigPose out;
    for (int i = 0; i < kRigPartCount; ++i) out.limb[std::size_t(i)] = glm::slerp(a.limb[std::size_t(i)], b.limb[std::size_t(i)], t);
    out.bodyOffset = glm::mix(a.bodyOffset, b.bodyOffset, t);
    out.body = glm::slerp(a.body, b.body, t);
    return out;
}

// [SECTION] the component ------------------------------------------------------------------------

void CharacterRig::onEnable() {
    if (auto* system = world().services().get<AnimationSystem>()) system->add(*this);
}

void CharacterRig::onDisable() {
    if (auto* system = world().services().get<AnimationSystem>()) system->remove(*this);
}

void CharacterRig::rebind() {
    // Set even when children are missing, so the search is not repeated on each pose(). Children
    // added later need an explicit rebind().
    bound_ = true;
    const std::string* names[kRigPartCount] = {&torso, &head, &armL, &armR, &legL, &legR};
    for (int i = 0; i < kRigPartCount; ++i) {
        Part& part = parts_[std::size_t(i)];
        Transform* t = transform().find(*names[i]);
        part.object = t ? &t->gameObject() : nullptr;
        if (!t) continue;
        // These local values are used as rig-space positions later, so the parts must be direct
        // children of the rig.
        part.restPosition = t->localPosition();
        part.restRotation = t->localRotation();
        RigPart rp = RigPart(i);
        float half = rp == RigPart::ArmL || rp == RigPart::ArmR ? armLength / 2 : rp == RigPart::LegL || rp == RigPart::LegR ? legLength / 2 : 0;
        // Steps up half the limb's length along its own rest axis: an arm of 0.6 turns about a
        // point 0.3 above its centre. Torso and head have half = 0 and turn about their centre.
        part.pivot = part.restPosition + part.restRotation * Vec3(0, half, 0);
    }
}

// A controller takes precedence over clips. Its layers are applied from index 0 up, each over the
// result so far.
RigPose CharacterRig::animatedPose() {
    Animator* anim = animator.get();
    if (!anim) anim = getComponent<Animator>();
    if (anim && anim->controllerData()) {
        const auto& data = *anim->controllerData();
        const auto& layers = anim->playback();
        RigPose result;
        for (std::size_t li = 0; li < layers.size(); ++li) {
            const auto& lp = layers[li];
            if (lp.current < 0 || (li > 0 && lp.weight <= 0)) continue;
            const AnimatorLayerDef& layer = data.layers[li];
            auto poseOf = [&](int state, float time) {
                const AnimatorStateDef& s = layer.states[std::size_t(state)];
                // A state that does not loop holds at the end of its pass.
                float nt = s.loop ? time : std::min(time, 1.f);
                return samplePose(s.pose.empty() ? guessPose(s.name) : s.pose, nt, legLength);
            };
            RigPose layerPose = poseOf(lp.current, lp.currentTime);
            if (lp.next >= 0 && lp.blendDuration > 0)
                layerPose = blendPose(layerPose, poseOf(lp.next, lp.nextTime), std::clamp(lp.blendElapsed / lp.blendDuration, 0.f, 1.f));
            if (li == 0) {
                // The base layer is taken whole, whatever its weight.
                result = layerPose;
                continue;
            }
            if (layer.mask.empty()) {
                result = blendPose(result, layerPose, lp.weight);
                continue;
            }
            // A mask lists child names. Only matching limbs are blended, so a masked layer leaves
            // the base layer's body turn and offset alone.
            const std::string* names[kRigPartCount] = {&torso, &head, &armL, &armR, &legL, &legR};
            for (int i = 0; i < kRigPartCount; ++i)
                if (std::find(layer.mask.begin(), layer.mask.end(), *names[i]) != layer.mask.end())
                    result.limb[std::size_t(i)] = glm::slerp(result.limb[std::size_t(i)], layerPose.limb[std::size_t(i)], lp.weight);
        }
        return result;
    }
    ClipAnimation* clips = clipAnimation.get();
    if (!clips) clips = getComponent<ClipAnimation>();
    RigPose result = samplePose("idle", float(world().time().time), legLength);
    if (clips && clips->enabled()) {
        float total = 0;
        for (auto& active : clips->activeClips()) {
            const ClipState& s = *active.state;
            if (active.weight <= 0 || !s.clip) continue;
            bool loops = s.wrap == WrapMode::Loop || s.wrap == WrapMode::PingPong;
            float nt = loops ? s.normalizedTime() : std::min(s.normalizedTime(), 1.f);
            RigPose p = samplePose(s.clip->pose.empty() ? guessPose(s.clip->name) : s.clip->pose, nt, legLength);
            total += active.weight;
            // A running weighted average: the first clip replaces idle, and each later one blends
            // in by its share of the total so far. Weights 0.5, 0.25, 0.25 blend at 1/3 and then
            // 1/4, which leaves the first clip with 0.5.
            result = total <= active.weight ? p : blendPose(result, p, active.weight / total);
        }
    }
    return result;
}

// Aims the arm at the goal by rotation only. The arm keeps its length, so a goal nearer or farther
// than the hand is pointed at, not touched.
void CharacterRig::reachFor(RigPose& pose, RigPart arm, const AnimatorIKGoalState& goal, Vec3 hips) {
    const Part& part = parts_[std::size_t(arm)];
    if (!part.object || goal.positionWeight <= 0) return;
    Vec3 target = transform().inverseTransformPoint(goal.position);
    Vec3 shoulder = hips + pose.bodyOffset + pose.body * (part.pivot - hips);
    Vec3 toGoal = target - shoulder;
    if (glm::length(toGoal) < 1e-4f) return;
    Vec3 hang = part.restPosition - part.pivot;
    if (glm::length(hang) < 1e-4f) hang = Vec3(0, -1, 0);
    // pose() applies the body turn on top of the limb turn, so the goal direction is first taken
    // out of the body's rotation.
    Quat reach = fromTo(glm::normalize(hang), glm::inverse(pose.body) * glm::normalize(toGoal));
    Quat& limb = pose.limb[std::size_t(arm)];
    limb = glm::slerp(limb, reach, goal.positionWeight);
}

void CharacterRig::pose() {
    if (!bound_) rebind();
    RigPose p = animatedPose();
    // Kept before the IK reach, as lastPose() promises.
    last_ = p;

    // The hips: between the legs' tops, or the torso's centre.
    const Part& ll = parts_[idx(RigPart::LegL)];
    const Part& lr = parts_[idx(RigPart::LegR)];
    // A rig lacking either leg falls back on the torso's rest position, then on the rig's origin.
    Vec3 hips = ll.object && lr.object ? (ll.pivot + lr.pivot) * 0.5f
                : parts_[idx(RigPart::Torso)].object ? parts_[idx(RigPart::Torso)].restPosition
                                                     : Vec3(0);

    Animator* anim = animator.get();
    if (!anim) anim = getComponent<Animator>();
    if (anim && anim->isActiveAndEnabled()) {
        reachFor(p, RigPart::ArmL, anim->ikGoal(AvatarIKGoal::LeftHand), hips);
        reachFor(p, RigPart::ArmR, anim->ikGoal(AvatarIKGoal::RightHand), hips);
    }

    for (int i = 0; i < kRigPartCount; ++i) {
        const Part& part = parts_[std::size_t(i)];
        GameObject* o = part.object.get();
        if (!o) continue;
        const Quat& limb = p.limb[std::size_t(i)];
        // Worked out from the rest pose, not the current one, so errors cannot accumulate. A leg
        // centre 0.4 below its pivot, swung by 90 degrees, lands 0.4 in front of it.
        Vec3 local = part.pivot + limb * (part.restPosition - part.pivot);
        o->transform().setLocalPosition(hips + p.bodyOffset + p.body * (local - hips));
        // Read right to left: rest rotation, then the limb's turn, then the body's.
        o->transform().setLocalRotation(p.body * limb * part.restRotation);
    }
}

} // namespace pw
