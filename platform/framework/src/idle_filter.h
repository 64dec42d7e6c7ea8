// Idle-time processing: after the events that can change what commands are available
// (keys, clicks, window activation and visibility), one pass runs when the event queue
// has drained, as the platform's idle processing does. Events of other kinds, the
// pass's own included, do not schedule another, so it never spins.
#ifndef TRIMORA_FRAMEWORK_IDLE_FILTER_H
#define TRIMORA_FRAMEWORK_IDLE_FILTER_H

#include <functional>

#include <QObject>

class IdleFilter : public QObject {
  public:
    explicit IdleFilter(std::function<void()> onIdle);
    // Asks for a pass once the queue is empty.
    void Schedule();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    std::function<void()> m_onIdle;
    bool m_bPending = false;
};

#endif
