#pragma once
// The adventure's save slots in the store: what a saved character is (its numbers, its inventory,
// its quests, where it stood and in which scene), the keys a slot keeps ("Name" + slot,
// "Item" + element + slot, ...), the character snapshot outside the slots ("Temp..."), and the
// checks that keep a damaged slot from being loaded half-way.
//
// A slot is written by one call, so it lands in the store in one frame and reaches the disk in
// that frame's transaction: a kill leaves the old slot or the new one, never a mixture.

#include "platform/core/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

class GameObject;
class Store;
class World;
struct SnapshotEntry;

namespace saves {

inline constexpr int kSlots = 3;
/// "PreviousSave" + slot (and the snapshot's "PreviousSave") of a slot that holds a save, and the
/// "Loadgame" request to load the running slot when the next scene starts.
inline constexpr int kSaved = 10;
/// A list longer than this in the store is damage, not a character.
inline constexpr int kMaxListSize = 256;
/// The scene a slot without a scene name loads.
inline constexpr const char* kDefaultScene = "MainScene";

inline constexpr std::string_view kSaveSlotKey = "SaveSlot";
inline constexpr std::string_view kLoadGameKey = "Loadgame";
inline constexpr std::string_view kPreviousSaveKey = "PreviousSave";
inline constexpr std::string_view kTutorialKey = "tutorialAccess";

/// `name` followed by the slot number: "Name1".
[[nodiscard]] std::string slotKey(std::string_view name, int slot);
/// A list element's key: the element index between the name and the slot, "Item31".
[[nodiscard]] std::string elementKey(std::string_view name, int index, int slot);

/// Everything a save keeps of the player's character.
struct CharacterRecord {
    std::string name = "Player";
    int id = 0; ///< the character kind (the selection screen's carousel position)
    int level = 1;
    int atk = 0, def = 0, matk = 0, mdef = 0;
    int exp = 0, maxExp = 100;
    int maxHp = 100, hp = 100;
    int maxMp = 100;
    int statusPoint = 0;
    int cash = 0;
    int weapon = -1, armor = -1; ///< equipped rows, -1: none
    std::vector<int> items, itemQty, equipment;
    std::vector<int> questProgress; ///< per free quest
    std::vector<int> questSlots;    ///< per collection quest: items put out so far
    std::vector<int> skills = std::vector<int>(3, -1);
    std::vector<int> skillList;
    Vec3 position{0};
    bool hasPosition = false;
    std::string scene; ///< the scene it was saved in

    bool operator==(const CharacterRecord&) const = default;
};

/// What reading a slot gave: a character, or why not.
struct SlotRead {
    std::optional<CharacterRecord> record; ///< set when the slot holds a whole save
    bool used = false;                     ///< "PreviousSave" + slot says it holds one
    std::string badKey;                    ///< the first damaged or missing key of a used slot
    std::string why;                       ///< what is wrong with it
    [[nodiscard]] bool damaged() const { return used && !record; }
};

/// Writes every key of the slot (and removes list elements an earlier, longer save left).
void writeSlot(Store& store, int slot, const CharacterRecord& record);
/// Reads a slot whole, or says which key spoils it. Never a half character.
[[nodiscard]] SlotRead readSlot(const Store& store, int slot);
/// readSlot, with a warning naming the slot and key when the slot is damaged.
[[nodiscard]] SlotRead readSlotLogged(const Store& store, int slot);
/// The title menu's line for a slot: "- Empty Slot -", or the name, a line break, "Level " and the level.
[[nodiscard]] std::string slotLabel(const SlotRead& slot);

/// The snapshot keys of a character's inventory and quests ("TempCash", "TempItem" + i, ...).
[[nodiscard]] std::vector<SnapshotEntry> inventorySnapshot(const CharacterRecord& record);
/// The whole snapshot: the player's StatusC snapshot ("PreviousSave", "TempName", "TempPlayer...")
/// and `record`'s inventory part. False when the player has no StatusC.
bool saveSnapshot(Store& store, GameObject& player, const CharacterRecord& record);
/// The snapshot back, when "PreviousSave" is 10 and every key is whole; none otherwise.
[[nodiscard]] std::optional<CharacterRecord> readSnapshot(const Store& store, std::string* problem = nullptr);

/// Writes the last saved position ("PlayerX/Y/Z", no slot number) and the scene it lies in
/// ("PlayerScene"), so that a game over in another scene does not put the player at a spot of
/// this one.
void writeLastPosition(Store& store, Vec3 position, std::string_view scene);
/// The last saved position in `scene`, when one is stored whole. A position stored before the
/// scene was kept with it counts for every scene.
[[nodiscard]] std::optional<Vec3> lastPosition(const Store& store, std::string_view scene);

/// Whether the build list holds `scene` (true without a scene manager: nothing to check against).
[[nodiscard]] bool sceneInBuild(World& world, std::string_view scene);

/// The player in play: the active object tagged "Player" that carries a StatusC.
[[nodiscard]] GameObject* findPlayer(const World& world);

/// The player's character as it is now: its status, the inventory on it (or the scene's),
/// the scene's quest progress, where it stands and the scene's name.
[[nodiscard]] CharacterRecord capture(const World& world, GameObject& player);

/// How a loaded character comes back.
enum class Restore {
    AsSaved,  ///< health as saved, at the saved position (LoadData)
    Refreshed ///< health and mana at their maxima, where the scene put it (LoadGame)
};
/// Puts `record` onto the player and the scene's inventory and quests; equips the saved rows.
/// With AsSaved the player is moved to `record.position` when it has one.
void apply(World& world, GameObject& player, const CharacterRecord& record, Restore how);

} // namespace saves
} // namespace pw
