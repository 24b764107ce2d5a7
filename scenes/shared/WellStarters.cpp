/*
 * Registers the well starters of a scene that has a row in a fixed table, and runs the dive, the
 * climb out and the cabin's glow from that row. startUnwellWell builds the well and hooks its
 * water and bottom events; reachBottom then either fades to the row's temple or drowns her.
 * Whether the well leads on is settled when the starter runs, not at the bottom. SceneWell holds
 * the well and the emitter, while the hooks carry plain pointers to the runtime, the well and the
 * row.
 */
#include "scenes/shared/WellStarters.h"

#include <algorithm>

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/hero/MushroomController.h"
#include "game/hero/RezuzeKiller.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/PersistentTimer.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/UnwellWell.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace wells {

const std::vector<Row>& rows() {
    // A function-local static, so a row's address stays valid for the rest of the run. The
    // starters and hooks below keep such addresses, which a table rebuilt on each call would leave
    // dangling.
    static const std::vector<Row> table = {
        {.scene = "cabin", .wellNode = 10, .climbOutNode = 53, .drowned = Bottom::Reload,
         .mutedAtWater = {"sheep1", "sheep2", "sheep3", "sheep4", "sheep5", "sheep6", "sheep7", "sheep8",
                          "DedAruva_fella"},
         .mushroomGlow = true},
        {.scene = "homecoming", .wellNode = 66, .climbOutNode = 66, .temple = "summittemple3",
         .drowned = Bottom::DefeatRouting, .mutedAtWater = {"DarkMoonSong", "Mushrooms"}, .homecoming = true},
    };
    return table;
}

const Row* rowOf(const std::string& scene) {
    for (const Row& r : rows())
        if (scene == r.scene) return &r;
    return nullptr;
}

// Tests membership in the mushroom controller's own segment list, so the dive and the cabin's glow
// agree on which moons count.
bool sickMoon(int segment) {
    const auto& sick = MushroomController::kUnwellWellSegments;
    return std::find(sick.begin(), sick.end(), segment) != sick.end();
}

}  // namespace wells

// Callers rely on getting the same object back within a scene: startUnwellWell stores the emitter
// through one call and starts it through the next.
SceneWell& SceneWell::of(Runtime& rt) {
    return *rt.sceneObject<SceneWell>([] { return std::make_shared<SceneWell>(); });
}

namespace {

using WellRow = wells::Row;

constexpr double kClimbOutDelay = 1;
constexpr double kReflectionAlpha = 0.5;
constexpr double kEvilBitsInterval = 1;
const zorv::Vector3 kEvilBitsRay{40, 0, 0};
const zorv::Vector3 kFocusOffset{0, 10, 0};

// Makes the emitter without starting it: the sick well starts it at once, the cabin's glow waits
// for the mushroom.
EmitterPtr evilBits(Runtime& rt) {
    return sceneEmitters(rt).make("EvilBitsWell", {rt.scene().position("evilBitsWell"), kEvilBitsRay, kEvilBitsInterval});
}

// The bottom of the dive: the way on where the row and the moon make the well
// one, else the drowning and what follows it in the row's scene.
void reachBottom(Runtime& rt, UnwellWell& well, const WellRow& row, bool wayOn) {
    // This branch returns before the drowning hook is put on, so a dive to the temple uses neither
    // drown() nor the row's drowned choice. The entry node is saved ahead of the fade that leaves
    // the scene.
    if (wayOn) {
        zorv::Engine& engine = rt.engine();
        engine.persistence().common().set(kEnterNodeKey, 0);
        PersistentTimer(rt, wells::kWellSongTimer).stop();
        engine.persistence().setAutoSave(false);
        fadeToScene(rt, row.temple, "Black");
        return;
    }
    Runtime* r = &rt;
    const WellRow* rp = &row;
    // The hook goes on before drown() is called, so the end of the drowning cannot come while
    // nothing is there to catch it.
    hookFunction(&well, &UnwellWell::onDrowned, zorv::Fn<void()>([r, rp] {
                     if (rp->drowned == wells::Bottom::Reload)
                         fadeToScene(*r, r->scene().name(), "Black");
                     else
                         RezuzeKiller(*r).fadeToCabin();
                 }));
    well.drown();
}

void startUnwellWell(Runtime& rt, QuestManager& manager, const WellRow& row, bool isSick, bool canJumpIn) {
    zorv::Scene& scene = rt.scene();
    // All three must hold. The cabin's row has no temple, so its well is never sick here; the
    // homecoming's, told true, is sick on segment 2 and ordinary on segment 3.
    const bool sick = row.temple && isSick && wells::sickMoon(rt.engine().moonSegment());

    UnwellWellSetup setup;
    setup.entities = {"wellInterest", "UnwellWellInterior", "RezuzeReflection", "UnwellWell", std::nullopt};
    if (row.homecoming && scene.find("RezuzeRain")) setup.entities.rainReflection = "RezuzeRain";
    setup.wellNode = row.wellNode;
    setup.dialog = sick ? wells::kSickDialog : wells::kInfoDialog;
    setup.offset = kFocusOffset;
    setup.points = {scene.position("wellWaterline"), scene.position("wellUnderwater"), scene.position("wellBottom")};
    setup.hero = manager.getRezuze();
    setup.camera = manager.getCamera();
    if (sick) {
        SceneWell::of(rt).evilBits = evilBits(rt);
        SceneWell::of(rt).evilBits->start();
        scene.get("UnwellWellillum").setBaseAlpha(1);
    }
    auto well = rt.setupObject<UnwellWell>(UnwellWell::kPackage, setup);
    // Can only switch jumping off: true leaves whatever the well has set for itself.
    if (!canJumpIn) well->canJumpIn = false;
    SceneWell::of(rt).well = well;

    Runtime* r = &rt;
    const WellRow* rp = &row;
    UnwellWell* w = well.get();
    if (row.homecoming)
        hookFunction(w, &UnwellWell::onJumpIn, zorv::Fn<void()>([r] { LightningPair::of(*r).stop(); }));
    // The names are looked up when she hits the water, and one that is not in the scene then is
    // passed over.
    hookFunction(w, &UnwellWell::onHitWater, zorv::Fn<void()>([r, rp] {
                     for (const char* name : rp->mutedAtWater)
                         if (zorv::Entity* e = r->scene().find(name)) e->mute();
                 }));
    // sick is captured by value, so a moon that changes during the visit does not change where the
    // bottom leads.
    hookFunction(w, &UnwellWell::onHitBottom,
                 zorv::Fn<void()>([r, rp, w, sick] { reachBottom(*r, *w, *rp, sick); }));
}

void startClimbOutRezuze(Runtime& rt, QuestManager& manager, const WellRow& row) {
    TravellerRezuze* hero = manager.getRezuze();
    zorv::Scene& scene = rt.scene();
    zorv::CutsceneThread* thread = &scene.cutscenes().createThread(wells::kClimbOutThread, hero->getEntity().name());
    if (zorv::Entity* reflection = scene.find("RezuzeReflection")) reflection->setAlpha(0);
    // She is hidden before she is put on the node, so the move itself is not seen.
    hero->hide();
    hero->snapToNode(row.climbOutNode);
    hero->stop();
    if (row.homecoming) {
        rt.engine().time().setTimeScale(1);
        TransitionNode_DisableAutoEntrance(rt);
    }
    Runtime* r = &rt;
    rt.timer().setTimeout(zorv::Fn<void()>([r, hero, thread] {
                              // Set before the action begins, so that its end is not missed. It
                              // clears itself on its first run, so a later end on the same thread
                              // does not start her again.
                              thread->onDead = zorv::Fn<void()>([thread, hero] {
                                  thread->onDead.clear();
                                  hero->start();
                              });
                              thread->setCurrent("climbOutOfWell");
                              hero->show();
                              if (zorv::Entity* reflection = r->scene().find("RezuzeReflection"))
                                  reflection->setAlpha(kReflectionAlpha);
                          }),
                          kClimbOutDelay);
}

void startMushroomUnwellWell(Runtime& rt) {
    // On any other moon nothing is made: no thread, no emitter, no hooks.
    if (!wells::sickMoon(rt.engine().moonSegment())) return;
    zorv::CutsceneThread* thread = &rt.scene().cutscenes().createThread(wells::kMushroomThread);
    EmitterPtr bits = evilBits(rt);
    // Stored but not yet started. The hooks below also capture the shared pointer, so the emitter
    // lives as long as they do.
    SceneWell::of(rt).evilBits = bits;
    Runtime* r = &rt;
    rt.timer().setTimeout(zorv::Fn<void()>([r, thread, bits] {
                              auto mushrooms = MushroomController::of(*r);
                              hookFunction(mushrooms.get(), &MushroomController::onActivate,
                                           zorv::Fn<void()>([thread, bits] {
                                               thread->setCurrent("wellIllumIn");
                                               bits->start();
                                           }));
                              hookFunction(mushrooms.get(), &MushroomController::onDeactivate,
                                           zorv::Fn<void()>([thread, bits] {
                                               bits->stop();
                                               thread->setCurrent("wellIllumOut");
                                           }));
                          }),
                          0);
}

}  // namespace

void registerWellStarters(GameRegistry& registry, const std::string& scene) {
    const WellRow* row = wells::rowOf(scene);
    if (!row) return;
    // The starter has one name but two signatures: the homecoming's takes two flags, the cabin's
    // one.
    if (row->homecoming)
        registry.addStarter<void, bool, bool>(scene, "startUnwellWell",
                                              [row](Runtime& rt, QuestManager& m, bool isSick, bool canJumpIn) {
                                                  startUnwellWell(rt, m, *row, isSick, canJumpIn);
                                              });
    else
        registry.addStarter<void, bool>(scene, "startUnwellWell", [row](Runtime& rt, QuestManager& m, bool) {
            startUnwellWell(rt, m, *row, false, true);
        });
    registry.addStarter<void>(scene, "startClimbOutRezuze",
                              [row](Runtime& rt, QuestManager& m) { startClimbOutRezuze(rt, m, *row); });
    if (row->mushroomGlow)
        registry.addStarter<void>(scene, "startMushroomUnwellWell",
                                  [](Runtime& rt, QuestManager&) { startMushroomUnwellWell(rt); });
}

}  // namespace lyrecast
