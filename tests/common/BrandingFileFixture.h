// Tests that put a branding file where the programs look for it: beside the test program. Test
// processes run in parallel, so each such test holds a lock file for as long as the file exists.
#pragma once

#include "CBrandingFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <memory>

class BrandingFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_lock = std::make_unique<QLockFile>(CBrandingFile::defaultPath() + ".lock");
        m_lock->setStaleLockTime(0); // a lock left by a crashed test is taken over at once
        ASSERT_TRUE(m_lock->tryLock(60000)) << "branding file lock";
        removeBrandingFile();
    }

    void TearDown() override
    {
        removeBrandingFile();
        m_lock.reset();
    }

    static void writeBrandingFile(const QByteArray& bytes)
    {
        removeBrandingFile();
        QFile f(CBrandingFile::defaultPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static void removeBrandingFile()
    {
        const QString path = CBrandingFile::defaultPath();
        QFile::remove(path);
        QDir(path).removeRecursively();
    }

private:
    std::unique_ptr<QLockFile> m_lock;
};
