// The lock keys through XKB on the X connection Qt opened; see lock_keys.h.
#include "lock_keys.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <xcb/xcb.h>
// The extension's C header names a structure member "explicit", a keyword in C++; it is
// renamed while the header is read (after every C++ header, which need the keyword).
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include "afxres.h"

namespace lockkeys {

namespace {

// The indicators by the names every XKB keymap gives them.
struct Indicator {
    UINT pane;
    const char *name;
    int index = -1; // its bit in the indicator state; -1 when the keymap has none
};

class Watcher : public QAbstractNativeEventFilter {
  public:
    Watcher() { Start(); }

    bool available() const { return m_connection != nullptr; }

    bool IsOn(UINT pane) const {
        for (const Indicator &indicator : m_indicators) {
            if (indicator.pane == pane && indicator.index >= 0) {
                return (m_state & (1u << indicator.index)) != 0;
            }
        }
        return false;
    }

    void Add(QObject *context, std::function<void()> changed) {
        m_watchers.emplace_back(context, std::move(changed));
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (m_connection == nullptr || eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != m_firstEvent) {
            return false;
        }
        const auto *notify =
            reinterpret_cast<const xcb_xkb_indicator_state_notify_event_t *>(event);
        if (notify->xkbType == XCB_XKB_INDICATOR_STATE_NOTIFY) {
            m_state = notify->state;
            Notify();
        }
        return false; // Qt reads the keyboard events of this extension too
    }

  private:
    void Start() {
        auto *x11 = qGuiApp != nullptr
                        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                        : nullptr;
        xcb_connection_t *connection = x11 != nullptr ? x11->connection() : nullptr;
        if (connection == nullptr) {
            return;
        }
        const xcb_query_extension_reply_t *extension =
            xcb_get_extension_data(connection, &xcb_xkb_id);
        if (extension == nullptr || !extension->present) {
            return;
        }
        xcb_xkb_use_extension_reply_t *use = xcb_xkb_use_extension_reply(
            connection,
            xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
            nullptr);
        const bool supported = use != nullptr && use->supported;
        std::free(use);
        if (!supported) {
            return;
        }
        for (Indicator &indicator : m_indicators) {
            indicator.index = IndexOf(connection, indicator.name);
        }
        xcb_xkb_get_indicator_state_reply_t *state = xcb_xkb_get_indicator_state_reply(
            connection, xcb_xkb_get_indicator_state(connection, XCB_XKB_ID_USE_CORE_KBD), nullptr);
        if (state == nullptr) {
            return;
        }
        m_state = state->state;
        std::free(state);
        // Only this event type is touched; what Qt selected for itself stays as it is.
        xcb_xkb_select_events(connection, XCB_XKB_ID_USE_CORE_KBD,
                              XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0,
                              XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0, 0, nullptr);
        xcb_flush(connection);
        m_connection = connection;
        m_firstEvent = extension->first_event;
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
            dispatcher->installNativeEventFilter(this);
        }
    }

    static int IndexOf(xcb_connection_t *connection, const char *name) {
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(qstrlen(name)), name),
            nullptr);
        const xcb_atom_t id = atom != nullptr ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(atom);
        if (id == XCB_ATOM_NONE) {
            return -1;
        }
        xcb_xkb_get_named_indicator_reply_t *found = xcb_xkb_get_named_indicator_reply(
            connection,
            xcb_xkb_get_named_indicator(connection, XCB_XKB_ID_USE_CORE_KBD,
                                        XCB_XKB_LED_CLASS_DFLT_XI_CLASS, XCB_XKB_ID_DFLT_XI_ID, id),
            nullptr);
        const int index = found != nullptr && found->found && found->ndx < 32 ? found->ndx : -1;
        std::free(found);
        return index;
    }

    void Notify() {
        std::vector<std::pair<QPointer<QObject>, std::function<void()>>> live;
        for (auto &watcher : m_watchers) {
            if (!watcher.first.isNull()) {
                live.push_back(watcher);
            }
        }
        m_watchers = live;
        for (auto &watcher : live) {
            watcher.second();
        }
    }

    xcb_connection_t *m_connection = nullptr;
    uint8_t m_firstEvent = 0;
    uint32_t m_state = 0;
    Indicator m_indicators[3] = {{ID_INDICATOR_CAPS, "Caps Lock"},
                                 {ID_INDICATOR_NUM, "Num Lock"},
                                 {ID_INDICATOR_SCRL, "Scroll Lock"}};
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_watchers;
};

// One per program, made on first use (after the application object, on its thread) and
// kept to the end, as the connection it listens on is.
Watcher &Instance() {
    static Watcher *watcher = new Watcher;
    return *watcher;
}

} // namespace

bool Available() {
    return Instance().available();
}

bool IsOn(UINT nID) {
    return Instance().IsOn(nID);
}

void Watch(QObject *context, std::function<void()> changed) {
    Instance().Add(context, std::move(changed));
}

} // namespace lockkeys
