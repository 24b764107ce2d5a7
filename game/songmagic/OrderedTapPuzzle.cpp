/*
 * Turns taps and strums on pieces into puzzle progress and lights. PuzzleKind hooks a handler to
 * one slot of each piece while the puzzle is active, and in song mode that handler passes the
 * piece to the derived handle(), which either advances or restarts. Lights go through a PuzzleBase
 * held as super: it makes spotlights on demand by index, and highlightCount names the next one to
 * use. A Spotlight then runs its own chain, in which the end of one thread action starts the next,
 * until hide() cuts it.
 */
#include "game/songmagic/OrderedTapPuzzle.h"

#include <algorithm>
#include <utility>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/PointRingSpawners.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr double kInteriorDepthDrop = 10;
constexpr double kInteriorScale = 0.5;
constexpr double kExteriorStartScale = 1.8;
constexpr double kParticleSize = 0.4 * 0.5;
constexpr double kBreathOut = 1.1;

// Compares the shared pointers and not what they stand for: two pieces made from the same entity
// count as different. Puzzles therefore work with the very pieces they were given.
bool contains(const std::vector<Piece>& list, const Piece& piece) {
    return std::find(list.begin(), list.end(), piece) != list.end();
}

void playSound(Runtime& runtime, const std::string& path) {
    if (!path.empty()) runtime.engine().audio().playEvent(path);
}

}  // namespace

// ------------------------------------------------------------------ pieces

Piece PuzzlePiece::of(zorv::Entity& entity) {
    auto p = std::make_shared<PuzzlePiece>();
    p->form_ = Form::Entity;
    p->entity_ = &entity;
    return p;
}

Piece PuzzlePiece::of(std::shared_ptr<PieceObject> object) {
    zorv::check(object != nullptr, "a puzzle piece needs its object");
    auto p = std::make_shared<PuzzlePiece>();
    p->form_ = Form::Object;
    p->object_ = std::move(object);
    return p;
}

// A record of a record takes over the inner piece, so records never nest more than one deep. The
// offset and scale of the old record are not inherited: if none are passed, the defaults of the
// PuzzleBase apply.
Piece PuzzlePiece::record(const Piece& piece, std::optional<zorv::Vector3> offset, std::optional<double> scale) {
    zorv::check(piece != nullptr, "a puzzle piece record needs its entity");
    auto p = std::make_shared<PuzzlePiece>();
    p->form_ = Form::Record;
    p->inner_ = piece->inner_ ? piece->inner_ : piece;
    p->spotlightOffset = offset;
    p->spotlightScale = scale;
    return p;
}

std::string PuzzlePiece::getName() const {
    const PuzzlePiece& t = thing();
    return t.object_ ? t.object_->getName() : t.entity_->name();
}

// An object piece may answer null for a slot it does not offer, and callers skip it then. An
// entity piece always gives an address.
zorv::Slot<void()>* PuzzlePiece::slot(PieceSlot which) const {
    const PuzzlePiece& t = thing();
    if (t.object_) return t.object_->pieceSlot(which);
    return which == PieceSlot::Click ? &t.entity_->onClick : &t.entity_->onPassThroughEnd;
}

// --------------------------------------------------------------- spotlight

Spotlight::Spotlight(Runtime& runtime, PuzzleBase& base, zorv::Entity& in, zorv::Entity& ex)
    : interior(in),
      exterior(ex),
      iThread(runtime.scene().cutscenes().createThread(in.name(), in.name())),
      eThread(runtime.scene().cutscenes().createThread(ex.name(), ex.name())),
      runtime_(runtime),
      base_(base) {
    zorv::Entity* inner = &interior;
    // The emitter gets a function and not a fixed point, so it can read where the interior is at
    // the time of asking. The entity must outlive the emitter's use of it.
    particles = sceneEmitters(runtime).make(PuzzleBase::kEmitter,
                                            {PositionFn([inner] { return inner->worldPosition(); })});
    grownIn_ = lifeline_.bind([this] { grownIn(); });
    breatheStep_ = lifeline_.bind([this] { breatheStep(); });
}

Spotlight::~Spotlight() {
    iThread.onDead.clear();
    eThread.onDead.clear();
    if (particles) particles->stop();
}

// Spotlights share the named action data, so subject and scale are written anew just before each
// setCurrent(). Without that, an action would run with the values of whichever spotlight used it
// last.
void Spotlight::play(zorv::CutsceneThread& thread, zorv::Entity& subject, const char* action,
                     const zorv::Vector3& scale) {
    zorv::ActionData& a = runtime_.scene().cutscenes().action(action);
    a.subject = subject.name();
    zorv::actionElement(a, "scale").params.set("scale", zorv::vectorValue(scale));
    thread.setCurrent(action);
}

void Spotlight::show(const Piece& piece) {
    // A spotlight already showing keeps its piece; it has to be hidden before it can take another.
    if (!hiding) return;
    hiding = false;
    shown_ = piece;
    breathScale_.reset();
    // Offset and scale fall back to the base settings separately, so a piece may override just one
    // of them.
    const zorv::Vector3 o = piece && piece->spotlightOffset ? *piece->spotlightOffset : base_.spotlightOffset;
    const double s = piece && piece->spotlightScale ? *piece->spotlightScale : base_.spotlightScale;
    exterior.setFollowOffset(o);
    interior.setFollowOffset({o.x, o.y, o.z - kInteriorDepthDrop});
    // The two parts close in on each other. With s = 2 the interior grows from 0 to 1 while the
    // exterior shrinks from 3.6 to 2.
    interior.setScale(zorv::Vector3{0, 0, 1});
    play(iThread, interior, PuzzleBase::kInteriorIn, {kInteriorScale * s, kInteriorScale * s, 1});
    exterior.setScale(zorv::Vector3{kExteriorStartScale * s, kExteriorStartScale * s, 1});
    play(eThread, exterior, PuzzleBase::kExteriorIn, {s, s, 1});
    stopPulse();
    playSound(runtime_, base_.selectSound);
    shownScale_ = s;
    // Only the exterior's thread reports the end of the growth; particles and pulse wait for it.
    eThread.onDead = grownIn_;
}

void Spotlight::grownIn() {
    // Cleared before onHighlightShown is called, because that callback may start breathe(), which
    // puts its own handler here. Clearing afterwards would end the breathing after one step.
    eThread.onDead.clear();
    emitterAs<SpawnerEmitter>(particles).setSize(kParticleSize * shownScale_);
    particles->start();
    startPulse();
    // Plain entity pieces are passed over, which is why addBreathingHighlight() wraps them in a
    // record.
    if (shown_ && shown_->form() != PuzzlePiece::Form::Entity) safeCall(shown_->onHighlightShown);
}

void Spotlight::hide(bool useDeselectSound) {
    if (hiding) return;
    hiding = true;
    stopPulse();
    // Starts from the present scale and not the nominal one, so a spotlight caught in mid-growth
    // or mid-breath fades without a jump. A scale of 2 goes to 3.6.
    const double x = exterior.getScale().x * kExteriorStartScale;
    play(eThread, exterior, PuzzleBase::kExteriorOut, {x, x, 1});
    zorv::ActionData& in = runtime_.scene().cutscenes().action(PuzzleBase::kInteriorOut);
    in.subject = interior.name();
    iThread.setCurrent(PuzzleBase::kInteriorOut);
    // Keeps the end of the fade-out from running a leftover grownIn() or breatheStep().
    iThread.onDead.clear();
    eThread.onDead.clear();
    breathScale_.reset();
    shown_.reset();
    particles->stop();
    if (useDeselectSound) playSound(runtime_, base_.deselectSound);
}

void Spotlight::startPulse() {
    interior.doPulse(0.25, 0.5, 7);
    interior.setPulseAge(7);
    exterior.doPulse(0.25, 0.5, 9);
    exterior.setPulseAge(9);
}

void Spotlight::stopPulse() {
    interior.stopPulse();
    exterior.stopPulse();
}

// Hands the current offsets back, so changing the followed entity alone does not move them.
// highlight() calls this before show(), which then sets the offsets for the piece.
void Spotlight::setFollow(const std::string& entityName) {
    interior.setFollow(entityName, interior.getFollowOffset());
    exterior.setFollow(entityName, exterior.getFollowOffset());
}

void Spotlight::breathe() {
    if (hiding) return;
    // The scale at this moment becomes the resting size. breathOut_ starts false because
    // breatheStep() flips it first, so the first breath goes outwards.
    breathScale_ = exterior.getScale().x;
    breathOut_ = false;
    breatheStep();
}

// Each step starts the next through onDead, so breathing goes on until hide() sets hiding and
// drops breathScale_. The size is worked out from the stored resting scale, not the current one,
// so it cannot drift: a rest of 2 gives 2.2, 2, 2.2 and so on.
void Spotlight::breatheStep() {
    if (hiding || !breathScale_) return;
    breathOut_ = !breathOut_;
    const double s = breathOut_ ? kBreathOut * *breathScale_ : *breathScale_;
    play(eThread, exterior, breathOut_ ? PuzzleBase::kBreathing1 : PuzzleBase::kBreathing2, {s, s, 1});
    eThread.onDead = breatheStep_;
}

// -------------------------------------------------------------- puzzle base

PuzzleBase::PuzzleBase(Runtime& runtime) : runtime_(runtime), mode_(LyrecastMode::of(runtime)) {}

PuzzleBase::~PuzzleBase() = default;

void PuzzleBase::start() {
    if (isActive) return;
    isActive = true;
    restart(false);
}

void PuzzleBase::stop(std::optional<bool> deleteHighlights) {
    if (!isActive) return;
    isActive = false;
    // Without an argument the lights fade out; only an explicit false leaves them standing.
    if (deleteHighlights.value_or(true)) fadeOutSpotlights(false);
}

// onFailed comes last, so its listener finds the lights fading, highlightCount back at 1 and the
// mode's puzzle reset.
void PuzzleBase::restart(bool failed, bool useDeselectSound) {
    fadeOutSpotlights(useDeselectSound);
    mode_->resetPuzzle();
    if (failed) safeCall(onFailed);
}

// Spotlights are made on first use and kept. Null means an index below 1 or a scene lacking either
// entity of the pair; a miss is not remembered, so entities added later are still found.
Spotlight* PuzzleBase::getSpotlight(int index) {
    if (auto it = spotlights_.find(index); it != spotlights_.end()) return it->second.get();
    if (index < 1) return nullptr;
    zorv::Scene& scene = runtime_.scene();
    zorv::Entity* interior = scene.find(kInteriorStem + std::to_string(index));
    zorv::Entity* exterior = scene.find(kExteriorStem + std::to_string(index));
    if (!interior || !exterior) return nullptr;
    auto made = std::make_unique<Spotlight>(runtime_, *this, *interior, *exterior);
    return spotlights_.emplace(index, std::move(made)).first->second.get();
}

void PuzzleBase::fadeOutSpotlights(bool useDeselectSound) {
    // highlightCount names the next free spotlight, so the loop goes one past the last one lit:
    // after two highlights it covers 1 to 3. hide() returns at once for one that is already
    // hidden.
    for (int i = 1; i <= highlightCount; ++i) {
        if (Spotlight* s = getSpotlight(i)) {
            s->stopPulse();
            s->hide(useDeselectSound);
        }
    }
    highlightCount = 1;
}

Spotlight* PuzzleBase::highlight(const Piece& piece) {
    Spotlight* s = getSpotlight(highlightCount);
    // With no spotlight left the count stays put and nothing lights up. The puzzles ignore this
    // result, so their progress does not depend on the scene having enough spotlights.
    if (!s) return nullptr;
    s->setFollow(piece->getName());
    s->show(piece);
    ++highlightCount;
    return s;
}

void PuzzleBase::addHighlight(const Piece& piece) { highlight(piece); }

void PuzzleBase::addBreathingHighlight(const Piece& piece) {
    if (!getSpotlight(highlightCount)) return;
    const Piece record = piece->form() == PuzzlePiece::Form::Entity ? PuzzlePiece::record(piece) : piece;
    // This is the spotlight highlight() will use below, since highlightCount does not change in
    // between. The raw pointer stays good while the entry is in spotlights_, because the map owns
    // the spotlight through a unique_ptr. An onHighlightShown already set on a piece that is not a
    // plain entity is replaced.
    Spotlight* s = getSpotlight(highlightCount);
    record->onHighlightShown = zorv::Fn<void()>([s] { s->breathe(); });
    highlight(record);
}

// Empty values leave a setting as it is. Breathing can only be switched on here; false changes
// nothing.
void PuzzleBase::setHighlightSettings(std::optional<zorv::Vector3> offset, std::optional<double> size,
                                      std::optional<bool> breathingOn) {
    if (offset) spotlightOffset = *offset;
    if (size) spotlightScale = *size;
    if (breathingOn && *breathingOn) breathing = true;
}

// ------------------------------------------------------------- puzzle kinds

PuzzleKind::PuzzleKind(Runtime& runtime, PieceSlot slot)
    : super(runtime.loadObjectFromPackage<PuzzleBase>(PuzzleBase::kPackage, PuzzleBase::kConstructor)),
      isActive(super->isActive),
      highlightCount(super->highlightCount),
      spotlightOffset(super->spotlightOffset),
      spotlightScale(super->spotlightScale),
      breathing(super->breathing),
      selectSound(super->selectSound),
      deselectSound(super->deselectSound),
      onFailed(super->onFailed),
      runtime_(runtime),
      slot_(slot) {
    // The end of the mode counts as a failure without a piece, so failure listeners must accept
    // null.
    modeStop_ = lifeline_.bind([this] { restart(true, nullptr); });
}

PuzzleKind::~PuzzleKind() {
    // Nothing of the puzzle may be called once it is gone.
    if (!hooks_.empty()) {
        for (const Hook& h : hooks_)
            if (zorv::Slot<void()>* s = h.piece->slot(slot_)) *s = unhookFunction(*s, h.handler);
        hooks_.clear();
    }
    unhookFunction(&super->mode(), &LyrecastMode::onModeStop, modeStop_);
}

// Each handler is stored with its piece, because unhooking needs the same handler again. Pieces
// without the slot are skipped and cannot be played.
void PuzzleKind::startWith(const std::vector<Piece>& list) {
    if (isActive) return;
    for (const Piece& piece : list) {
        zorv::Slot<void()>* s = piece->slot(slot_);
        if (!s) continue;
        Hook h{piece, lifeline_.bind([this, piece] {
                   // Input outside song mode is dropped, neither advancing the puzzle nor failing
                   // it.
                   if (songMode()) handle(piece);
               })};
        *s = hookFunction(*s, h.handler);
        hooks_.push_back(std::move(h));
    }
    super->start();
    hookFunction(&super->mode(), &LyrecastMode::onModeStop, modeStop_);
}

// The hooks come off before the lights fade. The isActive test makes a second stop, or one before
// any start, do nothing.
void PuzzleKind::stopWith(std::optional<bool> deleteHighlights) {
    if (!isActive) return;
    unhookFunction(&super->mode(), &LyrecastMode::onModeStop, modeStop_);
    for (const Hook& h : hooks_)
        if (zorv::Slot<void()>* s = h.piece->slot(slot_)) *s = unhookFunction(*s, h.handler);
    hooks_.clear();
    super->stop(deleteHighlights);
}

bool PuzzleKind::songMode() const { return super->mode().active(); }

void PuzzleKind::markTapped() { super->mode().tappedPuzzle = true; }

// ---- ordered

OrderedTapPuzzle::OrderedTapPuzzle(Runtime& runtime, std::vector<Piece> list, bool order)
    : PuzzleKind(runtime, PieceSlot::Click), pieces(std::move(list)), useOrder(order) {}

OrderedTapPuzzle::~OrderedTapPuzzle() = default;

void OrderedTapPuzzle::start() { startWith(pieces); }

void OrderedTapPuzzle::stop(std::optional<bool> deleteHighlights) { stopWith(deleteHighlights); }

// index counts from 1. With three pieces it runs from 1 to 3 and stands at 4 once all are taken,
// which gives null here.
Piece OrderedTapPuzzle::getNextEntity() const {
    if (index < 1 || index > static_cast<int>(pieces.size())) return nullptr;
    return pieces[static_cast<std::size_t>(index - 1)];
}

// In ordered play a further tap after completion finds no next piece and so counts as wrong,
// unless the puzzle has been stopped or restarted.
void OrderedTapPuzzle::handle(const Piece& piece) {
    if (!useOrder || getNextEntity() == piece)
        take(piece);
    else
        restart(true, piece);
    // Set after the tap is dealt with, so the flag ends up true whatever resetPuzzle() did during
    // a restart.
    markTapped();
}

void OrderedTapPuzzle::take(const Piece& piece) {
    // Without an order, progress is just a count, so a repeated piece must not be counted twice;
    // it restarts the puzzle instead.
    if (!useOrder && contains(selected, piece)) {
        restart(true, nullptr);
        return;
    }
    // Raised before the callbacks, so a listener that calls getNextEntity() already gets the
    // following piece.
    ++index;
    addHighlight(piece);
    safeCall(onSuccessfulTap, piece);
    if (index > static_cast<int>(pieces.size())) safeCall(onCompleted);
    super->mode().advancePuzzle();
    selected.push_back(piece);
}

// onFailedTap runs first, while index and selected still show how far the player got. It is called
// whatever failed says; only onFailed in the base depends on that.
void OrderedTapPuzzle::restart(bool failed, const Piece& piece) {
    safeCall(onFailedTap, piece);
    index = 1;
    super->restart(failed);
    selected.clear();
}

// ---- paired

PairedTapPuzzle::PairedTapPuzzle(Runtime& runtime, std::vector<PiecePair> list)
    : PuzzleKind(runtime, PieceSlot::Click), pairs(std::move(list)) {
    // startWith() dereferences each member without a check, so a null one has to be caught here.
    for (const PiecePair& pair : pairs)
        for (const Piece& member : pair) zorv::check(member != nullptr, "a pair of a paired puzzle lacks a member");
}

PairedTapPuzzle::~PairedTapPuzzle() = default;

void PairedTapPuzzle::start() {
    std::vector<Piece> members;
    for (const PiecePair& pair : pairs) members.insert(members.end(), pair.begin(), pair.end());
    startWith(members);
}

void PairedTapPuzzle::stop() { stopWith(std::nullopt); }

// The result points into pairs and is kept in currentPair, so pairs must not change while a pair
// is open. A piece listed in two pairs is only found in the first.
const PiecePair* PairedTapPuzzle::findPairContaining(const Piece& member) const {
    for (const PiecePair& pair : pairs)
        if (pair[0] == member || pair[1] == member) return &pair;
    return nullptr;
}

void PairedTapPuzzle::highlight(const Piece& member) {
    if (breathing.value_or(false))
        addBreathingHighlight(member);
    else
        addHighlight(member);
}

// With pairs AB and CD: A opens a pair and B closes it. A again is then accepted without effect,
// even while C is open. After C, another C or any other piece outside its pair and not yet done
// restarts the puzzle; D completes it.
void PairedTapPuzzle::handle(const Piece& member) {
    const PiecePair* pair = findPairContaining(member);
    if (contains(doneTaps, member)) {
        safeCall(onSuccessfulTap, member, static_cast<const PiecePair*>(nullptr));
    } else if (!currentPair) {
        currentPair = pair;
        highlight(member);
        super->mode().advancePuzzle();
        safeCall(onSuccessfulTap, member, pair);
        firstMember = member;
    } else if (pair == currentPair && member != firstMember) {
        // Refers to the pair itself, so both callbacks still get it even if one of them restarts
        // the puzzle and clears currentPair.
        const PiecePair& done = *currentPair;
        highlight(member);
        super->mode().advancePuzzle();
        doneTaps.push_back(done[0]);
        doneTaps.push_back(done[1]);
        safeCall(onSuccessfulTap, member, &done);
        safeCall(onSuccessfulPair, done);
        currentPair = nullptr;
        firstMember.reset();
        // Both members are added when a pair closes, so two pairs are complete at four entries.
        if (doneTaps.size() == 2 * pairs.size()) {
            completed = true;
            safeCall(onCompleted);
        }
    } else {
        restart(true, member);
    }
    markTapped();
}

// As in the ordered puzzle, the listener hears of the failure before the progress is wiped.
void PairedTapPuzzle::restart(bool failed, const Piece& member) {
    safeCall(onFailedTap, member);
    doneTaps.clear();
    currentPair = nullptr;
    firstMember.reset();
    super->restart(failed);
}

// ---- strum

StrumPuzzle::StrumPuzzle(Runtime& runtime, std::vector<Piece> list)
    : PuzzleKind(runtime, PieceSlot::PassThroughEnd), pieces(std::move(list)) {}

StrumPuzzle::~StrumPuzzle() = default;

void StrumPuzzle::start() { startWith(pieces); }

void StrumPuzzle::stop() { stopWith(std::nullopt); }

Piece StrumPuzzle::getNextEntity() const {
    if (index < 1 || index > static_cast<int>(pieces.size())) return nullptr;
    return pieces[static_cast<std::size_t>(index - 1)];
}

// The mode advances before onSuccessfulStrum is called, whereas the ordered puzzle calls its
// listener first. Strums also do not set the mode's tappedPuzzle flag.
void StrumPuzzle::handle(const Piece& piece) {
    if (getNextEntity() != piece) {
        restart(true, piece);
        return;
    }
    ++index;
    addHighlight(piece);
    super->mode().advancePuzzle();
    safeCall(onSuccessfulStrum, piece);
    if (index > static_cast<int>(pieces.size())) safeCall(onCompleted);
}

// A wrong piece only resets the row; it is not taken as the first of a new attempt, even if it is
// the first piece.
void StrumPuzzle::restart(bool failed, const Piece& piece) {
    safeCall(onFailedStrum, piece);
    index = 1;
    super->restart(failed);
}

// ------------------------------------------------------------ registration

void registerOrderedTapPuzzle(GameRegistry& registry) {
    // The PuzzleKind constructor loads its PuzzleBase under this name, so the three kinds below
    // cannot be built without this entry.
    registry.addConstructor<PuzzleBase>(PuzzleBase::kPackage, PuzzleBase::kConstructor,
                                        [](Runtime& rt) { return std::make_shared<PuzzleBase>(rt); });
    registry.addConstructor<OrderedTapPuzzle, std::vector<Piece>, bool>(
        PuzzleBase::kPackage, "OrderedTapPuzzle", [](Runtime& rt, std::vector<Piece> pieces, bool useOrder) {
            return std::make_shared<OrderedTapPuzzle>(rt, std::move(pieces), useOrder);
        });
    registry.addConstructor<PairedTapPuzzle, std::vector<PiecePair>>(
        PuzzleBase::kPackage, "PairedTapPuzzle", [](Runtime& rt, std::vector<PiecePair> pairs) {
            return std::make_shared<PairedTapPuzzle>(rt, std::move(pairs));
        });
    registry.addConstructor<StrumPuzzle, std::vector<Piece>>(
        PuzzleBase::kPackage, "StrumPuzzle", [](Runtime& rt, std::vector<Piece> pieces) {
            return std::make_shared<StrumPuzzle>(rt, std::move(pieces));
        });
}

}  // namespace lyrecast
