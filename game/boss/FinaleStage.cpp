/*
 * Plays the closing pattern of the boss fight: the triangle's outlines appear, fire volleys on the
 * song's notes, fade, and give way to one big beam. BattleStage6 is a chain of named actions in
 * which a step does its work and names the next one with its trigger. The song's pre-attack notes
 * arrive beside that chain and prepare the volleys that the attack notes fire, so the two note
 * counts must stay in step. The triangle's states do the showing and shooting on outlines kept by
 * the triangle, and the stage reaches them by casting the current state.
 */
#include "game/boss/FinaleStage.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/boss/ProbeCombatant.h"
#include "game/boss/TriangleOutline.h"
#include "game/particles/BattleMagicEffects.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::goldmaster {

namespace {

constexpr int kAttackNotes = 11;
constexpr int kShowSynth = 26;
constexpr const char* kBeamThread = "triangleBeamAttack";

// A thread made, given its action and let go at once: the engine still plays
// the action to its end.
void throwAway(Runtime& rt, const std::string& thread, const std::string& action) {
    zorv::CutsceneManager& cutscenes = rt.scene().cutscenes();
    cutscenes.createThread(thread).setCurrent(action);
    cutscenes.destroyThread(thread);
}

// Gives an emitter the triangle's position at the time of asking, not at setup. It holds a plain
// pointer, so the triangle must outlive whatever keeps the function.
PositionFn following(TriangleCombatant& t) {
    TriangleCombatant* tri = &t;
    return PositionFn([tri] { return tri->getPosition(); });
}

// Takes the handle by reference and empties it, so an empty handle is accepted and a second call
// does nothing.
void stopEmitter(std::shared_ptr<Emitter>& e) {
    if (e) e->stop();
    e.reset();
}

}  // namespace

// ------------------------------------------------------------ showOutlines

const int TriangleShowOutlinesState::kCells[15][2] = {{-3, 1}, {-2, 1}, {-1, 1}, {0, 1},   {1, 1},
                                                      {2, 1},  {3, 1},  {-2, 0}, {-1, 0},  {1, 0},
                                                      {2, 0},  {-1, -1}, {0, -1}, {1, -1}, {0, -2}};

TriangleShowOutlinesState::TriangleShowOutlinesState() : TriangleState("showOutlines", {}, false) {}

void TriangleShowOutlinesState::begin() {
    TriangleCombatant& tri = triangle();
    Runtime& rt = tri.runtime();
    zorv::Scene& scene = rt.scene();
    const zorv::Vector3 origin = tri.getPosition();
    std::vector<std::shared_ptr<TriangleOutline>> grid;
    // Outlines are numbered from 1 while kCells and the vector count from 0. The cells form a
    // triangle standing on its point: 1 to 7 on top, then 8 to 11, 12 to 14, and 15 at the bottom.
    // The pair 0, 0 is not among them.
    for (int i = 1; i <= 15; ++i) {
        const std::string glow = "triangleGridGlow" + std::to_string(i);
        grid.push_back(std::make_shared<TriangleOutline>(rt, "triangleGrid" + std::to_string(i),
                                                         scene.find(glow) ? glow : std::string(), origin,
                                                         kCells[i - 1][0], kCells[i - 1][1]));
    }
    // Numbers 1, 7 and 15 are the corners of the grid. They get their phantoms only in the special
    // finales, where prepSpecial() draws from a separate corner list.
    if (tri.specialFinaleType > 0) {
        const int corners[] = {1, 7, 15};
        for (int c = 0; c < 3; ++c) grid[corners[c] - 1]->setPhantom("triangleGridPhantom" + std::to_string(c + 1));
    }
    tri.outlineRipple();
    // The finished grid replaces the triangle's outlines before step() runs, because step() reads
    // them from there.
    tri.outlines = std::move(grid);
    tri.flickerBeam(0.1, 0.5);
    step();
}

// Plays one stage of the build-up per call: begin() makes the first call and the stage's
// "showStep" actions make the rest. Calls after stage 5 fall through to the default case and
// change nothing but the count.
void TriangleShowOutlinesState::step() {
    TriangleCombatant& tri = triangle();
    Runtime& rt = tri.runtime();
    auto& o = tri.outlines;
    auto each = [&o](std::initializer_list<int> numbers, auto&& f) {
        for (int n : numbers) f(*o[n - 1]);
    };
    switch (stage) {
    case 1:
        rt.engine().audio().playEvent("QOV/trigon/tessStart");
        each({1, 7, 15}, [](TriangleOutline& t) { t.fadeIn(1); });
        break;
    case 2:
        each({2, 3, 5, 6, 8, 11, 12, 13, 14}, [](TriangleOutline& t) { t.fadeIn(1); });
        break;
    case 3:
        // These three complete the fifteen and are hidden again in the same step, together with 2,
        // 6 and 13. That leaves nine showing: 1, 3, 5, 7, 8, 11, 12, 14 and 15. All fifteen still
        // move to their attack places and are filled in the next stage.
        each({4, 9, 10}, [](TriangleOutline& t) { t.fadeIn(0); });
        each({2, 4, 6, 9, 10, 13}, [](TriangleOutline& t) { t.hide(); });
        rt.engine().audio().playEvent("QOV/trigon/tessSeparate");
        for (const auto& t : o) t->moveToAttack();
        break;
    case 4:
        rt.engine().audio().playEvent("QOV/trigon/tessSeparate");
        for (const auto& t : o) t->fill();
        tri.flickerBeam(2, 1);
        throwAway(rt, "trianglePower", "trianglePowerUp");
        break;
    case 5:
        throwAway(rt, "triangleShrinkToEye", "triangleShrinkToEye");
        tri.showRotatingStar();
        tri.showEye();
        break;
    default:
        break;
    }
    // The count goes up before moveOn(), which comes last so that nothing of this state is read
    // after it has been left.
    const int done = stage++;
    if (done == 5) moveOn();
}

// ------------------------------------------------------------ outlineAttack

TriangleOutlineAttackState::TriangleOutlineAttackState(const zorv::Vector3& at)
    : TriangleState("outlineAttack", {}, false), target(at) {
    star_ = lifeline_.bind([this] {
        if (parent) triangle().showStarExplosion(1);
    });
    telegraph_ = lifeline_.bind([this] {
        if (parent) safeCall(triangle().onTelegraph);
    });
}

// A state that was never given to a triangle has no parent and no timer to clear, and without
// begin() there is no beam emitter either, hence both tests.
TriangleOutlineAttackState::~TriangleOutlineAttackState() {
    if (parent) {
        parent->runtime().timer().clearTimer(star_);
        parent->runtime().timer().clearTimer(telegraph_);
    }
    if (beamPending_) beamPending_->stop();
}

void TriangleOutlineAttackState::begin() {
    TriangleCombatant& tri = triangle();
    specialType = tri.specialFinaleType;
    // In the ordinary finale the corners join the common draw. Otherwise they stay in their own
    // list for the special notes.
    if (specialType == 0) ordinary.insert(ordinary.end(), corners.begin(), corners.end());
    // Made here but not started; prepAttack() starts it when a beam is announced, and attackOnce()
    // stops it when the beam fires.
    beamPending_ = sceneEmitters(tri.runtime()).make("ProbeGather", {following(tri)});
    // The eye beam's thread and its one hit point, set once for the thread.
    zorv::CutsceneManager& cutscenes = tri.runtime().scene().cutscenes();
    if (!cutscenes.thread(kBeamThread)) {
        zorv::CutsceneThread& beam = cutscenes.createThread(kBeamThread);
        beam.setDefaultSubject("outlineBeam1");
        // Captures the triangle and not this state, because a beam already fired plays out after
        // the state has ended and must still report its hit.
        TriangleCombatant* t = &tri;
        beam.point("onShootBeam") = zorv::Slot<void()>(zorv::Fn<void()>([t] {
            safeCall(t->onAttack, static_cast<Combat_Combatant&>(*t), std::string("T"));
            t->explodeBeam();
        }));
    }
}

void TriangleOutlineAttackState::stop() {
    // A prepared beam's pending effects end with the volleys; shots and a beam
    // already fired play out.
    Timer& timer = parent->runtime().timer();
    timer.clearTimer(star_);
    timer.clearTimer(telegraph_);
    if (beamPending_) beamPending_->stop();
}

// Turns a number from 1 upwards into an index; at() throws for a number outside the grid.
TriangleOutline& TriangleOutlineAttackState::outline(int number) const { return *triangle().outlines.at(number - 1); }

void TriangleOutlineAttackState::onAttack(const std::string& direction) {
    TriangleCombatant& t = triangle();
    safeCall(t.onAttack, static_cast<Combat_Combatant&>(t), direction);
}

// Announces one volley. A null `list` means the ordinary outlines. The eye beam is charged on
// request or when the chosen list has run out; otherwise an outline is drawn at random, taken off
// its list so that it is not drawn from there again, and queued in `prepared` for the attack note
// to fire.
void TriangleOutlineAttackState::prepAttack(bool useBeam, std::vector<int>* list) {
    std::vector<int>& from = list ? *list : ordinary;
    if (from.empty() || useBeam) {
        beamPending_->start();
        Timer& timer = parent->runtime().timer();
        timer.setTimeout(star_, 0.1);
        timer.setTimeout(telegraph_, 0.5);
        return;
    }
    const double n = static_cast<double>(from.size());
    // Rounded up: the first entry comes only from a draw of exactly 1.
    const auto at = static_cast<std::size_t>(std::ceil(parent->runtime().random().randFloat(1, n)));
    // The clamp keeps the result inside the list. With four entries a draw of 2.3 rounds up to 3
    // and gives index 2, the third entry; a draw of 1 gives index 0.
    const std::size_t index = std::min(std::max<std::size_t>(at, 1), from.size()) - 1;
    const int number = from[index];
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(index));
    outline(number).prepAttack();
    // The queue stores the outline's number and not its index in the list, since the indices shift
    // with each erase.
    prepared.push_back(number);
}

// Must prepare what attackSpecial() will fire for the same type: type 0 an ordinary volley, type 1
// the beam plus a corner, any other type one corner that shoots twice.
void TriangleOutlineAttackState::prepSpecial() {
    if (specialType == 0) {
        prepAttack(false);
    } else if (specialType == 1) {
        prepAttack(true);
        prepAttack(false, &corners);
    } else {
        prepAttack(false, &corners);
    }
}

void TriangleOutlineAttackState::relay(TriangleOutline& o) {
    TriangleOutline* self = &o;
    TriangleCombatant* t = &triangle();
    // Clears itself first: one volley of an outline wounds at most once.
    o.onAttack = zorv::Slot<void(const std::string&)>(zorv::Fn<void(const std::string&)>(
        [self, t](const std::string& direction) {
            self->onAttack.clear();
            safeCall(t->onAttack, static_cast<Combat_Combatant&>(*t), direction);
        }));
}

// Fires the oldest prepared outline, or the eye beam when asked or when nothing is left both to
// draw and to fire. That second case matches the fallback in prepAttack(). While outlines are
// still queued they go first, even if the draw list is already empty.
void TriangleOutlineAttackState::attackOnce(bool useBeam, bool slowTriangle) {
    if (useBeam || (ordinary.empty() && prepared.empty())) {
        TriangleCombatant& t = triangle();
        t.scaleOutStarExplosion();
        beamPending_->stop();
        fireEyeBeam();
        return;
    }
    // Outlines remain to be drawn but none was announced, so this note passes without a shot.
    if (prepared.empty()) return;
    TriangleOutline& o = outline(prepared.front());
    prepared.pop_front();
    o.attack(target, slowTriangle);
    relay(o);
}

void TriangleOutlineAttackState::attackTwice() {
    if (prepared.empty()) return;
    TriangleOutline& o = outline(prepared.front());
    prepared.pop_front();
    o.attackTwice(target);
    // The two shots share one handler, so together they count as a single wound.
    relay(o);
}

void TriangleOutlineAttackState::attackSpecial() {
    if (specialType == 0) {
        attackOnce(false);
    } else if (specialType == 1) {
        // The beam call returns before touching the queue, so the corner queued by prepSpecial()
        // is left for the slow shot that follows.
        attackOnce(true);
        attackOnce(false, true);
    } else {
        attackTwice();
    }
}

// Starts the beam but deals no hit itself; the "onShootBeam" point set in begin() reports it. The
// thread is used without a test because begin() has made sure it exists.
void TriangleOutlineAttackState::fireEyeBeam() {
    TriangleCombatant& t = triangle();
    Runtime& rt = t.runtime();
    rt.scene().cutscenes().thread(kBeamThread)->setCurrent("triangleShootEyeBeam");
    rt.engine().audio().playEvent("QOV/trigon/tripodHardBeam");
    sceneEmitters(rt).setup("LyrecastRipple", {t.getPosition(), 1.0});
    t.flashBloodOutlines();
}

// ------------------------------------------------------------ hideOutlines

TriangleHideOutlinesState::TriangleHideOutlinesState() : TriangleState("hideOutlines", {}, false) {
    done_ = lifeline_.bind([this] {
        // The timeout may come when the state is detached or no longer current, and moveOn() must
        // not then push the triangle out of another state.
        if (!parent || !isCurrent()) return;
        for (const auto& o : triangle().outlines) o->hide();
        moveOn();
    });
}

TriangleHideOutlinesState::~TriangleHideOutlinesState() {
    if (parent) parent->runtime().timer().clearTimer(done_);
}

// The delay gives the fade one second before done_ hides the outlines and hands over to the state
// set in nextState.
void TriangleHideOutlinesState::begin() {
    for (const auto& o : triangle().outlines) o->fadeOut();
    parent->runtime().engine().audio().playEvent("QOV/trigon/tessStop");
    parent->runtime().timer().setTimeout(done_, 1);
}

void TriangleHideOutlinesState::stop() { parent->runtime().timer().clearTimer(done_); }

// ------------------------------------------------------------ megaBeam

namespace {
constexpr const char* kMegaThread = "triangleMegaBeam";
}

TriangleMegaBeamState::TriangleMegaBeamState() : TriangleState("megaBeam", {}, false) {
    groundOut_ = lifeline_.bind([this] { stopEmitter(ground_); });
    // Second phase of the climb. The two emitters started here run until stop() ends them.
    rise_ = lifeline_.bind([this] {
        if (!parent) return;
        TriangleCombatant& t = triangle();
        ParticleEmitters& emitters = sceneEmitters(t.runtime());
        emitter2_ = emitters.setup("trigonOutlineRippleFinale", {following(t), t.getOrgColour()});
        emitter3_ = emitters.setup("trigonSpumeOutwards", {following(t), t.getOrgColour()});
        throwAway(t.runtime(), "ExpandTriangleBeam", "expandTriangleBeam3");
    });
    // Ends the downward spume from begin() as the star appears, and warns of the coming beam.
    telegraph_ = lifeline_.bind([this] {
        if (!parent) return;
        stopEmitter(emitter1_);
        triangle().showStarExplosion(2);
        safeCall(triangle().onTelegraph);
    });
    scaleOut_ = lifeline_.bind([this] {
        if (parent) triangle().scaleOutStarExplosion();
    });
    eyeOut_ = lifeline_.bind([this] {
        if (parent) triangle().scaleOutEye();
    });
}

TriangleMegaBeamState::~TriangleMegaBeamState() {
    if (parent) clearTimers();
    for (auto* e : {&emitter1_, &emitter2_, &emitter3_, &ground_}) stopEmitter(*e);
}

// Needs a parent, as the timer is reached through it. A new timed routine has to be added to this
// list, or its timeout will outlast the state.
void TriangleMegaBeamState::clearTimers() {
    Timer& timer = parent->runtime().timer();
    for (const TimerRoutine* r : {&groundOut_, &rise_, &telegraph_, &scaleOut_, &eyeOut_}) timer.clearTimer(*r);
}

void TriangleMegaBeamState::begin() {
    TriangleCombatant& t = triangle();
    Runtime& rt = t.runtime();
    zorv::Scene& scene = rt.scene();
    t.flickerBeam(0.8, 0.25);
    zorv::CutsceneManager& cutscenes = scene.cutscenes();
    zorv::CutsceneThread& thread = cutscenes.createThread(kMegaThread);
    thread.setDefaultSubject(t.entityName());
    // The thread's point can be reached after the state is gone, so it holds a weak reference and
    // checks it on each call. weak_from_this() needs the state to be owned by a shared_ptr, as the
    // stage's make_shared provides.
    std::weak_ptr<Combat_CombatantState> self = weak_from_this();
    thread.point("onShootBeam") = zorv::Slot<void()>(zorv::Fn<void()>([self] {
        const auto s = self.lock();
        if (!s || !s->parent) return;
        auto& state = static_cast<TriangleMegaBeamState&>(*s);
        TriangleCombatant& tri = state.triangle();
        tri.runtime().timer().setTimeout(state.eyeOut_, 0.6);
        // Rezuze's position is read when the beam lands, not when it was fired.
        tri.explodeBeam(tri.runtime().scene().get("Rezuze").getPosition(), 1.5);
        safeCall(tri.onAttack, static_cast<Combat_Combatant&>(tri), std::string("Mega"));
    }));
    thread.setCurrent("triangleMoveToMegaBeam");
    thread.addCurrent("skinnyTriangleBeam");
    rt.engine().audio().playEvent("QOV/trigon/uptomegabeam");
    TriangleCombatant* tri = &t;
    ParticleEmitters& emitters = sceneEmitters(rt);
    // Follows the triangle with an offset: from (0, 10, 5) the spume comes out at (0, 8.8, 4).
    emitter1_ = emitters.setup("trigonSpumeDown", {PositionFn([tri] {
                                                      zorv::Vector3 p = tri->getPosition();
                                                      p.y -= 1.2;
                                                      p.z -= 1;
                                                      return p;
                                                  }),
                                                  t.getOrgColour(), 0.0});
    t.stopColumnFollow();
    // The climb at speed 85: a move lasting its distance over the speed.
    const zorv::Vector3 mega = scene.position("triangleCombatMega");
    // Built in code because its length depends on where the triangle is when the state begins. At
    // speed 85 a distance of 170 takes 2 s, and a triangle already there gets a duration of 0.
    zorv::ActionData climb;
    climb.name = "megaBeamClimb";
    climb.subject = t.entityName();
    zorv::ActionElementData move;
    move.type = "move";
    move.duration = (mega - t.getPosition()).magnitude() / kSpeed;
    move.params = zorv::Value::table();
    move.params.set("destination", zorv::vectorValue(mega));
    climb.elements.push_back(std::move(move));
    thread.addCurrent(climb);
    ground_ = emitters.setup("GroundEffect", {scene.get("groundGlow1").getPosition(), t.getOrgColour()});
    emitterAs<GroundEffect>(ground_).setHeaviness(0, 1);
    // These times all count from begin(): the ground effect ends at 1 s, the rise starts at 1.6,
    // the warning comes at 2.9 and the star shrinks from 3.3. The eye is scaled out separately,
    // 0.6 s after the beam lands.
    Timer& timer = rt.timer();
    timer.setTimeout(groundOut_, 1);
    timer.setTimeout(rise_, 1.6);
    timer.setTimeout(telegraph_, 2.9);
    timer.setTimeout(scaleOut_, 3.3);
}

// Called by the stage's "fireMegabeam" action. The shot is added to the thread made by begin(),
// and if that thread is gone the scream plays without one.
void TriangleMegaBeamState::fire() {
    TriangleCombatant& t = triangle();
    Runtime& rt = t.runtime();
    t.hideRotatingStar();
    t.flashBloodOutlines();
    rt.engine().audio().playEvent("QOV/trigon/megabeamscream");
    if (zorv::CutsceneThread* thread = rt.scene().cutscenes().thread(kMegaThread))
        thread->addCurrent("triangleFireMegaBeam");
}

// Destroying the thread also drops its "onShootBeam" point, so a later run sets up a new one. The
// other two emitters have their own timed ends in telegraph_ and groundOut_.
void TriangleMegaBeamState::stop() {
    parent->runtime().scene().cutscenes().destroyThread(kMegaThread);
    stopEmitter(emitter2_);
    stopEmitter(emitter3_);
}

// ------------------------------------------------------------ BattleStage6

BattleStage6::BattleStage6(Arena& a) : Stage(a) {
    makeManager();
    RezuzeCanAttack(*this, arena);
    RezuzeCanDefend(*this, arena);
    TriangleCanHitRezuze(*this, arena);
    TriangleOnBeat(*this, arena);
    preAttack_ = lifeline_.bind([this] { onPreAttackNote(); });
    // Zoom level 5 lasts 3 s, the same as the move, so both end together.
    megaCamera_ = lifeline_.bind([this] {
        arena.Camera->setZoomLevel(5);
        arena.Camera->setPosition("triangleCombatMega", 3);
    });
}

BattleStage6::~BattleStage6() {
    unhookSong();
    arena.runtime().timer().clearTimer(megaCamera_);
}

// Called from both stop() and the destructor; the flag makes the second call do nothing.
void BattleStage6::unhookSong() {
    if (!listening_) return;
    listening_ = false;
    unhookFunction(arena.song.get(), &Song::onPreAttackNote, preAttack_);
}

void BattleStage6::start() {
    arena.callHook("onFinalePatternStart");
    hookFunction(arena.song.get(), &Song::onPreAttackNote, preAttack_);
    listening_ = true;
    TriangleCombatant& tri = *arena.Opponent;
    // An idle triangle can start at once. Otherwise its present state is allowed to finish, and
    // its nextState arms the first action.
    if (tri.stateName() == "idle")
        manager()->setNextAction("flyHigh", 0.0);
    else
        tri.state()->nextState = NextState(armingNextState("flyHigh", 0.0));
}

void BattleStage6::stop() {
    arena.callHook("onFinalePatternEnd");
    Stage::stop();
    unhookSong();
    arena.runtime().timer().clearTimer(megaCamera_);
}

// Null when the triangle is in another state. The pointer is borrowed from the triangle and must
// not be kept past a state change.
TriangleOutlineAttackState* BattleStage6::attackState() const {
    return dynamic_cast<TriangleOutlineAttackState*>(arena.Opponent->state().get());
}

// The order is flyHigh, stopUpParticles, showOutlines, showStep repeated, startAttacks, attack
// repeated, hideOutlines, fireMegabeam, flyLow, next. A step that arms no follow-up of its own
// passes the arming to the nextState of the state it starts. An unknown name does nothing.
void BattleStage6::doAction(const std::string& action) {
    TriangleCombatant& tri = *arena.Opponent;
    Runtime& rt = arena.runtime();
    ParticleEmitters& emitters = sceneEmitters(rt);
    if (action == "flyHigh") {
        throwAway(rt, "ExpandTriangleBeam", "expandTriangleBeam2");
        upParticles = emitters.setup("trigonSpumeOutwards", {following(tri), tri.getOrgColour()});
        tri.showRotatingStar();
        tri.changeState(TriangleFlyHigherState());
        manager()->setNextAction("stopUpParticles", "onBeat", 4);
    } else if (action == "stopUpParticles") {
        stopEmitter(upParticles);
        manager()->setNextAction("showOutlines", "onSynthIndex", kShowSynth);
    } else if (action == "showOutlines") {
        tri.hideRotatingStar();
        tri.changeState(std::make_shared<TriangleShowOutlinesState>());
        manager()->setNextAction("showStep", "onNextSynth", 1);
    } else if (action == "showStep") {
        if (auto* show = dynamic_cast<TriangleShowOutlinesState*>(tri.state().get())) show->step();
        if (showStepsDone == 2) arena.callHook("onFinaleOutlinesFilled");
        // Tested before the count goes up: at 0, 1 and 2 another step is armed, and at 3 the
        // attacks begin.
        if (showStepsDone >= 3)
            manager()->setNextAction("startAttacks", 0.0);
        else
            manager()->setNextAction("showStep", "onNextSynth", 1);
        ++showStepsDone;
    } else if (action == "startAttacks") {
        // While the volleys run, timed ambient flashes fall back to 0.2 and not to darkness.
        arena.Flicker->baseAmbientAlpha = 0.2;
        tri.changeState(std::make_shared<TriangleOutlineAttackState>(rt.scene().position("RezuzeTarget")));
        manager()->setNextAction("attack", "onNextAttackNote", 1);
    } else if (action == "attack") {
        if (auto* s = attackState()) {
            if (isSpecial(attackNotesDone))
                s->attackSpecial();
            else
                s->attackOnce(attackNotesDone == 0);
        }
        // Counted even when the triangle is in another state, so the chain still reaches its end.
        // Counting from 0, the eleventh note arms "hideOutlines".
        ++attackNotesDone;
        if (attackNotesDone < kAttackNotes)
            manager()->setNextAction("attack", "onNextAttackNote", 1);
        else
            manager()->setNextAction("hideOutlines", 0.0);
    } else if (action == "hideOutlines") {
        arena.Flicker->baseAmbientAlpha = 0;
        auto hide = std::make_shared<TriangleHideOutlinesState>();
        stopEmitter(finaleParticles);
        TriangleCombatant* t = &tri;
        // The triangle's state holds this maker and may run it after the stage is gone. The token
        // then keeps it from writing megaParticles, but the beam state is still returned.
        std::weak_ptr<bool> alive = aliveToken();
        CombatStateMaker mega([this, t, alive] {
            if (!alive.expired())
                megaParticles =
                    sceneEmitters(t->runtime()).setup("trigonReplicants", {following(*t), t->getOrgColour(), 20.0});
            return CombatStatePtr(std::make_shared<TriangleMegaBeamState>());
        });
        hide->nextState = NextState(armingNextState("fireMegabeam", "onNextSynth", 1, std::move(mega)));
        tri.changeState(hide);
    } else if (action == "fireMegabeam") {
        arena.probe->changeState(ProbeMegaBeamState());
        // If the triangle is not in the beam state nothing is fired, yet the next action is armed
        // all the same.
        if (auto* mega = dynamic_cast<TriangleMegaBeamState*>(tri.state().get())) mega->fire();
        rt.timer().setTimeout(megaCamera_, 1);
        emitters.setup("LyrecastRipple", {tri.getPosition(), 1.0});
        manager()->setNextAction("flyLow", "onNextSynth", 1);
    } else if (action == "flyLow") {
        tri.outlineRipple();
        // The empty EmitterArg holds the third place so that the colour and the speed land in the
        // fourth and fifth.
        for (double speed : {6.0, 5.5, 1.0})
            emitters.setup("LyrecastRipple", {tri.getPosition(), 1.0, EmitterArg(), tri.getOrgColour(), speed});
        arena.Camera->setPosition("triangleCombatUp", 3);
        arena.Camera->camera().doIncreasedShake(9, 0.5);
        arena.Flicker->flicker(0.5);
        CombatStatePtr low = TriangleFlyLowState();
        low->nextState = NextState(armingNextState("next", 0.0));
        tri.changeState(low);
    } else if (action == "next") {
        // Stopped before setNextState(), which hands the arena on from this stage.
        stopEmitter(megaParticles);
        arena.setNextState();
    }
}

// Runs beside the action chain for each pre-attack note while the song is hooked. Note n here
// prepares what attack note n fires, so this count and attackNotesDone have to apply the same
// tests for the first and the special notes.
void BattleStage6::onPreAttackNote() {
    TriangleCombatant& tri = *arena.Opponent;
    if (preAttackNotesDone == 0) {
        finaleParticles =
            sceneEmitters(arena.runtime()).setup("trigonReplicantsFinale", {tri.getPosition(), tri.getOrgColour(), 25.0});
        // No duration, so this call sets no time for the light to go out.
        arena.Flicker->flickerAmbient(std::nullopt, 0.2);
    }
    if (auto* s = attackState()) {
        if (isSpecial(preAttackNotesDone))
            s->prepSpecial();
        else
            s->prepAttack(preAttackNotesDone == 0);
    }
    ++preAttackNotesDone;
}

void BattleStage6::onRezuzeAttack(const std::string& direction) {
    // Breaking a projectile releases it from the set: walk a copy.
    TriangleOutlineResources& pool = outlineResources(arena.runtime());
    // Iterating the owning list and testing against the copy also leaves out a projectile put into
    // use during the walk.
    const std::set<Projectile*> flying = pool.usedProjectiles;
    for (const auto& owned : pool.projectiles) {
        Projectile* p = owned.get();
        if (!flying.count(p) || !p->isHittable()) continue;
        p->onAttacked(direction);
        // The light jumps to full and after 0.2 s falls back to baseAmbientAlpha, which is 0.2
        // while the volleys run.
        arena.Flicker->flickerAmbient(0.2);
    }
}

}  // namespace lyrecast::goldmaster
