#pragma once
// The loading screen (scene "Loading"): opens the scene named by the stored key "Scene" in the
// background and fills a progress bar meanwhile.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

#include <string>
#include <string_view>

namespace pw {

class GameObject;
class Image;
class Text;

class loadingscene : public Component {
public:
    Ref<GameObject> loadObj;               ///< loading-screen content, hidden when loading is complete
    std::string levelName = "Enter Scene Name"; ///< scene opened when "Scene" names neither "story" nor "MainScene"
    Ref<GameObject> loggingbar;            ///< loading bar object (no operation uses it)
    Ref<Image> loadingBarFiller;           ///< the bar's filled image; fill 0..1 shows progress
    Ref<GameObject> missingPanel;          ///< shown when the scene to open is not in the game, with a way back
    Ref<Text> missingText;                 ///< names the scene that could not be opened

    /// The scene to open for a stored "Scene" value: "story" and "MainScene" by name, anything
    /// else (missing, "CutScene", ...) the scene-set `levelName`.
    [[nodiscard]] static std::string chooseScene(std::string_view storedScene, std::string_view levelName);
    /// The bar's fill for a load progress 0..1: past 0.8 it shows full.
    [[nodiscard]] static float barFill(float progress);

    /// The words of the missing-scene panel.
    [[nodiscard]] static std::string missingMessage(std::string_view scene);

    void start() override;
    /// The missing-scene panel's button: back to the main menu.
    void Back();

private:
    Sequence load();
    void setFill(float amount);
    void showMissing();
};

} // namespace pw
