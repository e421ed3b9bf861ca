#pragma once
// EnterLawn: a door volume between the kitchen and the lawn. The object's name picks the way
// ("EnterLawn": kitchen off, lawn on; "EnterHouse": the reverse); the player (tag "Player") is
// put at the volume's first child behind a black screen that fades out after 1 s.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace pw {

class Image;

class EnterLawn : public Component {
public:
    Ref<Image> blackScreen; ///< full-screen black image
    Ref<GameObject> kitchen, lawn;

    void onTriggerEnter(Component& other) override;

private:
    Sequence fadeOut();
};

} // namespace pw
