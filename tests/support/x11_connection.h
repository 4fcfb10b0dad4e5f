#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace quillon::test {

// A connection to display, tried again for a moment while the server refuses it (other tests
// use it too); nullptr when it never connects.
inline xcb_connection_t* connectToDisplay(const QByteArray& display)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
        if (!xcb_connection_has_error(connection))
            return connection;
        xcb_disconnect(connection);
        QThread::msleep(40);
    }
    return nullptr;
}

// The atom of that name on the connection; XCB_ATOM_NONE when the server does not answer.
inline xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// A program's shown top-level window, as the X server and its window manager see it.
struct ClientWindow
{
    xcb_window_t id = 0;
    bool transient = false; // owned by another window (the preview, a message box)
    QByteArray wmClass;     // the class part of WM_CLASS ("Quillon")
    QString name;           // _NET_WM_NAME, else WM_NAME
    QRect client;           // the window's own area, in root coordinates
    QRect frame;            // with the window manager's frame around it (= client without one)
};

// The test X server seen as another client sees it: the windows of a process are found by
// their own properties (_NET_WM_PID among the managed clients), never by where they sit in the
// window tree, so the same test runs with and without a reparenting window manager.
class TestDisplay
{
public:
    explicit TestDisplay(const QByteArray& display)
    {
        m_c = connectToDisplay(display);
        if (m_c)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~TestDisplay()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    bool ok() const { return m_c && !xcb_connection_has_error(m_c); }
    xcb_connection_t* connection() const { return m_c; }

    // Whether a window manager runs on the screen (it names its check window on the root).
    bool hasWindowManager() { return cardinal(m_root, atom("_NET_SUPPORTING_WM_CHECK")) > 0; }

    // The viewable windows of process pid: the window manager's clients, or the root's
    // children when no manager lists any.
    std::vector<ClientWindow> windowsOf(qint64 pid)
    {
        std::vector<ClientWindow> found;
        for (const xcb_window_t w : topLevels()) {
            if (!isViewable(w) || cardinal(w, atom("_NET_WM_PID")) != pid)
                continue;
            ClientWindow shown;
            shown.id = w;
            shown.transient = hasProperty(w, XCB_ATOM_WM_TRANSIENT_FOR);
            shown.wmClass = wmClass(w);
            shown.name = name(w);
            shown.client = clientRect(w);
            shown.frame = shown.client.marginsAdded(frameExtents(w));
            found.push_back(shown);
        }
        return found;
    }

    // The sizes of the pictures in w's _NET_WM_ICON, in the order the window gives them.
    std::vector<QSize> iconSizes(xcb_window_t w)
    {
        std::vector<QSize> sizes;
        auto r = property(w, atom("_NET_WM_ICON"), 1u << 20);
        if (!r || r->format != 32)
            return sizes;
        const auto* words = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
        const size_t count = size_t(xcb_get_property_value_length(r.get())) / 4;
        // Each picture: its width, its height, then its pixels.
        for (size_t i = 0; i + 2 <= count;) {
            const uint32_t width = words[i], height = words[i + 1];
            sizes.emplace_back(int(width), int(height));
            i += 2 + size_t(width) * height;
        }
        return sizes;
    }

    // What a window manager sends for the close box.
    void requestClose(xcb_window_t w)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(m_c);
    }

    // Moves w's frame so that its top-left corner is at topLeft, as a pager or the user's drag
    // of the title bar does: the window manager is asked (north-west gravity: the point is the
    // frame's corner); without one the window itself is moved.
    void moveFrameTo(xcb_window_t w, const QPoint& topLeft)
    {
        if (hasWindowManager()) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = w;
            event.type = atom("_NET_MOVERESIZE_WINDOW");
            constexpr uint32_t kNorthWest = 1, kXAndY = (1u << 8) | (1u << 9), kPager = 2u << 12;
            event.data.data32[0] = kNorthWest | kXAndY | kPager;
            event.data.data32[1] = uint32_t(topLeft.x());
            event.data.data32[2] = uint32_t(topLeft.y());
            xcb_send_event(m_c, 0, m_root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
        } else {
            const uint32_t values[2] = {uint32_t(topLeft.x()), uint32_t(topLeft.y())};
            xcb_configure_window(m_c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        }
        xcb_flush(m_c);
    }

private:
    template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
    template <typename Reply> static Owned<Reply> own(Reply* r)
    {
        return Owned<Reply>(r, &std::free);
    }

    xcb_atom_t atom(const char* name) { return internAtom(m_c, name); }

    std::vector<xcb_window_t> topLevels()
    {
        std::vector<xcb_window_t> out;
        auto list = property(m_root, atom("_NET_CLIENT_LIST"), 65536);
        if (list && list->type == XCB_ATOM_WINDOW && list->format == 32) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
            out.assign(ids, ids + xcb_get_property_value_length(list.get()) / 4);
        }
        if (!out.empty() || hasWindowManager())
            return out;
        auto tree = own(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr));
        if (tree) {
            const xcb_window_t* ids = xcb_query_tree_children(tree.get());
            out.assign(ids, ids + xcb_query_tree_children_length(tree.get()));
        }
        return out;
    }

    bool isViewable(xcb_window_t w)
    {
        auto r =
            own(xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr));
        return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    Owned<xcb_get_property_reply_t> property(xcb_window_t w, xcb_atom_t name, uint32_t words = 1024)
    {
        return own(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, words), nullptr));
    }

    qint64 cardinal(xcb_window_t w, xcb_atom_t name)
    {
        auto r = property(w, name, 1);
        if (r && r->format == 32 && xcb_get_property_value_length(r.get()) >= 4)
            return *static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
        return -1;
    }

    bool hasProperty(xcb_window_t w, xcb_atom_t name)
    {
        auto r = property(w, name, 1);
        return r && r->type != XCB_ATOM_NONE;
    }

    QByteArray bytes(xcb_window_t w, xcb_atom_t name)
    {
        auto r = property(w, name);
        if (!r || r->format != 8)
            return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                          xcb_get_property_value_length(r.get()));
    }

    // WM_CLASS holds the instance name and the class name, each ending in a NUL.
    QByteArray wmClass(xcb_window_t w)
    {
        const QList<QByteArray> parts = bytes(w, XCB_ATOM_WM_CLASS).split('\0');
        return parts.size() >= 2 ? parts.at(1) : QByteArray();
    }

    QString name(xcb_window_t w)
    {
        const QByteArray netName = bytes(w, atom("_NET_WM_NAME"));
        return netName.isEmpty() ? QString::fromLatin1(bytes(w, XCB_ATOM_WM_NAME))
                                 : QString::fromUtf8(netName);
    }

    QRect clientRect(xcb_window_t w)
    {
        auto geometry = own(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr));
        auto at = own(xcb_translate_coordinates_reply(
            m_c, xcb_translate_coordinates(m_c, w, m_root, 0, 0), nullptr));
        if (!geometry || !at)
            return {};
        return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    }

    // _NET_FRAME_EXTENTS: left, right, top, bottom; none without a window manager.
    QMargins frameExtents(xcb_window_t w)
    {
        auto r = property(w, atom("_NET_FRAME_EXTENTS"), 4);
        if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 16)
            return {};
        const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
        return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
};

} // namespace quillon::test
