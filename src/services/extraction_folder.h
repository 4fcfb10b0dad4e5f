#pragma once

#include "platform/file_lock.h"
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
//
// A record of the folder in the journal folder, locked for the folder's life, lets the next start
// remove what a program that died left: written before the folder is made, it says whether the
// folder is only planned (removed when empty), being filled (all it holds came from the archive)
// or in use (only the recorded files are the program's own; a program run on them may add its
// own files).
class ExtractionFolder
{
public:
    ExtractionFolder() = default;
    // Leaves the folder and its record as they are, for the next start, when not removed.
    ~ExtractionFolder() = default;
    ExtractionFolder(const ExtractionFolder&) = delete;
    ExtractionFolder& operator=(const ExtractionFolder&) = delete;

    // Makes the folder inside temp, an existing folder; false when it cannot be made. A folder
    // whose record cannot be written is made all the same: only a crash would leave it.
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
    // The extraction is over: from now on only the recorded files are the folder's own. Called
    // before a program is run on them.
    void finishExtraction();

    // Deletes the recorded files, read-only ones too, then the folders that are left empty;
    // answers the files that could not be deleted. The record goes once nothing is left to
    // delete; otherwise the next start tries again.
    QStringList remove();
    // Leaves the files where they are for good (another program uses them): the record goes.
    void keep();

    // Removes what the folders of programs that have ended left behind, as their records say;
    // answers the folders removed. A record that cannot be read yet stays for a later start.
    static QStringList removeLeftBehind();

private:
    enum class Stage : quint8 { Planned = 0, Filling = 1, InUse = 2 };
    // Records what extracting member wrote.
    void recordMember(const QString& member);
    bool writeRecord(Stage stage);
    void dropRecord();

    QString m_path; // without a trailing "/"
    QStringList m_files;
    QString m_record; // the record's path; "" when the folder has none
    platform::FileLock m_recordLock;
};

} // namespace quillon::services
