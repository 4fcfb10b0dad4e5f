/*
 * A function-local static makes repeated initResources() calls register the artwork once.
 */
#include "platform/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must expand outside any namespace.
static void registerArtwork()
{
    Q_INIT_RESOURCE(quillon_artwork);
}

namespace quillon::platform {

void initResources()
{
    static const bool done = (registerArtwork(), true);
    (void)done;
}

} // namespace quillon::platform
