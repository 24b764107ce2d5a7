// Song-mode puzzles: the puzzle base with its spotlights, and the three puzzle
// kinds built on it (tap in order or in any order, tap in pairs, swipe in
// order). A scene hides its gourd behind one of them; the owner (the scene's
// starter) plays the notes and makes the gourd appear from the events.
//
// Pieces. A piece is what the player acts on, in one of three forms:
//   PuzzlePiece::of(entity)    a scene entity;
//   PuzzlePiece::of(object)    a PieceObject: stands for the entity named by
//                              getName() and raises the slot the puzzle hooks
//                              (a sheep, a waterfall);
//   PuzzlePiece::record(piece, offset, scale)
//                              one of the two above with its own spotlight
//                              offset and scale.
// A piece is a shared handle: the puzzles compare pieces by identity (the very
// handle in the list), so an owner builds its pieces once and keeps them. A
// record or object piece gets its onHighlightShown call when a spotlight has
// grown in on it; an entity piece gets none.
//
// PuzzleBase: the spotlights that mark the pieces taken, the select and
// deselect sounds and the restart protocol.
//   start()     only while inactive: active, then restart(false) (silent: no
//               spotlight is shown, no onFailed)
//   stop(del)   only while active: inactive; then, unless del is false, the
//               spotlights shrink silently
//   restart(failed, deselect)
//               every shown spotlight shrinks (each with the deselect sound
//               unless deselect is false), highlightCount back to 1,
//               LyrecastMode::resetPuzzle, then onFailed when failed
//   addHighlight(piece)   the next free spotlight follows the piece's entity,
//               shows on it and counts; none free (its entity pair is missing
//               from the scene): nothing at all, not even the count
//   addBreathingHighlight(piece)  the same, and the shown spot breathes
// Spotlight i is the scene's entity pair "OTPuzz_spotlight<i>" (the interior,
// the inner spot) and "OTPuzz_spotInterior<i>" (the exterior, the outer spot:
// the two stems name the roles crosswise), built once on the first request
// with its two threads (named after the entities) and its "LyrecastSelected"
// emitter, and reused by every later show and hide. The package's actions
// (data/packages/OrderedTapPuzzle.json) are shared by every spotlight: each
// play writes its target and subject just before the action becomes current
// on the spotlight's own thread.
//
// The kinds delegate to their base rather than being one: each holds the base
// as `super`, and the base's fields and slots are reachable on the kind under
// the same names (puzzle.onFailed, puzzle.selectSound, ... are the base's, so
// what an owner sets on the kind lands on the base).
//   OrderedTapPuzzle(pieces, useOrder = true)   onClick of each piece
//   PairedTapPuzzle(pairs)                      onClick of each member
//   StrumPuzzle(pieces)                         onPassThroughEnd of each piece
// Every handler does nothing while song mode is off. A correct step
// highlights the piece and calls LyrecastMode::advancePuzzle; a wrong one
// runs the failure restart: the kind's failure event (onFailedTap /
// onFailedStrum, with the piece or nothing), the kind's progress cleared, the
// base's restart with failed true. Song mode ending while the puzzle is
// started is a failure restart with no piece, whatever the progress. A tap
// handler of the two tap kinds that ran in song mode sets
// LyrecastMode::tappedPuzzle after handling the tap; swipes leave it alone.
// Order of a correct step:
//   ordered  highlight, onSuccessfulTap, onCompleted (last), advancePuzzle
//   paired   highlight, advancePuzzle, onSuccessfulTap, onSuccessfulPair
//            (second member), onCompleted (last pair)
//   strum    highlight, advancePuzzle, onSuccessfulStrum, onCompleted (last)
// Until the owner stops it, a completed ordered or strum puzzle fails on any
// further tap or swipe (no piece is expected) and can be solved again; a
// completed paired puzzle takes every further tap as a repeat of a done pair.
//
// Package "OrderedTapPuzzle": constructors "PuzzleBase" (), "OrderedTapPuzzle"
// (std::vector<Piece>, bool useOrder), "PairedTapPuzzle"
// (std::vector<PiecePair>) and "StrumPuzzle" (std::vector<Piece>).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Emitter;
class GameRegistry;
class LyrecastMode;
class PuzzleBase;
class Runtime;

// The slot a puzzle kind hooks on its pieces.
enum class PieceSlot { Click, PassThroughEnd };

// A game object that stands for a scene entity in a puzzle.
class PieceObject {
public:
    virtual ~PieceObject() = default;
    // The name of the entity it stands for (spotlights follow it).
    virtual std::string getName() const = 0;
    // The slot it raises for that kind of puzzle; nullptr when it has none
    // (the puzzle then cannot hook it, and the piece never counts).
    virtual zorv::Slot<void()>* pieceSlot(PieceSlot which) = 0;
};

class PuzzlePiece;
using Piece = std::shared_ptr<PuzzlePiece>;
using PiecePair = std::array<Piece, 2>;

class PuzzlePiece {
public:
    enum class Form { Entity, Object, Record };

    static Piece of(zorv::Entity& entity);
    static Piece of(std::shared_ptr<PieceObject> object);
    // A record over an entity or object piece (a record of a record takes the
    // inner one's thing).
    static Piece record(const Piece& piece, std::optional<zorv::Vector3> spotlightOffset = {},
                        std::optional<double> spotlightScale = {});

    Form form() const { return form_; }
    // The piece's thing: the record's entity (or object) piece, else the piece itself.
    const PuzzlePiece& thing() const { return inner_ ? *inner_ : *this; }
    // The name of the entity it stands for.
    std::string getName() const;
    // The entity piece's entity (nullptr for an object).
    zorv::Entity* entity() const { return thing().entity_; }
    PieceObject* object() const { return thing().object_.get(); }
    // The slot the puzzle hooks: the entity's own or the object's.
    zorv::Slot<void()>* slot(PieceSlot which) const;

    // A record's spotlight settings.
    std::optional<zorv::Vector3> spotlightOffset;
    std::optional<double> spotlightScale;
    // Called after a spotlight has grown in on the piece (records and objects).
    zorv::Slot<void()> onHighlightShown;

private:
    Form form_ = Form::Entity;
    zorv::Entity* entity_ = nullptr;
    std::shared_ptr<PieceObject> object_;
    Piece inner_;
};

// One spotlight: two spots on their own threads and an emitter.
class Spotlight {
public:
    Spotlight(Runtime& runtime, PuzzleBase& base, zorv::Entity& interior, zorv::Entity& exterior);
    ~Spotlight();
    Spotlight(const Spotlight&) = delete;
    Spotlight& operator=(const Spotlight&) = delete;

    // Grows in on the piece (nothing when shown already); the base's settings
    // when no piece (or no record setting) is given.
    void show(const Piece& piece = nullptr);
    // Shrinks out (nothing when hidden already).
    void hide(bool useDeselectSound = true);
    void startPulse();
    void stopPulse();
    // Both spots follow the named entity.
    void setFollow(const std::string& entityName);
    // Breathes, from the grow-in's end until it is hidden.
    void breathe();

    bool hiding = true;
    zorv::Entity& interior;
    zorv::Entity& exterior;
    zorv::CutsceneThread& iThread;
    zorv::CutsceneThread& eThread;
    std::shared_ptr<Emitter> particles;

    bool breathing() const { return breathScale_.has_value(); }

private:
    void grownIn();
    void breatheStep();
    void play(zorv::CutsceneThread& thread, zorv::Entity& subject, const char* action, const zorv::Vector3& scale);

    Runtime& runtime_;
    PuzzleBase& base_;
    Piece shown_;
    double shownScale_ = 1;
    std::optional<double> breathScale_;
    bool breathOut_ = false;
    zorv::Fn<void()> grownIn_, breatheStep_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class PuzzleBase {
public:
    static constexpr const char* kPackage = "OrderedTapPuzzle";
    static constexpr const char* kConstructor = "PuzzleBase";
    static constexpr const char* kInteriorStem = "OTPuzz_spotlight";
    static constexpr const char* kExteriorStem = "OTPuzz_spotInterior";
    static constexpr const char* kInteriorIn = "OTPuzz_spotInteriorIn";
    static constexpr const char* kExteriorIn = "OTPuzz_spotIn";
    static constexpr const char* kInteriorOut = "OTPuzz_spotInteriorOut";
    static constexpr const char* kExteriorOut = "OTPuzz_spotOut";
    static constexpr const char* kBreathing1 = "OTPuzz_breathing1";
    static constexpr const char* kBreathing2 = "OTPuzz_breathing2";
    static constexpr const char* kEmitter = "LyrecastSelected";
    static constexpr const char* kSelectSound = "QOV/Lyrecast/Select";
    static constexpr const char* kDeselectSound = "QOV/Lyrecast/Deselect";

    explicit PuzzleBase(Runtime& runtime);
    ~PuzzleBase();
    PuzzleBase(const PuzzleBase&) = delete;
    PuzzleBase& operator=(const PuzzleBase&) = delete;

    void start();
    void stop(std::optional<bool> deleteHighlights = std::nullopt);
    void restart(bool failed = false, bool useDeselectSound = true);
    // Spotlight i (from 1), built on first request; nullptr when its entity
    // pair is missing from the scene.
    Spotlight* getSpotlight(int index);
    void fadeOutSpotlights(bool useDeselectSound = true);
    void addHighlight(const Piece& piece);
    void addBreathingHighlight(const Piece& piece);
    // Each value given (and not false) replaces the default it names.
    void setHighlightSettings(std::optional<zorv::Vector3> offset = {}, std::optional<double> size = {},
                              std::optional<bool> breathing = {});
    static const PuzzlePiece& getEntity(const Piece& piece) { return piece->thing(); }

    bool isActive = false;
    int highlightCount = 1;
    zorv::Vector3 spotlightOffset;
    double spotlightScale = 1;
    std::optional<bool> breathing;
    // Empty plays nothing.
    std::string selectSound = kSelectSound;
    std::string deselectSound = kDeselectSound;
    zorv::Slot<void()> onFailed;

    LyrecastMode& mode() const { return *mode_; }
    Runtime& runtime() const { return runtime_; }
    // The spotlights built so far.
    std::size_t spotlightsBuilt() const { return spotlights_.size(); }

private:
    Spotlight* highlight(const Piece& piece);

    Runtime& runtime_;
    std::shared_ptr<LyrecastMode> mode_;
    std::map<int, std::unique_ptr<Spotlight>> spotlights_;
};

// What the three kinds share: the base as `super` and its fields under their
// own names, the hooks on the pieces and the song-mode listener.
class PuzzleKind {
public:
    PuzzleKind(Runtime& runtime, PieceSlot slot);
    virtual ~PuzzleKind();
    PuzzleKind(const PuzzleKind&) = delete;
    PuzzleKind& operator=(const PuzzleKind&) = delete;

    const std::shared_ptr<PuzzleBase> super;
    bool& isActive;
    int& highlightCount;
    zorv::Vector3& spotlightOffset;
    double& spotlightScale;
    std::optional<bool>& breathing;
    std::string& selectSound;
    std::string& deselectSound;
    zorv::Slot<void()>& onFailed;

    Spotlight* getSpotlight(int index) { return super->getSpotlight(index); }
    void fadeOutSpotlights(bool useDeselectSound = true) { super->fadeOutSpotlights(useDeselectSound); }
    void addHighlight(const Piece& piece) { super->addHighlight(piece); }
    void addBreathingHighlight(const Piece& piece) { super->addBreathingHighlight(piece); }
    void setHighlightSettings(std::optional<zorv::Vector3> offset = {}, std::optional<double> size = {},
                              std::optional<bool> breathingOn = {}) {
        super->setHighlightSettings(offset, size, breathingOn);
    }
    static const PuzzlePiece& getEntity(const Piece& piece) { return piece->thing(); }
    static std::string getName(const Piece& piece) { return piece->getName(); }

    // The failure restart (failed is true whenever the puzzle calls it).
    virtual void restart(bool failed, const Piece& piece = nullptr) = 0;

protected:
    // Hooks the handler on every piece's slot, starts the base, listens to song mode.
    void startWith(const std::vector<Piece>& pieces);
    // Removes the listener and the hooks, then stops the base.
    void stopWith(std::optional<bool> deleteHighlights);
    virtual void handle(const Piece& piece) = 0;
    bool songMode() const;
    void markTapped();

    Runtime& runtime_;

private:
    struct Hook {
        Piece piece;
        zorv::Fn<void()> handler;
    };
    PieceSlot slot_;
    std::vector<Hook> hooks_;
    zorv::Fn<void()> modeStop_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class OrderedTapPuzzle : public PuzzleKind {
public:
    OrderedTapPuzzle(Runtime& runtime, std::vector<Piece> pieces, bool useOrder = true);
    ~OrderedTapPuzzle() override;

    void start();
    void stop(std::optional<bool> deleteHighlights = std::nullopt);
    void restart(bool failed, const Piece& piece = nullptr) override;
    // The piece at index, or nullptr past the end of the list.
    Piece getNextEntity() const;

    const std::vector<Piece> pieces;
    const bool useOrder;
    int index = 1;
    std::vector<Piece> selected;

    zorv::Slot<void(const Piece&)> onSuccessfulTap;
    zorv::Slot<void(const Piece&)> onFailedTap;  // nullptr: no piece
    zorv::Slot<void()> onCompleted;

protected:
    void handle(const Piece& piece) override;

private:
    void take(const Piece& piece);
};

class PairedTapPuzzle : public PuzzleKind {
public:
    PairedTapPuzzle(Runtime& runtime, std::vector<PiecePair> pairs);
    ~PairedTapPuzzle() override;

    void start();
    void stop();
    void restart(bool failed, const Piece& member = nullptr) override;
    // The pair that holds the member; nullptr when none does.
    const PiecePair* findPairContaining(const Piece& member) const;

    const std::vector<PiecePair> pairs;
    std::vector<Piece> doneTaps;
    const PiecePair* currentPair = nullptr;
    Piece firstMember;
    bool completed = false;

    // The member and its pair; the pair is nullptr for a repeated tap on a done pair.
    zorv::Slot<void(const Piece&, const PiecePair*)> onSuccessfulTap;
    zorv::Slot<void(const PiecePair&)> onSuccessfulPair;
    zorv::Slot<void(const Piece&)> onFailedTap;  // nullptr: no member
    zorv::Slot<void()> onCompleted;

protected:
    void handle(const Piece& member) override;

private:
    void highlight(const Piece& member);
};

class StrumPuzzle : public PuzzleKind {
public:
    StrumPuzzle(Runtime& runtime, std::vector<Piece> pieces);
    ~StrumPuzzle() override;

    void start();
    void stop();
    void restart(bool failed, const Piece& piece = nullptr) override;
    Piece getNextEntity() const;

    const std::vector<Piece> pieces;
    int index = 1;

    zorv::Slot<void(const Piece&)> onSuccessfulStrum;
    zorv::Slot<void(const Piece&)> onFailedStrum;  // nullptr: no piece
    zorv::Slot<void()> onCompleted;

protected:
    void handle(const Piece& piece) override;
};

// Registers the package "OrderedTapPuzzle" with its four constructors.
void registerOrderedTapPuzzle(GameRegistry& registry);

}  // namespace lyrecast
