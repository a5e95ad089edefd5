#pragma once
// Ordered list of non-owning members with O(1) removal by position: a removed entry leaves a hole
// that is squeezed out once holes outnumber members (never while a walk is running). Members are
// told their new positions through a callback when they shift. Main thread only.

#include <cstddef>
#include <vector>

namespace game::detail {

template <class T>
class LiveList {
public:
    size_t Add(T* item) {
        items_.push_back(item);
        return items_.size() - 1;
    }

    // moved(item, oldPos, newPos) is called for every member that shifts in a squeeze.
    template <class Moved>
    void Remove(size_t pos, Moved&& moved) {
        if (pos >= items_.size() || items_[pos] == nullptr) return;
        items_[pos] = nullptr;
        ++holes_;
        if (walks_ > 0) return;
        while (!items_.empty() && items_.back() == nullptr) items_.pop_back(), --holes_;
        if (holes_ > 16 && holes_ * 2 > items_.size()) Squeeze(moved);
    }

    size_t count() const { return items_.size() - holes_; }
    bool empty() const { return count() == 0; }

    // Calls f(T*) for every member in order. Members removed meanwhile are skipped; members
    // added meanwhile are visited.
    template <class F>
    void ForEach(F&& f) const {
        ++walks_;
        struct Done {
            const LiveList& l;
            ~Done() { --l.walks_; }
        } done{*this};
        for (size_t i = 0; i < items_.size(); ++i)
            if (T* p = items_[i]) f(p);
    }

    std::vector<T*> Snapshot() const {
        std::vector<T*> out;
        out.reserve(count());
        for (T* p : items_)
            if (p) out.push_back(p);
        return out;
    }

    // Forgets every member (their stored positions become meaningless).
    void Clear() {
        items_.clear();
        holes_ = 0;
    }

private:
    template <class Moved>
    void Squeeze(Moved& moved) {
        size_t j = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (T* p = items_[i]) {
                if (i != j) {
                    items_[j] = p;
                    moved(p, i, j);
                }
                ++j;
            }
        }
        items_.resize(j);
        holes_ = 0;
    }

    std::vector<T*> items_;
    size_t holes_ = 0;
    mutable int walks_ = 0;
};

}  // namespace game::detail
