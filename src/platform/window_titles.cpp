/*
 * Lists what is open on the desktop, as window titles from X or, failing that, as process names
 * from a proc folder. x11Titles opens its own connection, gathers window ids from the manager's
 * list and from the root's children, then reads one title per distinct id. topLevelTitles chooses
 * between the two sources. Windows and processes may vanish during the scan, so a failed read
 * skips that item and does not end the listing.
 */
#include "platform/window_titles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace quillon::platform {

namespace {

// A frame of a reparenting window manager holds the client window this deep at most.
constexpr int kFrameDepth = 2;
// Title bytes read at most.
constexpr uint32_t kTitleWords = 1024;

// xcb_connect hands back an object even when connecting fails, and that too has to go through
// xcb_disconnect; the destructor covers every return path.
struct Connection
{
    xcb_connection_t* c = nullptr;
    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
};

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> own(Reply* r)
{
    return ReplyPtr<Reply>(r, &std::free);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // The 1 means only if the atom exists: an unknown name yields XCB_ATOM_NONE and is not created
    // on the server.
    auto reply = own(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<uint16_t>(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Looks the atoms up once, at construction, so that scanning many windows does not repeat those
// round trips. The connection is borrowed and must outlive the reader.
class TitleReader
{
public:
    explicit TitleReader(xcb_connection_t* c)
        : m_c(c), m_netWmName(atom(c, "_NET_WM_NAME")), m_utf8(atom(c, "UTF8_STRING")),
          m_wmState(atom(c, "WM_STATE")), m_clientList(atom(c, "_NET_CLIENT_LIST"))
    {
    }

    std::vector<xcb_window_t> clientList(xcb_window_t root) const
    {
        std::vector<xcb_window_t> out;
        if (m_clientList == XCB_ATOM_NONE)
            return out;
        auto reply = property(root, m_clientList, XCB_ATOM_WINDOW, 65536);
        if (reply && reply->format == 32) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
            // The value length is in bytes, so 12 bytes are 3 ids. They are copied out because the
            // reply is freed on return.
            out.assign(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
        }
        return out;
    }

    std::vector<xcb_window_t> children(xcb_window_t w) const
    {
        std::vector<xcb_window_t> out;
        auto reply = own(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr));
        // No reply, for instance because the window was just destroyed, counts as having no
        // children.
        if (reply) {
            const xcb_window_t* ids = xcb_query_tree_children(reply.get());
            out.assign(ids, ids + xcb_query_tree_children_length(reply.get()));
        }
        return out;
    }

    bool hasWmState(xcb_window_t w) const
    {
        if (m_wmState == XCB_ATOM_NONE)
            return false;
        auto reply = property(w, m_wmState, XCB_GET_PROPERTY_TYPE_ANY, 1);
        // Only the property's existence matters, not its value: a type of NONE means the window
        // does not have it.
        return reply && reply->type != XCB_ATOM_NONE;
    }

    // _NET_WM_NAME in UTF-8, else WM_NAME (Latin-1 unless it says UTF8_STRING).
    QString title(xcb_window_t w) const
    {
        if (m_netWmName != XCB_ATOM_NONE) {
            auto reply = property(w, m_netWmName, m_utf8, kTitleWords);
            // The length test lets an empty _NET_WM_NAME fall through to WM_NAME.
            if (reply && reply->type == m_utf8 && xcb_get_property_value_length(reply.get()) > 0)
                return text(reply.get(), true);
        }
        auto reply = property(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kTitleWords);
        if (!reply || reply->type == XCB_ATOM_NONE)
            return {};
        return text(reply.get(), reply->type == m_utf8);
    }

private:
    ReplyPtr<xcb_get_property_reply_t> property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                                                uint32_t words) const
    {
        // words counts 4-byte units, so a limit of 1024 reads up to 4096 bytes of a title; a
        // longer one is cut off.
        return own(xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, name, type, 0, words),
                                          nullptr));
    }

    static QString text(xcb_get_property_reply_t* reply, bool utf8)
    {
        if (reply->format != 8)
            return {};
        // The length is passed explicitly because property data has no terminating NUL.
        const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        return utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    }

    xcb_connection_t* m_c;
    xcb_atom_t m_netWmName;
    xcb_atom_t m_utf8;
    xcb_atom_t m_wmState;
    xcb_atom_t m_clientList;
};

// The client windows at or below w: w itself when it has WM_STATE, else the descendants that
// have it.
void collectClients(const TitleReader& reader, xcb_window_t w, int depth,
                    std::vector<xcb_window_t>& out)
{
    // Stops at the first window with WM_STATE, so a client's own inner windows are not listed as
    // further clients.
    if (reader.hasWmState(w)) {
        out.push_back(w);
        return;
    }
    // A root child starts at depth 0, so with kFrameDepth 2 its children and grandchildren are
    // examined and nothing deeper.
    if (depth < kFrameDepth) {
        for (xcb_window_t child : reader.children(w))
            collectClients(reader, child, depth + 1, out);
    }
}

// A root child's clients; the child itself when nothing below it is managed (no window
// manager at all).
void collectTopLevel(const TitleReader& reader, xcb_window_t w, std::vector<xcb_window_t>& out)
{
    // Comparing sizes shows whether the search added anything, as out already holds windows from
    // earlier calls.
    const size_t before = out.size();
    collectClients(reader, w, 0, out);
    if (out.size() == before)
        out.push_back(w);
}

QString baseName(const QByteArray& path)
{
    return QFileInfo(QFile::decodeName(path)).fileName();
}

} // namespace

std::optional<QStringList> WindowTitles::x11Titles(const QByteArray& display,
                                                   const std::vector<quint32>& roots)
{
    Connection conn;
    int screenIndex = 0;
    // A null name makes xcb read DISPLAY itself.
    conn.c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenIndex);
    if (!conn.c || xcb_connection_has_error(conn.c))
        return std::nullopt;

    const TitleReader reader(conn.c);
    std::vector<xcb_window_t> tops(roots.begin(), roots.end());
    if (tops.empty()) {
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(conn.c)); it.rem;
             xcb_screen_next(&it))
            tops.push_back(it.data->root);
    }
    std::vector<xcb_window_t> windows;
    for (const xcb_window_t root : tops) {
        // The two sources overlap: a managed window usually turns up in the list and again below
        // its frame. The seen set further down removes the repeats.
        const std::vector<xcb_window_t> clients = reader.clientList(root);
        windows.insert(windows.end(), clients.begin(), clients.end());
        for (xcb_window_t child : reader.children(root))
            collectTopLevel(reader, child, windows);
    }

    QStringList titles;
    QSet<xcb_window_t> seen;
    for (xcb_window_t w : windows) {
        // Repeats are judged by window id, not by title, so two windows with the same title give
        // two entries.
        if (seen.contains(w))
            continue;
        seen.insert(w);
        const QString t = reader.title(w);
        if (!t.isEmpty())
            titles << t;
    }
    return titles;
}

// Reads two names per process because Linux cuts comm to 15 characters, while the command line
// holds the longer file name.
QStringList WindowTitles::processNames(const QString& procFolder)
{
    QStringList names;
    const QDir proc(procFolder);
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        // Process folders have numeric names; entries such as "self" or "sys" fail the conversion
        // and are skipped.
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly)) {
            const QString name = QString::fromUtf8(comm.readAll()).trimmed();
            if (!name.isEmpty())
                names << name;
        }
        QFile cmdline(proc.filePath(entry + QStringLiteral("/cmdline")));
        if (cmdline.open(QIODevice::ReadOnly)) {
            // Arguments are separated by NUL bytes. Kernel threads have an empty command line,
            // which gives an empty name and adds nothing.
            const QByteArray argv0 = cmdline.readAll().split('\0').value(0);
            // Wine shows "C:\...\kgen.exe"; take the name after either separator.
            QByteArray path = argv0;
            path.replace('\\', '/');
            const QString name = baseName(path);
            // endsWith compares with the last list element only, here normally this process's
            // comm: "bash" and "/bin/bash" give one entry, yet a second bash process is still
            // listed.
            if (!name.isEmpty() && !names.endsWith(name))
                names << name;
        }
    }
    return names;
}

QStringList WindowTitles::topLevelTitles()
{
    // An X server that answers with no titles at all still counts as an answer; the process names
    // are used only when there is no display or the connection fails.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        if (std::optional<QStringList> titles = x11Titles())
            return *titles;
    }
    return processNames();
}

} // namespace quillon::platform
