#pragma once
// Generator<T>: a step-wise coroutine. The body co_yields values; the caller steps it:
//
//     Generator<int> Count(int n) { for (int i = 0; i < n; ++i) co_yield i; }
//     auto g = Count(3);
//     while (g.Next()) use(g.Current());
//
// Move-only; destroying the Generator destroys its frame (RAII locals run). The body starts on
// the first Next(). An exception thrown by the body comes out of that Next() call; the generator
// is finished afterwards. Generators cannot co_await (use a Routine to wait).

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace engine {

template <class T>
class Generator {
public:
    struct promise_type {
        std::optional<T> current;
        std::exception_ptr error;

        Generator get_return_object() { return Generator(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        template <class U>
        std::suspend_always yield_value(U&& value) {
            current.emplace(std::forward<U>(value));
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // Waiting belongs in routines; a generator only yields.
        template <class A>
        void await_transform(A&&) = delete;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Generator() = default;
    Generator(Generator&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Generator& operator=(Generator&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;
    ~Generator() { Reset(); }

    // Runs the body to its next co_yield; false when it has finished (or was never set).
    bool Next() {
        if (!h_ || h_.done()) return false;
        h_.promise().current.reset();
        h_.resume();
        if (h_.promise().error) {
            auto e = std::exchange(h_.promise().error, nullptr);
            std::rethrow_exception(e);
        }
        return !h_.done();
    }
    // The value of the last co_yield; only valid after Next() returned true.
    T& Current() { return *h_.promise().current; }
    const T& Current() const { return *h_.promise().current; }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

private:
    explicit Generator(Handle h) : h_(h) {}
    Handle h_;
};

}  // namespace engine
