#include "game/characters/GhoulHaunter.h"

#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Value.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// The record, made when missing; a record of another kind is refused.
zorv::Value record(Runtime& runtime, bool make) {
    zorv::Value common = runtime.engine().persistence().common();
    zorv::Value rec = common.get(GhoulHaunterHooks::kRecordKey);
    if (rec.isNil() && make) {
        rec = zorv::Value::table();
        common.set(GhoulHaunterHooks::kRecordKey, rec);
    }
    if (!rec.isNil() && !rec.isTable())
        throw zorv::DataError(std::string("the save's common.") + GhoulHaunterHooks::kRecordKey +
                              " is a " + rec.kindName() + ", not a table");
    const zorv::Value rooms = rec.get(GhoulHaunterHooks::kRoomsKey);
    if (!rooms.isNil() && !rooms.isTable())
        throw zorv::DataError(std::string("the save's common.") + GhoulHaunterHooks::kRecordKey + "." +
                              GhoulHaunterHooks::kRoomsKey + " is a " + rooms.kindName() + ", not a list");
    return rec;
}

}  // namespace

std::shared_ptr<GhoulHaunterHooks> GhoulHaunterHooks::of(Runtime& runtime) {
    return runtime.sceneObject<GhoulHaunterHooks>([&runtime] { return std::make_shared<GhoulHaunterHooks>(runtime); });
}

void GhoulHaunterHooks::clearHauntedRooms() {
    const zorv::Value rec = record(runtime_, true);
    rec.set(kRoomsKey, zorv::Value::table());
}

void GhoulHaunter_clearHauntedRooms(Runtime& runtime) { GhoulHaunterHooks::of(runtime)->clearHauntedRooms(); }

void GhoulHaunter_resetTimer(Runtime& runtime) { GhoulHaunterHooks::of(runtime)->resetTimer(); }

std::vector<std::string> GhoulHaunter_hauntedRooms(Runtime& runtime) {
    std::vector<std::string> out;
    const zorv::Value rec = record(runtime, false);
    const zorv::Value rooms = rec.get(GhoulHaunterHooks::kRoomsKey);
    if (rooms.isTable())
        for (const zorv::Value& v : rooms.asTable().list) out.push_back(v.stringOr(v.toString()));
    return out;
}

void registerGhoulHaunter(GameRegistry& registry) {
    registry.addConstructor<GourdHaunting>(GhoulHaunterHooks::kPackage, GhoulHaunterHooks::kHooksConstructor,
                                           [](Runtime& rt) -> std::shared_ptr<GourdHaunting> {
                                               return GhoulHaunterHooks::of(rt);
                                           });
}

}  // namespace lyrecast
