// Test doubles of the parts the hero talks to: an idle controller that writes
// down every call and can hold back its interrupts, and a camera, an
// inventory, a sword and a followed traveller with settable answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Cutscene.h"
#include "game/hero/IdleController.h"
#include "game/hero/TravellerRezuze.h"

namespace herotest {

// Records calls as text lines in one list, so a test can check what the hero asked of its partners
// and in what order. The idle controller, camera and inventory doubles write to a Journal they
// hold by reference, so it must outlive them, and sharing one interleaves their lines. Answers
// come from public fields that a test may change at any time. The sword and the traveller write no
// lines.
struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& l) { lines.push_back(l); }
    // Compares whole lines: for a controller named "idle", look("left") is found as "idle look
    // left" but not as "look left".
    bool has(const std::string& l) const {
        for (const auto& x : lines)
            if (x == l) return true;
        return false;
    }
    int count(const std::string& l) const {
        int n = 0;
        for (const auto& x : lines) n += x == l;
        return n;
    }
};

// With holdInterrupts, requestInterrupt keeps the callback until release().
class RecordingIdle : public lyrecast::IdleController {
public:
    RecordingIdle(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
    void start(zorv::CutsceneThread& thread) override { journal_.add(name_ + " start " + thread.name()); }
    void stop() override { journal_.add(name_ + " stop"); }
    // The line is written before the callback runs, so whatever the callback records comes after
    // it. Clearing holdInterrupts later does not free callbacks already held; they still wait for
    // release().
    void requestInterrupt(const zorv::Fn<void()>& callback) override {
        journal_.add(name_ + " requestInterrupt");
        if (holdInterrupts)
            held_.push_back(callback);
        else
            callback();
    }
    void onGo() override { journal_.add(name_ + " onGo"); }
    void onStopped() override { journal_.add(name_ + " onStopped"); }
    void onClick() override { journal_.add(name_ + " onClick"); }
    void onClickUp() override { journal_.add(name_ + " onClickUp"); }
    void look(const std::string& d) override { journal_.add(name_ + " look " + d); }
    void stopLook() override { journal_.add(name_ + " stopLook"); }
    void doAction() override { journal_.add(name_ + " doAction"); }

    // The list is moved out before the callbacks run. A callback that requests another interrupt
    // while holding is on adds to the emptied held_ and waits for the next release(), instead of
    // growing the vector being looped over.
    void release() {
        auto held = std::move(held_);
        held_.clear();
        for (auto& cb : held) cb();
    }
    std::size_t held() const { return held_.size(); }

    bool holdInterrupts = false;

private:
    std::string name_;
    Journal& journal_;
    std::vector<zorv::Fn<void()>> held_;
};

// Commands leave a line in the journal, while the queries answer from the fields and leave none.
class FakeCamera : public lyrecast::HeroCamera {
public:
    explicit FakeCamera(Journal& j) : journal(j) {}
    std::string getName() const override { return "Camera"; }
    bool canMoveRezuze() const override { return canMove; }
    void startTravelMode(bool block) override { journal.add(std::string("camera travel ") + (block ? "blocking" : "free")); }
    void notifyRezuzeStopped() override { journal.add("camera stopped"); }
    int zoomLevel() const override { return zoom; }
    void recenterOnFollowee() override { journal.add("camera recenter"); }
    Journal& journal;
    bool canMove = true;
    int zoom = 2;
};

class FakeInventory : public lyrecast::HeroInventory {
public:
    explicit FakeInventory(Journal& j) : journal(j) {}
    bool inventoryActive() const override { return open; }
    int currPage() const override { return page; }
    int nextPage() const override { return next; }
    // Closing also changes the answer of inventoryActive(), whereas showOpen() and hideOpen() are
    // just written down.
    void close() override { journal.add("inventory close"); open = false; }
    void showOpen() override { journal.add("inventory showOpen"); }
    void hideOpen() override { journal.add("inventory hideOpen"); }
    Journal& journal;
    bool open = false;
    int page = 1, next = 1;
};

class FakeSword : public lyrecast::HeroSword {
public:
    bool advSwordActive() const override { return drawn; }
    void setOwnerWasActive(bool v) override { ownerWasActive = v; }
    bool drawn = false;
    // Empty until setOwnerWasActive() is called, so a test can tell "not called" from "called with
    // false".
    std::optional<bool> ownerWasActive;
};

class FakeTraveller : public lyrecast::FollowedTraveller {
public:
    int currentNode() const override { return node; }
    int node = -1;
};

}  // namespace herotest
