#pragma once

#include <string>
#include <string_view>
#include <vector>

// How the module compares member names and turns them into paths inside a folder.
namespace quillon::unzip {

// UTF-8 text as code points; a byte that is not part of valid UTF-8 stands for itself.
std::u32string decodeUtf8(std::string_view text);
// The lower case of a code point in the Latin, Greek and Cyrillic letters; others unchanged.
char32_t foldCase(char32_t c);
std::u32string folded(std::u32string text);

// "*" matches any run of characters ("/" included), "?" exactly one; every other character
// matches itself. Both sides are already folded when case does not matter.
bool matchPattern(std::u32string_view pattern, std::u32string_view name);

// A folder member: its name ends in "/" (or "\" in archives made on Windows).
bool isFolderName(std::string_view name);

// The path pieces to create under the extraction folder for name, split at "/"; empty when the
// name may not be written: empty, absolute ("/x", "\x", "C:x"), or holding a ".." piece, where
// "\" also counts as a separator. "." and empty pieces are dropped.
std::vector<std::string> safePathPieces(std::string_view name);

} // namespace quillon::unzip
