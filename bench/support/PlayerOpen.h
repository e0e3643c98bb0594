// The main window of the playing benchmarks and the file browser's road in it: the folder in the
// drive tree, listed, "Multi", and a double click on its first recording.
#pragma once

#include "BenchLoop.h"
#include "CConfiguration.h"
#include "Vantor.h"
#include "ui_Vantor.h"

#include <QFileSystemModel>
#include <QString>
#include <QTreeWidget>

#include <cstdio>

namespace PlayerOpen {

// The settings the playing benchmarks play with, before the window is made: the home's own, with
// the tiles' stream choice fixed.
inline void useBenchSettings()
{
    configuration.loadSettings();
    configuration.SPEC_HIGH = false;
    configuration.STREAM_TYPE = 1;
}

// Shows the window at the top left in width x height and lets it settle.
inline void show(Vantor& window, int width, int height)
{
    window.setGeometry(0, 0, width, height);
    window.show();
    BenchLoop::waitFor([] { return false; }, 0.5);
}

// The folder in the drive tree, listed with at least `channels` recordings, and "Multi"; false
// (said on the error output) when it was not listed.
inline bool listFolder(Vantor& window, const QString& folder, int channels, const char* who)
{
    Ui::Vantor* f = window.form();
    if (!window.showFolder(folder)) {
        std::fprintf(stderr, "%s: the drive tree does not reach %s\n", who, qPrintable(folder));
        return false;
    }
    auto* model = qobject_cast<QFileSystemModel*>(f->trDriveList->model());
    window.slotFolderListClicked(model->index(folder));
    if (!BenchLoop::waitFor([&] { return f->trFileList->topLevelItemCount() >= channels; }, 60)) {
        std::fprintf(stderr, "%s: the folder was not listed\n", who);
        return false;
    }
    f->pbFileMultiChannel->click();
    return true;
}

// The double click on the first recording of the list: the whole folder opens.
inline void openFirst(Vantor& window)
{
    Ui::Vantor* f = window.form();
    f->trFileList->setCurrentItem(f->trFileList->topLevelItem(0));
    emit f->trFileList->doubleClicked(f->trFileList->currentIndex());
}

} // namespace PlayerOpen
