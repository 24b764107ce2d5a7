#include "FakeStarters.h"

#include <optional>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/characters/TravellerBoor.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerGhoul.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/SimpleLyrecastGate.h"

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
    if (type == "TravellerVododAzuz") {
        auto girl = rt.loadObject<TravellerVododAzuz>(TravellerVododAzuz::kPackage, manager.getRezuze(true),
                                                      manager.getCamera(true));
        const zorv::Value dialog = argNamed(row, args, "dialog");
        if (dialog.isString()) girl->setDialog(dialog.asString());
        manager.set(object.name, girl);
        return;
    }
    if (type == "TravellerGhoul") {
        // Its own entities come with its package; a quest's onKill takes its captures.
        manager.set(object.name, rt.loadObject<TravellerGhoul>(TravellerGhoul::kPackage, manager.getRezuze(),
                                                               manager.getCamera(true),
                                                               static_cast<QuestManager*>(nullptr)));
        return;
    }
    if (type == "TravellerBoor") {
        manager.set(object.name, rt.loadObject<TravellerBoor>(TravellerBoor::kPackage));
        return;
    }
    if (type == "SimpleLyrecastGate") {
        // The gate over the template's bars, with an exit of its own that
        // lives as long as the gate (and goes after it).
        struct GateWithExit {
            std::shared_ptr<TransitionNode> exit;
            std::shared_ptr<SimpleLyrecastGate> gate;
        };
        zorv::Entity* bars = rt.scene().find("GateBars");
        if (!bars) throw zorv::GameError("the quest scene template has no GateBars for the gate");
        auto held = std::make_shared<GateWithExit>();
        held->exit = std::make_shared<TransitionNode>(rt, *manager.getRezuze(), 1, 1, 1, "", 0, false);
        held->gate = std::make_shared<SimpleLyrecastGate>(rt, *bars, *manager.getRezuze(),
                                                          manager.getCamera(true), *held->exit);
        manager.set(object.name, std::shared_ptr<SimpleLyrecastGate>(held, held->gate.get()));
        return;
    }
    if (type == "StarterCallbacks") {
        manager.set(object.name, makeEventObject(object.name));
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
    // The slots the quests hook, raised as their objects raise them.
    if (object == "Dedaruva" && event == "onStoryDone") return manager.get<TravellerDedaruva>(object)->onStoryDone();
    if (object == "VododAzuz" && event == "onStoryDone") return manager.get<TravellerVododAzuz>(object)->onStoryDone();
    if (object == "Boor" && event == "onDone") return manager.get<TravellerBoor>(object)->onDone();
    if (object == "Gate" && event == "onOpened") return manager.get<SimpleLyrecastGate>(object)->onOpened();
    if (manager.has(object)) {
        if (auto* events = manager.get<StarterCallbacks>(object, true); events && events->has(event))
            return events->raise(event);
    }
    throw zorv::GameError("the scenario cannot raise " + object + "." + event);
}

}  // namespace questtest
