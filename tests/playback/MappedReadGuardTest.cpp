// Reads of a mapped file that was cut short after mapping fail cleanly instead of killing the
// process, as many times as they happen.
#include "MappedReadGuard.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

struct Read {
    const uchar* at;
    int value = -1;
};

void readByte(void* context)
{
    auto* r = static_cast<Read*>(context);
    r->value = *reinterpret_cast<const volatile uchar*>(r->at);
}

} // namespace

TEST(MappedReadGuard, PagesCutOffAfterMappingFailTheRead)
{
    const QString path = TestEnvironment::makeTempDir() + "/cut.ssf";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(QByteArray(256 * 1024, 'r'));
    file.flush();
    uchar* map = file.map(0, file.size());
    ASSERT_NE(map, nullptr);

    Read inside{map + 1000};
    EXPECT_TRUE(MappedReadGuard::run(readByte, &inside));
    EXPECT_EQ(inside.value, 'r');

    // Another program cuts the file short: the pages past its new end are gone.
    ASSERT_TRUE(file.resize(4096));
    for (int round = 0; round < 3; ++round) {
        Read beyond{map + 128 * 1024 + round * 4096};
        EXPECT_FALSE(MappedReadGuard::run(readByte, &beyond)) << "round " << round;
        EXPECT_EQ(beyond.value, -1);
    }
    Read stillThere{map + 10};
    EXPECT_TRUE(MappedReadGuard::run(readByte, &stillThere));
    EXPECT_EQ(stillThere.value, 'r');
    file.unmap(map);
}
