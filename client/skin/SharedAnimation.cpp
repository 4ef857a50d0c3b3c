/*
 * Shares one QMovie per path through a map of weak pointers, so the items' shared pointers alone
 * decide how long a decoder lives. Subscribing and running are separate: a listener is told of
 * frames, but only runners keep the movie going. A process-wide counter follows each decoder's
 * change between no runners and some.
 */
#include "SharedAnimation.h"

#include <QMovie>

namespace {

std::map<QString, std::weak_ptr<SharedAnimation>>& Decoders() {
  static std::map<QString, std::weak_ptr<SharedAnimation>> decoders;
  return decoders;
}

int& Running() {
  static int running = 0;
  return running;
}

}  // namespace

std::shared_ptr<SharedAnimation> SharedAnimation::ForFile(const QString& path) {
  auto& decoders = Decoders();
  if (auto found = decoders.find(path); found != decoders.end()) {
    // An entry whose decoder has gone fails to lock and is overwritten with the new one below.
    if (auto live = found->second.lock()) return live;
  }
  std::shared_ptr<SharedAnimation> made(new SharedAnimation(path));
  decoders[path] = made;
  return made;
}

int SharedAnimation::LiveCount() {
  int count = 0;
  for (const auto& [path, decoder] : Decoders())
    count += decoder.expired() ? 0 : 1;
  return count;
}

int SharedAnimation::RunningCount() {
  return Running();
}

SharedAnimation::SharedAnimation(const QString& path)
    : m_path(path), m_movie(std::make_unique<QMovie>(path)) {
  m_movie->setCacheMode(QMovie::CacheNone);
  // The first frame is decoded before the signal is connected, so CurrentFrame has a picture to
  // give even if nothing ever runs the movie.
  m_movie->jumpToFrame(0);
  m_frame = m_movie->currentImage();
  QObject::connect(m_movie.get(), &QMovie::frameChanged, [this](int) {
    m_frame = m_movie->currentImage();
    // A listener may unsubscribe while it runs: walk a copy of the tokens.
    std::vector<int> tokens;
    for (const auto& [token, listener] : m_listeners)
      tokens.push_back(token);
    for (int token : tokens) {
      if (auto found = m_listeners.find(token); found != m_listeners.end()) found->second();
    }
  });
}

SharedAnimation::~SharedAnimation() {
  // A decoder released with runners still added must leave the global count too.
  if (m_runners > 0) --Running();
  auto& decoders = Decoders();
  // The entry is erased only if expired, so a live decoder registered under the same path would
  // keep its place.
  if (auto found = decoders.find(m_path); found != decoders.end() && found->second.expired())
    decoders.erase(found);
}

QImage SharedAnimation::CurrentFrame() const {
  return m_frame;
}

int SharedAnimation::Subscribe(std::function<void()> onFrame) {
  const int token = ++m_nextToken;
  m_listeners.emplace(token, std::move(onFrame));
  return token;
}

void SharedAnimation::Unsubscribe(int token) {
  m_listeners.erase(token);
}

void SharedAnimation::AddRunner() {
  if (m_runners++ == 0) {
    ++Running();
    m_movie->setPaused(false);
    // Unpausing resumes a movie that was paused, but one that has not started yet needs start().
    if (m_movie->state() == QMovie::NotRunning) m_movie->start();
  }
}

void SharedAnimation::RemoveRunner() {
  if (m_runners == 0) return;
  if (--m_runners == 0) {
    --Running();
    m_movie->setPaused(true);
  }
}
