#include "FakeStarters.h"

#include <optional>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"

namespace questtest {

using namespace lyrecast;

namespace {

std::string argText(const zorv::Value& v) {
    if (v.isString()) return "\"" + v.asString() + "\"";
    return v.toString();
}

zorv::Value argNamed(const StarterRow& row, const CallbackArgs& args, const std::string& name) {
    for (std::size_t i = 0; i < row.params.size() && i < args.size(); ++i)
        if (name == row.params[i]) return args[i];
    return {};
}

std::shared_ptr<StarterCallbacks> callFake(Runtime& rt, QuestManager& manager, const StarterRow& row,
                                           const CallbackArgs& args, FakeRecord& record) {
    for (const char* need : row.needs)
        if (!manager.has(need)) throw MissingEntityError(need);
    FakeCall call{row.scene, row.starter, args};
    rt.log().write(kStarterChannel, call.text());
    record.calls.push_back(std::move(call));
    for (const ObjectSpec& object : row.registers) registerFakeObject(rt, manager, object, row, args);
    if (!row.signature.returnsCallbacks) return nullptr;
    auto callbacks = std::make_shared<StarterCallbacks>(row.starter, row.callbacks);
    record.callbacks[row.starter] = callbacks;
    return callbacks;
}

}  // namespace

std::string FakeCall::text() const {
    std::string out = starter + "(";
    for (std::size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + argText(args[i]);
    return out + ")";
}

void observeStarters(SceneDef& scene, const std::vector<const StarterRow*>& rows, FakeRecord& record) {
    for (const StarterRow* row : rows) {
        auto it = scene.starters.find(row->starter);
        if (it == scene.starters.end() || !row->signature.matches(it->second)) continue;  // the check reports it
        FakeRecord* rec = &record;
        it->second = row->signature.observe(
            it->second, [row, rec](const CallbackArgs& args, const std::shared_ptr<StarterCallbacks>& callbacks) {
                rec->calls.push_back(FakeCall{row->scene, row->starter, args});
                if (callbacks) rec->callbacks[row->starter] = callbacks;
            });
    }
}

void addFakeStarters(SceneDef& scene, const std::vector<const StarterRow*>& rows, FakeRecord& record) {
    scene.starters.clear();
    for (const StarterRow* row : rows) {
        FakeRecord* rec = &record;
        scene.starters[row->starter] = row->signature.adapt(
            [row, rec](Runtime& rt, QuestManager& manager, const CallbackArgs& args) {
                return callFake(rt, manager, *row, args, *rec);
            });
    }
}

void registerFakeObject(Runtime& rt, QuestManager& manager, const ObjectSpec& object, const StarterRow& row,
                        const CallbackArgs& args) {
    const std::string type = object.type;
    if (type == "TravellerDedaruva") {
        auto woodcutter = rt.setupObject<TravellerDedaruva>(TravellerDedaruva::kPackage, manager.getRezuze(true),
                                                            manager.getCamera(true), std::optional<zorv::Colour>());
        woodcutter->snapToNode(rt.scene().namedNode("woodcutter"));
        const zorv::Value dialog = argNamed(row, args, "dialog");
        if (dialog.isString()) woodcutter->setDialog(dialog.asString());
        manager.set(object.name, woodcutter);
        return;
    }
    manager.set(object.name, std::make_shared<FakeSceneObject>(FakeSceneObject{object.name, type}));
}

void raiseObjectEvent(QuestManager& manager, const std::string& object, const std::string& event) {
    if (object == "Dedaruva" && event == "onGetReady") {
        manager.get<TravellerDedaruva>(object)->setStateWithName("GetReadyState", {});
        return;
    }
    if (object == kRezuzeEntity && event == "onOpenDoor") {
        safeCall(manager.getRezuze()->onOpenDoor);
        return;
    }
    throw zorv::GameError("the scenario cannot raise " + object + "." + event);
}

}  // namespace questtest
