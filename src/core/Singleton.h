#pragma once
// Base of a manager component of which one instance is used, found by type:
//
//     class GameManager : public engine::ComponentT<GameManager, Singleton<GameManager>> { ... };
//     GameManager* gm = Singleton<GameManager>::Instance();   // or GameManager::Instance()
//
// - The first component to wake (Awake) becomes the instance; later ones stay alive but are not it.
//   A subclass that overrides Awake must call Singleton<T>::Awake().
// - Instance() never creates one: when none is held it searches the loaded scenes for an active
//   T, then every root of the active scene with its children, inactive ones included.
// - The instance is forgotten when its component is destroyed (it reads null at once).

#include "platform/Engine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"

namespace game {

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() {
        if (T* held = Held()) return held;
        T* found = engine::FindObjectOfType<T>(false);
        if (!found) found = FindObjectOfTypeInScene();
        if (found) instance() = engine::Ref<Singleton>(found);
        return found;
    }

    // Whether an instance is held now (no search).
    static bool HasInstance() { return Held() != nullptr; }

    // The first T below the roots of the active scene, inactive objects included.
    static T* FindObjectOfTypeInScene() {
        if (!engine::Engine::TryCurrent()) return nullptr;
        for (engine::SceneObject* root : engine::SceneManager::activeScene().GetRootObjects())
            if (T* t = root->GetComponentInChildren<T>(true)) return t;
        return nullptr;
    }

    // Forgets this instance (when it is the one) and destroys the component.
    void Destroy() {
        Forget();
        engine::Destroy(this);
    }

    void Awake() override {
        if (!Held()) instance() = engine::Ref<Singleton>(this);
    }
    void OnDestroy() override { Forget(); }

protected:
    Singleton() = default;
    // A copy is a new component; it only becomes the instance by waking first.
    Singleton(const Singleton& other) : engine::Component(other) {}

private:
    static T* Held() {
        Singleton* s = instance().Get();
        return s ? static_cast<T*>(s) : nullptr;
    }
    void Forget() {
        if (instance().GetUnchecked() == this) instance().Reset();
    }
    static engine::Ref<Singleton>& instance() {
        static engine::Ref<Singleton> ref;
        return ref;
    }
};

}  // namespace game
