/*
 * Finds the installed sample and asks for the folders the user works in. Copying looks for the
 * sample first, then asks for a folder, then about a file already there; turning down either
 * question gives nothing back. Both folder questions go through one dialog that opens at the home
 * folder.
 */
#include "SampleStart.h"

#include "QtPaths.h"
#include "file_error.h"
#include "platform.h"
#include "sample_copy.h"
#include "startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

std::optional<std::filesystem::path> chooseFolder(QWidget* parent, const QString& title) {
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, QDir::homePath());
    if (chosen.isEmpty())
        return std::nullopt;
    return localPath(chosen);
}

} // namespace

std::filesystem::path installedSample() {
    std::vector<std::filesystem::path> dataFolders;
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        dataFolders.push_back(localPath(folder));
    return installedSampleIn(dataFolders, localPath(QCoreApplication::applicationDirPath()));
}

std::optional<std::filesystem::path> copySampleToChosenFolder(QWidget* parent) {
    const std::filesystem::path sample = installedSample();
    // Checked before the dialog, so that nobody chooses a folder in vain; an exception, since an
    // empty result means cancelled.
    if (sample.empty())
        throw FileError(CreditsFileName, "No sample is installed with invmap");
    const std::optional<std::filesystem::path> folder =
        chooseFolder(parent, QStringLiteral("Choose a folder for the sample"));
    if (!folder)
        return std::nullopt;
    const std::filesystem::path copy = sampleCopyIn(*folder);
    // The sample's own folder holds the sample itself: nothing to replace, and nothing copied.
    const bool itself = platform::leadsTo(copy, platform::identityOf(sample));
    // Any answer but Yes, closing the box included, keeps the file there and counts as cancelled.
    // No is the default button, so a hasty Enter replaces nothing.
    if (!itself && QFile::exists(qtPath(copy)) &&
        QMessageBox::question(parent, QStringLiteral("Replace credits3.bmp?"),
                              QStringLiteral("%1 already holds a credits3.bmp. Replace it with "
                                             "the sample?")
                                  .arg(qtPath(*folder)),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return std::nullopt;
    copySample(sample, copy);
    return copy;
}

std::optional<std::filesystem::path> chooseTablesFolder(QWidget* parent) {
    return chooseFolder(parent, QStringLiteral("Choose a folder for map, mapodd and tex"));
}
