/*
 * Builds a scene's creatures, water taps and gourd from entity names, and reads its node lists.
 * The plant, rabbit, buck and sheep loaders and makeSplash file what they make in the runtime's
 * one SceneCreatures, which owns the objects that timers and tap hooks reach by bare pointer.
 * Those loaders look names up with find and pass over the ones not there, while requireEntities
 * turns the same miss into an error. nodeList checks the scene's data before handing it on, and
 * nodeListValue gives the result in table form.
 */
#include "scenes/shared/SceneLoad.h"

#include <optional>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/SceneData.h"
#include "engine/Value.h"
#include "engine/Errors.h"
#include "game/hero/SimpleTouchable.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/runtime/QuestManager.h"
#include "game/songmagic/DeerAI.h"
#include "game/songmagic/DuckAI.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/RabbitAI.h"
#include "game/songmagic/SheepAI.h"

namespace lyrecast {

SceneCreatures& SceneCreatures::of(Runtime& rt) {
    return *rt.sceneObject<SceneCreatures>([] { return std::make_shared<SceneCreatures>(); });
}

// No start() follows setupObject, here or in loadSheep, while a controller from loadObject is
// started by hand; keep to that pairing when adding a loader.
void loadPlants(Runtime& rt, const std::vector<std::string>& shrubs) {
    SceneCreatures& c = SceneCreatures::of(rt);
    for (const auto& name : shrubs)
        if (zorv::Entity* plant = rt.scene().find(name))
            c.plants[name] = rt.setupObject<SimpleTouchable>(SimpleTouchable::kPackage, plant);
}

void loadRabbits(Runtime& rt, const std::vector<std::pair<std::string, double>>& rabbits) {
    SceneCreatures& c = SceneCreatures::of(rt);
    zorv::CutsceneManager& cuts = rt.scene().cutscenes();
    for (std::size_t i = 0; i < rabbits.size(); ++i) {
        const auto& [name, delay] = rabbits[i];
        zorv::Entity* rabbit = rt.scene().find(name);
        if (!rabbit) continue;
        // The thread number is the place in the list, and a missing name still uses up its number:
        // of three names with the second absent, the scene gets "rabbit1" and "rabbit3".
        auto ai = rt.loadObject<RabbitAI>(RabbitAI::kPackage, rabbit, &cuts.createThread("rabbit" + std::to_string(i + 1)),
                                          true, std::optional<std::string>());
        c.rabbits[name] = ai;
        if (delay <= 0) {
            ai->start();
            continue;
        }
        // The timer routine carries a bare pointer, good only while the c.rabbits entry made above
        // holds the controller; code that erases an entry early would have to cancel its timer
        // too.
        RabbitAI* a = ai.get();
        rt.timer().setTimeout(zorv::Fn<void()>([a] { a->start(); }), delay);
    }
}

void loadAnimals(Runtime& rt, const std::vector<std::string>& rabbits, const std::vector<std::string>& bucks) {
    SceneCreatures& c = SceneCreatures::of(rt);
    zorv::CutsceneManager& cuts = rt.scene().cutscenes();
    // Delay 0 sends each rabbit down the immediate branch of loadRabbits, so they are started
    // before the first buck is made.
    std::vector<std::pair<std::string, double>> atOnce;
    for (const auto& name : rabbits) atOnce.emplace_back(name, 0);
    loadRabbits(rt, atOnce);
    for (std::size_t i = 0; i < bucks.size(); ++i) {
        zorv::Entity* buck = rt.scene().find(bucks[i]);
        if (!buck) continue;
        auto ai = rt.loadObject<DeerAI>(DeerAI::kPackage, buck, &cuts.createThread("buck" + std::to_string(i + 1)), true);
        ai->start();
        c.bucks[bucks[i]] = ai;
    }
}

void loadSheep(Runtime& rt, const std::vector<std::pair<std::string, std::string>>& sheep) {
    SceneCreatures& c = SceneCreatures::of(rt);
    for (const auto& [name, facing] : sheep)
        if (zorv::Entity* entity = rt.scene().find(name))
            c.sheep[name] = rt.setupObject<SheepAI>(SheepAI::kPackage, entity, facing,
                                                    static_cast<zorv::CutsceneThread*>(nullptr));
}

void loadDucks(Runtime& rt, const std::string& lead, const std::vector<std::string>& followers) {
    zorv::Scene& scene = rt.scene();
    // The leader comes first because each follower is handed a pointer to it. Its two goals are
    // found by name: a lead "duck" needs the positions "duckDest" and "duckDestPoked".
    auto leader = rt.loadObjectFromPackage<DuckAI_LeadDuck>(
        DuckAI_LeadDuck::kPackage, "DuckAI_LeadDuck", &scene.get(lead), static_cast<zorv::CutsceneThread*>(nullptr),
        scene.position(lead + "Dest"), scene.position(lead + "DestPoked"), DuckAI_LeadDuck::kDefaultSpeed);
    leader->start();
    // Each follower starts following and joins the line.
    for (const std::string& follower : followers) {
        // The entity is set to follow before its controller starts, and the followers are started
        // in list order.
        scene.get(follower).setFollow(lead);
        rt.loadObjectFromPackage<DuckAI_FollowDuck>(DuckAI_LeadDuck::kPackage, "DuckAI_FollowDuck",
                                                    &scene.get(follower), leader.get())
            ->start();
    }
}

void loadAudioFile(Runtime& rt, double songState) {
    rt.engine().audio().setMusicParam("songState", songState);
    rt.engine().persistence().commonVolatile().set(zorv::kResetMusicKey, false);
}

std::vector<int> nodeList(Runtime& rt, const std::string& name) {
    const zorv::SceneData& data = rt.scene().data();
    // A missing level gives an empty Value, so a scene with no extra table, no nodeLists or no
    // such name ends in the one error below.
    const zorv::Value lists = data.extra.isTable() ? data.extra.get("nodeLists") : zorv::Value();
    const zorv::Value list = lists.isTable() ? lists.get(name) : zorv::Value();
    const std::string what = "scene " + data.name + ": node list '" + name + "'";
    if (!list.isTable()) throw zorv::DataError(what + " is missing from data.nodeLists");
    std::vector<int> out;
    const std::size_t n = list.asTable().size();
    // Table entries count from 1, and so does the entry number in the error. An empty list passes
    // and gives an empty vector.
    for (std::size_t i = 1; i <= n; ++i) {
        const zorv::Value id = list.get(i);
        // isNumber is tested first, since the other tests call asNumber. The last one refuses
        // fractions: 12.5 is cut to 12, which may well be a node, but 12.5 is not equal to 12.
        if (!id.isNumber() || !data.node(static_cast<int>(id.asNumber())) ||
            id.asNumber() != static_cast<int>(id.asNumber()))
            throw zorv::DataError(what + " entry " + std::to_string(i) + " is no node of the scene");
        out.push_back(static_cast<int>(id.asNumber()));
    }
    return out;
}

void makeSplash(Runtime& rt, const std::vector<std::string>& water, const std::string& emitter) {
    SceneCreatures& c = SceneCreatures::of(rt);
    // One emitter serves all the water entities, and c.splash owns it for the hooks, which hold a
    // bare pointer; it must not be replaced while they can still fire.
    c.splash = sceneEmitters(rt).make(emitter);
    Emitter* splash = c.splash.get();
    for (const auto& name : water)
        if (zorv::Entity* box = rt.scene().find(name))
            hookFunction(box, &zorv::Entity::onClick, zorv::Fn<void()>([splash] { splash->start(); }));
}

void pokeWater(Runtime& rt) { sceneEmitters(rt).setup("Splash"); }

void pokeWaterOnTap(Runtime& rt, const std::vector<std::string>& water) {
    Runtime* r = &rt;
    for (const auto& name : water)
        if (zorv::Entity* box = rt.scene().find(name))
            hookFunction(box, &zorv::Entity::onClick, zorv::Fn<void()>([r] { pokeWater(*r); }));
}

std::vector<std::string> numberedNames(std::initializer_list<std::pair<const char*, int>> families) {
    std::vector<std::string> names;
    for (const auto& [stem, count] : families) {
        names.emplace_back(stem);
        // A count of 0 leaves the stem alone: {"shrub", 0} gives just "shrub".
        for (int i = 1; i <= count; ++i) names.push_back(stem + std::to_string(i));
    }
    return names;
}

std::vector<std::string> rangedNames(std::initializer_list<NameFamily> families) {
    std::vector<std::string> names;
    for (const NameFamily& family : families) {
        if (family.bare) names.emplace_back(family.stem);
        // Names come out in the order given and repeats are kept: the ranges {1, 3} and {3, 4}
        // yield number 3 twice. A range whose first exceeds its last adds nothing.
        for (const auto& [first, last] : family.numbers)
            for (int i = first; i <= last; ++i) names.push_back(family.stem + std::to_string(i));
    }
    return names;
}

std::shared_ptr<Gourd> setupGoldGourd(Runtime& rt, QuestManager& manager, const std::string& dialog,
                                      const std::string& book, const std::string& clue) {
    return setupSceneGourd(rt, manager, "gold", dialog, book, clue);
}

std::shared_ptr<Gourd> setupSceneGourd(Runtime& rt, QuestManager& manager, const std::string& colour,
                                       const std::string& dialog, const std::string& book, const std::string& clue) {
    zorv::Scene& scene = rt.scene();
    std::vector<zorv::Vector3> floats;
    for (const char* name : {"gourdFloat1", "gourdFloat2", "gourdFloat3"}) floats.push_back(scene.position(name));
    auto gourd = rt.loadObject<Gourd>(Gourd::kPackage, &scene.get("gourd"), manager.getCamera(),
                                      &scene.get("gourdPosition"), floats, colour);
    gourd->start();
    gourd->stopLyrecastWhenCollected(manager.getRezuze(), dialog, book, clue);
    // Registered last, so a lookup of "Gourd" finds it started and with its dialog, book and clue
    // in place.
    manager.set("Gourd", gourd);
    return gourd;
}

void requireEntities(Runtime& rt, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (!rt.scene().find(name))
            throw zorv::DataError("scene " + rt.scene().name() + ": entity '" + name + "' is missing from the data");
}

zorv::Value nodeListValue(Runtime& rt, const std::string& name) {
    zorv::Value out = zorv::Value::table();
    for (int n : nodeList(rt, name)) out.asTable().push(zorv::Value(n));
    return out;
}

}  // namespace lyrecast
