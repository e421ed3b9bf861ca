#pragma once
// The health displays: the status panel drawn in the immediate GUI pass (frame, health, mana and
// experience bars, the level and the numbers), the player's health and stamina fills with the
// potion pick-up and the heal that eating uses, and the bar of the enemy the player last hit,
// shown for a while after each hit. All read status components.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/kit/EnemyHitWatcher.h"

#include <string>

namespace pw {

class Image;
class StatusC;

namespace health {
/// `value` of `maximum` as a fraction from 0 to 1; 0 when the maximum is 0 or less.
[[nodiscard]] double fraction(double value, double maximum);
/// A panel bar's width in pixels: `pixelsPerPercent` per per cent of the maximum, never past
/// the full bar (100 per cent) nor below 0, and 0 for a maximum of 0 or less.
[[nodiscard]] float barWidth(int value, int maximum, float pixelsPerPercent);
/// The health image's fill: the health's fraction of the maximum, shown empty below 0.08.
[[nodiscard]] float healthFill(int health, int maxHealth);
/// Health after healing `amount`: never above the maximum (a health above it comes down to it).
[[nodiscard]] int healed(int health, int amount, int maxHealth);
inline constexpr float kEmptyBelow = 0.08f;
} // namespace health

/// Font size and colour of a panel text.
struct GuiTextStyle {
    float fontSize = 20;
    Color color{1, 1, 1, 1};
    static void describe(Fields<GuiTextStyle>& f);
};

/// The status panel, drawn while a player is found. Positions and sizes are pixels of the
/// 1280 x 720 screen from the top left of the safe area, so a banner never covers the panel.
class HealthBarC : public Component {
public:
    std::string maxHpBar; ///< sprite of the frame; empty: a plain colour
    std::string hpBar;
    std::string mpBar;
    std::string expBar;
    std::string staminaBar; ///< not drawn
    Color frameColor{0, 0, 0, 0.55f};
    Color hpColor{0.85f, 0.2f, 0.2f, 1};
    Color mpColor{0.2f, 0.45f, 0.9f, 1};
    Color expColor{0.95f, 0.8f, 0.2f, 1};
    Vec2 maxHpBarPosition{20, 20};
    Vec2 hpBarPosition{152, 48};
    Vec2 mpBarPosition{152, 71};
    Vec2 expBarPosition{152, 94};
    Vec2 levelPosition{24, 86};
    int maxHpBarWidth = 310;
    int maxHpBarHeigh = 115;
    int barHeight = 19;
    int expBarHeight = 8;
    GuiTextStyle textStyle;
    GuiTextStyle hpTextStyle;
    float barMultiply = 1.6f; ///< pixels per per cent of a full bar
    Ref<GameObject> player;   ///< whose numbers; the object tagged "Player" when unset
    float hptext = 100;       ///< width of the two texts: a full bar

    void awake() override;
    void onGUI() override;
};

/// On the player: the health and stamina images' fills, the potion pick-up and the heal.
class NewHealthBarC : public Component {
public:
    Ref<Image> health;    ///< its fill shows the health
    Ref<Image> power;     ///< not driven
    Ref<Image> stamina;   ///< its fill shows the player controller's stamina
    float maxHp = 0;      ///< the status's maximum health on scene start
    double healthChange = 0; ///< the last health fraction shown
    Ref<GameObject> player;  ///< whose numbers; this object when unset
    float barMultiply = 1.6f;
    float hptext = 100;
    int potionHeal = 40;     ///< what a potion without an item row heals

    /// Heals the player's status by `amount`, never above its maximum.
    void increaseHealth(int amount);
    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter(Component& other) override;

private:
    [[nodiscard]] StatusC* status() const;
    [[nodiscard]] float staminaFill() const;
};

/// A potion lying about: its item row (a usable item of the item table) says what it restores.
/// Touched by a player with the health display, it is drunk once and goes.
class PotionC : public Component {
public:
    Ref<GameObject> itemData; ///< the item table; the first in the scene when unset
    int usableItem = -1;      ///< the usable row; -1: the display's own potion heal
    bool drunk = false;

    /// Health and mana the potion restores (its row's, else `defaultHeal` health).
    [[nodiscard]] std::pair<int, int> restores(int defaultHeal) const;
};

/// On the player: the health bar of the enemy its projectile last hit, for `duration` seconds
/// after each hit.
class ShowEnemyHealthC : public Component, public EnemyHitWatcher {
public:
    Ref<Image> HealthBar;  ///< the enemy's bar; its object is shown and hidden
    std::string enemyName;
    float duration = 7;
    bool show = false;
    int maxHp = 0;
    int hp = 0;
    float wait = 0;        ///< seconds since the last hit
    Ref<GameObject> target;

    void GetHP(int mhealth, GameObject& mon, const std::string& monName) override;
    void start() override;
    void update() override;

private:
    void setBarShown(bool on);
};

} // namespace pw
