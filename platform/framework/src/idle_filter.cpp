// Idle-time processing on a zero timer after the events that matter.
#include "idle_filter.h"

#include <QEvent>
#include <QTimer>

IdleFilter::IdleFilter(std::function<void()> onIdle) : m_onIdle(std::move(onIdle)) {}

void IdleFilter::Schedule() {
    if (m_bPending) {
        return;
    }
    m_bPending = true;
    QTimer::singleShot(0, this, [this] {
        m_bPending = false;
        m_onIdle();
    });
}

bool IdleFilter::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::WindowActivate:
    case QEvent::FocusIn:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::Drop:
        Schedule();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
