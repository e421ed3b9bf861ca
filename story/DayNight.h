#pragma once
// DayNight: switches the town between its day and night set-ups (lights, sky) and the camera that
// goes with each. On the first frame the day camera is taken from the candidate cameras: the last
// of them that is active then. The player controller's sleep calls startNight and startDay.

#include "util/DayNightCycle.h"
#include "platform/core/GameObject.h"

#include <optional>
#include <vector>

namespace pw {

class DayNight : public DayNightCycle {
public:
    Ref<GameObject> Day;                 ///< the day set-up (sun, sky)
    Ref<GameObject> Night;               ///< the night set-up (moon, lamps, lit windows)
    std::vector<Ref<GameObject>> Cams{3}; ///< candidate day cameras, looked at in order on the first frame
    Ref<GameObject> MainCam;             ///< the day camera
    Ref<GameObject> NightCam;            ///< the night camera

    /// How many entries of `Cams` the first frame looks at.
    static constexpr std::size_t kCandidates = 3;

    /// The day camera among candidates by their active flags: the last active one of the first
    /// three; none when none of them is active.
    [[nodiscard]] static std::optional<std::size_t> dayCamera(const std::vector<bool>& active);

    void startDay() override;
    void startNight() override;

    /// Whether the first frame's choice of the day camera is still to come.
    [[nodiscard]] bool choosing() const { return startFlow; }

    void update() override;

private:
    void chooseDayCamera();
    void show(bool day);

    bool startFlow = true;
};

} // namespace pw
