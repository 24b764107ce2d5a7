/*
 * Fills one scene with a hero and a range of characters and objects to talk to, watch or hear. The
 * hero, camera and quest manager are made first, since later pieces are handed them. The pieces
 * stand alone but for one link: the end of the talker's story makes the grave talkable. The
 * scene's cast owns them all, which keeps the raw pointers passed between them good.
 */
#include "scenes/fixturetalk/FixtureTalk.h"

#include <string>

#include "engine/Camera.h"
#include "engine/Scene.h"
#include "game/characters/ArchetypeGhost.h"
#include "game/characters/GraveGhost.h"
#include "game/characters/TravellerOldBones.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/PinkDawnMusic.h"
#include "game/songmagic/TriangleHeartBeat.h"
#include "game/story/DialogStarter.h"
#include "game/story/HeroStories.h"
#include "game/story/InterestingObject.h"

namespace lyrecast {

namespace {

void start(Runtime& rt) {
    auto cast = rt.sceneObject<FixtureTalkCast>([] { return std::make_shared<FixtureTalkCast>(); });
    // A reference into the object the scene keeps, so what is stored through it outlives this
    // function.
    FixtureTalkCast& c = *cast;
    zorv::Scene& scene = rt.scene();
    c.hero = rt.setupObject<TravellerRezuze>(TravellerRezuze::kPackage, TravellerRezuzeOptions{});
    c.hero->snapToNode(scene.namedNode("entry"), false);
    c.camera = setupTravelCamera(rt, scene.getAs<zorv::Camera>("MainCamera"), c.hero.get());
    c.camera->startUserMode();
    HeroStories::of(rt, *c.hero, c.camera.get());
    c.manager = rt.loadObject<QuestManager>(kQuestManagerPackage, c.hero, c.camera);

    DialogStarterSetup talk;
    talk.dialogId = kFixtureTalkDialog;
    talk.talker = "Talker";
    talk.camera = c.camera.get();
    talk.hero = c.hero.get();
    talk.talkNodes = {scene.namedNode("talkA"), scene.namedNode("talkB")};
    c.talker = rt.setupObject<DialogStarter>(DialogStarter::kPackage, talk);

    c.sign = rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string("Sign"),
                                               std::string(kFixtureSignDialog), zorv::Vector3{0, 64, 0},
                                               c.hero.get(), c.camera.get());

    c.ghost = rt.setupObject<ArchetypeGhost>(ArchetypeGhost::kPackage, std::string("Ghost"), c.hero.get(),
                                             c.camera.get());
    const int block = scene.namedNode("ghostBlock");
    // The list names the ghost's own node again, together with the one behind it.
    c.ghost->blockNode(block, std::vector<int>{block, scene.namedNode("behindGhost")});
    // The state is picked by its name, so its arguments travel as generic values, the dialog first
    // and then the talk node.
    c.ghost->setStateWithName("TalkableState", {zorv::Value(kFixtureGhostDialog), zorv::Value(scene.namedNode("ghostTalk"))});

    c.grave = rt.setupObject<GraveGhost>(GraveGhost::kPackage, std::string("Grave"), std::string("GraveGlow"),
                                         std::string(kFixtureGraveInterest), scene.get("Grave").getPosition(),
                                         c.hero.get(), c.camera.get());
    c.manager->set("Grave", c.grave);
    // The grave wakes once the talker has spoken.
    GraveGhost* grave = c.grave.get();
    // Looked up now, so that the handler carries only a number and does not need the scene.
    const int graveTalk = scene.namedNode("graveTalk");
    hookFunction(c.talker.get(), &DialogStarter::onStoryDone, zorv::Fn<void()>([grave, graveTalk] {
                     // The talker's story may end more than once. The check keeps a later ending
                     // from setting up a grave that is already talkable.
                     if (!grave->talkable) grave->setTalkable(true, kFixtureGraveDialog, {graveTalk});
                 }));

    InstructionList bones;
    // The walk goes from the start to the end, on to the centre and back to the start. As the last
    // stop equals the first, one round can follow another without a jump.
    for (const char* node : {"bonesStart", "bonesEnd", "centre", "bonesStart"})
        bones.push_back(DirectorItem::walk(scene.namedNode(node)));
    // The list is moved in, so bones must not be read after this.
    c.oldBones = rt.loadObject<TravellerOldBones>(TravellerOldBones::kPackage, c.hero.get(), std::move(bones));
    // Unlike the pieces made with setupObject, this one is loaded and then started by hand, which
    // leaves room to add both locks before the first walk begins.
    c.oldBones->addLock(3);
    c.oldBones->addLock(4);
    c.oldBones->start();

    c.heartBeat = rt.setupObject<TriangleHeartBeat>(TriangleHeartBeat::kPackage, &scene.get("Trigon"));

    c.dawnMusic = rt.setupObject<PinkDawnMusic>(PinkDawnMusic::kPackage, std::string("pinkDawn"));
    c.manager->set(PinkDawnMusic::kPackage, c.dawnMusic);
}

}  // namespace

void registerFixtureTalk(GameRegistry& registry) { registry.addScene(kFixtureTalkScene, start); }

}  // namespace lyrecast
