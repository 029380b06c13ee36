#include "ZorvanIcons.h"
#include "ZorvanLicences.h"
#include "ZorvanResources.h"
#include "zv_source_dir.h"

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QMultiMap>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Fontconfig keeps caches for the process's lifetime once application fonts
// are added; they are not leaks of this code.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

struct Picture {
    QString path;
    int width = 0;
    int height = 0;
    QString family;
    QString note;  // the optional fifth field
};

QList<Picture> readManifest()
{
    QList<Picture> list;
    QFile file(QString::fromStdString(zvSourceDir()) + QStringLiteral("/resources/pictures.csv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return list;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList f = line.split(QLatin1Char(','));
        Picture p;
        if (f.size() == 4 || f.size() == 5) {
            p.path = f[0];
            p.width = f[1].toInt();
            p.height = f[2].toInt();
            p.family = f[3];
            p.note = f.value(4);
        }
        list << p;
    }
    return list;
}

class ResourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "ZvResources_tests";
            static char* argv[] = {name, nullptr};
            // Kept for the whole run: Qt must not be torn down by static destructors.
            app_ = new QGuiApplication(argc, argv);
        }
        ASSERT_EQ(ZORVAN::registerResources(), H_OK);
    }
    // The picture tree is process-wide: the suite removes what it registered.
    static void TearDownTestSuite() { ZORVAN::unregisterResources(); }
    static QGuiApplication* app_;
};

QGuiApplication* ResourcesTest::app_ = nullptr;

TEST_F(ResourcesTest, ManifestIsWellFormed)
{
    const QList<Picture> list = readManifest();
    ASSERT_FALSE(list.isEmpty()) << "resources/pictures.csv not found or empty";
    const QSet<QString> families = {QStringLiteral("button"), QStringLiteral("panel"),  QStringLiteral("icon"),
                                    QStringLiteral("chicon"), QStringLiteral("meter"),  QStringLiteral("slider"),
                                    QStringLiteral("knob"),   QStringLiteral("frame"),  QStringLiteral("shade"),
                                    QStringLiteral("title"),  QStringLiteral("chip")};
    QSet<QString> seen;
    for (const Picture& p : list) {
        SCOPED_TRACE(p.path.toStdString());
        EXPECT_TRUE(p.path.startsWith(QLatin1String(":/")));
        EXPECT_GT(p.width, 0);
        EXPECT_GT(p.height, 0);
        EXPECT_TRUE(families.contains(p.family));
        EXPECT_FALSE(seen.contains(p.path)) << "listed twice";
        seen.insert(p.path);
    }
}

// The texts the pictures carry, as the generator drew them: path -> texts.
QMultiMap<QString, QString> readPictureWords()
{
    QMultiMap<QString, QString> words;
    QFile file(QStringLiteral(ZV_PICTURE_WORDS));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return words;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        if (f.size() == 3) {
            words.insert(f[0], f[2]);
        }
    }
    return words;
}

// Every title picture shows what its screen is in words a user reads: the
// words are written out, never a name with its words glued together or cut
// short ("CHVIEW", "BUSSETUP", "KEYBOARD" for storing a scene). A picture
// that is only a ground for a title the screen draws itself carries none.
TEST_F(ResourcesTest, TitlePicturesReadAsWords)
{
    const QList<Picture> list = readManifest();
    ASSERT_FALSE(list.isEmpty());
    const QMultiMap<QString, QString> words = readPictureWords();
    ASSERT_FALSE(words.isEmpty()) << ZV_PICTURE_WORDS << " not found or empty";
    // The words console screens use in their titles; a number or a range
    // of numbers ("1-8") and a lone letter (a key's badge) are words too.
    const QSet<QString> vocabulary = {
        "A",        "ABOUT",    "ADMINISTRATOR", "ASSIGN",  "AUTOMIXER", "AUX",      "BUS",     "CH",
        "CONSOLE",  "CONTROLS", "CUE",           "CUSTOM",  "DATE",      "DEFINED",  "DELAY",   "DIGITAL",
        "FADE",     "FADER",    "BANK",          "FIRMWARE", "FOOT",     "FROM",     "FX",      "GAIN",
        "GROUP",    "IN",       "INPUT",         "KNOB",    "LIBRARY",   "LOCK",     "LOG",     "LOGIN",
        "MAIN",     "MATRIX",   "MEMBER",        "MIXER",   "MON",       "MONITOR",  "MTRX",    "MUTE",
        "NAME",     "NETWORK",  "OFFSET",        "OMNI",    "OUT",       "OUTPUT",   "PFL",     "RECALL",
        "RTA",      "SAFE",     "SCENE",         "SELECT",  "SEND",      "SETUP",    "ST",      "STORE",
        "SUB",      "SW",       "SWITCH",        "SYNC",    "SYSTEM",    "TIME",     "TO",      "TRIM",
        "TYPE",     "UPDATE",   "USER",          "VIEW",    "WEIGHT",    "DCA",      "/"};
    const QRegularExpression number(QStringLiteral("^\\d+(-\\d+)?$|^[A-F]$"));
    int titles = 0;
    for (const Picture& p : list) {
        const QString name = p.path.section(QLatin1Char('/'), -1).toLower();
        if (p.family != QLatin1String("title") || name.split(QLatin1Char('_')).contains(QStringLiteral("bg")) ||
            name.contains(QLatin1String("base")) || name.contains(QLatin1String("blank"))) {
            continue;
        }
        SCOPED_TRACE(p.path.toStdString());
        ++titles;
        const QStringList texts = words.values(p.path);
        ASSERT_EQ(texts.size(), 1) << "a title shows one line of words";
        for (const QString& word : texts.first().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            EXPECT_TRUE(vocabulary.contains(word) || number.match(word).hasMatch())
                << "\"" << word.toStdString() << "\" in \"" << texts.first().toStdString() << "\"";
        }
    }
    EXPECT_GT(titles, 0);
}

// The connect pop-up's data-sync choice says in words which way the memory
// goes, in both states of each choice: a bare mark does not say it.
TEST_F(ResourcesTest, DataSyncChoicesSayWhichWayTheMemoryGoes)
{
    const QMultiMap<QString, QString> words = readPictureWords();
    ASSERT_FALSE(words.isEmpty()) << ZV_PICTURE_WORDS << " not found or empty";
    const struct {
        const char* side;
        QString said;
    } rows[] = {{"right", QStringLiteral("Console \u2192 PC")}, {"left", QStringLiteral("PC \u2192 Console")}};
    for (const auto& row : rows) {
        for (const char* state : {"on", "off"}) {
            const QString path = QStringLiteral(":/Editor/SelectQZ/selectqz_radio_%1_%2")
                                     .arg(QLatin1String(row.side), QLatin1String(state));
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(words.values(path), QStringList{row.said});
        }
    }
}

// The numbers that screens write onto a panel have their words in the
// panel: the channel view's direct output names the channel and the output
// its two numbers are, the EQ graphs carry their frequency and gain scale,
// and the input-patch signs name the source whose port number they stand
// over.
TEST_F(ResourcesTest, NumbersOnPanelsHaveTheirWords)
{
    const QMultiMap<QString, QString> words = readPictureWords();
    ASSERT_FALSE(words.isEmpty()) << ZV_PICTURE_WORDS << " not found or empty";
    const struct {
        const char* path;
        QStringList said;
    } rows[] = {
        {":/ChView/ChView_DirectOut_bg", {QStringLiteral("DIRECT OUT"), QStringLiteral("CH"), QStringLiteral("\u2192 OUT")}},
        {":/EQ/EQ_bg_graph", {QStringLiteral("20"), QStringLiteral("1k"), QStringLiteral("20k"), QStringLiteral("+10"),
                              QStringLiteral("0")}},
        {":/SelChView/EQ/EQ_bg_graph", {QStringLiteral("100"), QStringLiteral("10k")}},
        // The channel view's input-patch sign stands over the bare number of
        // the port that feeds the channel and names its source.
        {":/ChView/ChView_icon_input", {QStringLiteral("INPUT")}},
        {":/ChView/ChView_icon_slot", {QStringLiteral("SLOT")}},
        {":/ChView/ChView_icon_host", {QStringLiteral("USB")}},
        {":/ChView/ChView_icon_USBiPad", {QStringLiteral("USB")}},
        {":/ChView/ChView_icon_RTA", {QStringLiteral("ST IN")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const QStringList texts = words.values(QLatin1String(row.path));
        for (const QString& word : row.said) {
            EXPECT_TRUE(texts.contains(word)) << word.toStdString();
        }
    }
}

// 60 x 60 is the size a new line of the list starts with; a picture keeps it
// only when its layout really uses it, which the line says in its fifth
// field. A note names the size the line gives.
TEST_F(ResourcesTest, NoPictureKeepsTheStartingSizeUnlessItsLayoutSaysSo)
{
    const QList<Picture> list = readManifest();
    ASSERT_FALSE(list.isEmpty());
    const QRegularExpression note(QStringLiteral("^layout (\\d+)x(\\d+)$"));
    for (const Picture& p : list) {
        SCOPED_TRACE(p.path.toStdString());
        if (!p.note.isEmpty()) {
            const QRegularExpressionMatch m = note.match(p.note);
            ASSERT_TRUE(m.hasMatch()) << "fifth field: " << p.note.toStdString();
            EXPECT_EQ(m.captured(1).toInt(), p.width);
            EXPECT_EQ(m.captured(2).toInt(), p.height);
        }
        if (p.width == 60 && p.height == 60) {
            EXPECT_EQ(p.note, QStringLiteral("layout 60x60")) << "still at the starting size";
        }
    }
}

// The waiting spinner's twelve frames, shown in order, turn its bright mark
// clockwise a twelfth of a turn per frame.
TEST_F(ResourcesTest, SpinnerFramesTurnClockwise)
{
    double previous = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        SCOPED_TRACE(frame);
        const QImage image = QImage(QStringLiteral(":/Common/Confirmation/cfm_progress_circle%1")
                                        .arg(frame, 2, 10, QLatin1Char('0')))
                                 .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        // The centre of the lit (amber, opaque) pixels.
        double sx = 0;
        double sy = 0;
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                if (qAlpha(px) > 230 && qRed(px) > 200 && qGreen(px) > 140 && qBlue(px) < 110) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        }
        ASSERT_GT(n, 4);
        // Screen angle, clockwise from 12 o'clock, in degrees.
        const double angle = std::atan2(sx / n - image.width() / 2.0, -(sy / n - image.height() / 2.0)) * 180.0 / M_PI;
        if (frame > 1) {
            const double step = std::fmod(angle - previous + 720.0, 360.0);
            EXPECT_NEAR(step, 30.0, 8.0);
        }
        previous = angle;
    }
}

TEST_F(ResourcesTest, EveryListedPictureLoadsAtItsSize)
{
    const QList<Picture> list = readManifest();
    ASSERT_FALSE(list.isEmpty());
    int failures = 0;
    for (const Picture& p : list) {
        SCOPED_TRACE(p.path.toStdString());
        const QImage image(p.path);
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), p.width);
        EXPECT_EQ(image.height(), p.height);
        if (image.isNull() || image.size() != QSize(p.width, p.height)) {
            ASSERT_LT(++failures, 20) << "stopping after 20 failures";
        }
    }
}

// WCAG's relative luminance of a colour, and the contrast of two.
double rtLuminance(const QColor& c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double rtContrast(const QColor& a, const QColor& b)
{
    const double la = rtLuminance(a);
    const double lb = rtLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The channel name plates light when on: an "on" face is lit for the plate's
// dark name text (#1c1c1c), an "off" face dark for its light text
// (#dfdfdf); each reads at a contrast of at least 4.5 (the middle rows of
// the face, where the name stands, averaged).
TEST_F(ResourcesTest, NamePlateFacesReadWithTheirNameText)
{
    int faces = 0;
    for (const Picture& p : readManifest()) {
        const QString name = p.path.section(QLatin1Char('/'), -1);
        const QStringList parts = name.split(QLatin1Char('_'));
        if (!name.startsWith(QLatin1String("cnp_")) ||
            !(parts.contains(QLatin1String("main")) || parts.contains(QLatin1String("popup"))) ||
            !(parts.last() == QLatin1String("on") || parts.last() == QLatin1String("off"))) {
            continue;
        }
        SCOPED_TRACE(p.path.toStdString());
        ++faces;
        const QImage image = QImage(p.path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        double r = 0;
        double g = 0;
        double b = 0;
        int n = 0;
        for (int y = image.height() / 3; y < image.height() * 2 / 3; ++y) {
            for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) {
                const QColor c = image.pixelColor(x, y);
                r += c.red();
                g += c.green();
                b += c.blue();
                ++n;
            }
        }
        ASSERT_GT(n, 0);
        const QColor face(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
        // The custom fader bank's strip plates write dark letters in both
        // states (their faces are pale); the others light on an off face.
        const bool on = parts.last() == QLatin1String("on") || name.startsWith(QLatin1String("cnp_expansion"));
        const QColor text(on ? QStringLiteral("#1c1c1c") : QStringLiteral("#dfdfdf"));
        EXPECT_GE(rtContrast(face, text), 4.5) << face.name().toStdString();
    }
    EXPECT_GE(faces, 8);
}

// A form of a named picture that the code makes for a state: the path named,
// the ending added to it, and the line where it is added.
struct RsDerivedForm {
    QString picture;
    QString ending;
    int line = 0;
};

// The picture paths a source text names in quotes.
QStringList rsPicturesNamed(const QString& text)
{
    static const QRegularExpression literal(QStringLiteral("\":(/[^\"\\\\]*)\""));
    QStringList out;
    auto matches = literal.globalMatch(text);
    while (matches.hasNext()) {
        out << QLatin1Char(':') + matches.next().captured(1);
    }
    return out;
}

// An ending the code adds to a string, alone or as one of a choice of two:
// `QStringLiteral("_handled")`, `(c ? QLatin1String("_on") : QLatin1String("_off"))`,
// `(c ? QLatin1String("_selected") : QLatin1String(""))`.
#define RS_ENDING                                                                                       \
    "(?:\\(\\s*[^?;]*\\?\\s*)?(?:QLatin1String|QStringLiteral)\\(\"(_[A-Za-z]+)\"\\)"                   \
    "(?:\\s*:\\s*(?:QLatin1String|QStringLiteral)\\(\"(_[A-Za-z]*)\"\\))?"

// The forms a source text makes of the pictures it names, in two ways:
// - the path followed at once by an ending, and nothing added after it
//   (`QStringLiteral(":/a/b") + QLatin1String("_handled")`);
// - a string that holds a path, with an ending added to it (`path +=
//   QStringLiteral("_handled")`, `path + QStringLiteral("_handled")`): the
//   paths are those assigned to it in the same function, named there or
//   taken from a table of paths or names (a folder path and a name).
std::vector<RsDerivedForm> rsDerivedForms(const QString& text)
{
    std::vector<RsDerivedForm> forms;
    const auto add = [&forms](const QString& picture, const QString& ending, int line) {
        if (ending.isEmpty() || picture.endsWith(QLatin1Char('/'))) {
            return;
        }
        const bool seen = std::any_of(forms.begin(), forms.end(), [&](const RsDerivedForm& f) {
            return f.picture == picture && f.ending == ending;
        });
        if (!seen) {
            forms.push_back({picture, ending, line});
        }
    };
    const auto lineOf = [&text](int offset) { return text.leftRef(offset).count(QLatin1Char('\n')) + 1; };

    static const QRegularExpression atOnce(
        QStringLiteral("\":(/[^\"\\\\]*)\"\\)\\s*\\+\\s*" RS_ENDING "\\s*\\)?\\s*(\\S)"));
    auto direct = atOnce.globalMatch(text);
    while (direct.hasNext()) {
        const QRegularExpressionMatch m = direct.next();
        if (m.captured(4) == QLatin1String("+")) {
            continue;  // more is added after the ending: a name of several parts
        }
        const QString picture = QLatin1Char(':') + m.captured(1);
        add(picture, m.captured(2), lineOf(m.capturedStart()));
        add(picture, m.captured(3), lineOf(m.capturedStart()));
    }

    static const QRegularExpression onString(QStringLiteral("\\b([A-Za-z_]\\w*)\\s*\\+=?\\s*" RS_ENDING));
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        auto endings = onString.globalMatch(lines.at(i));
        while (endings.hasNext()) {
            const QRegularExpressionMatch m = endings.next();
            const QString name = m.captured(1);
            if (name == QLatin1String("QLatin1String") || name == QLatin1String("QStringLiteral")) {
                continue;
            }
            // The function the ending is added in: back to a brace in the
            // first column, at most twelve lines up.
            int first = i;
            while (first > 0 && i - first < 12 && !lines.at(first - 1).startsWith(QLatin1Char('{')) &&
                   !lines.at(first - 1).startsWith(QLatin1Char('}'))) {
                --first;
            }
            const QString function = lines.mid(first, i - first + 1).join(QLatin1Char('\n'));
            const QRegularExpression assigned(QStringLiteral("\\b%1\\s*=\\s*([^;]*);").arg(name));
            auto assignments = assigned.globalMatch(function);
            while (assignments.hasNext()) {
                const QString value = assignments.next().captured(1);
                QStringList pictures = rsPicturesNamed(value);
                // Paths or names taken from a table (`kIcons[icon]`): the
                // table's texts, a name joined to a folder path named beside it.
                static const QRegularExpression table(QStringLiteral("\\b(k\\w*)\\["));
                auto tables = table.globalMatch(value);
                while (tables.hasNext()) {
                    const QRegularExpression init(
                        QStringLiteral("\\b%1\\s*\\[[^\\]]*\\]\\s*=\\s*\\{([^}]*)\\}").arg(tables.next().captured(1)));
                    QRegularExpressionMatch found = init.match(function);
                    if (!found.hasMatch()) {
                        found = init.match(text);
                    }
                    if (!found.hasMatch()) {
                        continue;
                    }
                    const QStringList folders = pictures.filter(QRegularExpression(QStringLiteral("/$")));
                    auto items = quoted.globalMatch(found.captured(1));
                    while (items.hasNext()) {
                        const QString item = items.next().captured(1);
                        if (item.startsWith(QLatin1String(":/"))) {
                            pictures << item;
                        }
                        for (const QString& folder : folders) {
                            if (!item.startsWith(QLatin1Char(':'))) {
                                pictures << folder + item;
                            }
                        }
                    }
                }
                for (const QString& picture : pictures) {
                    add(picture, m.captured(2), i + 1);
                    add(picture, m.captured(3), i + 1);
                }
            }
        }
    }
    return forms;
}

#undef RS_ENDING

// Widgets that draw pictures named in other code's tables in a state of
// their own, by adding an ending to each: every picture named under the
// folder has that form.
const struct {
    const char* folder;
    const char* ending;
    const char* who;
} kRsWidgetEndings[] = {
    {":/Common/ContextMenu/icon_", "_handled", "a context menu item's icon, drawn so while pressed"},
};

// Every picture the code asks for is listed: the paths it names, and the
// forms it makes of them for a state (a pressed key's "_handled", a chosen
// line's "_selected"). Such a form is made in two ways: where the path is
// named, a few lines above the ending added to it; or by a widget that gets
// its pictures from the tables of others and adds the ending itself (the
// context menu draws a pressed item's icon as its "_handled" form).
TEST_F(ResourcesTest, EveryPicturePathInTheCodeIsListed)
{
    QSet<QString> listed;
    for (const Picture& p : readManifest()) {
        listed.insert(p.path);
    }
    ASSERT_FALSE(listed.isEmpty());
    const QString top = QString::fromStdString(zvSourceDir());
    const QRegularExpression literal(QStringLiteral("\":(/[^\"\\\\]*)\""));
    int checked = 0;
    for (const char* folder : {"lib", "app"}) {
        QDirIterator it(top + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file.contains(QLatin1String("/tests/")) || file.contains(QLatin1String("/fuzz/"))) {
                continue;  // tests draw their own pictures, and name missing ones on purpose
            }
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
            const QString text = QString::fromUtf8(f.readAll());
            auto matches = literal.globalMatch(text);
            while (matches.hasNext()) {
                const QString path = QLatin1Char(':') + matches.next().captured(1);
                if (path == QLatin1String(":/") || path.startsWith(QLatin1String(":/Licence/"))) {
                    continue;  // a bare prefix test, or a licence text (checked below)
                }
                SCOPED_TRACE(file.toStdString() + ": " + path.toStdString());
                ++checked;
                const bool isFolder = std::any_of(listed.begin(), listed.end(), [&](const QString& p) {
                    return p.startsWith(path + QLatin1Char('/'));
                });
                if (isFolder) {
                    continue;  // a folder that the code completes with picture names
                }
                if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('_'))) {
                    // A folder or name prefix that the code completes: some picture must follow it.
                    bool any = false;
                    for (const QString& p : listed) {
                        any = any || p.startsWith(path);
                    }
                    EXPECT_TRUE(any) << "no picture begins with this prefix";
                } else {
                    EXPECT_TRUE(listed.contains(path)) << "not in resources/pictures.csv";
                }
            }
            for (const auto& form : rsDerivedForms(text)) {
                SCOPED_TRACE(file.toStdString() + ":" + std::to_string(form.line));
                ++checked;
                EXPECT_TRUE(!listed.contains(form.picture) || listed.contains(form.picture + form.ending))
                    << QString(form.picture + form.ending).toStdString() << " is not in resources/pictures.csv";
            }
            for (const QString& path : rsPicturesNamed(text)) {
                for (const auto& widget : kRsWidgetEndings) {
                    if (path.startsWith(QLatin1String(widget.folder))) {
                        SCOPED_TRACE(file.toStdString() + ": " + path.toStdString() + " (" + widget.who + ")");
                        ++checked;
                        EXPECT_TRUE(listed.contains(path + QLatin1String(widget.ending)))
                            << widget.ending << " form not in resources/pictures.csv";
                    }
                }
            }
        }
    }
    RecordProperty("literals", checked);
}

// The forms found in a small source text: an ending added to a path at once,
// a choice of two endings, an ending added to a string that a path or a
// table's name was put in; none where more is added after the ending, or
// where the string holds no path.
TEST_F(ResourcesTest, FormsMadeOfANamedPictureAreFound)
{
    const QString text = QStringLiteral(
        "QString keyFace(bool pressed)\n"
        "{\n"
        "    QString path = \":/Key/face\";\n"
        "    if (pressed) {\n"
        "        path += QStringLiteral(\"_handled\");\n"
        "    }\n"
        "    return path;\n"
        "}\n"
        "QString line(bool chosen) { return QStringLiteral(\":/List/line\") + (chosen ? QLatin1String(\"_selected\") : QLatin1String(\"\")); }\n"
        "QString lamp(bool lit) { return QStringLiteral(\":/Lamp/lamp\") + (lit ? QLatin1String(\"_on\") : QLatin1String(\"_off\")); }\n"
        "QString corner(bool s)\n"
        "{\n"
        "    return QStringLiteral(\":/Bar/frame\") + (s ? QLatin1String(\"_selected\") : QLatin1String(\"_normal\")) + QLatin1String(\"_round\");\n"
        "}\n"
        "QString icon(int i, bool handled)\n"
        "{\n"
        "    static const char* const kIcons[2] = {\"icon_a\", \"icon_b\"};\n"
        "    const QString face = QStringLiteral(\":/Icons/\") + QLatin1String(kIcons[i]);\n"
        "    return handled ? face + QStringLiteral(\"_handled\") : face;\n"
        "}\n"
        "QString other(const QString& given) { QString g = given; g += QStringLiteral(\"_on\"); return g; }\n");
    std::vector<std::pair<std::string, int>> found;
    for (const RsDerivedForm& f : rsDerivedForms(text)) {
        found.emplace_back(QString(f.picture + f.ending).toStdString(), f.line);
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {":/List/line_selected", 9},      {":/Lamp/lamp_on", 10},           {":/Lamp/lamp_off", 10},
        {":/Key/face_handled", 5},        {":/Icons/icon_a_handled", 19},   {":/Icons/icon_b_handled", 19},
    };
    EXPECT_EQ(found, expected);
}

TEST_F(ResourcesTest, ChannelIconLoadsByNameAndSize)
{
    QImage image;
    ASSERT_EQ(ZORVAN::loadChannelIconImage(image, QStringLiteral("Hi-Hat"), 2), H_OK);
    EXPECT_EQ(image, QImage(QStringLiteral(":/Common/ChIcon/ch_icon_large_hihat")));
    EXPECT_EQ(image.size(), QSize(48, 48));

    // Every name of the table in every size, with the file words of the table.
    const std::map<QString, QString> words = {{QStringLiteral("Hi-Hat"), QStringLiteral("hihat")},
                                              {QStringLiteral("Perc."), QStringLiteral("perc")},
                                              {QStringLiteral("A.Bass"), QStringLiteral("abass")},
                                              {QStringLiteral("In-Ear"), QStringLiteral("inear")},
                                              {QStringLiteral("DynamicMic"), QStringLiteral("dynamic")},
                                              {QStringLiteral("SpeechMic"), QStringLiteral("speech")},
                                              {QStringLiteral("ArrowLeft"), QStringLiteral("arrowL")},
                                              {QStringLiteral("ArrowRight"), QStringLiteral("arrowR")}};
    for (const auto& w : words) {
        EXPECT_EQ(ZORVAN::channelIconFileWord(w.first), w.second) << w.first.toStdString();
    }
    ASSERT_EQ(ZORVAN::channelIconNames().size(), 56);
    const int sides[] = {24, 32, 48};
    for (const QString& name : ZORVAN::channelIconNames()) {
        for (int size = 0; size < 3; ++size) {
            SCOPED_TRACE(name.toStdString() + " size " + std::to_string(size));
            QImage icon;
            ASSERT_EQ(ZORVAN::loadChannelIconImage(icon, name, size), H_OK);
            EXPECT_EQ(icon.size(), QSize(sides[size], sides[size]));
            if (name != QLatin1String("Blank")) {
                // White line glyphs: some pixel is drawn, and every drawn pixel is white.
                const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
                int drawn = 0;
                for (int y = 0; y < argb.height(); ++y) {
                    for (int x = 0; x < argb.width(); ++x) {
                        const QRgb px = argb.pixel(x, y);
                        if (qAlpha(px) > 0) {
                            ++drawn;
                            ASSERT_EQ(qRed(px), 255);
                            ASSERT_EQ(qGreen(px), 255);
                            ASSERT_EQ(qBlue(px), 255);
                        }
                    }
                }
                EXPECT_GT(drawn, sides[size]);
            }
        }
    }
}

TEST_F(ResourcesTest, ChannelIconRefusesBadNamesAndSizes)
{
    const QImage marker(3, 3, QImage::Format_ARGB32);
    struct Case {
        const char* name;
        int size;
    };
    const Case cases[] = {{"hi-hat", 2}, {"HiHat", 0}, {"", 1}, {"Kick", 3}, {"Kick", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(c.size));
        QImage image = marker;
        EXPECT_EQ(ZORVAN::loadChannelIconImage(image, QLatin1String(c.name), c.size), H_FAIL);
        EXPECT_EQ(image, marker);
        QPixmap pixmap(5, 7);
        EXPECT_EQ(ZORVAN::getChannelIconPixmap(pixmap, QLatin1String(c.name), c.size, Qt::red), H_FAIL);
        EXPECT_EQ(pixmap.size(), QSize(5, 7));
    }
}

TEST_F(ResourcesTest, ChannelIconStoredNamesOfOtherSpellings)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Drumkit", "Drumkit"}, {"DrumKit", "Drumkit"},     {"Effector", "Effect"}, {"Effect", "Effect"},
        {"Subwoofer", "SubWoofer"}, {"Kick", "Kick"},       {"kick", nullptr},     {"drumkit", nullptr},
        {"", nullptr},              {"Rocket", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const QString stored = ZORVAN::channelIconStoredName(QLatin1String(c.first));
        EXPECT_EQ(stored.isNull(), c.second == nullptr);
        if (c.second != nullptr) {
            EXPECT_EQ(stored, QLatin1String(c.second));
            EXPECT_FALSE(ZORVAN::channelIconPath(stored, 0).isEmpty());
        }
    }
}

TEST_F(ResourcesTest, ChannelIconPixmapKeepsAlphaAndTakesTheColour)
{
    QImage original;
    ASSERT_EQ(ZORVAN::loadChannelIconImage(original, QStringLiteral("Kick"), 1), H_OK);
    original = original.convertToFormat(QImage::Format_ARGB32);
    QPixmap pixmap;
    // The colour's own alpha is not used.
    ASSERT_EQ(ZORVAN::getChannelIconPixmap(pixmap, QStringLiteral("Kick"), 1, QColor(0x21, 0xaa, 0x73, 10)), H_OK);
    const QImage out = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(out.size(), original.size());
    int partial = 0;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb a = original.pixel(x, y);
            const QRgb b = out.pixel(x, y);
            ASSERT_EQ(qAlpha(a), qAlpha(b)) << x << "," << y;
            if (qAlpha(a) == 255) {
                ASSERT_EQ(qRgb(qRed(b), qGreen(b), qBlue(b)), qRgb(0x21, 0xaa, 0x73)) << x << "," << y;
            }
            partial += (qAlpha(a) > 0 && qAlpha(a) < 255) ? 1 : 0;
        }
    }
    EXPECT_GT(partial, 0) << "the glyph has antialiased edges whose alpha must survive";
}

TEST_F(ResourcesTest, RecolouringAPictureWithAColourTableChangesTheTable)
{
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(255, 255, 255, 0), qRgba(10, 20, 30, 200)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    const QImage out = ZORVAN::recolourKeepingAlpha(indexed, QColor(1, 2, 3));
    ASSERT_EQ(out.format(), QImage::Format_Indexed8);
    EXPECT_EQ(out.colorTable().at(0), qRgba(1, 2, 3, 0));
    EXPECT_EQ(out.colorTable().at(1), qRgba(1, 2, 3, 200));
    EXPECT_EQ(out.pixelIndex(1, 0), 1);
}

// The pan band of a name plate with pan: the slider draws the pointer's
// picture from one pixel below the band's top (the knob's top, (29 - 14 + 1)
// / 2, less 7) and the readout of the pan in black, console font 1 (M+ 1c
// medium, 11 pixels), top-aligned over the band. The pointer's mark stays
// below the readout's letters wherever the pointer stands, and the band is
// light where the letters stand, so that they read.
TEST_F(ResourcesTest, PanPointerKeepsClearOfThePanReadout)
{
    const QString medium = QStringLiteral(ZV_SYSTEM_DATA_DIR) + QStringLiteral("/QZ6/Font/mplus-1c-medium.ttf");
    if (!QFileInfo::exists(medium)) {
        GTEST_SKIP() << "console fonts not built: the M+ fonts (Debian package fonts-mplus) are not installed";
    }
    const int id = QFontDatabase::addApplicationFont(medium);
    struct FontRemover {
        int id;
        ~FontRemover() { (void)QFontDatabase::removeApplicationFont(id); }
    } remover{id};
    ASSERT_GE(id, 0);
    QFont font(QStringLiteral("M+ 1c medium"));
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    // The letters of every readout the pan shows: L63 to R63 and C.
    const QRect letters = metrics.tightBoundingRect(QStringLiteral("L63CR0"));
    const int textBottom = metrics.ascent() + letters.bottom();
    const int pointerTop = (29 - 14 + 1) / 2 - 7;
    for (const char* path : {":/Common/ChNamePlate/cnp_withpan_pan_green", ":/Common/ChNamePlate/cnp_withpan_pan_orange"}) {
        SCOPED_TRACE(path);
        const QImage pointer = QImage(QLatin1String(path)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(pointer.isNull());
        int firstRow = -1;
        for (int y = 0; y < pointer.height() && firstRow < 0; ++y) {
            for (int x = 0; x < pointer.width(); ++x) {
                if (qAlpha(pointer.pixel(x, y)) > 32) {
                    firstRow = y;
                    break;
                }
            }
        }
        ASSERT_GE(firstRow, 0) << "no mark";
        EXPECT_GT(pointerTop + firstRow, textBottom) << "the pointer's mark crosses the readout's letters";
    }
    for (const char* path : {":/Common/ChNamePlate/cnp_withpan_pan_bg", ":/Common/ChNamePlate/cnp_withpan_pan_fg"}) {
        SCOPED_TRACE(path);
        const QImage band = QImage(QLatin1String(path)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(band.size(), QSize(95, 29));
        // Under the letters of the widest readout, centred.
        const int half = metrics.horizontalAdvance(QStringLiteral("L63")) / 2;
        long r = 0;
        long g = 0;
        long b = 0;
        long n = 0;
        for (int y = metrics.ascent() + letters.top(); y <= textBottom; ++y) {
            for (int x = band.width() / 2 - half; x <= band.width() / 2 + half; ++x) {
                const QColor c = band.pixelColor(x, y);
                r += c.red();
                g += c.green();
                b += c.blue();
                ++n;
            }
        }
        ASSERT_GT(n, 0);
        const QColor under(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
        EXPECT_GE(rtContrast(under, QColor(Qt::black)), 4.5) << under.name().toStdString();
    }
}

TEST_F(ResourcesTest, ConsoleFontFamiliesRegister)
{
    const QString dir = QStringLiteral(ZV_SYSTEM_DATA_DIR) + QStringLiteral("/QZ6/Font");
    const QString medium = dir + QStringLiteral("/mplus-1c-medium.ttf");
    const QString bold = dir + QStringLiteral("/mplus-1c-bold.ttf");
    if (!QFileInfo::exists(medium) || !QFileInfo::exists(bold)) {
        GTEST_SKIP() << "console fonts not built: the M+ fonts (Debian package fonts-mplus) are not installed";
    }
    const int idMedium = QFontDatabase::addApplicationFont(medium);
    const int idBold = QFontDatabase::addApplicationFont(bold);
    // The application's fonts are process-wide: removed again at the end.
    struct FontRemover {
        int medium;
        int bold;
        ~FontRemover()
        {
            (void)QFontDatabase::removeApplicationFont(medium);
            (void)QFontDatabase::removeApplicationFont(bold);
        }
    } remover{idMedium, idBold};
    ASSERT_GE(idMedium, 0);
    ASSERT_GE(idBold, 0);
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(idMedium), QStringList{QStringLiteral("M+ 1c medium")});
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(idBold), QStringList{QStringLiteral("M+ 1c bold")});
    const QFontDatabase db;
    EXPECT_EQ(db.font(QStringLiteral("M+ 1c medium"), QStringLiteral("Normal"), 0).family(),
              QStringLiteral("M+ 1c medium"));
    EXPECT_EQ(db.font(QStringLiteral("M+ 1c bold"), QStringLiteral("Bold"), 0).family(), QStringLiteral("M+ 1c bold"));
    // Every model's system-data folder carries the same two files.
    for (const char* model : {"QZ4", "QZ2", "QZ-RACK"}) {
        const QString other = QStringLiteral(ZV_SYSTEM_DATA_DIR) + QLatin1Char('/') + QLatin1String(model) +
                              QStringLiteral("/Font/mplus-1c-bold.ttf");
        EXPECT_TRUE(QFileInfo::exists(other)) << model;
    }
}

TEST_F(ResourcesTest, LicenceTextsFollowTheMarkerFormat)
{
    const QList<QByteArray> editor = ZORVAN::editorLicenceTexts();
    ASSERT_EQ(editor.size(), 2);
    EXPECT_TRUE(editor[0].startsWith("##* GNU LESSER GENERAL PUBLIC LICENSE\n"));
    EXPECT_TRUE(editor[0].contains("Version 2.1, February 1999"));
    EXPECT_TRUE(editor[0].contains("##* Qt Toolkit\n"));
    EXPECT_TRUE(editor[0].contains("Written offer of the source code"));
    EXPECT_TRUE(editor[1].startsWith("##* The MIT License (MIT)\n"));

    const QList<QByteArray> console = ZORVAN::consoleLicenceTexts();
    const char* const headings[] = {"GNU GENERAL PUBLIC LICENSE", "GNU LESSER GENERAL PUBLIC LICENSE",
                                    "RealNetworks Public Source License Version 1.0", "The MIT License (MIT)",
                                    "BSD", "libpng", "zlib"};
    ASSERT_EQ(console.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(headings[i]);
        EXPECT_TRUE(console[i].startsWith(QByteArray("##* ") + headings[i] + '\n'));
        EXPECT_TRUE(console[i].endsWith("\n##--\n"));
    }
    EXPECT_TRUE(console[0].contains("Version 2, June 1991"));
    for (const QByteArray& text : editor + console) {
        for (const QByteArray& line : text.split('\n')) {
            ASSERT_LE(line.size(), 255);
            ASSERT_FALSE(line.contains('\t'));
        }
    }
}

}  // namespace
