/*
 * Ticks 1 to 100 count an event's time: tick 1 repaints, tick 100 hides, and the tick after takes
 * the next.
 */
#include "NewMailQueue.h"

NewMailQueue::Step NewMailQueue::Tick(bool popUp) {
  if (m_showing) {
    ++m_ticks;
    if (m_ticks == 1) return Step::Repaint;
    if (m_ticks < kTicksShown) return Step::None;
    m_showing = false;
    return Step::Hide;
  }
  if (m_queue.empty()) return Step::None;
  m_current = std::move(m_queue.front());
  m_queue.pop_front();
  m_ticks = 0;
  m_showing = true;
  return popUp ? Step::Show : Step::Take;
}
