#pragma once
// Tutorials: the tutorial pages. Each press of the tutorial OK button shows the next page (the
// children of the panel's object, in order); the press after the last page hides the panel,
// stores 1 under "Tutorial" and hands over to the level director's search task.

#include "missions/LevelManager.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"

namespace pw {

class Tutorials : public Component {
public:
    Ref<Image> tutorialPanel;    ///< its object holds one child per page
    Ref<LevelManager> levelManager;
    int progress = 0;            ///< next page index

    void tutorialOk();
};

} // namespace pw
