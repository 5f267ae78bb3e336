#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace db {

// Ends a subscription to a data set event when it dies. Empty when default-made or moved from.
// Safe to outlive the data set it subscribed to.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Ends the subscription now.
    void reset() {
        if (auto cancel = std::exchange(cancel_, {})) cancel();
    }
    explicit operator bool() const { return bool(cancel_); }

private:
    std::function<void()> cancel_;
};

// Subscriptions held together and ended together: a window's, or the data module's own.
class Subscriptions {
public:
    Subscriptions& operator+=(Subscription subscription) {
        list_.push_back(std::move(subscription));
        return *this;
    }
    void clear() { list_.clear(); }

private:
    std::vector<Subscription> list_;
};

// The listeners of one event, called in the order they subscribed. A listener that throws stops
// the ones after it (and, for db::Abort, the operation). A listener may end its own or another's
// subscription while the event runs: one that has ended is not called again.
template <typename... Args> class EventListeners {
public:
    using Listener = std::function<void(Args...)>;

    EventListeners() = default;
    EventListeners(const EventListeners&) = delete;
    EventListeners& operator=(const EventListeners&) = delete;

    [[nodiscard]] Subscription subscribe(Listener listener) {
        auto entry = std::make_shared<Entry>(Entry{std::move(listener), true});
        entries_->push_back(entry);
        std::weak_ptr<std::vector<std::shared_ptr<Entry>>> list = entries_;
        std::weak_ptr<Entry> weakEntry = entry;
        return Subscription([list, weakEntry] {
            const auto entries = list.lock();
            const auto e = weakEntry.lock();
            if (!entries || !e) return;
            e->alive = false;
            std::erase(*entries, e);
        });
    }

    explicit operator bool() const { return !entries_->empty(); }
    std::size_t size() const { return entries_->size(); }

    void operator()(Args... args) const {
        if (entries_->empty()) return;
        if (entries_->size() == 1) {
            // Held while it runs, so that ending its own subscription does not destroy it.
            const std::shared_ptr<Entry> only = entries_->front();
            only->listener(args...);
            return;
        }
        const std::vector<std::shared_ptr<Entry>> snapshot = *entries_;
        for (const auto& e : snapshot)
            if (e->alive) e->listener(args...);
    }

private:
    struct Entry {
        Listener listener;
        bool alive;
    };
    std::shared_ptr<std::vector<std::shared_ptr<Entry>>> entries_ =
        std::make_shared<std::vector<std::shared_ptr<Entry>>>();
};

} // namespace db
