// The site tree of the backup pages: what the readers load (order, channels, automatically
// registered sites) and the shape of the tree built from it, including broken group rows.
#include "HomeSiteDB.h"
#include "UFastBackup.h"
#include "UScheduleBackup.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

class SiteTree : public ::testing::Test
{
protected:
    void TearDown() override
    {
        tree.reset(); // items first: they point into the records
        CSiteTree::clearGroupItemList(&groups);
    }

    void load()
    {
        tree = std::make_unique<QTreeWidget>();
        CSiteTree::loadSiteTree(home.db, tree.get(), &groups);
    }

    // Texts of an item's children.
    static QStringList children(const QTreeWidgetItem* item)
    {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i)
            out << item->child(i)->text(0);
        return out;
    }

    QStringList topLevel() const
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(0);
        return out;
    }

    HomeSiteDB home;
    QVector<GROUP_DB_ITEM*> groups;
    std::unique_ptr<QTreeWidget> tree;
};

} // namespace

TEST_F(SiteTree, GroupsAndSitesInOrderWithInformationItems)
{
    const long long second = home.addGroup("Second", 0, 2);
    const long long first = home.addGroup("First", 0, 1);
    const long long sub = home.addGroup("Sub", first, 0);
    HomeSiteDB::Site lobby;
    lobby.name = "Lobby";
    lobby.ip = "10.0.0.7";
    lobby.mac = "AA:BB";
    lobby.version = "2.0";
    lobby.seq = 2;
    home.addSite(first, lobby);
    home.addSite(first, "Gate");
    home.addSite(sub, "Deep");
    home.addSite(second, "Yard");
    load();

    EXPECT_EQ(topLevel(), QStringList({"First", "Second"}));
    QTreeWidgetItem* firstItem = tree->topLevelItem(0);
    // The sub-group before the group's own sites, the sites in ascending seq.
    EXPECT_EQ(children(firstItem), QStringList({"Sub", "Gate", "Lobby"}));
    QTreeWidgetItem* lobbyItem = firstItem->child(2);
    EXPECT_EQ(children(lobbyItem), QStringList({"IP:10.0.0.7", "MAC:AA:BB", "Ver.:2.0"}));
    for (int i = 0; i < lobbyItem->childCount(); ++i) {
        EXPECT_FALSE(lobbyItem->child(i)->flags() & Qt::ItemIsEnabled);
        EXPECT_EQ(lobbyItem->child(i)->data(0, Qt::UserRole), QVariant());
    }
    SITE_DB_ITEM* site = CSiteTree::siteOf(lobbyItem);
    ASSERT_NE(site, nullptr);
    EXPECT_STREQ(site->name, "Lobby");
    EXPECT_STREQ(site->password, "pw"); // deciphered
    EXPECT_EQ(CSiteTree::groupOf(lobbyItem), nullptr);
    GROUP_DB_ITEM* group = CSiteTree::groupOf(firstItem);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->id, first);
    EXPECT_EQ(group->kind, DB_ITEM_GROUP);

    // The first group is current; the top level is open, deeper levels are not.
    EXPECT_EQ(tree->currentItem(), firstItem);
    EXPECT_TRUE(firstItem->isExpanded());
    EXPECT_FALSE(firstItem->child(0)->isExpanded());
    EXPECT_FALSE(lobbyItem->isExpanded());
}

TEST_F(SiteTree, EmptyDatabaseGivesEmptyTreeWithoutCurrentItem)
{
    tree = std::make_unique<QTreeWidget>();
    int changes = 0;
    QObject::connect(tree.get(), &QTreeWidget::currentItemChanged, [&] { ++changes; });
    CSiteTree::loadSiteTree(home.db, tree.get(), &groups);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(tree->currentItem(), nullptr);
    EXPECT_EQ(changes, 0);
}

TEST_F(SiteTree, ChannelsOfASite)
{
    const long long g = home.addGroup("G");
    // Rows of its own, all loaded when nothing is selected.
    const long long own = home.addSite(g, "Own", 4);
    for (int i = 0; i < 3; ++i)
        home.db->execDML(QString("insert into channels(siteid, name, seq) values(%1, 'Cam%2', %3);")
                             .arg(own).arg(i).arg(2 - i).toUtf8().constData());
    // Only the selected channels (numbered from 1) of its rows.
    HomeSiteDB::Site picked;
    picked.name = "Picked";
    picked.cameras = 4;
    picked.selected = "1,3-4";
    picked.seq = 1;
    const long long pickedId = home.addSite(g, picked);
    for (int i = 0; i < 4; ++i)
        home.db->execDML(QString("insert into channels(siteid, name, seq) values(%1, 'P%2', %2);")
                             .arg(pickedId).arg(i).toUtf8().constData());
    // No rows at all: one stored row per camera.
    HomeSiteDB::Site bare;
    bare.name = "Bare";
    bare.cameras = 3;
    bare.seq = 2;
    const long long bareId = home.addSite(g, bare);

    CSiteTree::getGroupItemList(home.db, &groups, false);
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(groups[0]->sites.size(), 3);
    auto names = [](const SITE_DB_ITEM* s) {
        QStringList out;
        for (const CHANNEL_DB_ITEM* c : s->channelList)
            out << QString::fromUtf8(c->name);
        return out;
    };
    EXPECT_EQ(names(groups[0]->sites[0]), QStringList({"Cam2", "Cam1", "Cam0"}));
    EXPECT_EQ(names(groups[0]->sites[1]), QStringList({"P0", "P2", "P3"}));
    EXPECT_EQ(names(groups[0]->sites[2]), QStringList({"CH 01", "CH 02", "CH 03"}));
    for (const CHANNEL_DB_ITEM* c : groups[0]->sites[2]->channelList) {
        EXPECT_GT(c->id, 0);
        EXPECT_EQ(c->brightness, 50);
        EXPECT_EQ(c->siteid, bareId);
    }
    CppSQLite3Query q = home.db->execQuery(
        QString("select count(*) as n from channels where siteid=%1;").arg(bareId).toUtf8().constData());
    EXPECT_EQ(q.getIntField("n", 0), 3);
    q.finalize();

    // Reading again adds no further rows.
    CSiteTree::clearGroupItemList(&groups);
    CSiteTree::getGroupItemList(home.db, &groups, false);
    EXPECT_EQ(groups[0]->sites[2]->channelList.size(), 3);
}

TEST_F(SiteTree, AutomaticallyRegisteredSitesOnlyWhenAskedFor)
{
    const long long g = home.addGroup("G");
    home.addSite(g, "Manual");
    HomeSiteDB::Site automatic;
    automatic.name = "Auto";
    automatic.autoReg = 1;
    automatic.seq = 1;
    home.addSite(g, automatic);

    CSiteTree::getGroupItemList(home.db, &groups, true);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0]->sites.size(), 2);
    CSiteTree::clearGroupItemList(&groups);
    EXPECT_TRUE(groups.isEmpty());

    load();
    EXPECT_EQ(children(tree->topLevelItem(0)), QStringList({"Manual"}));
}

TEST_F(SiteTree, BrokenGroupRowsNeitherHideOthersNorLoopForever)
{
    home.addGroup("Top", 0, 0, 5);
    // Its parent does not exist: neither it nor its site is shown.
    const long long orphan = home.addGroup("Orphan", 999, 0);
    home.addSite(orphan, "Lost");
    // A site whose group does not exist is never read (another program wrote it without the
    // foreign key check).
    home.db->execDML("pragma foreign_keys=off;");
    home.addSite(4242, "Nowhere");
    home.db->execDML("pragma foreign_keys=on;");
    // A group row whose id and parent are both 0 would hold the top level below itself.
    home.addGroup("Zero", 0, 1, 0);
    home.addSite(0, "ZeroSite");
    // 128 bytes and more of name: cut to 127 bytes on a character boundary.
    const QString longName = QString(63, QChar(0x00E9)) + "xyz"; // 126 + 3 bytes
    home.addGroup(longName, 0, 2);
    load();

    EXPECT_EQ(topLevel(), QStringList({"Top", "Zero", QString(63, QChar(0x00E9)) + "x"}));
    QTreeWidgetItem* zero = tree->topLevelItem(1);
    EXPECT_EQ(children(zero), QStringList({"ZeroSite"}));
    int sites = 0;
    for (const GROUP_DB_ITEM* g : groups)
        sites += g->sites.size();
    EXPECT_EQ(sites, 2); // Lost and ZeroSite were read, Nowhere was not
}

TEST_F(SiteTree, CheckableAndChannelOptions)
{
    const long long top = home.addGroup("Top");
    home.addGroup("Sub", top);
    const long long site = home.addSite(top, "S", 2);
    Q_UNUSED(site);
    CSiteTree::getGroupItemList(home.db, &groups, false);

    struct Case
    {
        bool withChannels;
        bool checkable;
        QStringList siteChildren;
        bool siteCheckable;
    };
    const Case cases[] = {
        {false, false, {"IP:127.0.0.1", "MAC:00:11:22:33:44:55", "Ver.:3.1.4"}, false},
        {true, false, {"[01] CH 01", "[02] CH 02"}, false},
        {false, true, {}, true},
        {true, true, {"[01] CH 01", "[02] CH 02"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channels " << c.withChannels << " checkable " << c.checkable);
        QTreeWidget t;
        CSiteTree::addGroupTreeItems(&t, 0, nullptr, groups, c.withChannels, c.checkable);
        ASSERT_EQ(t.topLevelItemCount(), 1);
        QTreeWidgetItem* group = t.topLevelItem(0);
        EXPECT_EQ(children(group), QStringList({"Sub", "S"}));
        // Sub-groups are built without the options.
        EXPECT_EQ(group->child(0)->data(0, Qt::CheckStateRole).isValid(), false);
        EXPECT_EQ(group->data(0, Qt::CheckStateRole).isValid(), c.checkable);
        QTreeWidgetItem* siteItem = group->child(1);
        EXPECT_EQ(children(siteItem), c.siteChildren);
        EXPECT_EQ(siteItem->data(0, Qt::CheckStateRole).isValid(), c.siteCheckable);
        if (c.withChannels) {
            EXPECT_TRUE(siteItem->flags() & Qt::ItemIsUserCheckable);
            EXPECT_NE(CSiteTree::channelOf(siteItem->child(0)), nullptr);
        }
    }
}

// A site name longer than the tree and the name field: the tree gives it whole as a tool tip,
// and the field of either page, picked by a click in its tree, shows its beginning.
TEST_F(SiteTree, LongNamesAreWholeInTheTipAndStartInTheField)
{
    const QString name = QStringLiteral("Head office, loading bay north, second floor, recorder number 12");
    home.addSite(home.addGroup("Warehouses and loading bays of the northern district"), name, 8);
    auto check = [&](QWidget* page, QTreeWidget* pageTree, QLineEdit* field) {
        page->resize(900, 600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
        QTreeWidgetItem* site = nullptr;
        pageTree->expandAll();
        for (QTreeWidgetItemIterator it(pageTree); *it; ++it)
            if (CSiteTree::siteOf(*it))
                site = *it;
        ASSERT_NE(site, nullptr);
        EXPECT_EQ(site->toolTip(0), name);
        EXPECT_EQ(site->parent()->toolTip(0), site->parent()->text(0));
        pageTree->scrollToItem(site);
        QTest::mouseClick(pageTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pageTree->visualItemRect(site).center());
        ASSERT_EQ(field->text(), name);
        EXPECT_LT(field->fontMetrics().horizontalAdvance(name), field->width() * 4) << "a long name";
        EXPECT_GT(field->fontMetrics().horizontalAdvance(name), field->width()) << "the name fits: nothing shown";
        EXPECT_EQ(field->cursorPosition(), 0) << "the field shows the name's end";
        EXPECT_EQ(field->toolTip(), name);
    };
    {
        UScheduleBackup editor;
        check(&editor, editor.form().siteListDB, editor.form().leDeviceName);
    }
    {
        UFastBackup fast;
        check(&fast, fast.form().siteListDB, fast.form().leDeviceName);
    }
}
