/*
 * Converts both ways through the toolkit's file name encoding, so the two agree.
 */
#include "QtPaths.h"

#include <QFile>

std::filesystem::path localPath(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

QString qtPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}
