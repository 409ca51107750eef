/*
 * Collects Qt's shared data folders and the program's own folder, and leaves the search to
 * installedSampleIn().
 */
#include "SampleStart.h"

#include "QtPaths.h"
#include "sample_copy.h"

#include <QCoreApplication>
#include <QStandardPaths>

std::filesystem::path installedSample() {
    std::vector<std::filesystem::path> dataFolders;
    // Qt lists the user's writable folder first.
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        dataFolders.push_back(localPath(folder));
    return installedSampleIn(dataFolders, localPath(QCoreApplication::applicationDirPath()));
}
