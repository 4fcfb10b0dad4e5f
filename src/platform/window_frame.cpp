/*
 * Measures a window together with its frame by asking the X server directly. managedFrameGeometry
 * first takes the toolkit's rectangle as a fallback, then checks that X11 and a window manager are
 * present, and polls FrameReader until the frame appears or the time is up. Its requests are
 * synchronous: each waits for the server's reply.
 */
#include "platform/window_frame.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace quillon::platform {

namespace {

// xcb allocates replies with malloc, so they must be released with free, not delete. A failed
// request gives a null pointer, which the callers test for.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> own(Reply* r)
{
    return ReplyPtr<Reply>(r, &std::free);
}

class FrameReader
{
public:
    FrameReader(xcb_connection_t* c, xcb_window_t w)
        : m_c(c), m_w(w), m_extents(atom("_NET_FRAME_EXTENTS"))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }

    // A window manager names its check window on the root while it runs.
    bool managerRuns()
    {
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        auto reply = own(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, m_root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        // One window id is a single 32-bit item, 4 bytes; a missing property comes back with
        // format 0 and fails the test.
        return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4;
    }

    // The frame once the manager has put the window into it (reparented it and said how wide
    // the frame is); nullopt before.
    std::optional<QRect> frame()
    {
        auto tree = own(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_w), nullptr));
        if (!tree || tree->parent == m_root || m_extents == XCB_ATOM_NONE)
            return std::nullopt;
        // The length is counted in 32-bit units: 4 units are the 16 bytes checked next.
        auto extents = own(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, m_w, m_extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        if (!extents || extents->format != 32 || xcb_get_property_value_length(extents.get()) != 16)
            return std::nullopt;
        const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
        auto geometry = own(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_w), nullptr));
        // The geometry's own x and y are relative to the parent, by now the frame, so the window's
        // corner is translated to root coordinates instead.
        auto at = own(xcb_translate_coordinates_reply(
            m_c, xcb_translate_coordinates(m_c, m_w, m_root, 0, 0), nullptr));
        // For a 640 by 480 client at (100, 130) with extents 4, 4, 26, 4, the result starts at
        // (96, 104) and measures 648 by 510.
        if (!geometry || !at)
            return std::nullopt;
        // The extents are left, right, top, bottom.
        return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height)
            .marginsAdded(QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3])));
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto reply = own(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Must stay declared before m_extents, whose initializer calls atom() and so already uses the
    // connection.
    xcb_connection_t* m_c;
    xcb_window_t m_w;
    xcb_window_t m_root = 0;
    xcb_atom_t m_extents;
};

} // namespace

QRect managedFrameGeometry(QWidget* window, int waitMs)
{
    const QRect known = window->frameGeometry();
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window->isVisible() || window->isMinimized())
        return known;
    FrameReader reader(x11->connection(), xcb_window_t(window->winId()));
    if (!reader.managerRuns())
        return known;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (const std::optional<QRect> frame = reader.frame())
            return *frame;
        // Tested after the read, so even a wait of 0 ms makes one attempt.
        if (deadline.hasExpired())
            return known;
        // Blocks the calling thread without running its event loop; Qt handles no events of this
        // thread during the wait.
        QThread::msleep(10);
    }
}

} // namespace quillon::platform
