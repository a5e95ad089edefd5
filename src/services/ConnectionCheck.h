#pragma once
// The game screen's connection check (the remote switch check_internet turns it on): a component
// of the game scene that runs one probe per request and calls the request back on the main
// thread, from its Update, once the probe has an answer. Requests still running when the scene
// goes are dropped with it, unanswered, as the screen they would answer is gone too.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/ConnectionProbe.h"
#include "platform/scene/Component.h"

namespace engine {
class Scene;
}

namespace game {

class ConnectionCheck : public engine::ComponentT<ConnectionCheck> {
public:
    // The probe address; numbers only (see ConnectionProbe).
    static constexpr const char* kDefaultProbe = "1.1.1.1:443";
    static constexpr std::chrono::milliseconds kTimeout{3000};

    // The builder of the game scene: adds the component and fills GameScene::checkConnection.
    static void Build(engine::Scene& scene, std::string probeAddress);

    std::string probeAddress = kDefaultProbe;

    void Check(std::function<void(bool connected)> done);
    void Update() override;

    ConnectionCheck() = default;
    ConnectionCheck(const ConnectionCheck& other) : ComponentT(other), probeAddress(other.probeAddress) {}

private:
    struct Pending {
        std::unique_ptr<engine::net::ConnectionProbe> probe;
        std::function<void(bool)> done;
    };
    std::vector<Pending> pending_;
};

}  // namespace game
