/*
 * Follows the Caps, Num and Scroll Lock indicators over the toolkit's own X connection. The
 * constructor negotiates the keyboard extension, selects indicator events, reads the starting
 * state through Refresh and then installs the event filter. Refresh asks the server for each
 * indicator by name and keeps its bit index, which the filter uses to read later states straight
 * from the events. Both call m_changed only when a key differs. Without an X11 connection or the
 * extension, setup stops early and no filter is installed.
 */
#include "platform/WQNLockKeys.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#ifdef VANTREL_HAVE_XKB
#include <xcb/xcb.h>
// The extension's header names a field "explicit", which C++ reserves.
#define explicit xkbExplicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <cstring>
#endif

namespace {

#ifdef VANTREL_HAVE_XKB
// The names the keyboard extension gives the three lock indicators.
constexpr const char* kIndicatorNames[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};

xcb_connection_t* ApplicationConnection()
{
#if QT_CONFIG(xcb)
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
#else
    return nullptr;
#endif
}
#endif

} // namespace

CWQNLockKeys::CWQNLockKeys()
{
#ifdef VANTREL_HAVE_XKB
    xcb_connection_t* connection = ApplicationConnection();
    if (!connection)
        return;
    // This reply belongs to xcb's cache and must not be freed, unlike the replies below.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (!extension || !extension->present)
        return;
    // The server expects this version handshake before other requests of the extension.
    xcb_xkb_use_extension_reply_t* use =
        xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), nullptr);
    const bool supported = use && use->supported;
    std::free(use);
    if (!supported)
        return;
    m_connection = connection;
    m_firstEvent = extension->first_event;
    // Only the indicator notifications are touched: the toolkit selects the others it needs
    // on the same connection.
    xcb_xkb_select_events(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0,
                          XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0, 0, nullptr);
    xcb_flush(connection);
    Refresh();
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_filtering = true;
#endif
}

CWQNLockKeys::~CWQNLockKeys()
{
    // The application object may already be gone at this point, and its filter list with it.
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void CWQNLockKeys::Refresh()
{
#ifdef VANTREL_HAVE_XKB
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    if (!connection)
        return;
    bool changed = false;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const char* name = kIndicatorNames[i];
        // The 1 means only if it exists: a name the server has never seen gives no atom, and the
        // indicator query is skipped.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t indicator = XCB_ATOM_NONE;
        if (atom)
            indicator = atom->atom;
        std::free(atom);
        xcb_xkb_get_named_indicator_reply_t* reply = nullptr;
        if (indicator != XCB_ATOM_NONE)
            reply = xcb_xkb_get_named_indicator_reply(
                connection,
                xcb_xkb_get_named_indicator(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_LED_CLASS_DFLT_XI_CLASS,
                                            XCB_XKB_ID_DFLT_XI_ID, indicator),
                nullptr);
        // The index must stay below 32 because the event filter shifts a 32-bit state by it.
        Key key;
        // A keymap without the indicator cannot tell its state.
        if (reply && reply->found && reply->ndx < 32)
            key = Key{true, reply->on != 0, reply->ndx};
        std::free(reply);
        // A moved index alone does not count as a change, but is still stored so that the filter
        // reads the right bit.
        changed = changed || key.known != m_keys[i].known || key.on != m_keys[i].on;
        m_keys[i] = key;
    }
    if (changed && m_changed)
        m_changed();
#endif
}

bool CWQNLockKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
#ifdef VANTREL_HAVE_XKB
    if (!m_connection || eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, so with a first event of 85 both 85 and
    // 213 match.
    if ((event->response_type & 0x7F) != m_firstEvent)
        return false;
    // Every event of the extension carries its kind in the same byte.
    const auto* notify = static_cast<const xcb_xkb_indicator_state_notify_event_t*>(message);
    if (notify->xkbType != XCB_XKB_INDICATOR_STATE_NOTIFY)
        return false;
    bool changed = false;
    for (Key& key : m_keys) {
        // An unknown key has no index to read, so it waits for a later Refresh.
        if (!key.known)
            continue;
        // With state 5 (binary 101), index 2 gives 1, on, and index 1 gives 0, off.
        const bool on = (notify->state >> key.indicator) & 1u;
        changed = changed || on != key.on;
        key.on = on;
    }
    if (changed && m_changed)
        m_changed();
#else
    (void)eventType;
    (void)message;
#endif
    // Others may want the event too.
    return false;
}
