/*
 * Fills one GameRegistry with what the game can run. registerGame goes through the subsystems'
 * package functions one after another and ends with registerAllScenes, which calls the register
 * function of scene after scene. All of them write into the same registry, passed by reference,
 * and nothing is kept here between calls. Registering starts no scene: a register function such as
 * registerAmphitheatre hands over a start function and named starters, which need a Runtime to
 * run. A new scene therefore takes two edits here, its header among the includes and its call in
 * registerAllScenes.
 */
#include "scenes/Scenes.h"

#include "game/adventure/AdventurePackages.h"
#include "game/boss/GoldMasterBattle.h"
#include "game/characters/CharacterPackages.h"
#include "game/combat/Combat.h"
#include "game/hero/ExplorationPackages.h"
#include "game/hero/HeroBodyPackages.h"
#include "game/hero/HeroPackages.h"
#include "game/hero/MushroomController.h"
#include "game/hero/PropPackages.h"
#include "game/quests/Quests.h"
#include "game/runtime/Registry.h"
#include "game/runtime/RuntimePackages.h"
#include "game/songmagic/SongMagicPackages.h"
#include "game/story/StoryPackages.h"
#include "scenes/archetype/NarratorStage.h"
#include "scenes/bearbattle/BearBattle.h"
#include "scenes/bonesoldierbattle1/BoneSoldierBattle1.h"
#include "scenes/cabin/Cabin.h"
#include "scenes/combatbluegoldmaster/CombatBlueGoldMaster.h"
#include "scenes/combatpinkgoldmaster/CombatPinkGoldMaster.h"
#include "scenes/combatwolfmountain/CombatWolfMountain.h"
#include "scenes/combatwolfupslope/CombatWolfUpslope.h"
#include "scenes/combatwolfupslope1/CombatWolfUpslope1.h"
#include "scenes/combatyellowgoldmaster/CombatYellowGoldMaster.h"
#include "scenes/credits/Credits.h"
#include "scenes/emptytest/EmptyTest.h"
#include "scenes/endscene1/EndScene1.h"
#include "scenes/endscene22/EndScene22.h"
#include "scenes/endscene3/EndScene3.h"
#include "scenes/endscene4/EndScene4.h"
#include "scenes/endscene5/EndScene5.h"
#include "scenes/endscene6/EndScene6.h"
#include "scenes/estate/Estate.h"
#include "scenes/fixturebag/FixtureBag.h"
#include "scenes/fixturebear/FixtureBear.h"
#include "scenes/fixturedawn/FixtureDawn.h"
#include "scenes/fixtureexit/FixtureExit.h"
#include "scenes/fixturecapture/FixtureCapture.h"
#include "scenes/fixturecompanions/FixtureCompanions.h"
#include "scenes/fixturefade/FixtureFade.h"
#include "scenes/fixturegourd/FixtureGourd.h"
#include "scenes/fixturehaunt/FixtureHaunt.h"
#include "scenes/fixturemeadow/FixtureMeadow.h"
#include "scenes/fixturequest/FixtureQuest.h"
#include "scenes/fixturestory/FixtureStory.h"
#include "scenes/fixturetalk/FixtureTalk.h"
#include "scenes/fixturetrigon/FixtureTrigon.h"
#include "scenes/fixturewell/FixtureWell.h"
#include "scenes/fixturewolf/FixtureWolf.h"
#include "scenes/fixturewoods/FixtureWoods.h"
#include "scenes/mountainmeadow/MountainMeadow.h"
#include "scenes/homecoming/Homecoming.h"
#include "scenes/mountainmeadowback/MountainMeadowBack.h"
#include "scenes/mountainpass/MountainPass.h"
#include "scenes/mountainpassback/MountainPassBack.h"
#include "scenes/upslopewoods4/UpslopeWoods4.h"
#include "scenes/particletest/ParticleTest.h"
#include "scenes/quickstart/QuickStart.h"
#include "scenes/settings/ScreenSettings.h"
#include "scenes/spritetest/SpriteTest.h"
#include "scenes/titlescreen/TitleScreen.h"
#include "scenes/upslopewoods1/UpslopeWoods1.h"
#include "scenes/upslopewoods2/UpslopeWoods2.h"
#include "scenes/upslopewoods3/UpslopeWoods3.h"
#include "scenes/warpzone/WarpZone.h"
#include "scenes/summittemple3/SummitTemple3.h"
#include "scenes/summittemple6/SummitTemple6.h"
#include "scenes/comicszone/ComicsZone.h"
#include "scenes/mountainlakeshore/MountainLakeshore.h"
#include "scenes/mountainside/MountainSide.h"
#include "scenes/mountaintop/MountainTop.h"
#include "scenes/waterfalls/Waterfalls.h"
#include "scenes/secret1_footofmountain/FootOfMountain.h"
#include "scenes/switchback/Switchback.h"
#include "scenes/summithead/SummitHead.h"
#include "scenes/summittower/SummitTower.h"
#include "scenes/lowridgelineback/LowRidgeLineBack.h"
#include "scenes/lowridgeline/LowRidgeLine.h"
#include "scenes/megatomb/Megatomb.h"
#include "scenes/summittemple1/SummitTemple1.h"
#include "scenes/summittemple5/SummitTemple5.h"

namespace lyrecast {

// Each call adds one scene module's entries, so a scene whose call is taken out can no longer be
// reached by name through this registry. Exits refer to their targets by name alone: the first row
// of the alpineridge table leads to "mountainpass" at node 54, and no compiler error follows if
// nothing is registered under that string. exitGraphFaults reports such an exit as leading to no
// registered scene, so run that check after removing or renaming a scene.
void registerAllScenes(GameRegistry& registry) {
    registerFixtureMeadow(registry);
    registerFixtureQuest(registry);
    registerFixtureFade(registry);
    registerFixtureExit(registry);
    registerFixtureBag(registry);
    registerFixtureTalk(registry);
    registerFixtureDawn(registry);
    registerFixtureGourd(registry);
    registerFixtureStory(registry);
    registerFixtureBear(registry);
    // The test fixtures stand in the same list as the scenes of play, with no build switch around
    // them, so a registry filled here holds both. The order of the calls groups related scenes for
    // the reader; no call takes a result from an earlier one.
    registerBearBattle(registry);
    registerBoneSoldierBattle1(registry);
    registerFixtureCapture(registry);
    registerFixtureWolf(registry);
    registerFixtureWoods(registry);
    registerFixtureWell(registry);
    registerFixtureCompanions(registry);
    registerCombatWolfMountain(registry);
    registerCombatWolfUpslope(registry);
    registerCombatWolfUpslope1(registry);
    registerFixtureTrigon(registry);
    registerCombatYellowGoldMaster(registry);
    registerCombatPinkGoldMaster(registry);
    registerCombatBlueGoldMaster(registry);
    registerMountainMeadow(registry);
    registerMountainMeadowBack(registry);
    registerMountainPass(registry);
    registerMountainPassBack(registry);
    registerEstate(registry);
    registerHomecoming(registry);
    registerUpslopeWoods1(registry);
    registerUpslopeWoods2(registry);
    registerUpslopeWoods3(registry);
    registerUpslopeWoods4(registry);
    registerCabin(registry);
    registerEmptyTest(registry);
    registerParticleTest(registry);
    registerSpriteTest(registry);
    registerWarpZone(registry);
    registerQuickStart(registry);
    registerTitleScreen(registry);
    registerFixtureHaunt(registry);
    registerSummitTemple3(registry);
    registerSummitTemple6(registry);
    registerComicsZone(registry);
    // the narrator's stage and the credits
    registerArchetype(registry);
    registerCredits(registry);
    // The epilogue and the settings screen.
    registerEndScene1(registry);
    registerEndScene22(registry);
    registerEndScene3(registry);
    registerEndScene4(registry);
    registerEndScene5(registry);
    registerEndScene6(registry);
    registerSettings(registry);
    // The moon-phase world.
    registerMountainTop(registry);
    registerMountainSide(registry);
    registerMountainLakeshore(registry);
    registerWaterfalls(registry);
    // The function name carries the folder's prefix while its header is plain FootOfMountain.h;
    // search for the folder name, secret1_footofmountain, to find both.
    registerSecret1FootOfMountain(registry);
    // The ascent and the summit.
    registerSwitchback(registry);
    registerSummitHead(registry);
    registerSummitTower(registry);
    // The ridge, the megatomb and the temples.
    registerLowRidgeLineBack(registry);
    registerLowRidgeLine(registry);
    registerMegatomb(registry);
    registerSummitTemple1(registry);
    registerSummitTemple5(registry);
}

// The single entry point for a complete registry. Scenes ask for packages by key when they start,
// as the amphitheatre does with DialogStarter::kPackage and kStorytellerPackage, so a package call
// dropped from this list shows up only when a scene that needs it is played, not when the program
// is built. Call it once for each registry, before a scene is started from it.
void registerGame(GameRegistry& registry) {
    registerRuntimePackages(registry);
    registerHeroPackages(registry);
    registerMushroomController(registry);
    registerHeroBodyPackages(registry);
    registerExplorationPackages(registry);
    registerPropPackages(registry);
    registerAdventurePackages(registry);
    registerStoryPackages(registry);
    registerSongMagicPackages(registry);
    registerCharacterPackages(registry);
    registerCombat(registry);
    // Qualified because this function is declared in the goldmaster namespace, unlike the other
    // register functions called here. It comes before registerAllScenes, and so before the three
    // gold master combat scenes are added.
    goldmaster::registerGoldMasterBattle(registry);
    registerQuests(registry);
    // Last, so that the packages of every subsystem above are in the registry before the first
    // scene is added. Keep new subsystems above this line to hold to that order.
    registerAllScenes(registry);
}

}  // namespace lyrecast
