#pragma once

#include "services/zip_access.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quillon::services {

// What a ZIP command says when no temporary folder is set.
inline const QString kNoTempFolderNotice = QStringLiteral(
    "You must set a temporary folder (in 'Options' menu) in order to use ZIP files!");

// The temporary folder the settings name for ZIP work; empty when none is set or it is not an
// existing folder.
QString ZipTempFolder();

// A fresh folder of the program's own inside the temporary folder, for members extracted from a
// ZIP archive. It records every file extracted into it; removal deletes exactly those, the
// folders they brought and then itself when nothing else is left in it. A file that lay in the
// temporary folder before, or that another program put into this one, is never touched.
class ExtractionFolder
{
public:
    // Makes the folder inside temp, an existing folder; false when it cannot be made.
    bool create(const QString& temp);
    // Takes over folder (without a trailing "/") and the files recorded for it, such as those
    // a launch that ended without its clean-up left behind.
    void adopt(const QString& folder, const QStringList& files);
    bool isValid() const { return !m_path.isEmpty(); }
    // The folder, ending in "/"; empty before create.
    QString path() const;
    // The same without the "/".
    const QString& folder() const { return m_path; }

    // Extracts the occurrence-th member of that name as path() + member and records what it
    // wrote; the result says why when nothing was extracted.
    ZipExtraction extractMember(const QString& archive, const QString& member, int occurrence = 1);
    // Extracts each of members (the first of each name) the same way, listing the archive once;
    // goOn hears each result and answers whether to go on.
    void extractMembers(const QString& archive, const QStringList& members,
                        const std::function<bool(const ZipExtraction&)>& goOn);
    // Records the files now in the folder that are not recorded yet, after an extraction made
    // by other means (such as the further volumes of a split set).
    void recordExtracted();
    // The recorded files, in the order they were recorded.
    const QStringList& files() const { return m_files; }

    // Deletes the recorded files, read-only ones too, then the folders that are left empty;
    // answers the files that could not be deleted.
    QStringList remove();

private:
    // Records what extracting member wrote.
    void recordMember(const QString& member);

    QString m_path; // without a trailing "/"
    QStringList m_files;
};

} // namespace quillon::services
