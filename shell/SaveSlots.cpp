/*
 * Carries a character between the live components, a CharacterRecord and flat keys in the store.
 * Saving runs from capture to writeSlot, loading from readSlot to apply, and the snapshot uses the
 * same records under other key names. Tables of keys and member pointers drive both writing and
 * reading, which keeps the two directions in step. Reading checks types and ranges and gives no
 * record at the first bad key, so apply receives whole records from it.
 */
#include "shell/SaveSlots.h"

#include "combat/InventoryC.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/core/Services.h"
#include "platform/kit/StatusC.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "story/CollectionQuest.h"
#include "story/FreeQuests.h"
#include "util/ChosenCharacter.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <span>

namespace pw::saves {

// "Cash" in slot 1 becomes "Cash1".
std::string slotKey(std::string_view name, int slot) { return fmt::format("{}{}", name, slot); }

// The index comes before the slot: "Item", index 2, slot 1 gives "Item21". As long as slots have
// one digit the last digit is the slot, so index 1 in slot 1 ("Item11") stays apart from index 11
// in slot 0 ("Item110").
std::string elementKey(std::string_view name, int index, int slot) { return fmt::format("{}{}{}", name, index, slot); }

namespace {

// The integer values of a save, by key name, with the range a whole save can hold.
struct IntField {
    const char* key;
    // A pointer to the record's member, so one loop can read or write all the fields of a table.
    int CharacterRecord::*member;
    // Both ends are allowed values; RecordReader refuses a number outside them.
    int min;
    int max;
};
// The common upper limit. Two such values add up to 2,000,000,000, which still fits a 32-bit int.
constexpr int kBig = 1'000'000'000;
// StatusC's own numbers (its snapshot writes them), then the inventory's.
const IntField kStatusFields[] = {
    {"PlayerLevel", &CharacterRecord::level, 1, 100'000},
    {"PlayerID", &CharacterRecord::id, 0, 3},
    {"PlayerATK", &CharacterRecord::atk, 0, kBig},
    {"PlayerDEF", &CharacterRecord::def, 0, kBig},
    {"PlayerMATK", &CharacterRecord::matk, 0, kBig},
    {"PlayerMDEF", &CharacterRecord::mdef, 0, kBig},
    {"PlayerEXP", &CharacterRecord::exp, 0, kBig},
    {"PlayerMaxEXP", &CharacterRecord::maxExp, 1, kBig},
    {"PlayerMaxHP", &CharacterRecord::maxHp, 1, kBig},
    {"PlayerMaxMP", &CharacterRecord::maxMp, 0, kBig},
    {"PlayerSTP", &CharacterRecord::statusPoint, 0, kBig},
};
// The equipped rows may be -1: apply equips only rows from 0 up, so -1 means that nothing is
// equipped.
const IntField kInventoryFields[] = {
    {"Cash", &CharacterRecord::cash, 0, kBig},
    {"WeaEquip", &CharacterRecord::weapon, -1, kBig},
    {"ArmoEquip", &CharacterRecord::armor, -1, kBig},
};

// The lists of a save: the element key, the key of its size (none: a fixed size) and the range of
// an element. "ItemQty" shares "Item"'s size.
struct ListField {
    const char* key;
    // Null gives the list kSkillButtons elements and stores no size.
    const char* sizeKey;
    std::vector<int> CharacterRecord::*member;
    // Only the lower end differs between lists; the upper end is kBig for each of them.
    int min;
};
// Elements are stored as one key each. A list added here is written, read and cleared of old
// elements by the loops below, but capture and apply still have to fill it and give it back.
const ListField kListFields[] = {
    {"Item", "ItemSize", &CharacterRecord::items, 0},
    {"ItemQty", "ItemSize", &CharacterRecord::itemQty, 0},
    {"Equipm", "EquipmSize", &CharacterRecord::equipment, 0},
    {"Questp", "QuestSize", &CharacterRecord::questProgress, INT_MIN},
    {"Questslot", "QuestSlotSize", &CharacterRecord::questSlots, 0},
    {"Skill", nullptr, &CharacterRecord::skills, -1},
    {"SkillList", "SkillListSize", &CharacterRecord::skillList, 0},
};
// The length of the skill list on both sides: capture brings the list to it, and readLists expects
// it without a stored size.
constexpr int kSkillButtons = 3;

// How keys are named: a slot's ("Name" + s) or the snapshot's ("Temp" + "Name").
struct Naming {
    int slot = -1; ///< -1: the snapshot
    // "Cash" becomes "Cash1" for slot 1 and "TempCash" for the snapshot.
    [[nodiscard]] std::string key(std::string_view name) const {
        return slot < 0 ? fmt::format("Temp{}", name) : slotKey(name, slot);
    }
    // Index 2 of "Item" becomes "Item21" for slot 1 and "TempItem2" for the snapshot, which has no
    // slot digit.
    [[nodiscard]] std::string element(std::string_view name, int i) const {
        return slot < 0 ? fmt::format("Temp{}{}", name, i) : elementKey(name, i, slot);
    }
};

// The snapshot's status keys keep StatusC's names ("TempName", "TempID"); the slots' say "Name"
// and "PlayerID".
std::string snapshotName(std::string_view name) {
    // The one name that is not simply prefixed: "PlayerLevel" gives "TempPlayerLevel", but
    // "PlayerID" gives "TempID".
    if (name == "PlayerID") return "TempID";
    return fmt::format("Temp{}", name);
}

std::optional<int> readInt(const Store& store, const std::string& key) {
    if (!store.hasKey(key)) return std::nullopt;
    // A key of another type reads as the default whatever it is; a whole number reads as itself.
    const int low = store.getInt(key, INT_MIN);
    if (low != INT_MIN) return low;
    // A stored INT_MIN looks like the default of the first read. Asking again with another default
    // tells them apart: the stored number comes back as INT_MIN, while a key of another type comes
    // back as INT_MAX and gives nothing.
    const int high = store.getInt(key, INT_MAX);
    if (high != INT_MAX) return high;
    return std::nullopt;
}

// Works like readInt, with two different default texts. A stored text equal to the first default
// is recognised by the second read; a key that answers with both defaults holds no text.
std::optional<std::string> readString(const Store& store, const std::string& key) {
    if (!store.hasKey(key)) return std::nullopt;
    std::string a = store.getString(key, "\x01");
    if (a != "\x01") return a;
    std::string b = store.getString(key, "\x02");
    if (b != "\x02") return b;
    return std::nullopt;
}

std::optional<float> readFloat(const Store& store, const std::string& key) {
    if (!store.hasKey(key)) return std::nullopt;
    // NaN serves as the default, so a key of another type fails the same finite test that refuses
    // a stored NaN or infinity.
    const float v = store.getFloat(key, std::numeric_limits<float>::quiet_NaN());
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// Reads the keys every record has, by `naming`; stops at the first bad key.
class RecordReader {
public:
    RecordReader(const Store& store, Naming naming) : store_(store), naming_(naming) {}

    // The numbers come before the lists, and the first failure ends the read, so no partly filled
    // record gets out. The health check needs both values and therefore comes last: health 120
    // with a maximum of 100 is refused.
    std::optional<CharacterRecord> read() {
        CharacterRecord r;
        if (!readNumbers(r) || !readLists(r)) return std::nullopt;
        if (r.hp > r.maxHp && !fail(naming_.key("PlayerHP"), "health above its maximum")) return std::nullopt;
        return r;
    }
    std::string badKey, why;

    /// Records the first bad key; always false.
    bool fail(std::string key, std::string reason) {
        // Each call overwrites the last one. It holds the first bad key because the callers return
        // as soon as it gives false.
        badKey = std::move(key);
        why = std::move(reason);
        return false;
    }

private:
    bool readNumbers(CharacterRecord& r) {
        const std::string nameKey = naming_.slot < 0 ? "TempName" : naming_.key("Name");
        auto name = readString(store_, nameKey);
        // hasKey separates a key that is absent from one that holds another type.
        if (!name) return fail(nameKey, store_.hasKey(nameKey) ? "not a text" : "missing");
        r.name = *name;
        for (const auto& fields : {std::span<const IntField>(kStatusFields), std::span<const IntField>(kInventoryFields)})
            for (const IntField& f : fields) {
                const std::string key = naming_.slot < 0 ? snapshotName(f.key) : naming_.key(f.key);
                if (!number(key, f.min, f.max, r.*(f.member))) return false;
            }
        if (naming_.slot >= 0) {
            // Health is not in kStatusFields because only slots store it; writeSlot writes it
            // separately as well.
            if (!number(naming_.key("PlayerHP"), 0, kBig, r.hp)) return false;
        } else {
            r.hp = r.maxHp; // the snapshot keeps no health: a restored character is whole
        }
        return true;
    }

    bool readLists(CharacterRecord& r) {
        for (const ListField& f : kListFields) {
            int size = kSkillButtons;
            // The size is checked before the list is allocated, so a damaged size can ask for no
            // more than kMaxListSize elements.
            if (f.sizeKey && !number(naming_.key(f.sizeKey), 0, kMaxListSize, size)) return false;
            std::vector<int>& list = r.*(f.member);
            list.assign(std::size_t(size), 0);
            for (int i = 0; i < size; ++i)
                if (!number(naming_.element(f.key, i), f.min, kBig, list[std::size_t(i)])) return false;
        }
        if (r.itemQty.size() != r.items.size()) return fail(naming_.key("ItemSize"), "item and quantity lists differ");
        return true;
    }

    // Writes out only when the value is present and in range. A stored PlayerID of 4 fails with "4
    // is outside 0..3".
    bool number(const std::string& key, int min, int max, int& out) {
        auto v = readInt(store_, key);
        if (!v) return fail(key, store_.hasKey(key) ? "not a whole number" : "missing");
        if (*v < min || *v > max) return fail(key, fmt::format("{} is outside {}..{}", *v, min, max));
        out = *v;
        return true;
    }

    // Held by reference, so the store must outlive the reader.
    const Store& store_;
    Naming naming_;
};

// The inventory's and the quests' keys of a record by `naming`.
void forEachInventoryValue(const CharacterRecord& r, Naming naming,
                           const std::function<void(const std::string&, int)>& number) {
    // The callback decides what happens to each key and value: writeSlot stores them,
    // inventorySnapshot collects them. "ItemSize" is passed twice, from the items and from their
    // quantities, and the later value would win, so the two lists must be equally long. capture
    // sees to that.
    for (const IntField& f : kInventoryFields) number(naming.key(f.key), r.*(f.member));
    for (const ListField& f : kListFields) {
        const std::vector<int>& list = r.*(f.member);
        if (f.sizeKey) number(naming.key(f.sizeKey), int(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i) number(naming.element(f.key, int(i)), list[i]);
    }
}

} // namespace

// The caller checks the slot first. A negative slot would turn Naming to the snapshot's keys, and
// the save would go there.
void writeSlot(Store& store, int slot, const CharacterRecord& record) {
    const Naming naming{slot};
    // Elements past the new end of a list that an earlier save left go, so the slot holds one save.
    for (const ListField& f : kListFields) {
        if (!f.sizeKey) continue;
        // The old size has to be read before the new one replaces it. With 5 items stored and 3 in
        // the record, elements 3 and 4 are deleted. The clamp keeps a damaged size from running
        // the loop far past any real list.
        auto old = readInt(store, naming.key(f.sizeKey));
        const int oldSize = old ? std::clamp(*old, 0, kMaxListSize) : 0;
        for (int i = int((record.*(f.member)).size()); i < oldSize; ++i) store.deleteKey(naming.element(f.key, i));
    }
    store.setString(naming.key("Name"), record.name);
    store.setInt(naming.key("PlayerHP"), record.hp);
    for (const IntField& f : kStatusFields) store.setInt(naming.key(f.key), record.*(f.member));
    forEachInventoryValue(record, naming, [&](const std::string& key, int v) { store.setInt(key, v); });
    store.setFloat(naming.key("PlayerX"), record.position.x);
    store.setFloat(naming.key("PlayerY"), record.position.y);
    store.setFloat(naming.key("PlayerZ"), record.position.z);
    store.setString(naming.key("SavedScene"), record.scene.empty() ? kDefaultScene : record.scene);
    // Without this marker readSlot takes the slot for empty, whatever other keys it holds.
    store.setInt(naming.key(kPreviousSaveKey), kSaved);
}

// There are three outcomes: an empty slot (used is false), a damaged one (used is true, with the
// bad key and the reason but no record) and a good one with its record. A slot number out of range
// gives a bad key but is not marked as used. Nothing is logged here.
SlotRead readSlot(const Store& store, int slot) {
    SlotRead out;
    if (slot < 0 || slot >= kSlots) {
        out.badKey = slotKey(kPreviousSaveKey, slot);
        out.why = "no such slot";
        return out;
    }
    const Naming naming{slot};
    auto marker = readInt(store, naming.key(kPreviousSaveKey));
    // A marker of 1 or more counts, although writeSlot stores kSaved.
    out.used = marker && *marker >= 1;
    if (!out.used) {
        // A marker of another type is damage too: the slot shows empty, and says why.
        if (store.hasKey(naming.key(kPreviousSaveKey)) && !marker) {
            out.used = true;
            out.badKey = naming.key(kPreviousSaveKey);
            out.why = "not a whole number";
        }
        return out;
    }
    RecordReader reader(store, naming);
    auto record = reader.read();
    if (!record) {
        out.badKey = reader.badKey;
        out.why = reader.why;
        return out;
    }
    // The slot's own position; a save from before slots kept one takes the last saved position.
    auto x = readFloat(store, naming.key("PlayerX")), y = readFloat(store, naming.key("PlayerY")),
         z = readFloat(store, naming.key("PlayerZ"));
    auto scene = readString(store, naming.key("SavedScene"));
    // The scene is settled before the position, because the fallback to the last position compares
    // scene names.
    record->scene = scene && !scene->empty() ? *scene : kDefaultScene;
    // The three coordinates count only together; one bad value drops them all. A record left
    // without a position is still good, and apply then leaves the player where it is.
    if (x && y && z) {
        record->position = {*x, *y, *z};
        record->hasPosition = true;
    } else if (auto last = lastPosition(store, record->scene)) {
        record->position = *last;
        record->hasPosition = true;
    }
    out.record = std::move(record);
    return out;
}

// Kept apart from readSlot so that the menu can redraw its rows without logging the same damage
// each time.
SlotRead readSlotLogged(const Store& store, int slot) {
    SlotRead r = readSlot(store, slot);
    if (r.damaged())
        logWarning("Save slot {} is damaged and shows as empty: key '{}' is {}", slot, r.badKey, r.why);
    return r;
}

// A damaged slot has no record either, so it gets the empty label here.
std::string slotLabel(const SlotRead& slot) {
    if (!slot.record) return "- Empty Slot -";
    return fmt::format("{}\nLevel {}", slot.record->name, slot.record->level);
}

// Naming{-1} gives the same keys that readSnapshot looks up, such as "TempCash" and "TempItem0".
std::vector<SnapshotEntry> inventorySnapshot(const CharacterRecord& record) {
    std::vector<SnapshotEntry> out;
    forEachInventoryValue(record, Naming{-1}, [&](const std::string& key, int v) { out.push_back({key, v}); });
    return out;
}

// The status part is taken from the live component and the rest from the record, so the record
// should come from the same player at the same moment. Without a StatusC nothing is written and
// the result is false.
bool saveSnapshot(Store& store, GameObject& player, const CharacterRecord& record) {
    auto* status = player.getComponent<StatusC>();
    if (!status) return false;
    std::vector<SnapshotEntry> entries = status->snapshot();
    std::vector<SnapshotEntry> rest = inventorySnapshot(record);
    entries.insert(entries.end(), rest.begin(), rest.end());
    StatusC::writeSnapshot(store, entries);
    return true;
}

// The marker here has no slot number and must equal kSaved exactly, unlike a slot's. The record
// comes back without its scene or position filled in. problem may be null and is written only on
// failure.
std::optional<CharacterRecord> readSnapshot(const Store& store, std::string* problem) {
    auto marker = readInt(store, std::string(kPreviousSaveKey));
    if (!marker || *marker != kSaved) {
        if (problem) *problem = "no snapshot";
        return std::nullopt;
    }
    RecordReader reader(store, Naming{-1});
    auto record = reader.read();
    if (!record && problem) *problem = fmt::format("key '{}' is {}", reader.badKey, reader.why);
    return record;
}

// These keys carry no slot number, so each save replaces them. The scene is stored beside the
// position so that lastPosition can tell where it applies.
void writeLastPosition(Store& store, Vec3 position, std::string_view scene) {
    store.setFloat("PlayerX", position.x);
    store.setFloat("PlayerY", position.y);
    store.setFloat("PlayerZ", position.z);
    store.setString("PlayerScene", std::string(scene));
}

std::optional<Vec3> lastPosition(const Store& store, std::string_view scene) {
    // A position from another scene would put the player in a meaningless place. With no
    // "PlayerScene" key there is nothing to compare, and the position is accepted.
    if (store.hasKey("PlayerScene") && store.getString("PlayerScene") != scene) return std::nullopt;
    auto x = readFloat(store, "PlayerX"), y = readFloat(store, "PlayerY"), z = readFloat(store, "PlayerZ");
    if (!x || !y || !z) return std::nullopt;
    return Vec3{*x, *y, *z};
}

bool sceneInBuild(World& world, std::string_view scene) {
    auto* scenes = world.services().get<SceneManager>();
    // Without a scene manager the name cannot be checked and passes. A negative index means the
    // scene is not in the library.
    return !scenes || scenes->library().buildIndexOf(scene) >= 0;
}

GameObject* findPlayer(const World& world) {
    GameObject* found = nullptr;
    world.visit([&](GameObject& o) {
        // The tag alone is not enough: a tagged object without a StatusC has no numbers to save or
        // restore.
        if (o.compareTag("Player") && !o.destroyRequested() && o.getComponent<StatusC>()) found = &o;
        return !found;
    });
    return found;
}

namespace {

// Which numbers of the status component and the inventory a record keeps, both ways.
template <class Owner, class T>
struct Link {
    // Both members share the type T, so one link can be copied in either direction, by capture and
    // by apply.
    T Owner::*live;
    T CharacterRecord::*saved;
};
// A number must be both here and in kStatusFields. Linked only here it is captured but not stored;
// listed only there it is stored but never taken from the component. The name, health and mana
// need more than a copy and are handled by hand.
const Link<StatusC, int> kStatusLinks[] = {
    {&StatusC::level, &CharacterRecord::level},   {&StatusC::atk, &CharacterRecord::atk},
    {&StatusC::def, &CharacterRecord::def},       {&StatusC::matk, &CharacterRecord::matk},
    {&StatusC::mdef, &CharacterRecord::mdef},     {&StatusC::exp, &CharacterRecord::exp},
    {&StatusC::maxExp, &CharacterRecord::maxExp}, {&StatusC::maxHealth, &CharacterRecord::maxHp},
    {&StatusC::maxMana, &CharacterRecord::maxMp}, {&StatusC::statusPoint, &CharacterRecord::statusPoint},
};
// The two quest lists are absent because they belong to other components, which capture and apply
// look up themselves.
const Link<InventoryC, std::vector<int>> kInventoryLists[] = {
    {&InventoryC::itemSlot, &CharacterRecord::items},
    {&InventoryC::itemQuantity, &CharacterRecord::itemQty},
    {&InventoryC::equipmentSlot, &CharacterRecord::equipment},
    {&InventoryC::skill, &CharacterRecord::skills},
    {&InventoryC::skillListSlot, &CharacterRecord::skillList},
};

// The player's own inventory goes first, then one found elsewhere in the world. The result may be
// null.
InventoryC* inventoryOf(const World& world, GameObject& player) {
    if (auto* own = player.getComponent<InventoryC>()) return own;
    return world.findObjectOfType<InventoryC>();
}

} // namespace

// Values whose component is missing keep the record's defaults. The lists are brought to the
// lengths the reader expects, so that what is written here can be read back.
CharacterRecord capture(const World& world, GameObject& player) {
    CharacterRecord r;
    r.id = chosenCharacter();
    if (const auto* s = player.getComponent<StatusC>()) {
        r.name = s->characterName;
        for (const auto& link : kStatusLinks) r.*link.saved = s->*link.live;
        // Health above the maximum would make read refuse the saved record.
        r.hp = std::clamp(s->health, 0, s->maxHealth);
    }
    if (const InventoryC* inv = inventoryOf(world, player)) {
        r.cash = inv->cash;
        r.weapon = inv->weaponEquip;
        r.armor = inv->armorEquip;
        for (const auto& link : kInventoryLists) r.*link.saved = inv->*link.live;
        // Both lists are stored under one size. Five items with three quantities get two zeros
        // added.
        r.itemQty.resize(r.items.size(), 0);
        // Exactly kSkillButtons entries, filled with -1, the lowest value the table allows for a
        // skill.
        r.skills.resize(kSkillButtons, -1);
    }
    if (const auto* free = world.findObjectOfType<FreeQuests>()) r.questProgress = free->FreeQuestVar;
    // The counters are saved by position only, with nothing to say which quest each belongs to.
    // Restoring them relies on the search giving the quests in the same order.
    for (const CollectionQuest* q : world.findObjectsOfType<CollectionQuest>()) r.questSlots.push_back(q->counter);
    // readLists refuses a size above kMaxListSize, so a longer list would make the whole slot read
    // as damaged. The skills already have their fixed length.
    for (auto* list : {&r.items, &r.itemQty, &r.equipment, &r.questProgress, &r.questSlots, &r.skillList})
        if (list->size() > std::size_t(kMaxListSize)) list->resize(std::size_t(kMaxListSize));
    r.position = player.transform().position();
    r.hasPosition = true;
    r.scene = world.activeScene().name;
    return r;
}

// The reverse of capture. Parts whose component is missing are passed over, and how decides the
// health and whether the player is moved.
void apply(World& world, GameObject& player, const CharacterRecord& r, Restore how) {
    if (auto* s = player.getComponent<StatusC>()) {
        s->characterName = r.name;
        for (const auto& link : kStatusLinks) s->*link.live = r.*link.saved;
        // A character saved at 0 health comes back with 1, so it does not return dead. With a
        // maximum of 100, Refreshed gives 100 whatever was saved.
        s->health = how == Restore::AsSaved ? std::clamp(r.hp, 1, r.maxHp) : r.maxHp;
        // Mana is not part of the record, so it is full after either kind of restore.
        s->mana = r.maxMp;
        s->dead = false;
    }
    if (InventoryC* inv = inventoryOf(world, player)) {
        inv->cash = r.cash;
        for (const auto& link : kInventoryLists) inv->*link.live = r.*link.saved;
        // Equipping gives the attack controller and the status the pieces' numbers again.
        for (int row : {r.weapon, r.armor})
            if (row >= 0) inv->EquipItem(row);
        // Set after the EquipItem calls so that the record has the last word, and so that a -1,
        // which is never passed to EquipItem, still replaces the old row.
        inv->weaponEquip = r.weapon;
        inv->armorEquip = r.armor;
    }
    // An empty list holds no progress to restore, so the quests keep what they have.
    if (auto* free = world.findObjectOfType<FreeQuests>(); free && !r.questProgress.empty()) free->FreeQuestVar = r.questProgress;
    auto quests = world.findObjectsOfType<CollectionQuest>();
    // Stops at the shorter side: with four quests and three saved counters, the fourth quest keeps
    // its own.
    for (std::size_t i = 0; i < quests.size() && i < r.questSlots.size(); ++i) quests[i]->counter = r.questSlots[i];
    if (how == Restore::AsSaved && r.hasPosition) player.transform().setPosition(r.position);
}

} // namespace pw::saves
