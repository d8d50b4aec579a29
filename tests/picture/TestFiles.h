#pragma once
// Small file helpers for the picture tests: a scratch folder, whole-file reads and writes, and
// running the libjpeg command-line tools.

#include <gtest/gtest.h>

#include <string>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "tests/support/TempFolder.h"

inline void WriteBytes(const std::string &path, const std::string &bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

inline std::string ReadBytes(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

inline bool FileExists(const std::string &path)
{
    return QFile::exists(QString::fromStdString(path));
}

// Runs program with args; fails the test when it cannot start or ends with an error (djpeg ends
// with 2 after warnings about the data, accepted when warningsExpected).
inline void RunTool(const char *program, const QStringList &args, bool warningsExpected = false)
{
    ASSERT_EQ(std::string(program).find("NOTFOUND"), std::string::npos)
        << "a libjpeg tool (cjpeg, djpeg) was not found at configure "
           "time; scripts/install-deps installs libjpeg-turbo-progs";
    QProcess process;
    process.start(QString::fromUtf8(program), args);
    ASSERT_TRUE(process.waitForFinished(120000)) << program;
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << program;
    ASSERT_EQ(process.exitCode(), warningsExpected ? 2 : 0)
        << program << ": " << process.readAllStandardError().toStdString();
}
