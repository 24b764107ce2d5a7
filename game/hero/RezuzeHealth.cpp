/*
 * Keeps the hero's hearts, mirrors them into the save tree and shows them as five stars. heal(),
 * hurt() and start() pass their values through setHealth(), which clamps, saves, announces and, if
 * asked, redraws; setMaxHealth() does the like for the maximum. heal() raises the health at once,
 * and blinkTick() and slideOut() then follow on timers. The oxygen flag decides whether the
 * setters save, so it has to be set before they are called, and hideStarsAfterHeal tells the last
 * timer whether the stars may leave.
 */
#include "game/hero/RezuzeHealth.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

std::string starName(int i) { return "RezuzeHealth_health" + std::to_string(i); }

// Whether star i (1 to 5) counts within a number of hearts.
bool within(int i, int count) { return RezuzeHealth::kStars - i < count; }

void writeDestination(zorv::CutsceneManager& cutscenes, const std::string& action, const std::string& element,
                      const zorv::Vector3& destination) {
    zorv::actionElement(cutscenes.action(action), element).params.set("destination", zorv::vectorValue(destination));
}

}  // namespace

RezuzeHealth::RezuzeHealth(Runtime& runtime) : runtime_(runtime) {
    zorv::Scene& scene = runtime_.scene();
    if (!scene.find(starName(1))) runtime_.loadPackage(kPackage);
    for (int i = 1; i <= kStars; ++i) scene.get(starName(i));  // GameError naming a missing star
    thread_ = &scene.cutscenes().createThread(kThread);
    safeRoomTimer_ = lifeline_.bind([this] { safeRoomHeal(); });
    blinkTimer_ = lifeline_.bind([this] { blinkTick(); });
    slideOutTimer_ = lifeline_.bind([this] { slideOut(); });
}

RezuzeHealth::~RezuzeHealth() {
    Timer& timer = runtime_.timer();
    timer.clearTimer(safeRoomTimer_);
    timer.clearTimer(blinkTimer_);
    timer.clearTimer(slideOutTimer_);
}

zorv::Entity& RezuzeHealth::star(int index) const {
    zorv::check(index >= 1 && index <= kStars, "star number " + std::to_string(index) + " is not within 1 to 5");
    return runtime_.scene().get(starName(index));
}

// An absent key is an error here too, as nil is not a number, so start() fills in the defaults
// before it reads the values. 3 passes; 2.5 fails the floor test, and the 1e9 limit keeps the cast
// within int and turns infinity away.
int RezuzeHealth::savedWholeNumber(const char* key) const {
    const zorv::Value v = runtime_.engine().persistence().common().get(key);
    if (!v.isNumber() || std::floor(v.asNumber()) != v.asNumber() || std::fabs(v.asNumber()) > 1e9)
        throw zorv::DataError(std::string("save tree: common.") + key + ": expected a whole number, found " +
                              v.kindName() + " " + v.toString());
    return static_cast<int>(v.asNumber());
}

void RezuzeHealth::start() {
    if (!oxygen) {
        zorv::Engine& engine = runtime_.engine();
        zorv::Value common = engine.persistence().common();
        // Check every present key before writing anything.
        for (const char* key : {kHealthKey, kMaxHealthKey, kPhaseKey})
            if (!common.get(key).isNil()) savedWholeNumber(key);
        if (common.get(kHealthKey).isNil()) common.set(kHealthKey, kStars);
        if (common.get(kMaxHealthKey).isNil()) common.set(kMaxHealthKey, kStars);
        if (common.get(kPhaseKey).isNil()) common.set(kPhaseKey, engine.moonSegment());

        if (inSafeRoom)
            runtime_.timer().setTimer(safeRoomTimer_, kSafeRoomHealPeriod);
        else
            runtime_.timer().clearTimer(safeRoomTimer_);

        // The saved health is read before the maximum is applied: lowering the
        // maximum writes the health down to it, which would heal a wound below it.
        const int savedHealth = savedWholeNumber(kHealthKey);
        // Direct assignment saves and announces nothing yet. With 2 hearts saved of a maximum of
        // 4, this gives 5 and 2, setMaxHealth(4) leaves the 2 alone, and setHealth(2) then
        // announces and draws it.
        maxHealth = kStars;
        health = std::clamp(savedHealth, 0, kStars);
        setMaxHealth(savedWholeNumber(kMaxHealthKey));
        setHealth(savedHealth);

        if (savedWholeNumber(kPhaseKey) != engine.moonSegment()) {
            // The refill goes up to maxHealth, so it has to follow setMaxHealth(). Saving the
            // segment afterwards limits it to one refill until the segment changes.
            restoreFullHealth();
            common.set(kPhaseKey, engine.moonSegment());
        }
    }
    setOrientation("h");
}

void RezuzeHealth::safeRoomHeal() { heal(1); }

void RezuzeHealth::heal(int points) {
    zorv::check(points >= 0, [&] { return "heal points must not be negative (got " + std::to_string(points) + ")"; });
    // A heal that does not fit is refused, not cut down: at 4 of 5 hearts heal(1) works and
    // heal(2) does nothing.
    if (points == 0 || health + points > maxHealth) return;
    if (hiding) {
        show();
        blinkCount_ = -1;  // one silent tick while the stars slide in
    } else {
        blinkCount_ = 0;
    }
    // Taken before the health rises, so it names the star about to fill: at 2 hearts it is star 3,
    // since 5 - 3 < 2 is false and 5 - 3 < 3 is true.
    blinkStar_ = kStars - health;
    // Has to come after show(), which clears this flag; the other way round the stars would stay
    // in view.
    hideStarsAfterHeal = true;
    Timer& timer = runtime_.timer();
    timer.setTimer(blinkTimer_, kBlinkPeriod);
    timer.clearTimer(slideOutTimer_);
    ++healRuns_;
    runtime_.engine().audio().playEvent("QOV/UI/healthUp" + std::to_string(std::min(healRuns_, 4)));
    setHealth(health + points, false);
}

void RezuzeHealth::blinkTick() {
    if (!blinkStar_) {
        runtime_.timer().clearTimer(blinkTimer_);
        return;
    }
    // Counts 0 to 3 end on alpha 1, so the blink leaves the star visible. Starting from -1 costs
    // one extra tick that touches no star.
    if (blinkCount_ >= 0) {
        zorv::Entity& s = star(*blinkStar_);
        s.setAnimation("healthStar");
        s.setAlpha(blinkCount_ % 2);
    }
    ++blinkCount_;
    if (blinkCount_ > 3) {
        blinkStar_.reset();
        runtime_.timer().clearTimer(blinkTimer_);
        // A heal of several points fills more than the blinking star.
        updateScreenHealth();
        runtime_.timer().setTimeout(slideOutTimer_, kSlideOutDelay);
    }
}

void RezuzeHealth::slideOut() {
    if (!hideStarsAfterHeal) return;
    healRuns_ = 0;
    hide();
}

void RezuzeHealth::hurt(int points) {
    zorv::check(points >= 0, "hurt points must not be negative (got " + std::to_string(points) + ")");
    // Damage beyond the remaining hearts is ignored whole: at 1 heart hurt(1) leaves 0, but
    // hurt(2) changes nothing.
    if (health - points >= 0) setHealth(health - points);
}

void RezuzeHealth::setHealth(int value, bool updateStars) {
    value = std::clamp(value, 0, maxHealth);
    // Saved before onHealthChanged is raised, so a listener that reads the save finds the new
    // value. The slot is raised even when the value is unchanged.
    if (!oxygen) runtime_.engine().persistence().common().set(kHealthKey, value);
    health = value;
    onHealthChanged(health);
    if (updateStars) updateScreenHealth();
}

void RezuzeHealth::setMaxHealth(int maximum) {
    maximum = std::clamp(maximum, 0, kStars);
    if (!oxygen) runtime_.engine().persistence().common().set(kMaxHealthKey, maximum);
    maxHealth = maximum;
    applyStarVisibility();
    // A lower maximum pulls the health down, but a higher one does not refill it: at 4 hearts a
    // maximum of 3 leaves 3, and going back to 5 still leaves 3.
    if (health > maxHealth) setHealth(maxHealth);
}

void RezuzeHealth::applyStarVisibility() {
    for (int i = 1; i <= kStars; ++i) star(i).setAlpha(within(i, maxHealth) ? 1.0 : 0.0);
}

void RezuzeHealth::reset() {
    // The maximum goes first because setHealth() clamps to it; from a maximum of 3, the other
    // order would stop at 3 hearts.
    setMaxHealth(kStars);
    setHealth(kStars);
}

void RezuzeHealth::notify() { onHealthChanged(health); }

void RezuzeHealth::setOxygen(bool on) {
    if (on) {
        oxygen = true;
        alwaysShow = true;
        setMaxHealth(kStars);
        show();
    } else {
        oxygen = false;
        alwaysShow = false;
        for (int i = 1; i <= kStars; ++i) star(i).setColour(zorv::Colour(255, 255, 255, 255));
    }
}

void RezuzeHealth::setOrientation(const std::string& value) {
    std::string o;
    if (value == "h" || value == "H")
        o = "h";
    else if (value == "v" || value == "V")
        o = "v";
    else
        return;
    if (o == orientation) return;
    orientation = o;
    const double a = runtime_.engine().platform().heightAdjust();
    zorv::CutsceneManager& cutscenes = runtime_.scene().cutscenes();
    for (int i = 1; i <= kStars; ++i) {
        const zorv::Vector3 in = o == "h" ? zorv::Vector3{5.0 + 20 * i, 435 + a, -5} : zorv::Vector3{25, 20.0 * i, -5};
        const zorv::Vector3 out = o == "h" ? zorv::Vector3{5.0 + 20 * i, 510 + a, -5} : zorv::Vector3{-45, 20.0 * i, -5};
        const std::string n = std::to_string(i);
        writeDestination(cutscenes, "RezuzeHealth_star" + n + "In", "m", in);
        writeDestination(cutscenes, "RezuzeHealth_star" + n + "Out", "m", out);
        writeDestination(cutscenes, "RezuzeHealth_healthIn", "m" + n, in);
        writeDestination(cutscenes, "RezuzeHealth_healthOut", "m" + n, out);
        star(i).setPosition(out);
    }
}

void RezuzeHealth::updateScreenHealth() {
    for (int i = 1; i <= kStars; ++i) star(i).setAnimation(within(i, health) ? "healthStar" : "healthStarEmpty");
}

void RezuzeHealth::show() {
    // The slide starts just on a change of state, so repeated calls do not restart it. The flag
    // below is cleared either way, which calls off the slide-out a heal has planned.
    if (hiding) {
        hiding = false;
        thread_->setCurrent("RezuzeHealth_healthIn");
    }
    hideStarsAfterHeal = false;
}

void RezuzeHealth::hide() {
    if (!hiding && !alwaysShow) {
        hiding = true;
        thread_->setCurrent("RezuzeHealth_healthOut");
    }
    hideStarsAfterHeal = false;
}

void registerRezuzeHealth(GameRegistry& registry) {
    registry.addPackage<RezuzeHealth>(RezuzeHealth::kPackage,
                                      [](Runtime& rt) { return std::make_shared<RezuzeHealth>(rt); });
}

}  // namespace lyrecast
