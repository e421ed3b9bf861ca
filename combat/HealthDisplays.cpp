/*
 * Status numbers become clamped fractions in the health helpers, and the components turn those
 * into bar widths or image fills. The status panel is redrawn in each GUI pass, while the player's
 * fills and the enemy's bar are set from update. Status components are looked up again on each use
 * rather than kept, so a player or enemy that disappears is noticed on the next pass. Healing runs
 * the other way: a potion touch asks the potion what it restores, marks it as drunk, then writes
 * the capped result into the status. The enemy's bar is a small timer that a hit restarts and
 * update runs down.
 */
#include "combat/HealthDisplays.h"

#include "combat/GameData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/kit/StatusC.h"
#include "platform/ui/Image.h"
#include "platform/ui/Ui.h"
#include "player/PlayerInputControllerC.h"

#include <algorithm>
#include <cmath>

namespace pw {

namespace health {

// Clamping keeps wild inputs on the scale: 150 of 100 gives 1, and -5 of 100 gives 0.
double fraction(double value, double maximum) {
    // The negated test also catches a NaN maximum, which a plain "maximum <= 0" would let through
    // to the division.
    if (!(maximum > 0)) return 0;
    return std::clamp(value / maximum, 0.0, 1.0);
}

// The integers become doubles in the call, so the division keeps its fraction. For 50 of 200 at
// 1.6 pixels, 0.25 becomes 25 per cent and then 40 pixels.
float barWidth(int value, int maximum, float pixelsPerPercent) {
    return float(fraction(value, maximum) * 100.0 * pixelsPerPercent);
}

float healthFill(int health, int maxHealth) {
    const auto fill = float(fraction(health, maxHealth));
    // The comparison is strict: 7 of 100 shows as empty, while 8 of 100 still shows its 0.08.
    return fill < kEmptyBelow ? 0.f : fill;
}

// Only the top is bounded. With a maximum of 100, 50 healed by 40 gives 90, and 90 healed by 40
// stops at 100. Mana uses the same rule with its own maximum.
int healed(int health, int amount, int maxHealth) { return health + amount < maxHealth ? health + amount : maxHealth; }

} // namespace health

namespace {

// The whole name must match, so an object with any other suffix is not taken for a potion.
bool isPotionName(const std::string& name) { return name == "PotionC" || name == "PotionC(Clone)"; }

} // namespace

void GuiTextStyle::describe(Fields<GuiTextStyle>& f) {
    f.field("fontSize", &GuiTextStyle::fontSize).field("color", &GuiTextStyle::color);
}

// [SECTION] status panel ---------------------------------------------------------------------------

void HealthBarC::awake() {
    // The search may find nothing this early. The reference then stays unset and onGUI tries again
    // on each pass.
    if (!player) player = world().findGameObjectWithTag("Player");
    // This overwrites whatever hptext held, so barMultiply decides the text width: 1.6 gives 160
    // pixels, the length of a full bar.
    hptext = barMultiply * 100;
}

void HealthBarC::onGUI() {
    // Drawn after every canvas, it would lie over the panels of a paused game (the save menu, the
    // game-over screen): the panel rests while the game waits.
    if (world().timeScale() == 0) return;
    if (!player) player = world().findGameObjectWithTag("Player"); // a player spawned after the panel
    GameObject* p = player.get();
    const StatusC* s = p ? p->getComponent<StatusC>() : nullptr;
    Ui* ui = world().services().get<Ui>();
    // Without a status or a Ui service nothing is drawn at all, not even the frame.
    if (!s || !ui) return;
    const UiRect safe = ui->safeRect();
    const float k = ui->screenScale();
    // Positions and sizes are scaled, then shifted by the safe area's corner, which is already in
    // screen pixels. With a corner at x 10 and a scale of 2, a position of 20 lands at 50 and a
    // width of 310 becomes 620.
    auto rect = [&](Vec2 at, float w, float h) { return UiRect{safe.x + at.x * k, safe.y + at.y * k, w * k, h * k}; };
    const float bar = float(barHeight);
    // The frame goes first so that the bars and texts issued after it lie on top.
    ui->guiImage(rect(maxHpBarPosition, float(maxHpBarWidth), float(maxHpBarHeigh)), maxHpBar, frameColor);
    // Only the width follows the value; the left edge stays put, so the bar shrinks towards the
    // left. The width is in unscaled pixels here, because rect applies the scale.
    ui->guiImage(rect(hpBarPosition, health::barWidth(s->health, s->maxHealth, barMultiply), bar), hpBar, hpColor);
    ui->guiImage(rect(mpBarPosition, health::barWidth(s->mana, s->maxMana, barMultiply), bar), mpBar, mpColor);
    ui->guiImage(rect(expBarPosition, health::barWidth(s->exp, s->maxExp, barMultiply), float(expBarHeight)), expBar,
                 expColor);
    // The font size needs its own scaling, since rect only scales the box around the text.
    ui->guiLabel(rect(levelPosition, 50, 50), std::to_string(s->level), textStyle.fontSize * k, textStyle.color,
                 UiTextAlign::MiddleCenter, false);
    // The box has the full bar's width and not the filled width, so the numbers stay centred as
    // the bar shrinks.
    ui->guiLabel(rect(hpBarPosition, hptext, bar), fmt::format("{}/{}", s->health, s->maxHealth), hpTextStyle.fontSize * k,
                 hpTextStyle.color, UiTextAlign::MiddleCenter, false);
    ui->guiLabel(rect(mpBarPosition, hptext, bar), fmt::format("{}/{}", s->mana, s->maxMana), hpTextStyle.fontSize * k,
                 hpTextStyle.color, UiTextAlign::MiddleCenter, false);
}

// [SECTION] the player's fills and potions ---------------------------------------------------------

void NewHealthBarC::awake() {
    if (!player) player = &gameObject();
    hptext = barMultiply * 100;
}

// Returns null when the player is gone or carries no status, so callers must test the result each
// time.
StatusC* NewHealthBarC::status() const {
    GameObject* p = player.get();
    return p ? p->getComponent<StatusC>() : nullptr;
}

void NewHealthBarC::start() {
    // A snapshot taken once. The fill in update divides by the status's current maximum, so a
    // later change of maximum shows there but not in maxHp.
    if (StatusC* s = status()) maxHp = float(s->maxHealth);
    else logWarning("NewHealthBarC on '{}': the player has no status component to show", gameObject().path());
}

// A player without an input controller shows empty stamina.
float NewHealthBarC::staminaFill() const {
    GameObject* p = player.get();
    const PlayerInputControllerC* controller = p ? p->getComponent<PlayerInputControllerC>() : nullptr;
    return controller ? controller->staminaFill() : 0;
}

void NewHealthBarC::update() {
    StatusC* s = status();
    // Without a status the stamina image is left alone too, and both images keep their last fill.
    if (!s) return;
    const float fill = health::healthFill(s->health, s->maxHealth);
    // Stores the fill after the low cut-off, so a health of 5 in 100 is recorded as 0.
    healthChange = fill;
    if (Image* image = health.get()) image->setFillAmount(fill);
    if (Image* image = stamina.get()) image->setFillAmount(staminaFill());
}

// The event carries the amount asked for, not the amount gained: at 90 of 100, healing 40 reports
// amount 40, from 90, health 100.
void NewHealthBarC::increaseHealth(int amount) {
    StatusC* s = status();
    if (!s) {
        logWarning("NewHealthBarC on '{}': no status component to heal", gameObject().path());
        return;
    }
    const int before = s->health;
    s->health = health::healed(s->health, amount, s->maxHealth);
    world().events().emit("heal", {{"object", s->gameObject().name()},
                                   {"amount", amount},
                                   {"from", before},
                                   {"health", s->health}});
}

void NewHealthBarC::onTriggerEnter(Component& other) {
    GameObject& touched = other.gameObject();
    // An object whose destruction has been requested can still be touched, so that is tested along
    // with the name.
    if (!isPotionName(touched.name()) || touched.destroyRequested()) return;
    auto* potion = touched.getComponent<PotionC>();
    if (!potion) {
        increaseHealth(potionHeal); // a bare potion stays where it is
        return;
    }
    if (potion->drunk) return;
    const auto [hp, mp] = potion->restores(potionHeal);
    // Marked before the healing and the destroy request, so another contact with the same potion
    // stops at the drunk test and heals nothing more.
    potion->drunk = true;
    increaseHealth(hp);
    // Mana is topped up quietly: the heal event covers health only. The potion is used up even
    // when both values were already full.
    if (StatusC* s = status(); s && mp > 0) s->mana = health::healed(s->mana, mp, s->maxMana);
    world().destroy(touched);
}

// A negative row picks the default without looking for a table. With three rows, rows 0 to 2 use
// the table, and row 3 logs a warning and falls back to the default.
std::pair<int, int> PotionC::restores(int defaultHeal) const {
    if (usableItem < 0) return {defaultHeal, 0};
    GameObject* table = itemData.get();
    // The scene search runs only when no table object is set. A table object that lacks the
    // component is not replaced by a search and ends in the fallback below.
    const ItemDataC* items = table ? table->getComponent<ItemDataC>() : world().findObjectOfType<ItemDataC>();
    if (!items || std::size_t(usableItem) >= items->usableItem.size()) {
        logWarning("PotionC on '{}': no usable item row {} in the item table; it heals {}", gameObject().path(), usableItem,
                   defaultHeal);
        return {defaultHeal, 0};
    }
    const Usable& row = items->usableItem[std::size_t(usableItem)];
    return {row.hpRecover, row.mpRecover};
}

// [SECTION] the enemy's bar ------------------------------------------------------------------------

void ShowEnemyHealthC::setBarShown(bool on) {
    // Switches the image's whole object, so anything beneath it in the hierarchy is shown or
    // hidden with it.
    if (Image* image = HealthBar.get()) image->gameObject().setActive(on);
}

void ShowEnemyHealthC::start() { setBarShown(false); }

// The maximum comes from the caller, while the current health is read from the target in update.
// Calling again restarts the wait and may change the target.
void ShowEnemyHealthC::GetHP(int mhealth, GameObject& mon, const std::string& monName) {
    // Remembered before show is set, so the event marks only the change from hidden to shown.
    // Further hits, even on another enemy, emit nothing while the bar is up.
    const bool wasShown = show;
    maxHp = mhealth;
    target = &mon;
    enemyName = monName;
    wait = 0;
    show = true;
    if (!wasShown) world().events().emit("enemy_bar", {{"by", gameObject().name()}, {"enemy", monName}, {"shown", true}});
}

void ShowEnemyHealthC::update() {
    if (!show) return;
    // The health is read before the bar is drawn, so the bar shows this frame's health.
    const GameObject* enemy = target.get();
    // A destroyed enemy counts as health 0, so its bar stands empty until the time runs out
    // instead of vanishing at once.
    const StatusC* s = enemy && !enemy->destroyRequested() ? enemy->getComponent<StatusC>() : nullptr;
    hp = s ? s->health : 0;
    // The wait is tested before it grows. With a duration of 7 and frames of half a second, the
    // bar is drawn for 14 frames and hidden on the 15th.
    if (wait < duration) {
        wait += world().time().deltaTime;
        // Uses the plain fraction without the low cut-off, so an enemy with 5 of 100 still shows a
        // sliver.
        if (Image* image = HealthBar.get()) image->setFillAmount(float(health::fraction(hp, maxHp)));
        setBarShown(true);
        return;
    }
    // Clearing show makes the early return take over, so the hiding and its event happen once per
    // showing.
    show = false;
    setBarShown(false);
    world().events().emit("enemy_bar", {{"by", gameObject().name()}, {"enemy", enemyName}, {"shown", false}});
}

// [SECTION] registration ---------------------------------------------------------------------------

PW_REGISTER_COMPONENT(HealthBarC) {
    // The strings are the names under which the fields are reached, so renaming one breaks data
    // that uses the old name. The value of hptext is replaced in awake.
    type.field("maxHpBar", &HealthBarC::maxHpBar)
        .field("hpBar", &HealthBarC::hpBar)
        .field("mpBar", &HealthBarC::mpBar)
        .field("expBar", &HealthBarC::expBar)
        .field("staminaBar", &HealthBarC::staminaBar)
        .field("frameColor", &HealthBarC::frameColor)
        .field("hpColor", &HealthBarC::hpColor)
        .field("mpColor", &HealthBarC::mpColor)
        .field("expColor", &HealthBarC::expColor)
        .field("maxHpBarPosition", &HealthBarC::maxHpBarPosition)
        .field("hpBarPosition", &HealthBarC::hpBarPosition)
        .field("mpBarPosition", &HealthBarC::mpBarPosition)
        .field("expBarPosition", &HealthBarC::expBarPosition)
        .field("levelPosition", &HealthBarC::levelPosition)
        .field("maxHpBarWidth", &HealthBarC::maxHpBarWidth)
        .field("maxHpBarHeigh", &HealthBarC::maxHpBarHeigh)
        .field("barHeight", &HealthBarC::barHeight)
        .field("expBarHeight", &HealthBarC::expBarHeight)
        .field("textStyle", &HealthBarC::textStyle)
        .field("hpTextStyle", &HealthBarC::hpTextStyle)
        .field("barMultiply", &HealthBarC::barMultiply)
        .field("player", &HealthBarC::player)
        .field("hptext", &HealthBarC::hptext);
}

// Registering increaseHealth as an operation lets it be called by name, apart from the potion
// pick-up.
PW_REGISTER_COMPONENT(NewHealthBarC) {
    type.field("health", &NewHealthBarC::health)
        .field("maxHp", &NewHealthBarC::maxHp)
        .field("power", &NewHealthBarC::power)
        .field("stamina", &NewHealthBarC::stamina)
        .field("healthChange", &NewHealthBarC::healthChange)
        .field("player", &NewHealthBarC::player)
        .field("barMultiply", &NewHealthBarC::barMultiply)
        .field("hptext", &NewHealthBarC::hptext)
        .field("potionHeal", &NewHealthBarC::potionHeal)
        .op("increaseHealth", &NewHealthBarC::increaseHealth);
}

PW_REGISTER_COMPONENT(PotionC) {
    type.field("itemData", &PotionC::itemData).field("usableItem", &PotionC::usableItem).field("drunk", &PotionC::drunk);
}

PW_REGISTER_COMPONENT(ShowEnemyHealthC) {
    type.field("HealthBar", &ShowEnemyHealthC::HealthBar)
        .field("enemyName", &ShowEnemyHealthC::enemyName)
        .field("duration", &ShowEnemyHealthC::duration)
        .field("show", &ShowEnemyHealthC::show)
        .field("maxHp", &ShowEnemyHealthC::maxHp)
        .field("hp", &ShowEnemyHealthC::hp)
        .field("wait", &ShowEnemyHealthC::wait)
        .field("target", &ShowEnemyHealthC::target);
}

} // namespace pw
