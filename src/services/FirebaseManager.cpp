#include "services/FirebaseManager.h"

#include "game/GameScene.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/remote/LocalRemoteConfig.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"

namespace game {

namespace {

engine::Ref<FirebaseManager> g_main;

GameScene::RemoteSettings ReadRemoteSettings() {
    FirebaseRemote& r = FirebaseManager::remote();
    GameScene::RemoteSettings s;
    s.ShowSkill = r.GetShowSkill();
    s.CheckInternet = r.GetCheckInternet();
    s.ShowBonusLevel = r.GetShowBonusLevel();
    return s;
}

}  // namespace

void FirebaseManager::Install(Options options) {
    options_ = std::move(options);
    GameScene::remoteSettings = &ReadRemoteSettings;
    if (!engine::Engine::TryCurrent() || g_main.Get()) return;
    engine::SceneObject* object = engine::SceneObject::Create("FirebaseManager");
    engine::SceneManager::DontDestroyOnLoad(*object);
    g_main = engine::Ref<FirebaseManager>(object->AddComponent<FirebaseManager>());
}

void FirebaseManager::Uninstall() {
    GameScene::remoteSettings = nullptr;
    _remote.reset();
    options_ = {};
}

FirebaseManager* FirebaseManager::main() { return g_main.Get(); }

std::filesystem::path FirebaseManager::RemoteConfigPath() {
    if (!options_.remoteConfigFile.empty()) return options_.remoteConfigFile;
    return engine::DataFolder::Path() / "remote_config.json";
}

FirebaseRemote& FirebaseManager::remote() {
    if (!_remote)
        _remote = std::make_unique<FirebaseRemote>(std::make_unique<engine::remote::LocalRemoteConfig>(RemoteConfigPath()));
    return *_remote;
}

void FirebaseManager::UseRemote(std::unique_ptr<FirebaseRemote> reader) { _remote = std::move(reader); }

}  // namespace game
