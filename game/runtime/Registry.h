// The game's name-keyed registries: packages with their constructors, scenes
// with their start and starters, quests and particle emitters.
//
// The app builds one GameRegistry per launch by explicit registration calls
// and hands it to makeScriptFactory(); it is read-only while the game runs and
// must outlive the engine that uses it. Looking up a name that is not
// registered raises zorv::MissingRoutineError naming the routine.
//
// Registration names the types: addPackage<T, P...>(name, make),
// addConstructor<T, P...>(package, name, make), addStarter<R, P...>(scene,
// name, routine); the routine itself may be any callable of that signature.
//
// Routine types:
//   constructor  std::shared_ptr<T>(Runtime&, P...)      made by loadObject & kin
//   scene start  void(Runtime&)                           SceneStart
//   starter      R(Runtime&, QuestManager&, P...)         called through
//                                                          Runtime::callStarter
//   quest        void(const std::string& scene, SetupSlots&, QuestManager&)
//   emitter      any callable type F chosen by the particle library, read back
//                with emitter<F>(name)
// Constructors and starters are stored with their exact signature and called
// with the argument types of the call: each argument is passed by value as its
// decayed type, a text literal as std::string (so hand objects over as
// pointers). A call whose types differ from the registered ones is a GameError
// naming the routine.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Callback.h"
#include "engine/Errors.h"

namespace lyrecast {

class Runtime;
class QuestManager;

// The argument type a call passes for an argument expression of type T.
template <class T>
struct CallArg {
    using type = std::decay_t<T>;
};
template <class T>
    requires std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>
struct CallArg<T> {
    using type = std::string;
};
template <class T>
using CallArgT = typename CallArg<T>::type;

// A routine kept with its exact signature.
class AnyRoutine {
public:
    AnyRoutine() = default;
    template <class R, class... P>
    explicit AnyRoutine(std::function<R(P...)> f) : f_(std::move(f)) {}

    // The routine as that signature, or nullptr when it has another.
    template <class Sig>
    const std::function<Sig>* as() const {
        return std::any_cast<std::function<Sig>>(&f_);
    }
    // The routine as that signature; GameError naming the routine otherwise.
    template <class Sig>
    const std::function<Sig>& require(const std::string& name) const {
        const auto* f = as<Sig>();
        if (!f || !*f) throw zorv::GameError("routine " + name + " was called with other argument types than it takes");
        return *f;
    }

private:
    std::any f_;
};

using SetupSlots = std::map<std::string, zorv::Fn<void()>>;
using Quest = zorv::Fn<void(const std::string& scene, SetupSlots& slots, QuestManager& manager)>;
using SceneStart = std::function<void(Runtime&)>;

// A package: its constructors by name (the main one bears the package's name),
// and what it builds in a scene when it loads there (once per scene, after
// its data is merged): the objects the package keeps for the scene.
struct PackageDef {
    std::map<std::string, AnyRoutine> constructors;
    std::function<void(Runtime&)> onLoad;
};

// A scene: its start (none for a scene made of data only) and its starters.
struct SceneDef {
    SceneStart start;
    std::map<std::string, AnyRoutine> starters;
};

class GameRegistry {
public:
    // ---- packages
    PackageDef& addPackage(const std::string& name) { return packages_[name]; }
    // Registers a constructor of the package (the package entry is made when new).
    template <class T, class... P>
    void addConstructor(const std::string& package, const std::string& constructor,
                        std::type_identity_t<std::function<std::shared_ptr<T>(Runtime&, P...)>> make) {
        packages_[package].constructors[constructor] = AnyRoutine(std::move(make));
    }
    // A package whose one constructor bears its name.
    template <class T, class... P>
    void addPackage(const std::string& name, std::type_identity_t<std::function<std::shared_ptr<T>(Runtime&, P...)>> make) {
        addConstructor<T, P...>(name, name, std::move(make));
    }
    bool hasPackage(const std::string& name) const { return packages_.count(name) != 0; }
    const PackageDef* package(const std::string& name) const;
    // The constructor; MissingRoutineError naming it when the package (or the
    // constructor in it) is not registered.
    const AnyRoutine& constructor(const std::string& package, const std::string& constructor) const;

    // ---- scenes
    // Registers the scene with its start (its starters may be added before or
    // after); a scene registered a second time is a GameError naming it.
    SceneDef& addScene(const std::string& name, SceneStart start = {});
    // Gives the scene another start and keeps its starters (registers it when
    // new): the deliberate replacement, for a stand-in start of a test.
    SceneDef& replaceScene(const std::string& name, SceneStart start);
    template <class R, class... P>
    void addStarter(const std::string& scene, const std::string& starter,
                    std::type_identity_t<std::function<R(Runtime&, QuestManager&, P...)>> routine) {
        scenes_[scene].starters[starter] = AnyRoutine(std::move(routine));
    }
    bool hasScene(const std::string& name) const { return scenes_.count(name) != 0; }
    const SceneDef* scene(const std::string& name) const;  // nullptr when not registered
    // The scenes given by addScene (or replaceScene), sorted; a scene with
    // starters alone is not among them.
    std::vector<std::string> sceneNames() const { return {added_.begin(), added_.end()}; }
    bool hasStarter(const std::string& scene, const std::string& starter) const;
    // MissingRoutineError naming the starter when the scene has none of that name.
    const AnyRoutine& starter(const std::string& scene, const std::string& starter) const;

    // ---- quests
    void addQuest(const std::string& name, Quest quest);
    // Unregisters a quest (nothing when it is not registered), for a launch
    // that plays without it; made before the engine runs, like the additions.
    void removeQuest(const std::string& name) { quests_.erase(name); }
    bool hasQuest(const std::string& name) const { return quests_.count(name) != 0; }
    const Quest& quest(const std::string& name) const;  // MissingRoutineError
    std::vector<std::string> questNames() const;         // sorted

    // ---- emitters
    template <class F>
    void addEmitter(const std::string& name, F factory) {
        emitters_[name] = std::any(std::move(factory));
    }
    bool hasEmitter(const std::string& name) const { return emitters_.count(name) != 0; }
    // MissingRoutineError naming "ParticleEmitters_<name>" when unknown; a
    // GameError when it was registered as another type.
    template <class F>
    const F& emitter(const std::string& name) const {
        auto it = emitters_.find(name);
        if (it == emitters_.end()) throw zorv::MissingRoutineError("ParticleEmitters_" + name);
        const F* f = std::any_cast<F>(&it->second);
        if (!f) throw zorv::GameError("emitter " + name + " is registered with another factory type");
        return *f;
    }
    std::vector<std::string> emitterNames() const;  // sorted

private:
    std::map<std::string, PackageDef> packages_;
    std::map<std::string, SceneDef> scenes_;
    std::set<std::string> added_;  // the scenes given by addScene
    std::map<std::string, Quest> quests_;
    std::map<std::string, std::any> emitters_;
};

}  // namespace lyrecast
