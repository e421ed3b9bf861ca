#include "util/ChosenCharacter.h"

#include "platform/core/Registry.h"

namespace pw {

int chosenCharacter() {
    const StaticRecord* record = StaticRecords::find("gameplay");
    if (!record) return 0;
    const Json fields = record->read();
    const auto it = fields.find("count");
    return it != fields.end() && it->is_number_integer() ? it->get<int>() : 0;
}

} // namespace pw
