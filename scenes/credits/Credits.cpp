/*
 * Plays the credits as a paged story on a narrator's stage. The scene's start prepares camera,
 * quests and effects; the starter then creates the Credits object, which waits for taps and turns
 * each page into logo or figure actions. The story's end, the Info button and the back key share
 * one routine, leave_, which closes the curtains and then switches scene.
 */
#include "scenes/credits/Credits.h"

#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/adventure/TouchShadow.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/archetype/Archetype.h"
#include "scenes/archetype/NarratorStage.h"

namespace lyrecast {

namespace {

constexpr const char* kInfoButton = "InfoButton";
constexpr const char* kTitle = "titlescreen";

// A page's step: the figure it fades in on "main" (none: no figure) and the
// action it adds to "sub" (none: nothing).
struct CreditsPage {
    int page;
    const char* figure;
    const char* subAction = nullptr;
};
// Pages 1 and 2 belong to the logo and are handled in pageStep(); pages without a row, such as 6
// and 7, bring in nobody. The figure pell has two rows: page 4 fades it in, page 12 fades it in
// again and adds pellHorns.
const CreditsPage kFigures[] = {
    {3, "quillfen"},   {4, "pell"},      {5, "zorv"},     {8, "dorran"},   {9, "ambrel"},
    {10, "ivek"},      {11, "marlo", "equipMarlo"},       {12, "pell", "pellHorns"},
    {14, "orvandelle"}, {16, "teodric"}, {17, "cavell"},  {18, "brannoc"}, {22, "pemrin"},
    {23, "torvid"},
};

class Credits final : public StageCourse {
public:
    explicit Credits(Runtime& r) : StageCourse(r, true), sub_(r.scene().cutscenes().createThread(kSubThread)) {
        // Bound once and stored so that the destructor can recognise this very routine in the
        // button's slots.
        leave_ = lifeline().bind([this] { leave(); });
    }
    ~Credits() override {
        zorv::Entity& info = rt.scene().get(kInfoButton);
        // Each slot is cleared only if it still holds this object's routine, so a handler put
        // there by someone else survives.
        if (info.onClickUp.routine() == leave_) info.onClickUp.clear();
        if (info.onBackButtonPressed.routine() == leave_) info.onBackButtonPressed.clear();
    }

    void start() {
        narrator->start();
        useJapaneseLogo(rt);
        scaleCurtains(rt);
        narrator->onClickUp = lifeline().bind([this] {
            // The count only rises, so the comparison holds for a single click. leave_ goes along
            // as the routine to run when the story is done.
            if (++clicks_ == 2) tellStory(kCreditsDialog, true, {}, leave_);
        });
        zorv::Entity& info = rt.scene().get(kInfoButton);
        info.onClickUp = leave_;
        info.onBackButtonPressed = leave_;
        zorv::AudioDriver& audio = rt.engine().audio();
        audio.stopMusic();
        audio.beginMusicCue(rt.engine().getLanguage() == "Japanese" ? "Info_JPN" : "Info");
    }

    bool leaving() const { return leaving_; }

protected:
    void pageStep(int page) override {
        if (page == 1) {
            main.setCurrent("fadeInLogo");
            narrator->animate("gesture", kNarratorVariants);
            rt.engine().audio().playEvent("QOV/record/LogoHit");
        } else if (page == 2) {
            // setCurrent puts this in place of the logo's fade in, while figures are added with
            // addCurrent and so do not cut off what is playing.
            main.setCurrent("fadeOutLogo");
        }
        // The whole table is scanned without stopping at a match, so two rows with the same page
        // would both take effect.
        for (const CreditsPage& row : kFigures) {
            if (row.page != page) continue;
            fadeInEntity(row.figure, main);
            // Runs on its own thread, so a later setCurrent on main would not interrupt it.
            if (row.subAction) sub_.addCurrent(row.subAction);
        }
    }

private:
    // The shared fade-in, beside whatever plays on the thread; this play keeps its figure.
    void fadeInEntity(const char* figure, zorv::CutsceneThread& thread) {
        // The figure's name travels as a parameter of this one play, which lets several fades of
        // the same action overlap, each with its own subject.
        zorv::Value subject = zorv::Value::table();
        subject.set("subject", zorv::Value(std::string(figure)));
        thread.addCurrent("fadeInEntity", subject);
    }

    void leave() {
        // Set before anything else happens, the flag turns away the second of two causes, such as
        // the story ending while the curtains already close.
        if (leaving_) return;
        leaving_ = true;
        zorv::Entity& info = rt.scene().get(kInfoButton);
        info.onClickUp.clear();
        info.onBackButtonPressed.clear();
        // Added beside running fades, not in their place; afterMain() then waits for those fades
        // as well as the curtains.
        main.addCurrent("closeCurtains");
        afterMain(lifeline().bind([this] { endScene(); }));
    }

    void endScene() {
        zorv::AudioDriver& audio = rt.engine().audio();
        audio.stopAllEvents();
        audio.stopMusic();
        fadeToScene(rt, kTitle);
    }

    zorv::CutsceneThread& sub_;
    int clicks_ = 0;
    bool leaving_ = false;
    zorv::Fn<void()> leave_;
};

void start(Runtime& rt) {
    rt.scene().getAs<zorv::Camera>("MainCamera").setCurrentCamera();
    // The empty pointers are written with their types because a bare nullptr would not tell the
    // template which pointer is meant.
    rt.setupObject<QuestManager>(kQuestManagerPackage, std::shared_ptr<TravellerRezuze>(),
                                 std::shared_ptr<TravelCamera>());
    sceneEmitters(rt).setup("gourdsFlightUp", {zorv::Vector3{-250, -100, 0}, zorv::Vector3{900, 200, 0}});
    rt.setupObject<TouchShadow>(kTouchShadowPackage);
    transitionScene(rt);
}

}  // namespace

void registerCredits(GameRegistry& registry) {
    registry.addScene(kCreditsScene, start);
    registry.addStarter<void>(kCreditsScene, "startCredits", [](Runtime& rt, QuestManager&) {
        // Handed over to the runtime before start(), so the object outlives this call and its
        // callbacks have something to act on.
        rt.keep(std::make_shared<Credits>(rt))->start();
    });
}

}  // namespace lyrecast
