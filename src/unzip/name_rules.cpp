/*
 * Interprets member names, both as text to match against a pattern and as a path to write. For
 * matching, decodeUtf8() gives code points, folded() evens out case and matchPattern() compares
 * exactly, so pattern and name both have to be folded first when case must not matter. For
 * writing, safePathPieces() works on the raw bytes and answers the pieces or an empty list.
 */
#include "unzip/name_rules.h"

namespace quillon::unzip {

namespace {

// Length of the UTF-8 sequence that starts with lead, 0 when lead cannot start one.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2. Continuation
    // bytes, 80 to BF, fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = sequenceLength(lead);
        bool valid = length > 0 && i + length <= text.size();
        // The mask leaves the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates are not valid UTF-8.
        if (valid && length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        if (valid && length == 4 && (c < 0x10000 || c > 0x10FFFF))
            valid = false;
        if (valid) {
            out.push_back(c);
            i += length;
        } else {
            // An invalid byte becomes the code point of its own value and only that byte is
            // skipped, so decoding never fails: a lone E9 gives U+00E9.
            out.push_back(lead);
            ++i;
        }
    }
    return out;
}

char32_t foldCase(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    if (c <= 0xDE && c != 0xD7) // Latin-1 capitals, not the multiplication sign
        return c + 32;
    if (c >= 0x100 && c <= 0x137) // Latin Extended-A, capital on even code points
        return c | 1;
    // The pairs are shifted by one here: 0x139 gives 0x13A, and 0x13A stays.
    if (c >= 0x139 && c <= 0x148) // capital on odd code points
        return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177)
        return c | 1;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x179 && c <= 0x17E)
        return (c & 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) // Greek capitals
        return c + 32;
    if (c >= 0x410 && c <= 0x42F) // Cyrillic capitals
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

std::u32string folded(std::u32string text)
{
    for (char32_t& c : text)
        c = foldCase(c);
    return text;
}

bool matchPattern(std::u32string_view pattern, std::u32string_view name)
{
    // Greedy match that backs up to the last "*": linear in practice, never exponential.
    size_t p = 0;
    size_t n = 0;
    size_t starP = std::u32string_view::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP != std::u32string_view::npos) {
            // With "*.bin" and "a.b.bin", ".b" matches after the star has taken "a", then "i"
            // fails against "."; the star takes one character more each time until ".bin" fits the
            // end.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which also match nothing, may remain in the pattern.
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

bool isFolderName(std::string_view name)
{
    return !name.empty() && isSeparator(name.back());
}

// An empty list means that the name is refused or has no pieces, as with "./". It must not go on
// to writeMember(), which needs a last piece.
std::vector<std::string> safePathPieces(std::string_view name)
{
    if (name.empty() || isSeparator(name.front()))
        return {};
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return {};
    if (name.find('\0') != std::string_view::npos)
        return {};

    // Refuse ".." wherever either separator would make it a piece.
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || isSeparator(name[i])) {
            if (name.substr(start, i - start) == "..")
                return {};
            start = i + 1;
        }
    }

    std::vector<std::string> pieces;
    start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        // Only "/" splits here: "a//./b" gives a and b, while "a\b" stays one piece with the
        // backslash in its name.
        if (i == name.size() || name[i] == '/') {
            const std::string_view piece = name.substr(start, i - start);
            if (!piece.empty() && piece != ".")
                pieces.emplace_back(piece);
            start = i + 1;
        }
    }
    return pieces;
}

} // namespace quillon::unzip
