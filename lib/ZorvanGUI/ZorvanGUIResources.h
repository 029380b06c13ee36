#pragma once

#include "ZorvanBookmark.h"
#include "ZorvanIcons.h"

#include "hlib_result.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>

namespace ZORVAN {

class ZorvanChInfo;

// Shared resources and small helpers of the console screens: the sixteen
// console fonts, channel colours, the selected-channel module numbering, the
// bookmark text of a screen and the help and opening image lists.
// Qt main thread, except the pure text functions (colours, module ids,
// bookmarks), which any thread may call.

constexpr std::int32_t kNoModuleId = 0x7fffffff;
constexpr int kConsoleFontCount = 16;

// Adds "mplus-1c-medium.ttf" and "mplus-1c-bold.ttf" of the product's font
// folder to the application fonts and registers fonts 0-15 in the GUI
// resource cache. A font file that does not load is not reported: the
// families may also come from the fonts installed on the system. The cache
// keeps the first font registered under an id: the first console GUI system
// of the process registers them. Answers 0.
HResult loadConsoleFonts();
// The same with the font files of the given folder.
HResult loadConsoleFontsFrom(const QString& fontFolder);
// The family and pixel size of console font id (0-15); false for another id.
bool consoleFontSpec(int id, QString* family, QString* style, int* pixelSize);
// Console font id (0-15) as the font database gives it now: the family and
// style of consoleFontSpec at its pixel size; for another id the
// application's default font. What loadConsoleFontsFrom registers.
QFont consoleFont(int id);

// One shared "M+ 1c medium" font at the point size (re-made when the size
// differs). Qt main thread.
QFont& getFont(int pointSize);

// The channel colour of the name in shade 0 (vivid) or 1 (pale); names
// outside the table take the grey pair. 0x80000000 for another shade
// (colour untouched).
[[nodiscard]] HResult getChannelColor(QColor& colour, const QString& name, int shade);

// Selected-channel modules and their view names.
std::int32_t moduleIdFromViewName(const QString& viewName, const QVariantMap& arguments);
// The view of the module id (view name unchanged for an unknown id); the
// effect modules 8-11 also set "_FxKind". Answers 0.
HResult viewNameFromModuleId(QString& viewName, QVariantMap& arguments, std::int32_t moduleId);
bool hasChModule(const ZorvanChInfo& channel, std::int32_t moduleId);

// Help pages and opening slides found in the product's system-data folders,
// as full paths in name order. 0x80000000 when the folder cannot be read.
[[nodiscard]] HResult listHelpTopics(QStringList& topics);
[[nodiscard]] HResult listHelpPages(QStringList& pages, const QString& topic);
[[nodiscard]] HResult listOpeningImages(QStringList& images);
// The same over given folders and model (model code 4 is the rack model);
// the functions above pass the product information's.
[[nodiscard]] HResult listHelpPagesIn(QStringList& pages, const QString& helpFolder, const QString& topic,
                                      std::uint32_t model);
[[nodiscard]] HResult listOpeningImagesIn(QStringList& images, const QString& folder, std::uint32_t model,
                                          const QString& modelName);

}  // namespace ZORVAN
