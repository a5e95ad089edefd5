/*
 * Answers the game screen's connection requests without blocking a frame: Check queues a probe
 * with its callback, and Update polls the queue and reports those that have finished.
 */
#include "services/ConnectionCheck.h"

#include "game/GameScene.h"
#include "platform/Log.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace game {

void ConnectionCheck::Build(engine::Scene&, std::string probeAddress) {
    GameScene* screen = GameScene::main();
    if (!screen) return;
    auto* check = screen->gameObject().AddComponent<ConnectionCheck>();
    check->probeAddress = std::move(probeAddress);
    // The hook holds a Ref and looks the component up on each call; once it is gone, a request
    // does nothing and its callback is not run.
    engine::Ref<ConnectionCheck> ref(check);
    screen->checkConnection = [ref](std::function<void(bool)> done) {
        if (ConnectionCheck* c = ref.Get()) c->Check(std::move(done));
    };
}

void ConnectionCheck::Check(std::function<void(bool connected)> done) {
    pending_.push_back({std::make_unique<engine::net::ConnectionProbe>(probeAddress, kTimeout), std::move(done)});
}

void ConnectionCheck::Update() {
    // Answers are taken out first: a callback may ask again.
    std::vector<Pending> answered;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->probe->done()) {
            answered.push_back(std::move(*it));
            // erase returns the next element, so the iterator advances only in the other branch.
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : answered) {
        bool connected = p.probe->connected();
        if (!connected) engine::Log::Info("Connection check: no connection to ", probeAddress);
        if (p.done) p.done(connected);
    }
}

}  // namespace game
