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
#include "game/runtime/Statistics.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/SimpleLyrecastGate.h"

namespace questtest {

using namespace lyrecast;

namespace {

// Strings keep their quotes in the text, so an expected call is written as
// startDreamCutscene("estate") with the quotes escaped, while other values appear bare.
std::string argText(const zorv::Value& v) {
    if (v.isString()) return "\"" + v.asString() + "\"";
    return v.toString();
}

zorv::Value argNamed(const StarterRow& row, const CallbackArgs& args, const std::string& name) {
    // Names and arguments are paired by position, and the loop stops at the shorter list. A
    // parameter the caller left out therefore gives an empty value, which the callers rule out
    // with isString or truthy.
    for (std::size_t i = 0; i < row.params.size() && i < args.size(); ++i)
        if (name == row.params[i]) return args[i];
    return {};
}

std::shared_ptr<StarterCallbacks> callFake(Runtime& rt, QuestManager& manager, const StarterRow& row,
                                           const CallbackArgs& args, FakeRecord& record) {
    // Checked before anything is logged or recorded, so a starter that lacks an entity throws and
    // leaves no trace of a call.
    for (const char* need : row.needs)
        if (!manager.has(need)) throw MissingEntityError(need);
    FakeCall call{row.scene, row.starter, args};
    // The text has to be taken before the call is moved into the record on the next line.
    rt.log().write(kStarterChannel, call.text());
    record.calls.push_back(std::move(call));
    std::shared_ptr<StarterCallbacks> callbacks;
    // For a starter that returns nothing the pointer stays null, and it is passed on like that;
    // the ghoul's branch below tests for it.
    if (row.signature.returnsCallbacks) {
        callbacks = std::make_shared<StarterCallbacks>(row.starter, row.callbacks);
        record.callbacks[row.starter] = callbacks;
    }
    for (const ObjectSpec& object : row.registers) registerFakeObject(rt, manager, object, row, args, callbacks);
    return callbacks;
}

// The colour of a scene's hidden gourd.
std::string gourdColour(const std::string& scene) {
    // A scene in neither list falls through to blue. The gold ones agree with the scenes for which
    // the chapter two test adds gold gourds.
    for (const char* s : {"mountainmeadow", "cabin", "upslopewoods1", "upslopewoods2", "upslopewoods4"})
        if (scene == s) return "gold";
    for (const char* s : {"mountainlakeshore", "secret2_stoneshelter", "hugetree", "lakeshorebunnystraightaway",
                          "lakeshorelake"})
        if (scene == s) return "pink";
    return "blue";
}

}  // namespace

std::string FakeCall::text() const {
    std::string out = starter + "(";
    // The separator is added from the second argument on, so true and false give "startGate(true,
    // false)" and no arguments give "startGate()".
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
                // The log hook is optional. It gets the text of the entry pushed on the line
                // before, so the two must stay in this order.
                if (rec->logCall) rec->logCall(rec->calls.back().text());
                // A null result leaves an earlier entry of the same starter in place instead of
                // overwriting it.
                if (callbacks) rec->callbacks[row->starter] = callbacks;
            });
    }
}

void addFakeStarters(SceneDef& scene, const std::vector<const StarterRow*>& rows, FakeRecord& record) {
    // Everything goes, not just the starters that have a row, so a real starter without a row is
    // missing from the scene afterwards.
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
                        const CallbackArgs& args, const std::shared_ptr<StarterCallbacks>& callbacks) {
    const std::string type = object.type;
    if (type == "TravellerDedaruva") {
        auto woodcutter = rt.setupObject<TravellerDedaruva>(TravellerDedaruva::kPackage, manager.getRezuze(true),
                                                            manager.getCamera(true), std::optional<zorv::Colour>());
        woodcutter->snapToNode(rt.scene().namedNode("woodcutter"));
        const zorv::Value dialog = argNamed(row, args, "dialog");
        // Without a string argument called "dialog" the woodcutter keeps whatever dialogue he was
        // set up with.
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
        TravellerRezuze* hero = manager.getRezuze();
        auto ghoul = rt.loadObject<TravellerGhoul>(TravellerGhoul::kPackage, hero, manager.getCamera(true), &manager);
        ghoul->start();
        // Out of sight for a while, then in at the far end of the path.
        ghoul->setStateWithName("OffsceneState", {zorv::Value(kFakeGhoulDelay),
                                                  zorv::Value(rt.scene().namedNode("ghoulEntrance"))});
        // The kill is passed on only if the quest asked for it and the starter returns callbacks.
        // The lambda holds a bare pointer, so it does not keep them alive; the record's shared
        // pointer does.
        if (argNamed(row, args, "useCallback").truthy() && callbacks) {
            StarterCallbacks* cb = callbacks.get();
            ghoul->onKill = zorv::Fn<void()>([cb] { cb->raise("onKill"); });
        }
        manager.set(object.name, ghoul);
        return;
    }
    if (type == "Gourd") {
        zorv::Scene& scene = rt.scene();
        auto gourd = rt.loadObject<Gourd>(Gourd::kPackage, &scene.get("Gourd_gourd"),
                                          manager.getCamera(true), &scene.get("Gourd_base"),
                                          std::vector<zorv::Vector3>{scene.get("Gourd_base").worldPosition()},
                                          gourdColour(row.scene));
        gourd->start();
        manager.set(object.name, gourd);
        return;
    }
    if (type == "SimpleLyrecastGate") {
        TravellerRezuze* hero = manager.getRezuze();
        // An exit without a next scene: the gate's opening switches no scene here.
        auto exit = rt.loadObject<TransitionNode>(kTransitionNodePackage, hero, 6, 5, 6, std::string(), 0, true);
        auto gate = rt.loadObject<SimpleLyrecastGate>(SimpleLyrecastGate::kPackage, &rt.scene().get("Gate_bars"), hero,
                                                      manager.getCamera(true), exit.get(),
                                                      static_cast<LyrecastMode*>(nullptr));
        manager.set(object.name, gate);
        return;
    }
    if (type == "TravellerBoor") {
        manager.set(object.name, rt.loadObject<TravellerBoor>(TravellerBoor::kPackage));
        return;
    }
    if (type == "StarterCallbacks") {
        manager.set(object.name, makeEventObject(object.name));
        return;
    }
    // Types without a branch above become a plain object with a name and a type, which is enough
    // for a quest that only asks whether the entity is there.
    manager.set(object.name, std::make_shared<FakeSceneObject>(FakeSceneObject{object.name, type}));
}

void raiseObjectEvent(QuestManager& manager, const std::string& object, const std::string& event) {
    // No slot is called here: the woodcutter is put into the state itself, and what follows from
    // it is left to his own code.
    if (object == "Dedaruva" && event == "onGetReady") {
        manager.get<TravellerDedaruva>(object)->setStateWithName("GetReadyState", {});
        return;
    }
    if (object == kRezuzeEntity && event == "onOpenDoor") {
        safeCall(manager.getRezuze()->onOpenDoor);
        return;
    }
    if (object == "Gourd" && event == "onCollected") {
        // As the gourd's catch ends: counted first, then its event.
        Gourd* gourd = manager.get<Gourd>(object);
        Runtime& rt = manager.runtime();
        // Counted for the scene the engine is in now, with the colour given at registration, so a
        // gourd caught in the cabin counts as gold. A handler of the event below already sees the
        // new count.
        getStats(rt)->addGourd(rt.engine().sceneName(), gourd->getColourType());
        gourd->onCollected();
        return;
    }
    if (object == "Gate" && event == "onOpened") {
        manager.get<SimpleLyrecastGate>(object)->onOpened();
        return;
    }
    // The slots the quests hook, raised as their objects raise them.
    if (object == "Dedaruva" && event == "onStoryDone") return manager.get<TravellerDedaruva>(object)->onStoryDone();
    if (object == "VododAzuz" && event == "onStoryDone") return manager.get<TravellerVododAzuz>(object)->onStoryDone();
    if (object == "Boor" && event == "onDone") return manager.get<TravellerBoor>(object)->onDone();
    if (manager.has(object)) {
        // An object of another type, or one without this event, falls through to the error below.
        if (auto* events = manager.get<StarterCallbacks>(object, true); events && events->has(event))
            return events->raise(event);
    }
    // Throwing makes a misspelt object or event fail the test at once, where returning quietly
    // would let checks for absent calls pass.
    throw zorv::GameError("the scenario cannot raise " + object + "." + event);
}

}  // namespace questtest
