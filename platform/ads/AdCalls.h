#pragma once
// AdCalls (scene type "Ads"): the advertising service's calls as operations, for scene buttons
// and scripts, and bindings run when a rewarded video is watched to its end. Without an ad
// service the calls log a warning and do nothing.

#include "platform/core/Binding.h"
#include "platform/core/Component.h"

#include <vector>

namespace pw {

class AdService;

class AdCalls : public Component {
public:
    std::vector<Binding> onRewardedCompleted;

    void initialize(bool userConsent);
    void showBanner(int position);
    void hideBanner();
    void loadInterstitial(int placement);
    void showInterstitial(int placement);
    void loadRewarded(int placement);
    void showRewarded(int placement);

    /// Subscribes onRewardedCompleted to the service (for as long as this component lives).
    void start() override;

private:
    [[nodiscard]] AdService* service(const char* call) const;
};

} // namespace pw
