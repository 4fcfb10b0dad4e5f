/*
 * Offers windll_unzip and UzpVersion2 on top of a module loaded at run time, translating the
 * option, version and callback records between the two sides. loaded() makes one attempt and keeps
 * its outcome in a static Module, which both calls share until setUnzipModulePath discards it.
 * Unzipping additionally requires a matching ABI number. During a call the USERFUNCTIONS record is
 * the context of the module's callbacks, and afterwards it receives the totals.
 */
#include "platform/unzip_library.h"

#include "platform/install_layout.h"
#include "unzip/quillon_unzip.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <cstring>
#include <memory>

namespace quillon::platform {

// windll_unzip returns the module's result unchanged, so the public codes must equal the module's;
// a difference stops the build.
static_assert(kUnzipNoMatch == QUILLON_UNZIP_NO_MATCH &&
              kUnzipBadArchive == QUILLON_UNZIP_BAD_ARCHIVE &&
              kUnzipRefused == QUILLON_UNZIP_REFUSED &&
              kUnzipUnsupported == QUILLON_UNZIP_UNSUPPORTED &&
              kUnzipWriteFailed == QUILLON_UNZIP_WRITE_FAILED &&
              kUnzipBadData == QUILLON_UNZIP_BAD_DATA);

namespace {

const QString kModuleFileName = QStringLiteral("libquillon-unzip.so");

struct Module
{
    std::unique_ptr<QLibrary> library;
    QString path;
    UnzipCallError error;
    // Both pointers lead into the library and are valid only while it stays loaded, so unload
    // clears them along with it.
    QuillonUnzipFunction unzip = nullptr;
    QuillonUnzipVersionFunction version = nullptr;
    bool tried = false;
    bool sameLayout = false; // the module's records are the ones this program was built with
};

Module& module()
{
    static Module m;
    return m;
}

// Kept outside Module because unload resets that record whole and would lose the chosen path.
QString& chosenPath()
{
    static QString path;
    return path;
}

void unload()
{
    Module& m = module();
    // Destroying a QLibrary does not unload it, so this has to be done explicitly.
    if (m.library)
        m.library->unload();
    // This also clears tried, which lets the next call load again.
    m = Module{};
}

UnzipCallError missingEntry(const char* entry, const QString& path)
{
    return {kErrEntryPoint, QStringLiteral("Can't find DLL entry point %1 in %2")
                                .arg(QLatin1String(entry), QFileInfo(path).fileName())};
}

// Loads the module once; later calls answer what the first one found.
Module& loaded()
{
    Module& m = module();
    if (m.tried)
        return m;
    // Set before the first step so that a failure is remembered too. A module file that appears
    // later is noticed only after setUnzipModulePath.
    m.tried = true;
    m.path = unzipModulePath();
    if (!QFileInfo(m.path).isFile()) {
        m.error = {kErrFileNotFound,
                   QStringLiteral("File not found: %1").arg(QFileInfo(m.path).fileName())};
        return m;
    }
    m.library = std::make_unique<QLibrary>(m.path);
    if (!m.library->load()) {
        // The reason is taken from the library object before that object is destroyed.
        m.error = {kErrDllLoad,
                   QStringLiteral("Error in loading DLL: %1").arg(m.library->errorString())};
        m.library.reset();
        return m;
    }
    // An entry that does not resolve stays null without setting error. UzpVersion2 and
    // windll_unzip each test the pointer they need.
    m.version = reinterpret_cast<QuillonUnzipVersionFunction>(
        m.library->resolve(QUILLON_UNZIP_VERSION_ENTRY));
    m.unzip = reinterpret_cast<QuillonUnzipFunction>(m.library->resolve(QUILLON_UNZIP_ENTRY));
    if (m.version) {
        QuillonUnzipVersion v{};
        v.size = sizeof v;
        m.version(&v);
        // Without a version entry sameLayout stays false, and windll_unzip then refuses even if
        // the unzip entry was found.
        m.sameLayout = v.abi == QUILLON_UNZIP_ABI;
    }
    return m;
}

// The module's callbacks, handed on to those of the USERFUNCTIONS record, which is their
// context.
void printLine(void* context, const char* text, size_t length)
{
    auto* uf = static_cast<USERFUNCTIONS*>(context);
    if (uf->print)
        uf->print(text, uint32_t(length));
}

int askReplace(void* context, const char* path)
{
    auto* uf = static_cast<USERFUNCTIONS*>(context);
    if (!uf->replace)
        return QUILLON_UNZIP_REPLACE_NO;
    switch (uf->replace(path)) {
    case kReplaceAll:
        return QUILLON_UNZIP_REPLACE_ALL;
    case kReplaceYes:
        return QUILLON_UNZIP_REPLACE_YES;
    // Unknown answers count as no, as does a missing callback.
    default:
        return QUILLON_UNZIP_REPLACE_NO;
    }
}

void reportMember(void* context, const QuillonUnzipMember* member)
{
    auto* uf = static_cast<USERFUNCTIONS*>(context);
    // Summed even when no message callback is set, because windll_unzip needs it for the
    // compression factor.
    uf->totalCompressed += member->compressedSize;
    if (uf->SendApplicationMessage)
        uf->SendApplicationMessage(member->uncompressedSize, member->compressedSize,
                                   uint32_t(member->ratio), member->month, member->day,
                                   member->year, member->hour, member->minute, ' ', member->name,
                                   member->method, member->crc, member->encrypted ? 'E' : ' ');
}

} // namespace

QString unzipModulePath()
{
    // Returned without checking that it exists; loaded() reports a missing file.
    if (!chosenPath().isEmpty())
        return chosenPath();
    // applicationDirPath needs the application object; before it exists, the build's folder is
    // used.
    if (QCoreApplication::instance()) {
        const QString module = shippedFile(QCoreApplication::applicationDirPath(),
                                           ShippedKind::Module, kModuleFileName);
        if (!module.isEmpty())
            return module;
    }
    return QStringLiteral(QUILLON_UNZIP_DIR "/") + kModuleFileName;
}

void setUnzipModulePath(const QString& path)
{
    // Must not happen while a call into the module is running, as its code may be unmapped.
    // Setting the same path again also forces a fresh load.
    unload();
    chosenPath() = path;
}

UnzipCallError UzpVersion2(UzpVer2& version)
{
    Module& m = loaded();
    // This covers a missing file and a failed load; a missing entry point is tested separately
    // below.
    if (m.error.failed())
        return m.error;
    if (!m.version)
        return missingEntry(QUILLON_UNZIP_VERSION_ENTRY, m.path);

    QuillonUnzipVersion v{};
    v.size = sizeof v;
    m.version(&v);
    version.unzip = {v.major, v.minor, v.patch, 0};
    // With another layout the module's own version still appears in unzip.
    version.windll = m.sameLayout ? version.unzip : UzpVersionBytes{};
    std::memset(version.backend, 0, sizeof version.backend);
    // Copies at most 39 characters, so the last byte keeps the zero from memset and the text stays
    // terminated.
    if (v.backend)
        std::strncpy(version.backend, v.backend, sizeof version.backend - 1);
    return {};
}

int windll_unzip(int ifnc, const char* const* ifnv, int xfnc, const char* const* xfnv,
                 const DCL* lpDCL, USERFUNCTIONS* lpUserFunc)
{
    Module& m = loaded();
    // On this return lpUserFunc is untouched, so a reused record still shows the figures of an
    // earlier call.
    if (!m.unzip || !m.sameLayout || !lpDCL)
        return kUnzipNotLoaded;

    QuillonUnzipOptions options{};
    options.size = sizeof options;
    options.listOnly = lpDCL->nvflag ? 1 : 0;
    options.overwrite = lpDCL->noflag ? 1 : 0;
    options.ignoreCase = lpDCL->C_flag ? 1 : 0;
    // The texts and the occurrences array are passed by pointer and must stay valid for the whole
    // call.
    options.archive = lpDCL->lpszZipFN;
    options.folder = lpDCL->lpszExtractDir;
    options.occurrences = lpDCL->occurrences;

    // With no record from the caller, this one gives the callbacks a valid context, and its totals
    // are dropped.
    USERFUNCTIONS none;
    USERFUNCTIONS* uf = lpUserFunc ? lpUserFunc : &none;
    // reportMember adds to this sum, so a reused record must start from zero.
    uf->totalCompressed = 0;
    QuillonUnzipCallbacks callbacks{};
    callbacks.size = sizeof callbacks;
    callbacks.context = uf;
    callbacks.print = printLine;
    callbacks.replace = askReplace;
    callbacks.member = reportMember;

    const int result = m.unzip(&options, ifnc, ifnv, xfnc, xfnv, &callbacks);
    uf->memberCount = callbacks.memberCount;
    uf->totalSize = callbacks.totalSize;
    // 250 bytes packed from 1000 give 100 - 25 = 75. When packing saved nothing the factor is 0,
    // which also keeps the unsigned subtraction from wrapping and an empty total from being a
    // divisor.
    uf->compressionFactor = callbacks.totalSize > uf->totalCompressed && callbacks.totalSize > 0
                                ? uint32_t(100 - uf->totalCompressed * 100 / callbacks.totalSize)
                                : 0;
    uf->commentLength = 0;
    uf->systemError = callbacks.systemError;
    return result;
}

} // namespace quillon::platform
