#pragma once
// A collect-the-items quest: one item at a time is put out at the next spot of a list, and
// collecting it brings out the next, until every spot has had its item.
//
// CollectionQuest runs the chain; CollectionItem, on the item's template, reports the player's
// touch to the quest that put the item out (or, for an item placed by hand, to the scene's first
// collection quest).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

#include <string>
#include <vector>

namespace pw {

class GameObject;

class CollectionQuest : public Component {
public:
    /// Starts the chain: after 1 s of game time the first item is put out at the first spot. A start
    /// while the chain runs is ignored; once it has ended, a start begins it again.
    void StartQuest();
    /// `item`, an item of the chain, was collected: it is destroyed and the next one is put out,
    /// if a spot is left.
    void gotOne(GameObject& item);
    /// Nothing: the chain has no time limit.
    void removeOnTimeUp() {}

    TemplateRef Meat;                    ///< the item to collect
    std::vector<Ref<GameObject>> positions; ///< the spots, in order
    int counter = 0;                     ///< items put out so far

private:
    Sequence starter();
    /// Puts an item out at spot `counter` (skipping spots that are gone) and counts it.
    void putOutNext();
    /// The spot the next item would go to, or -1 when the chain has used them all.
    [[nodiscard]] int nextSpot() const;

    bool running_ = false; ///< started and not yet ended
};

class CollectionItem : public Component {
public:
    void onTriggerEnter(Component& other) override;

    Ref<CollectionQuest> quest;    ///< the quest the item belongs to; set by the quest that puts it out
    std::string collector = "Player"; ///< the tag of what collects it
    bool collected = false;        ///< reported already (a second touch in the same frame does nothing)
};

} // namespace pw
