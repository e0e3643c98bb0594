// The player's start-up between the application object and the event loop: the branding file,
// the settings with their first-run defaults, the font, the translation and the style sheet, then
// the splash and the main window shown with its rectangle stored. Every file is looked up in the
// folder given at construction (the executable's folder in the program).
#pragma once

#include <QFont>
#include <QString>

#include <functional>

class CConfiguration;
class QTranslator;
class QWidget;

class CPlayerStartUp
{
public:
    // The three moments the settings file is written, in this order.
    enum class SavePoint {
        FirstRunDefaults,
        StyleSheet,
        WindowRect,
    };

    static constexpr const char* kMessagePattern = "%{file}::%{function}(%{line}): %{message}";

    explicit CPlayerStartUp(const QString& appDir);

    // Heaps of the C library the whole process shares; a fixed few instead of eight per core.
    static constexpr int kMallocArenas = 2;

    // What must happen before the application object exists (and before any thread starts): the
    // heaps, the log pattern and shared OpenGL contexts for the OpenGL tiles.
    static void beforeApplication();

    // From the branding file to the style sheet. False when the branding file stops the start:
    // its message was shown and the settings file was neither read nor written.
    bool prepare();
    // Gives the window the font and the first section of the style sheet, runs the splash, shows
    // the window and stores its rectangle.
    void showWindow(QWidget& window);

    // The steps of prepare, in its order.
    bool readBranding();
    void loadSettings();
    void installTranslation();
    void loadStyleSheet();

    static void applyFirstRunDefaults(CConfiguration& settings);
    static QFont applicationFont();
    // "vantor_len_ko" for language 1, "vantor_len_en" for any other.
    static QString translationName(int language);
    // appDir + "/../res/lang" when it holds name + ".qm", else appDir + "/res/lang".
    static QString translationFolder(const QString& appDir, const QString& name);
    // The branding profile's sheet, relative to appDir: "/../css/style[_x].css".
    static QString brandingSheet(const QString& profile);
    // The sheet to read for a profile and skin (0 the branding sheet, 1 light, 2 gray).
    static QString styleSheetPath(const QString& appDir, const QString& profile, int skin);
    // The text before the first "/***Resolution***/", or the whole text without one.
    static QString firstSection(const QString& sheet);
    // A whole file as UTF-8 text up to its first NUL byte; false when it does not open.
    static bool readText(const QString& path, QString* text);

    QTranslator* translator() const { return m_translator; }
    QString translationFile() const { return m_translationFile; }
    QString styleSheetFile() const { return m_styleSheetFile; }

    // For tests: the splash time, and an observer of every settings save.
    void setSplashMs(int ms) { m_splashMs = ms; }
    void setSaveObserver(std::function<void(SavePoint)> observer) { m_onSave = std::move(observer); }

private:
    void save(SavePoint point);

    QString m_appDir;
    int m_splashMs;
    QTranslator* m_translator = nullptr;
    QString m_translationFile;
    QString m_styleSheetFile;
    std::function<void(SavePoint)> m_onSave;
};
