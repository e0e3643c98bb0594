// Every picture the programs name under ":/OSTREL/images/" (and the two other prefixes the code
// uses) is in the resources and loads, at the size its name or its place gives; and every picture
// in the resources is drawn, not empty.
#include "VantorResources.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace {

const QString kImages = QStringLiteral(":/OSTREL/images/");

// The folders of looks after "images/": the branding profile first (solvane, lumis), then the skin.
const QStringList kLooks = {QString(), "solvane/", "lumis/", "light/", "gray/"};
// The folders of brandings with pictures of their own.
const QStringList kBrands = {"tarnow/", "vorn/", "lumis/", "solvane/", "ferrox/"};

QStringList expand(const QStringList& folders, const QStringList& names)
{
    QStringList out;
    for (const QString& f : folders)
        for (const QString& n : names)
            out << kImages + f + n;
    return out;
}

// Whole names written in the code, its forms and the style sheets.
QSet<QString> namesInSources()
{
    static const QRegularExpression name(
        QStringLiteral(":/(?:OSTREL|BRELLIN)/images/[A-Za-z0-9_/.\\-]+\\.(?:png|ico)|:/ostrel_icon\\.ico"));
    QSet<QString> names;
    const QString root = QStringLiteral(VANTOR_SOURCE_DIR);
    for (const char* folder : {"common", "playback", "tiles", "grid", "timetable", "player", "backup", "resources"}) {
        QDirIterator it(root + "/" + folder, {"*.cpp", "*.h", "*.ui", "*.css", "*.css.in"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = name.globalMatch(text); m.hasNext();)
                names.insert(m.next().captured());
        }
    }
    QDirIterator sheets(QStringLiteral(VANTOR_SHEET_DIR), {"*.css"}, QDir::Files);
    while (sheets.hasNext()) {
        QFile file(sheets.next());
        if (file.open(QIODevice::ReadOnly))
            for (auto m = name.globalMatch(QString::fromUtf8(file.readAll())); m.hasNext();)
                names.insert(m.next().captured());
    }
    return names;
}

// Names the code builds from parts at run time.
QStringList builtNames()
{
    QStringList out;
    // Time table indicators, by look (UCTimeTableWidget::skinImagePath).
    out << expand(kLooks, {"time_line.png", "time_line_1.png", "time_live_line.png"});
    // PTZ panel directions and zooms, by look, plain, hover and held (UCPTZPanel).
    QStringList ptz;
    for (const char* n : {"up", "down", "left", "right", "left_up", "left_down", "right_up", "right_down",
                          "zoom_in", "zoom_out"})
        for (const char* s : {"", "_p", "_press"})
            ptz << QStringLiteral("ptz/ptz_%1%2.png").arg(QLatin1String(n), QLatin1String(s));
    out << expand(kLooks, ptz);
    // Tile panels (TileImages::path falls back to the default look, which must exist).
    out << expand({QString()}, {"top_close_nor_24.png", "screenmenu/bt_vod_close_p_16.png",
                                "btn_play/bt_play_p_32.png", "btn_check_p.png"});
    // Tile top bar: menu entries and buttons (UCScreenMenu).
    out << expand({"screenmenu/"}, {"bt_vod_ptz_nor_16.png", "bt_vod_zoom_nor_16.png", "bt_vod_capt_nor_16.png",
                                    "bt_vod_print_nor_16.png", "bt_info_nor_16.png", "bt_analysis_nor_16.png"});
    out << expand({QString()}, {"bt_vod_ptz_nor_16.png", "bt_vod_zoom_nor_16.png", "bt_vod_print_nor_16.png",
                                "bt_vod_capt_nor_16.png", "arrow_down.png", "bt_vod_close_nor_16.png"});
    // Tile playback bar (UCScreenMenuSub).
    out << expand({"vorn/btn_play/"}, {"bt_play_nor_128.png", "bt_pause_nor_128.png"});
    out << expand(kLooks, {"bt_hover_100_50.png", "bt_press_100_50.png"});
    // Backup tool's maximize button (Brellin::setMaximizeLook).
    out << expand({QString(), "vorn/"}, {"top_expend_nor_24.png", "top_shorten_nor_24.png"});
    out << expand({QString(), "vorn/", "lumis/"}, {"top_expend_p_24.png", "top_shorten_p_24.png"});
    // Splash and login by branding (UCDlgLogin), masking background (UCDlgCaptureMasking).
    out << expand(kBrands, {"logo_text.png", "splash.png"});
    out << expand({QString(), "tarnow/", "vorn/", "solvane/", "zelt/", "ferrox/"}, {"blank_720.png"});
    return out;
}

// What the player's main window loads (its form, play controls, bars and layout).
QStringList mainWindowNames()
{
    QStringList out;
    out << expand({QString()},
                  {"ic_top_plus_nor_24.png", "ic_top_plus_p_24.png", "volume16.png", "volume_mute16.png",
                   "ic_set01_nor_24.png", "ic_set01_p_24.png", "top_help_nor_24.png", "top_help_p_24.png",
                   "top_hide_nor_24.png", "top_hide_p_24.png", "top_expend_nor_24.png", "top_expend_p_24.png",
                   "top_close_nor_24.png", "top_close_p_24.png", "bt_create_ttx.png", "file_password.png",
                   "file_one_ch.png", "file_multi_ch.png", "hidden_bt_left_nor.png", "rignt_menu.png",
                   "hidden_bt_bottom_nor.png", "bt_search_24.png", "bt_goto_32.png", "ic_handler_dis_36.png",
                   "ic_pb_lock_16.png", "ic_pb_nor_24.png", "logo.png"});
    out << expand({"right_tab/"},
                  {"right_menu_02_lay1_nor.png", "right_menu_02_lay4_nor.png", "right_menu_02_lay9_nor.png",
                   "right_menu_02_lay16_nor.png", "right_menu_02_all_nor.png", "right_menu_02_prev_nor.png",
                   "right_menu_02_next_nor.png", "right_menu_full_nor.png", "right_menu_sequence_nor.png",
                   "right_menu_rollback_nor.png"});
    const QStringList sets = {"bt_backplay", "bt_nextplay", "bt_rewind", "bt_backframe",
                              "bt_forwordframe", "bt_fast", "bt_play", "bt_pause"};
    QStringList controls, hovers, disabled;
    for (const QString& s : sets) {
        for (const char* state : {"nor", "p", "press", "dis"})
            controls << QStringLiteral("btn_play/%1_%2_32.png").arg(s, QLatin1String(state));
        hovers << QStringLiteral("btn_play/%1_p_32.png").arg(s);
        disabled << QStringLiteral("btn_play/%1_dis_32.png").arg(s);
    }
    out << expand({QString()}, controls) << expand(kLooks, hovers) << expand({"light/"}, disabled);
    out << expand(kLooks, {"ic_handler_p_36.png", "ic_top_end_nor_24.png", "tab_left_scroll_btn.png",
                           "tab_right_scroll_btn.png", "hidden_bt_left_p.png", "rignt_menu_hid.png",
                           "hidden_bt_bottom_p.png"});
    out << expand({"vorn/"}, {"volume16.png", "volume_mute16.png", "top_expend_nor_24.png",
                              "top_expend_p_24.png", "top_shorten_nor_24.png", "top_shorten_p_24.png"});
    out << expand({"lumis/"}, {"top_expend_p_24.png", "top_shorten_p_24.png"});
    out << expand(kBrands, {"logo.png"});
    return out;
}

class Pictures : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VantorResources::init(); }
};

TEST_F(Pictures, TheSourcesNameManyAndEachLoads)
{
    const QSet<QString> inSources = namesInSources();
    // A scan that finds little has lost its folders, not gained a clean tree.
    ASSERT_GT(inSources.size(), 60);
    QStringList all = inSources.values();
    all << builtNames() << mainWindowNames();
    all.removeDuplicates();
    all.sort();
    QStringList missing;
    for (const QString& name : all)
        if (!QFile::exists(name) || QImage(name).isNull())
            missing << name;
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " of " << all.size() << " missing or unreadable:\n"
                                   << missing.join('\n').toStdString();
}

// The size a name carries, or its place gives; an invalid size where neither says.
QSize expectedSize(const QString& name)
{
    static const QList<QPair<QRegularExpression, QSize>> rules = {
        {QRegularExpression("ic_login_24\\.png$"), QSize(48, 48)}, // shown at 48 x 48 on the login button
        {QRegularExpression("_100_50\\.png$"), QSize(100, 50)},
        {QRegularExpression("blank_720\\.png$"), QSize(720, 480)},
        {QRegularExpression("splash(_nologo)?\\.png$"), QSize(640, 400)},
        {QRegularExpression("logo_text\\.png$"), QSize(161, 172)},
        {QRegularExpression("img_loading\\.png$"), QSize(410, 130)},
        {QRegularExpression("hidden_bt_left_(nor|p)\\.png$"), QSize(13, 53)},
        {QRegularExpression("hidden_bt_bottom_(nor|p)\\.png$"), QSize(53, 13)},
        {QRegularExpression("rignt_menu(_hid)?\\.png$"), QSize(13, 35)},
        {QRegularExpression("right_menu_02_(prev|next)_nor\\.png$"), QSize(17, 35)},
        {QRegularExpression("right_menu_rollback_nor\\.png$"), QSize(20, 20)},
        {QRegularExpression("right_tab/.*\\.png$"), QSize(35, 35)},
        {QRegularExpression("_(16|24|32|36|64|128)\\.png$"), QSize()}, // square, by the number
        {QRegularExpression("(volume|volume_mute)16\\.png$"), QSize(16, 16)},
    };
    for (const auto& rule : rules) {
        const QRegularExpressionMatch m = rule.first.match(name);
        if (!m.hasMatch())
            continue;
        if (rule.second.isValid())
            return rule.second;
        const int side = m.captured(1).toInt();
        return QSize(side, side);
    }
    return QSize();
}

TEST_F(Pictures, EveryPictureIsDrawnAtItsSize)
{
    int count = 0;
    QStringList faults;
    QStringList names = {QStringLiteral(":/ostrel_icon.ico")};
    for (const char* prefix : {":/OSTREL", ":/BRELLIN"})
        for (QDirIterator it(QLatin1String(prefix), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            names << it.next();
    for (const QString& name : names) {
        if (!name.endsWith(".png") && !name.endsWith(".ico"))
            continue;
        ++count;
        const QImage image = QImage(name).convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            faults << name + ": does not load";
            continue;
        }
        const QSize want = expectedSize(name);
        if (want.isValid() && image.size() != want)
            faults << QStringLiteral("%1: %2x%3, not %4x%5").arg(name).arg(image.width()).arg(image.height())
                          .arg(want.width()).arg(want.height());
        // A drawing whose colours went missing renders transparent (hover backdrops are faint on purpose).
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 40;
        if (opaque < image.width() * image.height() / 50)
            faults << name + ": nothing drawn";
    }
    EXPECT_GT(count, 300);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(Pictures, LooksDifferInTheirHoverColour)
{
    // A look folder that only copies the default would leave its skin without its accent.
    const QImage plain(kImages + "btn_play/bt_play_p_32.png");
    for (const char* look : {"solvane/", "lumis/", "light/", "gray/"}) {
        const QImage other(kImages + QLatin1String(look) + "btn_play/bt_play_p_32.png");
        ASSERT_FALSE(other.isNull()) << look;
        EXPECT_NE(plain, other) << look;
    }
}

} // namespace
