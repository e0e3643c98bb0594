// Panorama views of the display tab: grouping the selected views and its refusals, placing a
// panorama view, and binding a site channel to one of its pictures.
#include "RecorderTabFixture.h"

#include "DBItems.h"
#include "UCCell.h"

using namespace DisplayFrameFixtures;

// Views are opened on a tab and selected, and then setPanoramaGroup joins the selection, or
// openPanoramaItem places a panorama directly. Results are read back from the tab's widget list,
// from the layout's cells and from the recorded dialogs. Selection adds up from call to call and
// its order decides which channel lands in which picture, so a test that wants another order
// clears the selection first. Grouping leaves the source views open, so the tab grows by exactly
// one widget when it succeeds and by none when it is refused.
class PanoramaTest : public RecorderTabTest
{
protected:
    // n live views of site 7, channels 0 .. n-1, all selected in order.
    QList<IDPWidget*> selectViews(int n, ISite* site)
    {
        QList<IDPWidget*> views;
        for (int i = 0; i < n; ++i) {
            IDPWidget* view = addView(site, i);
            view->setPlaybackMode(false);
            tab->setWidgetSelected(view);
            views << view;
        }
        return views;
    }
    QList<IDPWidget*> panoramas() const
    {
        QList<IDPWidget*> out;
        for (IDPWidget* view : tab->mWidgetList)
            if (view->getWidgetType() == IDPWidget::WIDGET_PANORAMA)
                out << view;
        return out;
    }
};

TEST_F(PanoramaTest, FourSelectedViewsBecomeOneQuadPanoramaInSelectionOrder)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 4);
    auto* site = new ShownSite(7, OPENSITEPARAM::OPEN_LIVE);
    site->param.siteName = "Roof";
    QList<IDPWidget*> views = selectViews(4, site);
    // Selection order, not creation order.
    tab->clearSelectedWidgets();
    // View i shows channel i, so the order of selection can be read from the channels: views[2] is
    // picked first and picture 0 must show channel 2.
    for (int i : {2, 0, 3, 1})
        tab->setWidgetSelected(views[i]);
    // The spy is attached after the views are open and selected, so the single signal counted
    // below can only come from the grouping.
    QSignalSpy toMain(tab.get(), &UCDisplayFrame::signalDisplayFrameToMain);

    tab->setPanoramaGroup(IDPWidget::PANORAMA_QUAD);

    // An assertion that stops the test, because first() on an empty list is undefined.
    ASSERT_EQ(panoramas().size(), 1);
    IDPWidget* pano = panoramas().first();
    EXPECT_EQ(pano->getPanoramaType(), IDPWidget::PANORAMA_QUAD);
    ASSERT_EQ(pano->getTextureItemNum(), 4);
    const int order[] = {2, 0, 3, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pano->getISitePtr(i), site);
        EXPECT_EQ(pano->getChannel(i), order[i]);
        // The channel item kept with each picture has to follow the same order as the channel
        // number, or a picture would carry the data of another channel.
        CHANNEL_DB_ITEM stored;
        ASSERT_TRUE(pano->getChannelDbItem(&stored, i)) << i;
        EXPECT_EQ(stored.seq, order[i]);
    }
    EXPECT_EQ(pano->getTopText(UCScreenMenu::SITE_NAME), QStringLiteral("Roof"));
    EXPECT_EQ(tab->mWidgetList.size(), 5) << "the grouped views stay open";
    ASSERT_EQ(toMain.size(), 1);
    EXPECT_EQ(toMain[0][1].toInt(), 2);
    EXPECT_EQ(toMain[0][2].toULongLong(), 0u);
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(PanoramaTest, GroupingsThatCannotBeMadeAreRefusedWithADialog)
{
    auto* site = new ShownSite(7, OPENSITEPARAM::OPEN_LIVE);
    const struct {
        const char* name;
        int views;
        IDPWidget::PANORAMA_TYPE type;
        bool withPanorama;
        const char* dialog;
    } cases[] = {
        {"three in a quad", 3, IDPWidget::PANORAMA_QUAD, false, "Panorama Channel: Only four channels."},
        {"five side by side", 5, IDPWidget::PANORAMA_HORIZONTAL, false,
         "Panorama Channel: Four channels can not exceed."},
        {"five in a quad", 5, IDPWidget::PANORAMA_QUAD, false, "Panorama Channel: Four channels can not exceed."},
        {"with a panorama", 1, IDPWidget::PANORAMA_VERTICAL, true,
         "Panorama Channel: Existing panoramas can not be combined."},
        {"one view", 1, IDPWidget::PANORAMA_HORIZONTAL, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Views of earlier cases stay open; only the selection and the dialogs start afresh. That
        // is why the widget count is compared with one taken in the same case.
        tab->clearSelectedWidgets();
        dialogs.clear();
        selectViews(c.views, site);
        if (c.withPanorama) {
            // With this panorama two widgets are selected, so the case does not fall under the
            // single view refusal. It is opened before the count is taken and so belongs to the
            // baseline.
            IDPWidget* existing = tab->openPanoramaItem(IDPWidget::PANORAMA_HORIZONTAL, 2, -1, -1, -1, -1, false);
            tab->setWidgetSelected(existing);
        }
        const int before = tab->mWidgetList.size();
        tab->setPanoramaGroup(c.type);
        EXPECT_EQ(tab->mWidgetList.size(), before);
        // A null dialog marks a silent refusal: a single selected view opens neither a panorama
        // nor a message.
        if (c.dialog)
            EXPECT_EQ(dialogs, QStringList{QString::fromUtf8(c.dialog)});
        else
            EXPECT_TRUE(dialogs.isEmpty());
    }
}

TEST_F(PanoramaTest, ASelectedViewWithoutASiteIsSkippedAndTheNextTakesItsPicture)
{
    auto* site = new ShownSite(7, OPENSITEPARAM::OPEN_LIVE);
    IDPWidget* a = addView(site, 0);
    IDPWidget* empty = addView(nullptr, 0);
    IDPWidget* b = addView(site, 1);
    for (IDPWidget* v : {a, empty, b})
        tab->setWidgetSelected(v);

    tab->setPanoramaGroup(IDPWidget::PANORAMA_HORIZONTAL);

    ASSERT_EQ(panoramas().size(), 1);
    IDPWidget* pano = panoramas().first();
    // The number of pictures follows the three selected views, not the two that have a site.
    // Channels 0 and 1 close up into pictures 0 and 1, and picture 2 is left without a site.
    ASSERT_EQ(pano->getTextureItemNum(), 3);
    EXPECT_EQ(pano->getChannel(0), 0);
    EXPECT_EQ(pano->getChannel(1), 1);
    EXPECT_EQ(pano->getISitePtr(2), nullptr);
}

TEST_F(PanoramaTest, APanoramaGoesToTheFirstFreeCellOrToItsOwnCellAndSpans)
{
    tab->openPanoramaItem(IDPWidget::PANORAMA_HORIZONTAL, 2, -1, -1, -1, -1, true);
    ASSERT_EQ(tab->mWidgetList.size(), 1);
    IDPWidget* first = tab->mWidgetList[0];
    EXPECT_EQ(tab->layout()->getWidget(0, 0), static_cast<IGridView*>(first));
    EXPECT_EQ(first->getBottomText(UCScreenBottomMenu::MODE), QStringLiteral("No Channel"));

    // The grid must reach row 2 and column 2 first, because a span of 2 x 2 from cell (1, 1)
    // covers the cells up to (2, 2).
    tab->layout()->addRow(2);
    tab->layout()->addColumn(3);
    IDPWidget* spanning = tab->openPanoramaItem(IDPWidget::PANORAMA_VERTICAL, 2, 1, 1, 2, 2, false);
    ASSERT_NE(spanning, nullptr);
    UCCell* cell = tab->layout()->getCell(1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->mView, static_cast<IGridView*>(spanning));
    EXPECT_EQ(cell->mRowSpan, 2);
    EXPECT_EQ(cell->mColSpan, 2);
    // Only the cell at the span's top left holds the view in mView; a covered cell names it in
    // mTakenBy instead.
    EXPECT_EQ(tab->layout()->getCell(2, 2)->mTakenBy, static_cast<IGridView*>(spanning));
}
