#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A temporary folder standing in for /proc, /sys or a home folder: each test
// writes just the few files the reader under test looks at.
class FixtureTree {
public:
    QString root() const { return m_directory.path(); }
    QString path(const QString& relative) const { return m_directory.filePath(relative); }

    QString write(const QString& relative, const QByteArray& contents) const
    {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).path());
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << target.toStdString();
        file.write(contents);
        return target;
    }

    QString makeFolder(const QString& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }

    void link(const QString& target, const QString& relative) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        EXPECT_TRUE(QFile::link(target, path(relative))) << relative.toStdString();
    }

private:
    QTemporaryDir m_directory;
};
