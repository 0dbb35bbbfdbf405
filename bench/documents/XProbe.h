#pragma once

#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace quillstow::bench {

// What a user's desktop sees of another program's window, through the X server: keys typed
// as a keyboard types them (XTest), the window's repaints as the server receives them
// (DAMAGE), and whether the program answers the window manager's ping, which it can only
// do between two pieces of work on its main thread.
class XProbe final {
public:
    struct Key {
        uint32_t keysym = 0;
        bool control = false;
        bool shift = false;
    };

    // Connects to $DISPLAY; false (with a reason on stderr) when the server lacks XTest or
    // DAMAGE.
    bool connect();
    ~XProbe();

    // Watches `window`'s repaints from now on; `area` (window coordinates) is the part
    // whose repaints count, such as an editor's viewport.
    void watch(uint32_t window, const QRect& area);
    // Gives `window` the keyboard focus.
    void focus(uint32_t window);

    // Milliseconds since the probe connected, on the monotonic clock.
    double now() const;

    // Presses and releases `key`; returns when the server has them.
    void type(const Key& key);
    // The time (now()) of the first repaint in the watched area at or after `since`, or
    // nothing within `timeoutMs`.
    std::optional<double> repaintAfter(double since, double timeoutMs);
    // Pings the watched window and waits for its answer: the time it came, or nothing
    // within `timeoutMs`.
    std::optional<double> answer(double timeoutMs);
    // Forgets the repaints seen so far.
    void forgetRepaints();

private:
    void pump(double untilMs);
    uint8_t keycodeOf(uint32_t keysym) const;

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_window = 0;
    uint32_t m_damage = 0;
    uint8_t m_damageEvent = 0;
    uint32_t m_protocolsAtom = 0;
    uint32_t m_pingAtom = 0;
    uint32_t m_pings = 0;
    QRect m_area;
    std::vector<double> m_repaints; // times of repaints in the area, not yet asked for
    std::vector<uint32_t> m_answered; // ping numbers answered
    uint8_t m_firstKeycode = 0;
    int m_keysymsPerKeycode = 0;
    std::vector<uint32_t> m_keysyms;
    long long m_startNs = 0;
};

} // namespace quillstow::bench
