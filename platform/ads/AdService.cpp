/*
 * Ties a provider's entry in the world's services to its lifetime and turns its reports into `ad`
 * events.
 */
#include "platform/ads/AdService.h"

#include "platform/core/World.h"

namespace pw {

AdService::AdService(World& world) : world_(world) { world.services().provide<AdService>(this); }

AdService::~AdService() {
    // Withdraws only its own entry, so a provider registered later keeps its place.
    if (world_.services().get<AdService>() == this) world_.services().provide<AdService>(nullptr);
}

void AdService::report(const char* call, int placement, Json extra) {
    Json fields{{"call", call}, {"placement", placement}};
    // Merged last: an extra field named `call` or `placement` replaces the basic one.
    for (auto& [k, v] : extra.items()) fields[k] = v;
    world_.events().emit("ad", std::move(fields));
}

} // namespace pw
