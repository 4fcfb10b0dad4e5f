#pragma once

#include <QByteArray>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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

} // namespace quillon::test
