/*
 * Answers the console screens' questions about fonts, channel colours, selected-channel modules
 * and image files, mostly from the constant tables at the top. A font id is an index into its
 * table, while colours and modules are searched row by row. The help and opening lists take folder
 * and model from the product information and pass them to the ...In variants, which build a file
 * name pattern for the model and let one shared helper scan the folder.
 */
#include "ZorvanGUIResources.h"

#include "ZorvanChInfo.h"
#include "ZorvanProductInfo.h"
#include "gui_Painting.h"

#include <QDir>
#include <QFontDatabase>
#include <QRegularExpression>

namespace ZORVAN {

namespace {

// The position of a row is its font id, so rows may not be reordered: id 3 is bold at 12 pixels,
// id 15 medium at 36.
struct ZgrFontRow {
    bool bold;
    int pixelSize;
};

// Console font ids 0-15.
const ZgrFontRow kZgrFonts[kConsoleFontCount] = {
    {false, 10}, {false, 11}, {false, 12}, {true, 12}, {false, 13}, {true, 13}, {false, 14}, {true, 14},
    {false, 15}, {true, 15},  {false, 16}, {true, 16}, {false, 18}, {true, 18}, {true, 24},  {false, 36},
};

const char* const kZgrMedium = "M+ 1c medium";
const char* const kZgrBold = "M+ 1c bold";

// One channel colour: vivid is used for shade 0, pale for shade 1.
struct ZgrColourRow {
    const char* name;
    const char* vivid;
    const char* pale;
};

const ZgrColourRow kZgrColours[] = {
    {"Blue", "#0000ff", "#98b3e5"},   {"Green", "#21aa73", "#97d0b7"},   {"Orange", "#ff7500", "#e2a36e"},
    {"Pink", "#ff309c", "#eca3c4"},   {"Purple", "#63188c", "#caafd8"},  {"Red", "#e70000", "#de9d9d"},
    {"SkyBlue", "#009aff", "#96c5e3"}, {"Yellow", "#ceba00", "#d0c240"},
};

// Ties a module id to its view. Several ids may share a view: the four effect modules differ only
// in fxKind, and View_SelChEmpty serves ids 5, 13 and 14 as well as kNoModuleId.
struct ZgrModuleRow {
    std::int32_t id;
    const char* view;
    int fxKind;  // -1: no "_FxKind" argument
};

// Searched in this order: the first row of a name or an id wins.
const ZgrModuleRow kZgrModules[] = {
    {kNoModuleId, "View_SelChEmpty", -1}, {0, "View_SelChInput", -1},   {1, "View_SelChMember", -1},
    {2, "View_SelChSendFrom", -1},        {3, "View_SelChEQ", -1},      {4, "View_SelChGEQ", -1},
    {5, "View_SelChEmpty", -1},           {6, "View_SelChGate", -1},    {7, "View_SelChComp", -1},
    {8, "View_SelChFx", 3},               {9, "View_SelChFx", 0},       {10, "View_SelChFx", 1},
    {11, "View_SelChFx", 2},              {12, "View_SelChToAUX", -1},  {13, "View_SelChEmpty", -1},
    {14, "View_SelChEmpty", -1},          {15, "View_SelChOutput", -1}, {16, "View_SelChAssign", -1},
    {17, "View_ChView", -1},              {18, "View_SelChDelay", -1},
};

QString zgrFolderOf(const std::string& path) { return QString::fromStdString(path); }

// Files "*.png" of the folder, in name order, whose name has a match of the
// pattern (searched anywhere in the name, as the console does).
QStringList zgrMatchingFiles(const QDir& dir, const QString& pattern)
{
    // The "*.png" filter ignores case but the pattern does not, so "001.PNG" passes the filter and
    // is then left out by a pattern ending in ".png".
    const QRegularExpression re(pattern);
    QStringList out;
    const QStringList files = dir.entryList(QStringList{QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        if (re.match(f).hasMatch()) {
            out << dir.path() + QLatin1Char('/') + f;
        }
    }
    return out;
}

}  // namespace

// Each output pointer may be null when the caller does not need that value. On false none of them
// is written.
bool consoleFontSpec(int id, QString* family, QString* style, int* pixelSize)
{
    if (id < 0 || id >= kConsoleFontCount) {
        return false;
    }
    const ZgrFontRow& row = kZgrFonts[id];
    if (family != nullptr) {
        *family = QLatin1String(row.bold ? kZgrBold : kZgrMedium);
    }
    if (style != nullptr) {
        *style = row.bold ? QStringLiteral("Bold") : QStringLiteral("Normal");
    }
    if (pixelSize != nullptr) {
        *pixelSize = row.pixelSize;
    }
    return true;
}

HResult loadConsoleFonts()
{
    return loadConsoleFontsFrom(zgrFolderOf(ZorvanProductInfo::getInstance().getFontDirectory()));
}

HResult loadConsoleFontsFrom(const QString& dir)
{
    // An empty folder skips only the font files; the sixteen ids are registered all the same.
    if (!dir.isEmpty()) {
        (void)QFontDatabase::addApplicationFont(dir + QStringLiteral("/mplus-1c-medium.ttf"));
        (void)QFontDatabase::addApplicationFont(dir + QStringLiteral("/mplus-1c-bold.ttf"));
    }
    // Runs after the files are added, since consoleFont asks the font database for the families
    // they bring.
    for (int id = 0; id < kConsoleFontCount; ++id) {
        (void)UIWidgets::GUIResourceCache::instance().addFont(id, consoleFont(id));
    }
    return 0;
}

QFont consoleFont(int id)
{
    QString family;
    QString style;
    int pixels = 0;
    if (!consoleFontSpec(id, &family, &style, &pixels)) {
        return QFont();
    }
    QFont font = QFontDatabase().font(family, style, 0);
    // Without the style in the database the family still names the font.
    font.setFamily(family);
    // Weight and size are set explicitly, so they hold even if the database did not know the
    // style. The id is in range here, as consoleFontSpec accepted it.
    font.setBold(kZgrFonts[id].bold);
    font.setPixelSize(pixels);
    return font;
}

// Every caller gets a reference to the same object: after getFont(12), a call of getFont(20) also
// changes the font the first caller refers to. Copy it to keep a size. A size of 0 or less leaves
// the current one.
QFont& getFont(int pointSize)
{
    static QFont shared = [] {
        QFont f = QFontDatabase().font(QLatin1String(kZgrMedium), QStringLiteral("Normal"), 0);
        f.setFamily(QLatin1String(kZgrMedium));
        return f;
    }();
    if (shared.pointSize() != pointSize && pointSize > 0) {
        shared.setPointSize(pointSize);
    }
    return shared;
}

HResult getChannelColor(QColor& colour, const QString& name, int shade)
{
    if (shade < 0 || shade > 1) {
        return 0x80000000u;
    }
    // Starts from the grey of the shade, which stays if no row matches. Names compare with case:
    // "Red" in shade 1 gives #de9d9d, "red" gives #7b7b7b.
    const char* spec = shade == 0 ? "#4f4f4f" : "#7b7b7b";
    for (const ZgrColourRow& row : kZgrColours) {
        if (name == QLatin1String(row.name)) {
            spec = shade == 0 ? row.vivid : row.pale;
            break;
        }
    }
    colour = QColor(QLatin1String(spec));
    return 0;
}

std::int32_t moduleIdFromViewName(const QString& viewName, const QVariantMap& arguments)
{
    // The effect view stands for four modules, so its name alone is not enough: "_FxKind" must be
    // present and convert to a number, otherwise the answer is kNoModuleId.
    if (viewName == QLatin1String("View_SelChFx")) {
        const auto it = arguments.constFind(QStringLiteral("_FxKind"));
        if (it == arguments.constEnd()) {
            return kNoModuleId;
        }
        bool ok = false;
        const uint kind = it->toUInt(&ok);
        if (!ok) {
            return kNoModuleId;
        }
        // The inverse of the fxKind column in kZgrModules, for example kind 0 is module 9 and kind
        // 3 is module 8. Both places must change together.
        switch (kind) {
        case 0: return 9;
        case 1: return 10;
        case 2: return 11;
        case 3: return 8;
        default: return kNoModuleId;
        }
    }
    // The first matching row wins, so "View_SelChEmpty" gives kNoModuleId and never 5, 13 or 14;
    // those ids do not survive a trip through the view name.
    for (const ZgrModuleRow& row : kZgrModules) {
        if (viewName == QLatin1String(row.view)) {
            return row.id;
        }
    }
    return kNoModuleId;
}

HResult viewNameFromModuleId(QString& viewName, QVariantMap& arguments, std::int32_t moduleId)
{
    for (const ZgrModuleRow& row : kZgrModules) {
        if (row.id == moduleId) {
            viewName = QLatin1String(row.view);
            // Only effect modules write "_FxKind", such as 2 for module 11. For another module a
            // value already in the arguments stays there.
            if (row.fxKind >= 0) {
                arguments.insert(QStringLiteral("_FxKind"), static_cast<uint>(row.fxKind));
            }
            break;
        }
    }
    return 0;
}

bool hasChModule(const ZorvanChInfo& channel, std::int32_t moduleId)
{
    // The range test also keeps the shift below valid, as kNoModuleId would shift far past 32
    // bits. Ids 5, 13 and 14, which have only the empty view, count as absent on every channel.
    if (!channel.isValid() || moduleId < 0 || moduleId > 18 || moduleId == 5 || moduleId == 13 || moduleId == 14) {
        return false;
    }
    const std::int32_t element = channel.getElement();
    if (element < 0) {
        return false;
    }
    // Bit n of the element stands for module n, once the stereo flag is masked out so that it
    // cannot pass for a module. A remaining mask of 0x9 means modules 0 and 3.
    const auto mask = static_cast<std::uint32_t>(element & ~ZorvanChInfo::kStereoFlag);
    return (mask & (1u << moduleId)) != 0;
}

HResult listHelpPagesIn(QStringList& pages, const QString& helpFolder, const QString& topic, std::uint32_t model)
{
    pages.clear();
    const QDir dir(helpFolder + QLatin1Char('/') + topic);
    if (!dir.exists() || !dir.isReadable()) {
        return 0x80000000u;
    }
    // The model suffix is optional. For a model other than the rack, "001.png" and "001_QZ.png"
    // are both listed, while "001_QZRack.png" is not.
    const QString suffix = QStringLiteral("(_%1)?").arg(model == ZorvanProductInfo::kModelQZRack
                                                            ? QStringLiteral("QZRack")
                                                            : QStringLiteral("QZ"));
    pages = zgrMatchingFiles(dir, QStringLiteral("^\\d{3}%1.png").arg(suffix));
    return 0;
}

HResult listHelpPages(QStringList& pages, const QString& topic)
{
    const ZorvanProductInfo& info = ZorvanProductInfo::getInstance();
    return listHelpPagesIn(pages, zgrFolderOf(info.getHelpDirectory()), topic, info.getModel(0));
}

// Collects the names of the subfolders, not full paths, and only those holding at least one page
// for the current model. A subfolder that cannot be read is passed over without failing the whole
// list.
HResult listHelpTopics(QStringList& topics)
{
    topics.clear();
    const ZorvanProductInfo& info = ZorvanProductInfo::getInstance();
    const QString help = zgrFolderOf(info.getHelpDirectory());
    const QDir dir(help);
    // The empty path is tested separately because QDir would take it for the current directory.
    if (help.isEmpty() || !dir.exists() || !dir.isReadable()) {
        return 0x80000000u;
    }
    const QStringList subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& sub : subs) {
        QStringList pages;
        if (!hlib_failed(listHelpPagesIn(pages, help, sub, info.getModel(0))) && !pages.isEmpty()) {
            topics << sub;
        }
    }
    return 0;
}

HResult listOpeningImagesIn(QStringList& images, const QString& folder, std::uint32_t model,
                            const QString& modelName)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists() || !dir.isReadable()) {
        return 0x80000000u;
    }
    QString suffix;
    // The rack model requires its suffix, so it takes "01_QZRACK.png" but not "01.png". Other
    // models accept the plain name or their own suffix, and with an empty model name only the
    // plain one. The name is escaped so that its characters match literally.
    if (model == ZorvanProductInfo::kModelQZRack) {
        suffix = QStringLiteral("_QZRACK");
    } else if (!modelName.isEmpty()) {
        suffix = QStringLiteral("(_%1)?").arg(QRegularExpression::escape(modelName));
    }
    // Appends to the caller's list, unlike the help functions, which clear theirs first.
    images << zgrMatchingFiles(dir, QStringLiteral("^\\d{2}%1.png").arg(suffix));
    return 0;
}

HResult listOpeningImages(QStringList& images)
{
    const ZorvanProductInfo& info = ZorvanProductInfo::getInstance();
    const std::uint32_t model = info.getModel(0);
    // An unknown model passes an empty name, which restricts the list to images without a suffix.
    const QString name = model == ZorvanProductInfo::kModelUnknown ? QString()
                                                                   : QString::fromLatin1(info.getModelName(0));
    return listOpeningImagesIn(images, zgrFolderOf(info.getOpeningDirectory()), model, name);
}

}  // namespace ZORVAN
