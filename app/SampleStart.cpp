#include "SampleStart.h"

#include "QtPaths.h"
#include "file_error.h"
#include "pending_file.h"
#include "platform.h"
#include "startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <span>

namespace {

std::optional<std::filesystem::path> chooseFolder(QWidget* parent, const QString& title) {
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, QDir::homePath());
    if (chosen.isEmpty())
        return std::nullopt;
    return localPath(chosen);
}

void copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    QFile source(qtPath(from));
    if (!source.open(QIODevice::ReadOnly))
        throw FileError(from, source.errorString().toStdString());
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        throw FileError(from, source.errorString().toStdString());
    // Appears complete or not at all, an older credits3.bmp replaced in one step.
    PendingFile copy(to);
    copy.sink().put(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size())));
    copy.complete();
}

} // namespace

std::filesystem::path installedSample() {
    const QString name = QStringLiteral("invmap/") + QLatin1String(CreditsFileName);
    QString sample = QStandardPaths::locate(QStandardPaths::GenericDataLocation, name);
    if (sample.isEmpty()) {
        const QString beside =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/") + name;
        if (QFile::exists(beside))
            sample = QDir::cleanPath(beside);
    }
    return sample.isEmpty() ? std::filesystem::path() : localPath(sample);
}

std::optional<std::filesystem::path> copySampleToChosenFolder(QWidget* parent) {
    const std::filesystem::path sample = installedSample();
    if (sample.empty())
        throw FileError(CreditsFileName, "No sample is installed with invmap");
    const std::optional<std::filesystem::path> folder =
        chooseFolder(parent, QStringLiteral("Choose a folder for the sample"));
    if (!folder)
        return std::nullopt;
    const std::filesystem::path copy = *folder / CreditsFileName;
    if (QFile::exists(qtPath(copy)) &&
        QMessageBox::question(parent, QStringLiteral("Replace credits3.bmp?"),
                              QStringLiteral("%1 already holds a credits3.bmp. Replace it with "
                                             "the sample?")
                                  .arg(qtPath(*folder)),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return std::nullopt;
    if (!platform::leadsTo(copy, platform::identityOf(sample)))
        copyFile(sample, copy);
    return copy;
}

std::optional<std::filesystem::path> chooseTablesFolder(QWidget* parent) {
    return chooseFolder(parent, QStringLiteral("Choose a folder for map, mapodd and tex"));
}
