#pragma once

#include "unzip/quillon_unzip.h"

#include <zip.h>

#include <string>
#include <vector>

namespace quillon::unzip {

struct WriterState
{
    bool overwrite = false; // replace without asking; set for the rest by a "replace all"
    QuillonUnzipCallbacks* callbacks = nullptr;
    int systemError = 0; // errno of the first failed write or folder access
};

// Writes member index as folder/pieces..., creating the subfolders. No link is followed below
// folder; an existing file is unlinked and the member written anew, through a temporary file
// that is renamed into place only when complete. Answers a QUILLON_UNZIP_* code and, on
// failure or when the member is skipped, a message.
int writeMember(zip_t* archive, zip_uint64_t index, int folder,
                const std::vector<std::string>& pieces, WriterState& state, std::string& message);

} // namespace quillon::unzip
