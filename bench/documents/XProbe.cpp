#include "XProbe.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>

namespace quillstow::bench {
namespace {

constexpr uint32_t kControlL = 0xffe3;
constexpr uint32_t kShiftL = 0xffe1;

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

uint32_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

} // namespace

bool XProbe::connect()
{
    m_startNs = monotonicNs();
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) {
        std::fprintf(stderr, "no X server to connect to\n");
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    m_root = xcb_setup_roots_iterator(setup).data->root;

    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
    const xcb_query_extension_reply_t* test = xcb_get_extension_data(m_connection, &xcb_test_id);
    if (!damage || !damage->present || !test || !test->present) {
        std::fprintf(stderr, "the X server has no DAMAGE or no XTEST extension\n");
        return false;
    }
    m_damageEvent = damage->first_event;
    std::free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
    std::free(xcb_test_get_version_reply(m_connection, xcb_test_get_version(m_connection, 2, 2), nullptr));

    m_protocolsAtom = internAtom(m_connection, "WM_PROTOCOLS");
    m_pingAtom = internAtom(m_connection, "_NET_WM_PING");
    // A program answers a ping by sending it on to the root window, to those who listen
    // for the root's structure (and to the window manager).
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);

    m_firstKeycode = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr);
    if (mapping) {
        m_keysymsPerKeycode = mapping->keysyms_per_keycode;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        m_keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping));
        std::free(mapping);
    }
    xcb_flush(m_connection);
    return true;
}

XProbe::~XProbe()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

double XProbe::now() const
{
    return double(monotonicNs() - m_startNs) / 1e6;
}

void XProbe::watch(uint32_t window, const QRect& area)
{
    if (m_damage)
        xcb_damage_destroy(m_connection, m_damage);
    m_window = window;
    m_area = area;
    m_damage = xcb_generate_id(m_connection);
    xcb_damage_create(m_connection, m_damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(m_connection);
    m_repaints.clear();
}

void XProbe::focus(uint32_t window)
{
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

uint8_t XProbe::keycodeOf(uint32_t keysym) const
{
    for (std::size_t i = 0; i < m_keysyms.size(); ++i) {
        if (m_keysyms[i] == keysym)
            return uint8_t(m_firstKeycode + int(i) / std::max(1, m_keysymsPerKeycode));
    }
    return 0;
}

void XProbe::type(const Key& key)
{
    const auto fake = [this](uint8_t type, uint32_t keysym) {
        xcb_test_fake_input(m_connection, type, keycodeOf(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    if (key.control)
        fake(XCB_KEY_PRESS, kControlL);
    if (key.shift)
        fake(XCB_KEY_PRESS, kShiftL);
    fake(XCB_KEY_PRESS, key.keysym);
    fake(XCB_KEY_RELEASE, key.keysym);
    if (key.shift)
        fake(XCB_KEY_RELEASE, kShiftL);
    if (key.control)
        fake(XCB_KEY_RELEASE, kControlL);
    // The round trip makes sure the server has taken the keys in before anyone waits.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void XProbe::forgetRepaints()
{
    pump(now());
    m_repaints.clear();
}

std::optional<double> XProbe::repaintAfter(double since, double timeoutMs)
{
    const double deadline = now() + timeoutMs;
    for (;;) {
        const auto found = std::find_if(m_repaints.begin(), m_repaints.end(), [since](double at) { return at >= since; });
        if (found != m_repaints.end()) {
            const double at = *found;
            m_repaints.erase(m_repaints.begin(), found + 1);
            return at;
        }
        if (now() >= deadline)
            return std::nullopt;
        pump(deadline);
    }
}

std::optional<double> XProbe::answer(double timeoutMs)
{
    const uint32_t number = ++m_pings;
    xcb_client_message_event_t ping{};
    ping.response_type = XCB_CLIENT_MESSAGE;
    ping.format = 32;
    ping.window = m_window;
    ping.type = m_protocolsAtom;
    ping.data.data32[0] = m_pingAtom;
    ping.data.data32[1] = number;
    ping.data.data32[2] = m_window;
    xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
    xcb_flush(m_connection);
    const double deadline = now() + timeoutMs;
    for (;;) {
        if (std::find(m_answered.begin(), m_answered.end(), number) != m_answered.end())
            return now();
        if (now() >= deadline)
            return std::nullopt;
        pump(deadline);
    }
}

// Reads what the server sent, waiting for it until `untilMs` when nothing has come.
void XProbe::pump(double untilMs)
{
    bool got = false;
    for (;;) {
        xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
        if (!event) {
            if (got || now() >= untilMs)
                return;
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&descriptor, 1, std::max(1, int(untilMs - now())));
            got = true; // one wait per call: the caller looks at what came
            continue;
        }
        const uint8_t type = event->response_type & 0x7f;
        if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
            const auto* damage = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            const QRect area(damage->area.x, damage->area.y, damage->area.width, damage->area.height);
            if (area.intersects(m_area))
                m_repaints.push_back(now());
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == m_protocolsAtom && message->data.data32[0] == m_pingAtom)
                m_answered.push_back(message->data.data32[1]);
        }
        std::free(event);
    }
}

} // namespace quillstow::bench
