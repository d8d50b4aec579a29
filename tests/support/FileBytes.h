#pragma once
// A file's bytes as a test compares them, or "(missing)" when it cannot be read.

#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(missing)";
    return file.readAll();
}
