// The start of a playing benchmark's main: the program run again as "--write FOLDER" is the
// writer of the folder; otherwise a temporary folder becomes the home (settings and databases
// never touch the user's own), Qt starts, and the folder is written there by that child.
#pragma once

#include "BenchFixtures.h"

#include <QTemporaryDir>

#include <memory>

template <class App>
class PlaySetup
{
public:
    PlaySetup(int& argc, char** argv, const BenchFixtures::H264Folder& plan, const char* who)
    {
        mExit = BenchFixtures::writeIfAsked(argc, argv, plan, who);
        if (mExit >= 0)
            return;
        mExit = 1;
        if (!BenchFixtures::useAsHome(mHome, who))
            return;
        mApp = std::make_unique<App>(argc, argv);
        av_log_set_level(AV_LOG_ERROR);
        mWriteSeconds = BenchFixtures::writeInChild(mHome.path(), who);
        if (mWriteSeconds < 0)
            return;
        mFolder = BenchFixtures::dayFolder(mHome.path(), plan);
        mExit = -1;
    }

    // The code main returns at once (the writer's, or a failure already said); -1 to go on.
    int exitCode() const { return mExit; }
    QString root() const { return mHome.path(); }
    // The day folder of the recordings.
    QString folder() const { return mFolder; }
    double writeSeconds() const { return mWriteSeconds; }

private:
    QTemporaryDir mHome;
    std::unique_ptr<App> mApp;
    QString mFolder;
    double mWriteSeconds = -1;
    int mExit = 1;
};
