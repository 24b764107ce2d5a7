// The game's runtime of one scene: made by the script factory at every scene
// load, destroyed with the scene. It holds the frame timer and game clock, the
// music-event bus, the packages loaded in this scene and every game object of
// the scene, so nothing of the game outlives the scene but the save tree.
//
// Game objects are made by package name:
//   loadObject<T>(package, args...)          loads the package once, calls its
//                                            constructor of the same name
//   setupObject<T>(package, args...)         the same, then start()
//   loadObjectFromPackage<T>(package, name, args...)
//   setupObjectFromPackage<T>(package, name, startArgs...)
//                                            constructor of another name
//                                            (no arguments), then start(args...)
// Loading a package asks the engine to merge the package's data into the scene
// when the data folder has a file for it (Engine::loadCommonPackage), once per
// scene; a package made only of code needs no file. Then the package's onLoad
// (registered with it) builds what the package keeps for the scene. The runtime keeps every
// object it made until the scene ends; others keep plain pointers or
// weak_ptrs to them, never owning references that could form a cycle.
// Objects are destroyed before the timer and the music bus, so a destructor may
// still clear its timers and listeners.
//
// Retiring. An object dropped while one of its own routines may be running
// (a state or a stage replaced from its own handler, a piece swapped out of
// its puzzle) is handed to retire(): the runtime keeps it until the next
// timer pass begins, when no game routine is on the stack, and releases it
// there (or when the scene ends, before the objects it was given). The
// list keeps its capacity, so retiring allocates nothing once a scene runs.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Rhythm.h"
#include "game/runtime/Timer.h"

namespace zorv {
class Scene;
}

namespace lyrecast {

class Runtime : public zorv::SceneScript {
public:
    Runtime(zorv::Engine& engine, zorv::Scene& scene, const GameRegistry& registry);
    ~Runtime() override;
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs the registered start of the scene; a scene without one (made of
    // data only) just runs.
    void start() override;
    // One timer pass with the engine's frame duration.
    void timerUpdate() override;

    zorv::Engine& engine() const { return engine_; }
    zorv::Scene& scene() const { return scene_; }
    const GameRegistry& registry() const { return registry_; }
    zorv::Random& random() const;
    zorv::EventLog& log() const;

    Timer& timer() { return timer_; }
    Rhythm& rhythm() { return rhythm_; }
    // The game clock (currentTime) in seconds.
    double currentTime() const { return timer_.currentTime(); }

    // ---- packages and objects
    void loadPackage(const std::string& package);
    bool isPackageLoaded(const std::string& package) const { return loaded_.count(package) != 0; }
    const std::set<std::string>& loadedPackages() const { return loaded_; }

    template <class T, class... Args>
    std::shared_ptr<T> loadObject(const std::string& package, Args&&... args) {
        return loadObjectFromPackage<T>(package, package, std::forward<Args>(args)...);
    }
    template <class T, class... Args>
    std::shared_ptr<T> setupObject(const std::string& package, Args&&... args) {
        auto obj = loadObject<T>(package, std::forward<Args>(args)...);
        if (obj) obj->start();
        return obj;
    }
    template <class T, class... Args>
    std::shared_ptr<T> loadObjectFromPackage(const std::string& package, const std::string& constructor,
                                             Args&&... args) {
        loadPackage(package);
        using Sig = std::shared_ptr<T>(Runtime&, CallArgT<Args>...);
        const auto& make = registry_.constructor(package, constructor).template require<Sig>(constructor);
        return keep(make(*this, CallArgT<Args>(std::forward<Args>(args))...));
    }
    template <class T, class... Args>
    std::shared_ptr<T> setupObjectFromPackage(const std::string& package, const std::string& constructor,
                                              Args&&... startArgs) {
        auto obj = loadObjectFromPackage<T>(package, constructor);
        if (obj) obj->start(std::forward<Args>(startArgs)...);
        return obj;
    }
    // Adds an object to the scene's store (objects made without a package).
    template <class T>
    std::shared_ptr<T> keep(std::shared_ptr<T> object) {
        if (object) objects_.push_back(object);
        return object;
    }
    std::size_t objectCount() const { return objects_.size(); }

    // Keeps the object until the next timer pass begins (see the top). While
    // the scene's objects are being destroyed there is no next pass: what an
    // object retires in its destructor goes at once, while its owner is still
    // there (kept, it would outlive the owner it refers to).
    void retire(std::shared_ptr<void> object) {
        if (!object || ending_) return;
        retired_.push_back(std::move(object));
    }
    std::size_t retiredCount() const { return retired_.size(); }

    // The scene's one object of type T: made by make() (returning a
    // std::shared_ptr<T>) at the first request of the scene, kept in the
    // scene's store, and returned by every later request of the scene.
    template <class T, class Make>
    std::shared_ptr<T> sceneObject(Make&& make) {
        auto& slot = singles_[std::type_index(typeid(T))];
        if (auto existing = slot.lock()) return std::static_pointer_cast<T>(existing);
        std::shared_ptr<T> made = std::forward<Make>(make)();
        slot = made;
        return keep(std::move(made));
    }
    template <class T>
    bool hasSceneObject() const {
        auto it = singles_.find(std::type_index(typeid(T)));
        return it != singles_.end() && !it->second.expired();
    }

    // ---- starters of the running scene
    bool hasStarter(const std::string& name) const;
    // Calls the scene's starter with the quest manager and the arguments; the
    // result type R must be the one it was registered with.
    // MissingRoutineError naming the starter when the scene has none. A
    // request for an object not registered yet leaves the starter with the
    // name of the starter that made it (the innermost, when one starter
    // calls another), for the quest manager's error after its last pass.
    template <class R = void, class... Args>
    R callStarter(const std::string& name, QuestManager& manager, Args&&... args) {
        using Sig = R(Runtime&, QuestManager&, CallArgT<Args>...);
        const auto& f = registry_.starter(sceneName_, name).template require<Sig>(name);
        try {
            return f(*this, manager, CallArgT<Args>(std::forward<Args>(args))...);
        } catch (zorv::MissingObjectError& e) {
            e.setAsker(name);
            throw;
        }
    }

private:
    void releaseRetired();
    zorv::Engine& engine_;
    zorv::Scene& scene_;
    const GameRegistry& registry_;
    std::string sceneName_;
    Timer timer_;
    Rhythm rhythm_;
    std::set<std::string> loaded_;
    // The scene's one-per-type objects (owned by objects_ below).
    std::map<std::type_index, std::weak_ptr<void>> singles_;
    // Objects retired since the last pass began (released before objects_).
    std::vector<std::shared_ptr<void>> retired_, releasing_;
    bool ending_ = false;  // the destructor is releasing the scene's objects
    // Declared last: destroyed first, while the timer and the bus still exist.
    std::vector<std::shared_ptr<void>> objects_;
};

// The factory the runner installs on the engine: a Runtime per scene load.
// The registry must outlive the engine.
zorv::ScriptFactory makeScriptFactory(const GameRegistry& registry);

}  // namespace lyrecast
