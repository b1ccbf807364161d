#pragma once
// A least-recently-used cache with a byte budget, for rasterised pictures and rendered text.
// Entries used in the current frame are never evicted, so a frame that needs more than the
// budget still draws everything (the budget is exceeded until the next frame trims it). Nor are
// entries held until a time that has not come (a picture made ahead for a frame not drawn yet):
// what is made for the next frames cannot push out what else is made for them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>

namespace selva::platform {

template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
public:
    explicit LruCache(std::size_t byteBudget) : budget_(byteBudget) {}

    // The cached value, marked as used in `frame`; nullptr when absent.
    Value* find(const Key& key, std::uint64_t frame) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, it->second);  // move to the front
        it->second->lastFrame = frame;
        return &it->second->value;
    }

    Value& insert(const Key& key, Value value, std::size_t bytes, std::uint64_t frame) {
        erase(key);
        entries_.push_front(Entry{key, std::move(value), bytes, frame, 0});
        index_.emplace(key, entries_.begin());
        bytes_ += bytes;
        trim(frame);
        return entries_.front().value;
    }

    // Drops the oldest entries not used in `frame` and not held until the cache fits its
    // budget.
    void trim(std::uint64_t frame) {
        for (auto it = entries_.end(); bytes_ > budget_ && it != entries_.begin();) {
            --it;
            if (it->lastFrame == frame) break;  // and all newer ones: this frame uses them
            if (it->heldUntil > now_) continue;
            bytes_ -= it->bytes;
            index_.erase(it->key);
            it = entries_.erase(it);
        }
    }

    // The time holds are measured against, in the caller's units; it only goes forward.
    void setNow(std::uint64_t now) { now_ = std::max(now_, now); }
    // Keeps `key` (when cached) from being evicted before `until`, or until it is released.
    void hold(const Key& key, std::uint64_t until) {
        if (auto it = index_.find(key); it != index_.end()) it->second->heldUntil = until;
    }
    void release(const Key& key) { hold(key, 0); }

    // The cached value without marking it used; nullptr when absent.
    const Value* peek(const Key& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &it->second->value;
    }

    // An entry that grew (a picture that now keeps its pixels as well) counts its new bytes.
    void addBytes(const Key& key, std::size_t bytes) {
        auto it = index_.find(key);
        if (it == index_.end()) return;
        it->second->bytes += bytes;
        bytes_ += bytes;
    }

    void erase(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return;
        bytes_ -= it->second->bytes;
        entries_.erase(it->second);
        index_.erase(it);
    }

    void clear() {
        index_.clear();
        entries_.clear();
        bytes_ = 0;
    }

    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t bytes;
        std::uint64_t lastFrame;
        std::uint64_t heldUntil;  // 0: not held
    };
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint64_t now_ = 0;
    std::list<Entry> entries_;
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
};

}  // namespace selva::platform
