#pragma once
// The vehicle selection screen (build index 1): a carousel of four vehicles on a turntable, the
// camera gliding to the shown vehicle's viewpoint, prices, lock state, purchase with "TotalScore",
// auto-unlock by "Level", the rewarded-video unlock, and the play button that starts the mission.
//
// The class-level `count` is the carousel position the player chose (0..3); other scenes read it
// as the index of the player's vehicle.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

#include <memory>
#include <string>
#include <vector>

namespace pw {

class AudioSource;

class GameObject;
class Store;
class Text;
class Image;

class gameplay : public Component {
public:
    // [SECTION] carousel rules ------------------------------------------------------------------

    /// Whether the vehicle at a carousel position can be played.
    enum class VehicleState { Unlocked, Locked };
    /// What the buy button does at a position.
    enum class BuyOutcome { Play, Buyable, NotEnoughScore };

    /// Price and unlock rule of one carousel position.
    struct VehicleRule {
        int price;             ///< score points; 0 for the free vehicle
        const char* priceText; ///< as the price tag shows it
        float statFill;        ///< stat bar fill 0..1; negative: the bar is left as it is
        int autoUnlockAbove;   ///< playable once "Level" is greater than this; -1: never
        const char* lockText;  ///< text of the level-lock panel; empty: none
        const char* ownedKey;  ///< store key of the owned flag; empty: always playable
    };
    static constexpr int kPositions = 4;
    /// The rule of position 0..3 (clamped into range).
    [[nodiscard]] static const VehicleRule& rule(int position);
    /// Playable when at position 0, owned, or auto-unlocked by the stored mission index.
    [[nodiscard]] static VehicleState vehicleState(int position, int levelId, bool owned);
    /// The buy button: position 0 plays; elsewhere the purchase screen or the not-enough-score one.
    [[nodiscard]] static BuyOutcome buyOutcome(int position, int scorecount);

    // [SECTION] fields, in the screen's order ----------------------------------------------------

    Ref<GameObject> light;                 ///< directional light turned with the camera
    static inline int count = 0;           ///< class-level carousel position 0..3 (the player's choice)
    std::vector<Ref<GameObject>> bikes;    ///< the four vehicle models; only the shown one is active
    Ref<GameObject> LockedBike;            ///< lock icon over a vehicle that cannot be played
    Ref<GameObject> cam;                   ///< the camera object
    Ref<GameObject> pos1, pos2, pos3, pos4; ///< camera viewpoints of positions 0..3
    Ref<GameObject> prices;                ///< price tag panel
    Ref<Text> score;                       ///< total score label
    Ref<Text> carprice;                    ///< price label
    Ref<GameObject> buycar;                ///< purchase confirmation screen
    Ref<GameObject> maincanvas;            ///< the main controls
    Ref<GameObject> popup;                 ///< message popup
    Ref<GameObject> notEnoughscr;          ///< not-enough-score screen
    Ref<GameObject> buy, play;             ///< exactly one of them is shown after each move
    Ref<Image> HealthBar;                  ///< stat bar of the shown vehicle (fill amount)
    Ref<GameObject> UnlockPanel;           ///< explains a level lock
    Ref<Text> Unlocktext;                  ///< text of UnlockPanel
    Ref<GameObject> next, back;            ///< carousel arrows
    int purchasedcar1 = 0, purchasedcar2 = 0, purchasedcar3 = 0; ///< owned flags of positions 1..3
    std::string sound_touch;               ///< click sound clip
    Ref<AudioSource> audio;                ///< own audio source, found on scene start
    std::string defaultClip;               ///< the audio source's clip at scene start
    float speed = 2;                       ///< camera glide speed, units per second
    float startTime = 0;                   ///< game time at scene start, seconds
    float journeyLength = 0;               ///< distance from the camera to pos2 at scene start, units
    int scorecount = 0;                    ///< "TotalScore" as last read
    int levelId = 0;                       ///< "Level" read at scene start
    std::string levelKey = "Level";        ///< name of the stored mission index key
    int p = 0;                             ///< carousel position 0..3 (instance copy of count)
    int q = 0;                             ///< the position just left

    // [SECTION] hooks and operations -------------------------------------------------------------

    void start() override;
    void update() override;

    void nextteam();
    void backteam();
    void bikeselect();
    void BUYCAR();
    void DNTBUYCAR();
    void OK();
    void popupok();
    void buyflycar();
    void watchVideo();
    void ifVideoWatched();
    void ifVideoNotWatched();
    void playlevel();
    void MainMenu();
    void Play_ButtonClickSound();
    Sequence waitSeconds();

    /// The camera glide fraction 0..1 at game time `now`; 1 when the journey has no length.
    [[nodiscard]] static float glideFraction(double now, float startTime, float speed, float journeyLength);

private:
    [[nodiscard]] Store* store() const;
    [[nodiscard]] int& ownedFlag(int position);
    void grant(int position, int value);
    void showPosition(int position, int left);
    /// Price tag, stat bar, lock icon, level-lock panel and buy or play for the vehicle at `position`.
    void showVehicle(int position);
    void glide();

    std::shared_ptr<AsyncOperation> menuLoad_; ///< the pending load of the main menu, if any
    bool videoPending_ = false;                ///< a rewarded video for the unlock is showing
    bool videoSubscribed_ = false;             ///< listening to the ad service's closed cards
};

} // namespace pw
