#include "game/adventure/TutorialText.h"

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

TutorialText::TutorialText(Runtime& runtime) : runtime_(runtime) {
    runtime.loadPackage(kPackage);
    text_ = &runtime.scene().get(kEntity);
    thread_ = &runtime.scene().cutscenes().createThread(kThread, kEntity);
}

void TutorialText::setAnchor(const zorv::Vector3& anchor) { text_->setAnchor(anchor); }

void TutorialText::fadeOut() { thread_->setCurrent(kOutAction); }

void TutorialText::fadeIn(const std::string& text, const Position& position, const std::string& anchor,
                          std::optional<double> duration) {
    const double d = duration.value_or(kDefaultDuration);
    if (text_->getAlpha() > 0) {
        thread_->setCurrent(kOutAction);
        thread_->onDead = lifeline_.bind([this, text, position, anchor, d] { show(text, position, anchor, d); });
        return;
    }
    show(text, position, anchor, d);
}

void TutorialText::show(const std::string& text, const Position& position, const std::string& anchor,
                        double duration) {
    zorv::Vector3 at;
    if (const int* node = std::get_if<int>(&position)) {
        at = runtime_.scene().splineMap().getPosition(*node) + zorv::Vector3{0, kNodeRaise, 0};
        text_->setAnchor(anchor == "left" ? zorv::Vector3{1.2, 0.5, 0} : zorv::Vector3{-0.5, 0.5, 0});
    } else {
        at = std::get<zorv::Vector3>(position);
    }
    text_->setPosition(at);
    text_->setText(text);
    zorv::Value o = zorv::Value::table();
    o.set("duration", duration);
    zorv::Value fade = zorv::Value::table();
    fade.set("duration", duration);
    o.set("fade", fade);
    thread_->setCurrent(kInAction, o);
    thread_->onDead.clear();
}

void registerTutorialText(GameRegistry& registry) {
    registry.addPackage<TutorialText>(TutorialText::kPackage,
                                      [](Runtime& rt) { return std::make_shared<TutorialText>(rt); });
}

}  // namespace lyrecast
