#pragma once
// The common start of a screenshot scene program: it takes one argument, the
// PNG path to write, and draws with our pictures and the console fonts.

#include "Widget_ChBar.h"
#include "ZorvanChInfo.h"
#include "ZorvanGUIResources.h"
#include "ZorvanResources.h"
#include "gui_PALabel.h"
#include "zorvangui_app.h"
#include "hlib_result.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <cstdio>

namespace ZgScene {

// 0 to go on, else the program's exit code (2 for a missing argument, 1 when
// the pictures cannot be registered).
inline int start(int argc, const char* program)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", program);
        return 2;
    }
    (void)ZgTest::consoleApp();
    if (hlib_failed(ZORVAN::registerResources())) {
        std::fprintf(stderr, "cannot register the pictures\n");
        return 1;
    }
    (void)ZORVAN::loadConsoleFontsFrom(QStringLiteral(ZV_SYSTEM_DATA_DIR "/QZ6/Font"));
    return 0;
}

// True when the scene's memory was built; else says so on stderr.
template <class Memory>
bool memoryBuilt(const Memory& memory)
{
    if (hlib_failed(memory.result)) {
        std::fprintf(stderr, "cannot build the memory\n");
        return false;
    }
    return true;
}

// The GUI system over the scene's memory: no model attached, the memory ready.
template <class Gui>
void attach(Gui& gui)
{
    (void)gui.attachModel(nullptr, nullptr);
    (void)gui.onMMSStateChanged(1);
}

// The dark ground the scenes draw on.
inline UIWidgets::PABase* ground(QWidget* parent, const QRect& geometry)
{
    auto* ground = new UIWidgets::PABase(parent);
    ground->setGeometry(geometry);
    (void)ground->setBackground(HVariant(std::int32_t(0)), 1, "#15191f");
    return ground;
}

// A caption line: light grey text on no background, left aligned.
inline UIWidgets::PALabel* caption(QWidget* parent, const QRect& geometry, const QString& text)
{
    auto* caption = new UIWidgets::PALabel(parent);
    caption->setGeometry(geometry);
    (void)caption->setText(text);
    (void)caption->setFontId(4);
    (void)caption->setTextColor(QColor(QStringLiteral("#c8ced6")));
    (void)caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    (void)caption->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
    return caption;
}

// One overview channel bar at (x, y) with its fader thumbnail placed.
inline ZORVAN::Widget_ChBar* channelBar(QWidget* parent, const ZORVAN::ZorvanChInfo& channel, char factor, int x,
                                        int y)
{
    auto* bar = new ZORVAN::Widget_ChBar(parent, channel, 2);
    bar->setFactor(static_cast<std::uint8_t>(factor));
    (void)bar->placeFaderThumb();
    bar->move(x, y);
    return bar;
}

// Lets the pending events run the given number of rounds.
inline void settle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
    }
}

// Saves the shot to path; false (said on stderr) when it cannot be written.
inline bool save(const QPixmap& shot, const char* path)
{
    if (!shot.save(QString::fromLocal8Bit(path))) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return false;
    }
    return true;
}

// Saves the shot on a dark sheet under a one-line caption that says what
// the scene shows; 0, or 1 when it cannot be written.
inline int saveCaptioned(const QPixmap& shot, const QString& text, const char* path)
{
    QImage sheet(shot.width() + 16, shot.height() + 40, QImage::Format_RGB32);
    sheet.fill(QColor(QStringLiteral("#15191f")));
    {
        QPainter painter(&sheet);
        painter.setPen(QColor(QStringLiteral("#c8ced6")));
        painter.drawText(QRect(8, 4, shot.width(), 24), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.drawPixmap(8, 32, shot);
    }
    return save(QPixmap::fromImage(sheet), path) ? 0 : 1;
}

// The placeholder thumbnails' module names and heights, by module type.
inline const char* moduleName(int type)
{
    static const char* const names[26] = {"INPUT",  "MEMBER", "SEND FROM", "EQ",     "GEQ",     "",
                                          "GATE",   "COMP",   "FX",        "FX1",    "FX2",     "INS FX",
                                          "TO AUX", "LEVELER", "DUCKER",   "OUTPUT", "ASSIGN",  "",
                                          "DELAY",  "AUTOMIX", "FADER",    "",       "MEMBERS", "",
                                          "",       ""};
    return names[type];
}

inline int moduleHeight(int type)
{
    static const int heights[26] = {62, 62, 62, 62, 46, 0, 46, 46, 46, 46, 46, 46, 62, 46, 46,
                                    46, 62, 0,  46, 46, 403, 0, 124, 62, 186, 124};
    return heights[type];
}

}  // namespace ZgScene
