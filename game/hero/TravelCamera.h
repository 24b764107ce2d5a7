// The follow camera of the explorable scenes, over the scene's camera entity.
//
// The view follows the hero on an elastic band, the player drags it and
// pinches it between zoom levels, animated zooms play on the cutscene thread
// "TravelCamera_Zoom", and the camera is in one of four modes:
//   User         follows the hero; the player may drag and pinch;
//   Cinema       follows a focus entity (or stays put); no player control,
//                except, when interactive, a drag for as long as a touch lasts;
//   Song         the zoomed-out view while the hero sings;
//   MovableSong  song mode in which the player may drag while a touch lasts.
// A drag of more than 10 units outside cinema mode sets the camera-move
// state (canMoveRezuze() false: the hero ignores walk requests) until the
// touch is released.
//
// Zoom levels and the zoom values set on the entity: 1 -> 1, 2 -> 2, 3 -> 4.
// A value reads back as a level: at most 1 is 1, at most 3 is 2, above is 3.
// "invalid zoom level: <level>" and "invalid zoom value: <value>" are
// GameErrors.
//
// Save: persistence.common "cameraZoomLevel", the last level; written when a
// level is given at construction and at every level change. A saved level
// outside 1 to 3 (or not a number) would stop every scene of that save from
// starting: it is logged ("invalid saved camera zoom level: <value>") and the
// entity keeps the zoom of the scene data instead.
//
// Package "TravelCamera" (data/packages/TravelCamera.json): the whole-screen
// listener "TravelCamera_Input" and the actions "TravelCamera_Zoom" (elements
// "Zoom" and "Move"), "TravelCamera_startLyrecast" (element "Zoom"),
// "TravelCamera_stopLyrecastZoom" and "TravelCamera_stopLyrecastMove"
// (element "m"). The scene gives the camera entity and the positions
// "TLMapBoundary" and "BRMapBoundary" (only read on small devices).
//
// Hooks, each raised only when set: onZoom(level) when an animated zoom
// starts, onZoomDone(level) when it ends, onZoomLevelChanged(level) at every
// level change (raised while zoomLevel() still holds the old level),
// onCameraMoveMode() when the camera-move state begins, onLyrecastZoomedIn()
// when the view is back from song mode.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/QuitHandler.h"

namespace zorv {
class Camera;
class Entity;
class CutsceneThread;
}  // namespace zorv

namespace lyrecast {

class Runtime;
class GameRegistry;
class QuestManager;

inline constexpr const char* kTravelCameraPackage = "TravelCamera";
inline constexpr const char* kCameraZoomLevelKey = "cameraZoomLevel";

class TravelCamera : public HeroCamera, public CameraControl {
public:
    enum class Mode { User, Cinema, Song, MovableSong };

    static constexpr const char* kZoomThread = "TravelCamera_Zoom";
    static constexpr const char* kZoomAction = "TravelCamera_Zoom";
    static constexpr const char* kInputListener = "TravelCamera_Input";
    static constexpr const char* kStartLyrecastAction = "TravelCamera_startLyrecast";
    static constexpr const char* kStopLyrecastZoomAction = "TravelCamera_stopLyrecastZoom";
    static constexpr const char* kStopLyrecastMoveAction = "TravelCamera_stopLyrecastMove";
    static constexpr const char* kZoomInSound = "QOV/other/input/inputZoomIn";
    static constexpr const char* kZoomOutSound = "QOV/other/input/inputZoomOut";
    static constexpr double kMoveThreshold = 10;
    static constexpr double kPinchScale = 200;
    static constexpr double kPinchMin = 1, kPinchMax = 2.1;
    static constexpr double kUserBandTautLength = 30, kBandSpeed = 1.5;

    // The zoom value of a level; GameError "invalid zoom level: " otherwise.
    static double zoomValueOf(int level);
    // The level a zoom value reads back as; GameError "invalid zoom value: "
    // for a value that fits no range (not a number).
    static int zoomLevelOf(double value);

    // hero may be null (the camera then follows nothing; startUserMode, the
    // way back from song mode and a zoom-in without focus need her).
    TravelCamera(Runtime& rt, zorv::Camera& entity, TravellerRezuze* hero, std::optional<int> initialLevel = {});
    ~TravelCamera() override;
    TravelCamera(const TravelCamera&) = delete;
    TravelCamera& operator=(const TravelCamera&) = delete;

    void start();
    void stop();
    bool active() const { return active_; }

    // ---- zoom
    void setZoom(int level) override;
    double getZoomValue() const { return zoomValueOf(zoomLevel_); }
    void reinitZoom() override;
    void startUserZoom() override;
    void stopUserZoom() override;
    void playZoomSound(bool zoomOut);
    void stopAutoZoom() {}

    // ---- modes
    void startCinemaMode(zorv::Entity* focus, bool interactive = false, bool leading = false,
                         bool trailing = true) override;
    void startUserMode() override;
    void startCameraMoveMode();
    void startLyrecastMode();
    void startLyrecastMoveableMode();
    Mode mode() const { return mode_; }
    bool cinemaInteractive() const { return interactive_; }
    bool cameraMoving() const { return cameraMove_; }
    bool rezuzeStopped() const { return rezuzeStopped_; }

    // ---- entity settings
    void useMomentum(bool on);
    void startBoundaries();
    void stopBoundaries();
    void restoreShakeSettings() override;
    void doIncreasedShake(double intensity, double seconds) override;
    void setShakeSpeed(double s) override;
    void setShakeRange(double r) override;
    void setTransitionDuration(double seconds);
    zorv::Vector3 getPosition() const override;
    void setPosition(const zorv::Vector3& p);
    zorv::Camera& getEntity() const { return entity_; }

    // ---- what the hero uses
    std::string getName() const override;
    bool canMoveRezuze() const override { return !cameraMove_; }
    void startTravelMode(bool blockUserControl = true) override;
    void notifyRezuzeStopped() override { rezuzeStopped_ = true; }
    int zoomLevel() const override { return zoomLevel_; }
    void recenterOnFollowee() override;

    // What the pause menu needs of the camera.
    PauseCamera pauseCamera();

    // ---- public fields
    bool sceneZoomable = true;
    bool zoomActive = true;
    zorv::Entity* focusPoint = nullptr;

    zorv::Slot<void(int)> onZoom, onZoomDone, onZoomLevelChanged;
    zorv::Slot<void()> onCameraMoveMode, onLyrecastZoomedIn;

private:
    void smallDeviceSongZoom();
    void saveLevel(int level);
    void changeLevel(int level);  // raises onZoomLevelChanged, then sets and saves
    void installPinch();
    void removePinch();
    void pinch(double amount);
    void pinchEnded();
    void snapTo(double value, const zorv::Vector3& destination);
    void applyUserSettings();
    void inputPress();
    void inputRelease();
    void userMoved();
    void setShadowCameraMode();
    zorv::Vector3 heroPosition() const;
    // Sets the thread's end handler to run once.
    void onThreadEndOnce(const zorv::Fn<void()>& routine);

    Runtime& rt_;
    zorv::Camera& entity_;
    TravellerRezuze* hero_;
    zorv::Entity* input_ = nullptr;
    zorv::CutsceneThread* thread_ = nullptr;
    int zoomLevel_ = 2;
    Mode mode_ = Mode::User;
    bool interactive_ = false;
    bool rezuzeStopped_ = true;
    bool cameraMove_ = false;
    bool active_ = false;
    double lastContribution_ = 0;
    zorv::Fn<void()> startUserCamera_, userMovedCamera_, stopUserCamera_, press_, release_;
    zorv::Fn<void(double)> userZoom_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Gives the scene's quest manager what it needs of the camera: the pause
// menu's view of it (pauseCamera) and the camera commands of its cinematics
// (cameraCommands). A scene with a travel camera calls it before the
// manager's start().
void lendCameraTo(QuestManager& manager, const std::shared_ptr<TravelCamera>& camera);

// Makes and starts the scene's travel camera (package "TravelCamera").
std::shared_ptr<TravelCamera> setupTravelCamera(Runtime& rt, zorv::Camera& entity, TravellerRezuze* hero,
                                                std::optional<int> initialLevel = {});

// Registers the package "TravelCamera"; its constructor takes
// (zorv::Camera*, TravellerRezuze*, std::optional<int>).
void registerTravelCamera(GameRegistry& registry);

}  // namespace lyrecast
