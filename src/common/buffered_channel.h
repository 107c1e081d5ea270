#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

namespace voxpile {

// A stream with one listener. Values added before anyone listens are kept and delivered, in order,
// once the listener attaches. Delivery is always asynchronous: the listener runs on a later turn of
// the event loop, never inside add().
template <typename T>
class BufferedChannel {
 public:
  using Listener = std::function<void(const T&)>;

  BufferedChannel() : state_(std::make_shared<State>()) {}
  BufferedChannel(const BufferedChannel&) = delete;
  BufferedChannel& operator=(const BufferedChannel&) = delete;

  void add(T value) {
    if (state_->closed) throw std::logic_error("BufferedChannel: add after close");
    if (state_->cancelled) return;
    state_->pending.push_back(std::move(value));
    scheduleDelivery();
  }

  // Ends the stream; the listener's onDone runs after every value added before has been delivered.
  void close() {
    if (state_->closed) return;
    state_->closed = true;
    scheduleDelivery();
  }

  // Attaches the one listener. A second call fails: the stream has a single listener.
  void listen(Listener onValue, std::function<void()> onDone = {}) {
    if (state_->listened) throw std::logic_error("BufferedChannel: already listened to");
    state_->listened = true;
    state_->onValue = std::move(onValue);
    state_->onDone = std::move(onDone);
    scheduleDelivery();
  }

  // Detaches the listener; values added later are dropped.
  void cancel() {
    state_->cancelled = true;
    state_->pending.clear();
    state_->onValue = nullptr;
    state_->onDone = nullptr;
  }

  bool hasListener() const { return state_->listened && !state_->cancelled; }
  bool isClosed() const { return state_->closed; }
  std::size_t bufferedCount() const { return state_->pending.size(); }

 private:
  struct State {
    std::deque<T> pending;
    Listener onValue;
    std::function<void()> onDone;
    bool listened = false;
    bool cancelled = false;
    bool closed = false;
    bool doneSent = false;
    bool deliveryScheduled = false;
  };

  void scheduleDelivery() {
    auto& s = *state_;
    if (!s.listened || s.cancelled || s.deliveryScheduled) return;
    s.deliveryScheduled = true;
    std::weak_ptr<State> weak = state_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [weak] { deliver(weak); }, Qt::QueuedConnection);
  }

  static void deliver(const std::weak_ptr<State>& weak) {
    auto state = weak.lock();
    if (!state) return;
    state->deliveryScheduled = false;
    while (!state->cancelled && !state->pending.empty()) {
      T value = std::move(state->pending.front());
      state->pending.pop_front();
      auto onValue = state->onValue;  // the listener may cancel while it runs
      if (onValue) onValue(value);
    }
    if (state->closed && !state->cancelled && !state->doneSent) {
      state->doneSent = true;
      if (auto onDone = state->onDone) onDone();
    }
  }

  std::shared_ptr<State> state_;
};

}  // namespace voxpile
