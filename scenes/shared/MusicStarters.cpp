/*
 * Plays scene music from tables: a row names a starter and its rules, and a rule pairs a trigger
 * and a guard on playing cues with steps for the audio driver. Registration picks the scene's rows
 * and wraps each in a starter of the signature it needs. When the starter runs, play() acts on the
 * immediate rules and leaves hooks for sitting, standing and node arrivals. The hooks keep
 * pointers into the tables, which are static for that reason. The dawn music takes a separate
 * path, through a controller object registered with the quest manager.
 */
#include "scenes/shared/MusicStarters.h"

#include <memory>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "game/hero/SitNode.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/quests/StarterTable.h"
#include "game/songmagic/PinkDawnMusic.h"

namespace lyrecast {

namespace music {

namespace {

// These builders keep the table short. run() reads just the fields its op needs, so the empty
// names and zero values are fillers.
Step param(const char* name, double value) { return {Op::Param, name, value}; }
Step volume(double value) { return {Op::Volume, "", value}; }
Step begin(const char* cue) { return {Op::Begin, cue, 0}; }
Step stop() { return {Op::Stop}; }
Step fadeOut() { return {Op::FadeOut}; }
Step fadeOutLong() { return {Op::FadeOutLong}; }
Step end(const char* cue) { return {Op::End, cue, 0}; }
Step carry() { return {Op::Carry}; }

// Sets no trigger and so relies on the default of Rule, as do the table's bare rules that give
// only a guard and steps.
Rule atOnce(std::vector<Step> steps) { return Rule{.steps = std::move(steps)}; }
Rule arrival(std::vector<int> nodes, std::vector<Step> steps) {
    return Rule{.trigger = Trigger::Arrival, .nodes = std::move(nodes), .steps = std::move(steps)};
}
// A trigon drone: begun (after stopping the music, when stopFirst) unless it
// already plays, then brought to the scene's volume either way.
std::vector<Rule> drone(bool stopFirst, double level) {
    // The local list hides the builder of the same name, so the step is spelled out here.
    std::vector<Step> begin{Step{Op::Begin, kTrigonAmbiance, 0}};
    // The stop has to come in front, or it would silence the drone just begun. With stopFirst and
    // 0.8 the result is stop, begin, then volume 0.8; if the drone already plays, only the volume
    // step runs.
    if (stopFirst) begin.insert(begin.begin(), stop());
    return {{.unless = {kTrigonAmbiance}, .steps = begin}, atOnce({volume(level)})};
}

}  // namespace

// Sorted by scene, then starter.
const std::vector<Row>& rows() {
    // The order inside a row carries meaning: immediate rules run in sequence, and arrival rules
    // for one node act in the order listed. Parameters and volume are mostly set ahead of the cue
    // that is to start with them. Rows must stay in static storage, since starters and listeners
    // keep their addresses.
    static const std::vector<Row> table = {
        {.scene = "cabin", .starter = "startCabinMusic",
         .rules = {{.trigger = Trigger::Arrival, .nodes = {50},
                    .steps = {fadeOut(), param("songState", 1), begin("UnsettledMood")}, .raises = "onEnterCabin"}},
         .flagged = {{.trigger = Trigger::Arrival, .nodes = {50}, .ignoreFirst = true,
                      .steps = {fadeOut(), param("songState", 1), begin("UnsettledMood")}, .raises = "onEnterCabin"}},
         .takesFlag = true},
        {.scene = "cabin", .starter = "startDarkFlute2",
         .rules = {atOnce({volume(0.5)}), {.unless = {"Dark Flute 2"}, .steps = {stop(), begin("Dark Flute 2")}}}},
        {.scene = "cabin", .starter = "startReturnMegatomeMusic",
         .rules = {{.trigger = Trigger::Arrival, .nodes = {34}, .unless = {"Cabin"},
                    .steps = {stop(), param("cabinState", 2), begin("Cabin")}}}},
        {.scene = "cabin", .starter = "startTriangleAmbiance",
         .rules = {atOnce({volume(0.15)}), {.unless = {"trigonAmbiance"}, .steps = {stop(), begin("trigonAmbiance")}}}},
        {.scene = "estate", .starter = "startCabinMusic",
         .rules = {atOnce({param("songState", 0), volume(0.3), begin("Cabin")})}},
        {.scene = "estate", .starter = "startUnsettledMoodStop",
         .rules = {{.trigger = Trigger::Arrival, .nodes = {7}, .ignoreFirst = true, .whilePlaying = "UnsettledMood",
                    .steps = {fadeOutLong()}}}},
        {.scene = "homecoming", .starter = "startBlueTrigonAmbiance",
         .rules = {{.unless = {"trigonAmbiance"}, .steps = {begin("trigonAmbiance")}}, atOnce({volume(0.8)})}},
        {.scene = "lowridgeline", .starter = "startPreMegatombMusic",
         .rules = {{.trigger = Trigger::Arrival, .nodes = {40}, .whilePlaying = "CarpenterUp",
                    .steps = {param("songState", 3)}}}},
        {.scene = "lowridgelineback", .starter = "startPostMegatombMusic",
         .rules = {atOnce({begin("CarpenterDown")}), arrival({9}, {volume(0.8)}), arrival({55}, {volume(0.6)}),
                   arrival({60}, {volume(0.4)}), arrival({57}, {volume(0.2)}), arrival({54}, {fadeOut()})},
         .idleWhile = "CarpenterDown"},
        {.scene = "lowridgelineback", .starter = "startPreMegatombMusic",
         .rules = {{.trigger = Trigger::Arrival, .nodes = {2}, .unless = {"CarpenterUp"},
                    .steps = {carry(), param("songState", 1), begin("CarpenterUp")}},
                   {.trigger = Trigger::Arrival, .nodes = {14}, .whilePlaying = "CarpenterUp",
                    .steps = {param("songState", 2)}}}},
        {.scene = "mountainlakeshore", .starter = "startPinkTrigonAmbiance", .rules = drone(false, 0.4)},
        {.scene = "mountainmeadow", .starter = "startDarkFlute",
         .rules = {arrival({39}, {param("songState", 0), volume(0.2), begin("Dark Flute")})}},
        {.scene = "mountainmeadow", .starter = "startTriangleAmbiance",
         .rules = {atOnce({volume(0.25)}), {.unless = {"trigonAmbiance"}, .steps = {stop(), begin("trigonAmbiance")}}}},
        {.scene = "mountainmeadow", .starter = "startUnsettledMood",
         .rules = {arrival({39}, {param("songState", 0), volume(0.2), begin("UnsettledMood")})}},
        {.scene = "mountainmeadowback", .starter = "startSecretMusic",
         .rules = {{.trigger = Trigger::Sat, .steps = {param("songState", 2)}},
                   {.trigger = Trigger::Stood, .steps = {param("songState", 1)}},
                   atOnce({volume(0.6), param("songState", 1), begin("SecretRoom")}),
                   {.trigger = Trigger::Arrival, .nodes = {1}, .ignoreFirst = true, .steps = {fadeOutLong()}},
                   arrival({4}, {volume(0.7)}), arrival({6}, {volume(0.8)}), arrival({7}, {volume(0.9)}),
                   arrival({1}, {volume(1)})}},
        {.scene = "mountainpass", .starter = "startPostMegatombMusic",
         .rules = {{.trigger = Trigger::Arrival, .nodes = {12}, .whilePlaying = "CarpenterDown",
                    .steps = {end("CarpenterDown"), fadeOut()}}}},
        {.scene = "mountainpassback", .starter = "startPostMegatombMusic",
         .rules = {{.whilePlaying = "CarpenterDown", .steps = {volume(0.5)}}}},
        {.scene = "upslopewoods1", .starter = "startDarkFlute2",
         .rules = {{.whilePlaying = "Dark Flute 2", .steps = {volume(0.25)}},
                   arrival({12, 1}, {volume(0.25), begin("Dark Flute 2")}), arrival({13}, {fadeOut()})}},
        {.scene = "upslopewoods1", .starter = "startTriangleAmbiance",
         .rules = {atOnce({volume(0.1)}), {.unless = {"trigonAmbiance"}, .steps = {begin("trigonAmbiance")}}}},
        {.scene = "upslopewoods1", .starter = "startUnsettledMood",
         .rules = {{.trigger = Trigger::Arrival, .nodes = {62}, .unless = {"UnsettledMood"},
                    .steps = {volume(1), param("songState", 0), begin("UnsettledMood")}}}},
        {.scene = "upslopewoods2", .starter = "startTourMusic",
         .rules = {arrival({20}, {param("songState", 1), begin("Lonestar_cello")})},
         .flagged = {{.trigger = Trigger::Arrival, .nodes = {36}, .unless = {"Lonestar"},
                      .steps = {param("songState", 2), begin("Lonestar")}}},
         .takesFlag = true},
        // The music level, not the general level over the player's volume settings.
        {.scene = "upslopewoods2", .starter = "startWolfMusic",
         .rules = {{.trigger = Trigger::Arrival, .nodes = {29}, .unless = {"trigonAmbiance"},
                    .steps = {volume(1), param("songState", 0), begin("WolfSuspense")}}}},
        {.scene = "upslopewoods3", .starter = "startWolfMusic",
         .rules = {{.trigger = Trigger::Arrival, .nodes = {19}, .unless = {"WolfSuspense", "trigonAmbiance"},
                    .steps = {volume(1), param("songState", 0), begin("WolfSuspense")}}}},
        {.scene = "waterfalls", .starter = "startBlueTrigonAmbiance", .rules = drone(true, 0.8)},
        {.scene = "waterfalls", .starter = "startPinkTrigonAmbiance", .rules = drone(true, 0.6)},
    };
    return table;
}

// Sorted by scene.
const std::vector<DawnRow>& dawnRows() {
    static const std::vector<DawnRow> table = {
        {"mountainlakeshore", "pinkDawn2Lakeshore"},
        {"mountainside", "pinkDawn"},
        {"mountaintop", "pinkDawn"},
        {"secret1_footofmountain", "pinkDawn"},
        {"waterfalls", "pinkDawn3Forest"},
    };
    return table;
}

namespace {

// The whilePlaying cue must be active and no cue in unless may be; a rule with neither passes. The
// cues are asked at the moment the rule acts, not at set-up, so music begun in between counts. At
// 19 in upslopewoods3, for example, either WolfSuspense or trigonAmbiance already playing keeps
// the rule from restarting the suspense.
bool guardHolds(const zorv::AudioDriver& audio, const Rule& rule) {
    if (rule.whilePlaying && !audio.isCueActive(rule.whilePlaying)) return false;
    for (const char* cue : rule.unless)
        if (audio.isCueActive(cue)) return false;
    return true;
}

// Steps run strictly in the order given, with no guard between them: once a rule has passed, its
// whole list is carried out.
void run(zorv::Engine& engine, const std::vector<Step>& steps) {
    zorv::AudioDriver& audio = engine.audio();
    for (const Step& s : steps) switch (s.op) {
            case Op::Param: audio.setMusicParam(s.name, s.value); break;
            case Op::Volume: audio.setMusicVolume(s.value); break;
            case Op::Stop: audio.stopMusic(); break;
            case Op::Begin: audio.beginMusicCue(s.name); break;
            case Op::FadeOut: audio.fadeOutMusic(); break;
            case Op::FadeOutLong: audio.fadeOutMusicLong(); break;
            case Op::End: audio.endMusicCue(s.name); break;
            // The one step that does not go to the audio driver: it writes false under the music
            // reset key in the common volatile store.
            case Op::Carry: engine.persistence().commonVolatile().set(zorv::kResetMusicKey, false); break;
        }
}

}  // namespace

// Sets the member's rules going. raise is called with a rule's slot name.
void play(Runtime& rt, QuestManager& manager, const std::vector<Rule>& rules, zorv::Fn<void(const char*)> raise) {
    zorv::Engine* engine = &rt.engine();
    zorv::AudioDriver* audio = &engine->audio();
    // Ask the registry first: a seat not yet registered fails before anything changed.
    SitNode* seat = nullptr;
    for (const Rule& r : rules)
        if (r.trigger == Trigger::Sat || r.trigger == Trigger::Stood) seat = manager.get<SitNode>("SitNode");
    // Fetched only when some rule waits for an arrival, so a row of immediate rules does not need
    // the hero.
    TravellerRezuze* hero = nullptr;
    for (const Rule& r : rules)
        if (r.trigger == Trigger::Arrival) hero = manager.getRezuze();

    // Holds addresses, not copies, so the rules passed in must outlive the hooks. The starters
    // here pass lists from the static table.
    std::vector<const Rule*> arrivals;
    for (const Rule& rule : rules) {
        const Rule* r = &rule;
        // One action serves the immediate, sitting and standing triggers: guard, steps, then the
        // slot, so a listener on the slot finds the music already changed.
        auto act = zorv::Fn<void()>([engine, audio, r, raise] {
            if (!guardHolds(*audio, *r)) return;
            run(*engine, r->steps);
            if (r->raises) safeCall(raise, r->raises);
        });
        switch (rule.trigger) {
            // Runs during set-up, before the arrival listener exists. A later immediate rule
            // therefore sees what an earlier one did: its guard is asked after those steps.
            case Trigger::AtOnce: act(); break;
            case Trigger::Sat: hookFunction(seat, &SitNode::onSat, act); break;
            case Trigger::Stood: hookFunction(seat, &SitNode::onStand, act); break;
            case Trigger::Arrival: arrivals.push_back(r); break;
        }
    }
    if (arrivals.empty()) return;
    // One listener for the member, so its rules act in the row's order.
    auto seen = std::make_shared<std::vector<bool>>(arrivals.size(), false);
    hookFunction(hero, &TravellerRezuze::onNode,
                 zorv::Fn<void(int, int)>([engine, audio, arrivals, seen, raise](int node, int) {
                     // There is no stop at the first match: every rule listing the node gets its
                     // turn. In mountainmeadowback node 1 stands in two rules, so the first
                     // arrival skips the fade and sets volume 1, and the next one starts the long
                     // fade and then sets volume 1.
                     for (std::size_t i = 0; i < arrivals.size(); ++i) {
                         const Rule& r = *arrivals[i];
                         bool at = false;
                         for (int n : r.nodes) at = at || n == node;
                         if (!at) continue;
                         // The first arrival is used up before the guard is asked, whether or not
                         // the guard would have held. In the estate a first arrival at 7 without
                         // UnsettledMood playing still counts, so the second one fades the music
                         // if the cue plays by then.
                         if (r.ignoreFirst && !(*seen)[i]) {
                             (*seen)[i] = true;
                             continue;
                         }
                         // Asked afresh for each rule, so the steps of an earlier rule at the same
                         // node can decide whether this one acts.
                         if (!guardHolds(*audio, r)) continue;
                         run(*engine, r.steps);
                         if (r.raises) safeCall(raise, r.raises);
                     }
                 }));
}

}  // namespace music

namespace {

// The moon-phase world's dawn music: the controller for the row's cue, registered.
void startDawnMusic(Runtime& rt, QuestManager& manager, const music::DawnRow& row) {
    // Registered under a fixed name whichever cue the row holds, so other code can fetch the
    // controller without knowing the scene's cue.
    manager.set("PinkDawnMusic", rt.setupObject<PinkDawnMusic>(PinkDawnMusic::kPackage, std::string(row.cue)));
}

void startPinkDawnMusic(Runtime& rt, QuestManager& manager) {
    // The door is asked for first, so it must be registered before this starter runs; the
    // controller is created after that.
    DoorTransitionNode* door = manager.get<DoorTransitionNode>("Door");
    auto dawn = rt.setupObject<PinkDawnMusic>(PinkDawnMusic::kPackage, std::string("pinkDawn3Forest"));
    manager.set("PinkDawnMusic", dawn);
    zorv::AudioDriver* audio = &rt.engine().audio();
    // Leaving through the door begins the cabin cue directly on the audio driver, not through the
    // controller.
    hookFunction(door, &DoorTransitionNode::onExit,
                 zorv::Fn<void()>([audio] { audio->beginMusicCue("pinkDawn4Cabin"); }));
}

}  // namespace

// The callbacks of a member whose rules raise slots: one slot per name raised.
std::shared_ptr<StarterCallbacks> callbacksOf(const music::Row& row) {
    // Both lists are searched because the flag is not known at registration, and one callbacks
    // object must serve either choice.
    std::vector<CallbackSpec> slots;
    for (const auto* rules : {&row.rules, &row.flagged})
        for (const music::Rule& r : *rules) {
            if (!r.raises) continue;
            bool known = false;
            // Names are compared as text, so equal names in separate literals count as one. The
            // cabin raises "onEnterCabin" from both lists and gets a single slot.
            for (const auto& s : slots) known = known || std::string(s.name) == r.raises;
            if (!known) slots.push_back({r.raises, {}});
        }
    // Null tells the registration that the starter returns nothing.
    if (slots.empty()) return nullptr;
    return std::make_shared<StarterCallbacks>(row.starter, slots);
}

// The returned function does not own the callbacks, so the caller must keep them alive as long as
// the rules can fire. With no callbacks it is empty, which suits rows in which no rule raises a
// slot.
zorv::Fn<void(const char*)> raiserOf(const std::shared_ptr<StarterCallbacks>& callbacks) {
    if (!callbacks) return {};
    StarterCallbacks* c = callbacks.get();
    return zorv::Fn<void(const char*)>([c](const char* slot) { c->raise(slot); });
}

void registerMusicStarters(GameRegistry& registry, const std::string& scene) {
    using CB = std::shared_ptr<StarterCallbacks>;
    // A scene may have several rows, so the loop goes on after a match and registers a starter for
    // each.
    for (const music::Row& row : music::rows()) {
        if (scene != row.scene) continue;
        const music::Row* r = &row;
        // This object is built only to learn the signature and is then dropped; each start makes
        // its own.
        const bool returns = callbacksOf(row) != nullptr;
        // The row decides which of three signatures is registered, and callers must ask for that
        // one. The cabin's startCabinMusic is the only row that both takes the flag and returns
        // callbacks; with the flag true, her first arrival at 50 is passed over.
        if (row.takesFlag && returns)
            registry.addStarter<CB, bool>(scene, row.starter, [r](Runtime& rt, QuestManager& manager, bool flag) {
                CB callbacks = callbacksOf(*r);
                // Kept by the runtime before the rules are hooked, because the raiser holds a bare
                // pointer and may be called on an arrival long after this starter has returned.
                rt.keep(callbacks);
                music::play(rt, manager, flag ? r->flagged : r->rules, raiserOf(callbacks));
                return callbacks;
            });
        else if (row.takesFlag)
            registry.addStarter<void, bool>(scene, row.starter, [r](Runtime& rt, QuestManager& manager, bool flag) {
                // For upslopewoods2 a false flag waits for 20 and begins Lonestar_cello; a true
                // one waits for 36 and begins Lonestar unless it plays.
                music::play(rt, manager, flag ? r->flagged : r->rules, {});
            });
        else
            registry.addStarter<void>(scene, row.starter, [r](Runtime& rt, QuestManager& manager) {
                // Tested once, at the start, and it skips the whole row, hooks included. If
                // CarpenterDown already plays on entering lowridgelineback, the cue is not begun
                // again and the volume steps from 0.8 down to 0.2 and the fade at 54 are not set
                // up either.
                if (r->idleWhile && rt.engine().audio().isCueActive(r->idleWhile)) return;
                music::play(rt, manager, r->rules, {});
            });
    }
    // This scene has its own routine because of the door. It must stay out of dawnRows(), or the
    // same starter name would be registered twice for it.
    if (scene == "homecoming") registry.addStarter<void>(scene, "startPinkDawnMusic", startPinkDawnMusic);
    for (const music::DawnRow& row : music::dawnRows()) {
        if (scene != row.scene) continue;
        // The row's address is captured, which holds because dawnRows() returns a static table.
        const music::DawnRow* r = &row;
        registry.addStarter<void>(scene, "startPinkDawnMusic",
                                  [r](Runtime& rt, QuestManager& manager) { startDawnMusic(rt, manager, *r); });
    }
}

}  // namespace lyrecast
