// Exports through the file site: each channel's export fails or goes on by itself, and why one
// failed is there to ask for, until that channel's next export starts.
#include "SiteFixtures.h"

#include <QFileInfo>

using namespace SiteFixtures;

namespace {

class FileSiteExport : public ::testing::Test
{
protected:
    OPENSITEPARAM param() { return m_probe.folderParam(standardFolder(), kChannels, kDate, kStart); }

    SiteProbe m_probe;
};

bool ended(ISite* site, int channel)
{
    return waitFor([&] { return !site->isStartExport(channel); }, kPatienceMs);
}

} // namespace

TEST_F(FileSiteExport, AChannelsFailureIsItsOwnAndKeptUntilItsNextExport)
{
    SiteSession s(param());
    ASSERT_TRUE(m_probe.waitForPictures({0, 1}, 1));
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("site-export"));
    const QString missing = dir + "/missing/ch01.mp4";
    const QString good = dir + "/ch02.avi";

    s->startExport(missing.toStdWString(), 0, 0, false);
    s->startExport(good.toStdWString(), 1, 1, false);
    EXPECT_TRUE(s->isStartExport(1));
    ASSERT_TRUE(ended(s.get(), 0)) << "the file of channel 0 cannot be made";
    const QString reason = QString::fromStdWString(s->exportErrorText(0));
    EXPECT_TRUE(reason.startsWith("Cannot create the export file: ")) << reason.toStdString();
    EXPECT_TRUE(s->exportErrorText(1).empty());
    EXPECT_TRUE(s->isStartExport(1)) << "the other channel goes on";

    // Stopped channels keep the reason; the next export of the channel clears it.
    ASSERT_TRUE(m_probe.waitFor([&] { return QFileInfo(good).size() > 0; }));
    s->stopExport(1);
    EXPECT_TRUE(s->exportErrorText(1).empty());
    EXPECT_FALSE(s->exportErrorText(0).empty());
    s->startExport((dir + "/ch01.avi").toStdWString(), 0, 1, false);
    EXPECT_TRUE(s->exportErrorText(0).empty());
    EXPECT_TRUE(s->isStartExport(0));
    s->stopExport(0);

    // Channels the site does not have.
    for (int channel : {-1, kChannels, 64})
        EXPECT_TRUE(s->exportErrorText(channel).empty()) << channel;
}
