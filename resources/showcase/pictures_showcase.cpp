// zv_pictures_showcase <output.png>: lays out a sample of every picture family
// of the resource tree in one window (a console screen built from the
// pictures, every button state, meters, sliders, channel icons in three sizes
// and two colours, tool-bar, menu and effect glyphs) and saves it as PNG.
// Used by the screenshot scene "pictures" to look at the house style.
// zv_pictures_showcase --sheet <resource folder> <output.png> draws every
// picture below a folder with its name and size instead.

#include "ZorvanIcons.h"
#include "ZorvanResources.h"

#include <QApplication>
#include <QDirIterator>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

namespace {

// Light letters for dark faces. Lit and coloured faces get 0x181818 at the call instead, so a new
// face needs the colour that fits its state.
const QColor kText(0xda, 0xda, 0xda);
const QColor kCaption(0x8a, 0x90, 0x99);

// Families that consoleFont() reads at each call. main() replaces both before the first painting
// once the console fonts have loaded; until then, or without those fonts, both weights use the
// same family.
QString g_medium = QStringLiteral("DejaVu Sans");
QString g_bold = QStringLiteral("DejaVu Sans");

// The size is in pixels, not points, so the text keeps its place in the fixed layout whatever the
// screen's resolution.
QFont consoleFont(bool bold, int pixels)
{
    QFont f(bold ? g_bold : g_medium);
    f.setPixelSize(pixels);
    return f;
}

// The nine-patch rule of the console's painting: corners of 25 pixels keep
// their size, edges and middle repeat the picture's middle rows and columns.
void drawNinePatch(QPainter& p, const QRect& r, const QString& path)
{
    const QPixmap pm(path);
    // A path that does not load shows as a grey block, so a missing picture stands out in the
    // saved image.
    if (pm.isNull()) {
        p.fillRect(r, Qt::lightGray);
        return;
    }
    int l = 25, rt = 25, t = 25, b = 25;
    // A target under 50 pixels wide has no room for both corners: they share it, and the right one
    // takes the odd pixel. Width 45 gives l = 22, rt = 23, so tw below is 0 and never negative.
    // The height is split alike: the 42-pixel buttons use the picture's top 21 and bottom 21 rows.
    if (r.width() < l + rt) {
        l = r.width() / 2;
        rt = r.width() - l;
    }
    if (r.height() < t + b) {
        t = r.height() / 2;
        b = r.height() - t;
    }
    // cw and ch are the picture's repeatable middle, tw and th the room to fill with it. cw or ch
    // is zero or negative when the picture is no larger than its two corners; tile() then leaves
    // that middle out.
    const int cw = pm.width() - l - rt;
    const int ch = pm.height() - t - b;
    const int tw = r.width() - l - rt;
    const int th = r.height() - t - b;
    auto tile = [&](int sx, int sw, int dx, int dw, int sy, int sh, int dy, int dh) {
        // Besides skipping an absent middle, this keeps the loops below finite: they advance by sw
        // and sh, and a step of zero would not end.
        if (sw <= 0 || sh <= 0) {
            return;
        }
        for (int y = 0; y < dh; y += sh) {
            for (int x = 0; x < dw; x += sw) {
                // The last repeat is cut to the room left. A 142-pixel target has tw = 92; with a
                // middle of 40 pixels the pieces are 40, 40 and 12 wide.
                p.drawPixmap(QPoint(dx + x, dy + y), pm, QRect(sx, sy, std::min(sw, dw - x), std::min(sh, dh - y)));
            }
        }
    };
    // Source and target start and length for the left, middle and right column, then the same for
    // the rows; the double loop pairs them into nine pieces. Corners have equal source and target
    // lengths, so tile() draws them once.
    const int xs[3] = {0, l, l + cw};
    const int ws[3] = {l, cw, rt};
    // QRect::right() is left + width - 1, hence the + 1. For left 258 and width 142, right() is
    // 399 and the right corner starts at 375, which is 258 + 142 - 25.
    const int dxs[3] = {r.left(), r.left() + l, r.right() - rt + 1};
    const int dws[3] = {l, tw, rt};
    const int ys[3] = {0, t, t + ch};
    const int hs[3] = {t, ch, b};
    const int dys[3] = {r.top(), r.top() + t, r.bottom() - b + 1};
    const int dhs[3] = {t, th, b};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            tile(xs[col], ws[col], dxs[col], dws[col], ys[row], hs[row], dys[row], dhs[row]);
        }
    }
}

// The point is the start of the text's baseline, so callers pass a y some pixels above the section
// they label. The painter's font and pen stay changed afterwards; callers set their own before
// drawing more text.
void caption(QPainter& p, int x, int y, const QString& text)
{
    p.setFont(consoleFont(false, 11));
    p.setPen(kCaption);
    p.drawText(QPoint(x, y), text);
}

// With `nine` the picture is stretched to fill r; without it the picture keeps its own size at r's
// top left corner, while the text is still centred in r. An empty text leaves the painter's font
// and pen as they were.
void face(QPainter& p, const QRect& r, const QString& path, const QString& text, const QColor& colour, bool nine)
{
    if (nine) {
        drawNinePatch(p, r, path);
    } else {
        p.drawPixmap(r.topLeft(), QPixmap(path));
    }
    if (!text.isEmpty()) {
        p.setFont(consoleFont(true, 13));
        p.setPen(colour);
        p.drawText(r, Qt::AlignCenter, text);
    }
}

// A bar picture lit up to `level` (0..1): the unlit picture, then the lit one
// clipped from the low end, as the console's meters draw them.
void bar(QPainter& p, const QPoint& at, const QString& bg, const QString& fg, double level)
{
    const QPixmap off(bg);
    const QPixmap on(fg);
    p.drawPixmap(at, off);
    // The lit height is rounded down. For a lit picture 100 pixels high at level 0.5, h is 50:
    // rows 50 to 99 are drawn 50 pixels below the top. The two pictures line up only if they have
    // the same height.
    const int h = int(on.height() * level);
    p.drawPixmap(QPoint(at.x(), at.y() + on.height() - h), on, QRect(0, on.height() - h, on.width(), h));
}

// The sample window. Its sections are painted at fixed origins and load their pictures while
// painting, so the resources must be registered and the font families chosen before it is first
// shown or grabbed.
class Showcase : public QWidget {
public:
    // The sections use absolute positions, so this size must cover the lowest and rightmost of
    // them: the last row of file glyphs starts at y = 1115, and the context menu panel ends at x =
    // 1460. Growing a section means checking its neighbours and these limits.
    Showcase() { setFixedSize(1520, 1150); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x0e, 0x0f, 0x11));
        p.setRenderHint(QPainter::Antialiasing);
        paintScreen(p, QPoint(20, 30));
        paintButtons(p, QPoint(850, 30));
        paintIcons(p, QPoint(20, 545));
        paintGlyphs(p, QPoint(850, 845));
        paintSetupTiles(p, QPoint(20, 925));
    }

private:
    // An 800 x 480 console screen put together from the pictures.
    void paintScreen(QPainter& p, const QPoint& o)
    {
        // Drawn before the painter is moved and clipped: the caption uses window coordinates and
        // lies above the screen's area, where the clip would cut it off.
        caption(p, o.x(), o.y() - 8, QStringLiteral("Console screen (800 x 480): background, title, tabs, strips"));
        // From here to restore() the coordinates are those of the console screen, with 0,0 at its
        // top left, and nothing can paint outside 800 x 480. Without the restore, the other
        // sections would be shifted and clipped too.
        p.save();
        p.translate(o);
        p.setClipRect(0, 0, 800, 480);
        p.drawPixmap(0, 0, QPixmap(QStringLiteral(":/Setting/Background/stt_bg_systemsetup")));
        p.drawPixmap(220, 6, QPixmap(QStringLiteral(":/Setting/Background/stt_ttl_about")));
        face(p, QRect(11, 4, 50, 42), QStringLiteral(":/Setting/Background/stt_btn_return"), QString(), kText, true);
        face(p, QRect(739, 4, 50, 42), QStringLiteral(":/Setting/Background/stt_btn_close"), QStringLiteral("X"), kText,
             true);
        face(p, QRect(258, 60, 142, 42), QStringLiteral(":/Common/Button/bt_tab_l_on"), QStringLiteral("Version"),
             QColor(0x18, 0x18, 0x18), true);
        face(p, QRect(400, 60, 142, 42), QStringLiteral(":/Common/Button/bt_tab_r_off"), QStringLiteral("License"),
             kText, true);
        const char* names[] = {"Kick", "Snare", "Hi-Hat", "E.Bass", "E.Guitar", "Piano", "Male", "Female"};
        const char* colours[] = {"#e70000", "#e70000", "#ff7500", "#21aa73", "#009aff", "#ceba00", "#ff309c",
                                 "#63188c"};
        const double levels[] = {0.82, 0.64, 0.45, 0.93, 0.55, 0.30, 0.72, 0.60};
        for (int i = 0; i < 8; ++i) {
            // Strips are 88 wide with 9 between them. The eighth starts at 16 + 7 * 97 = 695 and
            // ends at 783, inside the 800-pixel screen.
            const int x = 16 + i * 97;
            drawNinePatch(p, QRect(x, 112, 88, 356), QStringLiteral(":/Common/ChNamePlate/cnp_normal"));
            p.fillRect(QRect(x + 6, 118, 76, 5), QColor(QLatin1String(colours[i])));
            QPixmap icon;
            // Size 1 is the 32-pixel icon, so an offset of 28 centres it in the 88-pixel strip. If
            // the name is refused, the strip is drawn without an icon.
            if (hlib_succeeded(ZORVAN::getChannelIconPixmap(icon, QLatin1String(names[i]), 1, Qt::white))) {
                p.drawPixmap(x + 28, 128, icon);
            }
            p.setFont(consoleFont(true, 12));
            p.setPen(kText);
            p.drawText(QRect(x, 162, 88, 16), Qt::AlignCenter, QStringLiteral("CH %1").arg(i + 1));
            p.setFont(consoleFont(false, 11));
            p.drawText(QRect(x, 178, 88, 14), Qt::AlignCenter, QLatin1String(names[i]));
            // Channels 2, 5 and 8 (i = 1, 4, 7) show the off face with light letters, the others
            // the on face with dark ones. Picture and text colour must follow the same condition.
            face(p, QRect(x + 11, 196, 66, 30),
                 QLatin1String(i % 3 == 1 ? ":/Common/Button/bt_small_off" : ":/Common/Button/bt_small_on"),
                 QStringLiteral("ON"), i % 3 == 1 ? kText : QColor(0x18, 0x18, 0x18), true);
            p.drawPixmap(x + 8, 234, QPixmap(QStringLiteral(":/Common/Slider/fader_bar_v_bg")));
            // Level 1 puts the knob at 234, level 0 at 384. The level is borrowed from three
            // strips further on, so knob and meter of one strip differ: strip 0 takes 0.93 and
            // lands at 234 + 10 = 244.
            const int knobY = 234 + int((1.0 - levels[(i + 3) % 8]) * 150);
            p.drawPixmap(x + 8, knobY, QPixmap(i == 2 ? QStringLiteral(":/Common/Slider/fader_knob_focus")
                                                      : QStringLiteral(":/Common/Slider/fader_knob")));
            bar(p, QPoint(x + 66, 240), QStringLiteral(":/Common/Meter/meter_fader_bg"),
                QStringLiteral(":/Common/Meter/meter_fader_fg"), levels[i]);
        }
        // Painted after the strips because it lies over their top edge at y = 112.
        p.drawPixmap(0, 112, QPixmap(QStringLiteral(":/Service/Scene/scn_title_shade_top")));
        p.restore();
    }

    void paintButtons(QPainter& p, const QPoint& o)
    {
        caption(p, o.x(), o.y() - 8, QStringLiteral("Buttons: off, off pressed, on, on pressed"));
        const char* stems[] = {"bt", "bt_tab_c", "bt_small", "bt_main", "bt_circle", "bt_checkbox", "bt_1knob"};
        int y = o.y();
        for (const char* stem : stems) {
            int x = o.x();
            const QString base = QStringLiteral(":/Common/Button/") + QLatin1String(stem);
            for (const char* state : {"_off", "_off_handled", "_on", "_on_handled"}) {
                const QString path = base + QLatin1String(state);
                const QPixmap pm(path);
                // Matches "_on" and "_on_handled" but not "_off_handled", so the pressed form
                // keeps the letter colour of its state.
                const bool on = QLatin1String(state).startsWith(QLatin1String("_on"));
                // The picture's own width decides the treatment: above 50 it is stretched as a
                // nine-patch and, unless it is a check box, gets a word; narrower ones are drawn
                // unstretched and without text. A picture that fails to load has width 0, so its
                // cell stays empty instead of turning grey.
                const bool text = pm.width() > 50 && !QLatin1String(stem).contains(QLatin1String("check"));
                face(p, QRect(x, y, std::max(pm.width(), 90), pm.height()), path,
                     text ? QStringLiteral("Mute") : QString(), on ? QColor(0x18, 0x18, 0x18) : kText,
                     pm.width() > 50);
                x += std::max(pm.width(), 90) + 14;
            }
            // x has moved past the four states, so the stem's name stands to the right of its row.
            caption(p, x, y + 24, QLatin1String(stem));
            y += 48;
        }
        // Coloured faces and list cells.
        int x = o.x();
        for (const char* path : {":/Common/Button/bt_red", ":/Common/Button/bt_green", ":/Common/Button/bt_orange",
                                 ":/Common/Button/bt_lightgreen"}) {
            face(p, QRect(x, y, 100, 42), QLatin1String(path), QStringLiteral("OK"), QColor(0x18, 0x18, 0x18), true);
            x += 114;
        }
        y += 66;
        caption(p, o.x(), y, QStringLiteral("Pop-up panel, list cells, confirmation"));
        drawNinePatch(p, QRect(o.x(), y + 8, 300, 120), QStringLiteral(":/Common/PullDown/pulldown_bg"));
        // Cells are 32 high at y + 18, 50 and 82, inside the panel that runs from y + 8 to y +
        // 128. The row texts below use the same start and step, so the second text falls on the
        // selected cell.
        drawNinePatch(p, QRect(o.x() + 10, y + 18, 280, 32), QStringLiteral(":/Common/PullDown/pulldown_cell"));
        drawNinePatch(p, QRect(o.x() + 10, y + 50, 280, 32),
                      QStringLiteral(":/Common/PullDown/pulldown_cell_selected"));
        drawNinePatch(p, QRect(o.x() + 10, y + 82, 280, 32), QStringLiteral(":/Common/PullDown/pulldown_cell"));
        p.setFont(consoleFont(false, 13));
        p.setPen(kText);
        const char* rows[] = {"Scene 001  Opening", "Scene 002  Verse", "Scene 003  Chorus"};
        for (int i = 0; i < 3; ++i) {
            p.drawText(QRect(o.x() + 24, y + 18 + i * 32, 260, 32), Qt::AlignVCenter, QLatin1String(rows[i]));
        }
        p.drawPixmap(o.x() + 320, y + 8, QPixmap(QStringLiteral(":/Common/Confirmation/cfm_icon_warn")));
        p.drawPixmap(o.x() + 370, y + 8, QPixmap(QStringLiteral(":/Common/Confirmation/cfm_icon_info")));
        p.drawPixmap(o.x() + 420, y + 8, QPixmap(QStringLiteral(":/Common/Confirmation/cfm_icon_error")));
        // Level 0 leaves just the empty track. The filled part is drawn separately because bar()
        // fills from the bottom up, while this one fills from the left: the source rectangle takes
        // the first 190 columns.
        bar(p, QPoint(o.x() + 320, y + 60), QStringLiteral(":/Common/Confirmation/cfm_progressbar_bg"),
            QStringLiteral(":/Common/Confirmation/cfm_progressbar_bg"), 0);
        p.drawPixmap(QPoint(o.x() + 320, y + 60), QPixmap(QStringLiteral(":/Common/Confirmation/cfm_progressbar_fg")),
                     QRect(0, 0, 190, 16));
        // Meters and knobs.
        y += 146;
        caption(p, o.x(), y, QStringLiteral("Meters (lit / unlit), knobs, EQ handles, colour chips"));
        x = o.x();
        const double levels[] = {0.9, 0.7, 0.5, 0.3};
        for (int i = 0; i < 4; ++i) {
            bar(p, QPoint(x + i * 14, y + 10), QStringLiteral(":/Common/Meter/meter_selch_standard_bg"),
                QStringLiteral(":/Common/Meter/meter_selch_standard_fg"), levels[i]);
        }
        bar(p, QPoint(x + 60, y + 10), QStringLiteral(":/Common/Meter/meter_selch_gr_bg"),
            QStringLiteral(":/Common/Meter/meter_selch_gr_fg"), 0.4);
        x += 90;
        for (const char* path : {":/GEQ/GEQ_knob", ":/GEQ/GEQ_knob_focus", ":/Common/Pan/pan_knob_value",
                                 ":/EQ/EQ_handle_L", ":/EQ/EQ_handle_LM", ":/EQ/EQ_handle_HM", ":/EQ/EQ_handle_H",
                                 ":/EQ/EQ_handle_HPF", ":/EQ/EQ_handle_static"}) {
            p.drawPixmap(x, y + 10, QPixmap(QLatin1String(path)));
            x += 46;
        }
        // x goes back to the same left edge for each row of chips and knobs; only the y offset
        // (64, 80, 120) separates the rows.
        x = o.x() + 90;
        for (const char* c : {"blue", "green", "orange", "pink", "purple", "red", "skyblue", "yellow", "gray"}) {
            p.drawPixmap(x, y + 64,
                         QPixmap(QStringLiteral(":/Common/ChNamePlate/cnp_expansion_color_") + QLatin1String(c)));
            x += 50;
        }
        x = o.x() + 90;
        for (const char* c : {"blue", "green", "orange", "red", "cyan", "off"}) {
            p.drawPixmap(x, y + 80, QPixmap(QStringLiteral(":/ChView/Attribute/chcolor_bt_icon_") + QLatin1String(c)));
            x += 48;
        }
        p.drawPixmap(o.x() + 90, y + 120, QPixmap(QStringLiteral(":/Common/Slider/sld_knob_h")));
        p.drawPixmap(o.x() + 160, y + 120, QPixmap(QStringLiteral(":/Common/Slider/sld_knob_h_handled")));
        p.drawPixmap(o.x() + 230, y + 120, QPixmap(QStringLiteral(":/Editor/ChStrip/Slider/Knobs/slider_knob_red")));
        p.drawPixmap(o.x() + 280, y + 120, QPixmap(QStringLiteral(":/Editor/ChStrip/Slider/Knobs/slider_knob_blue")));
        p.drawPixmap(o.x() + 330, y + 120,
                     QPixmap(QStringLiteral(":/Editor/ChStrip/Slider/Knobs/slider_knob_master")));
    }

    // Channel icons: every one in small (white), normal in two colours, large.
    void paintIcons(QPainter& p, const QPoint& o)
    {
        caption(p, o.x(), o.y() - 8,
                QStringLiteral("Channel icons: small (white), normal (sky blue, orange), large (white)"));
        const QStringList& names = ZORVAN::channelIconNames();
        p.fillRect(QRect(o.x(), o.y(), 800, 350), QColor(0x1b, 0x1d, 0x21));
        // Small icons stand 28 to a row and normal ones 20 to a row, both placed by the name's
        // index. With 56 names that makes two small rows and three normal rows; the last normal
        // row ends at offset 178, just above the large icons at 190. More names would need new
        // offsets.
        for (int i = 0; i < names.size(); ++i) {
            const int col = i % 28;
            const int row = i / 28;
            QPixmap pm;
            if (hlib_succeeded(ZORVAN::getChannelIconPixmap(pm, names[i], 0, Qt::white))) {
                p.drawPixmap(o.x() + 6 + col * 28, o.y() + 6 + row * 28, pm);
            }
            // The colour follows the row of the small grid, not of the normal one. It changes at
            // index 28, which is the ninth icon of the second normal row.
            const QColor c = row == 0 ? QColor(0x00, 0x9a, 0xff) : QColor(0xff, 0x75, 0x00);
            // A refused request leaves pm as it was, still holding the small icon, so it is drawn
            // only on success.
            if (hlib_succeeded(ZORVAN::getChannelIconPixmap(pm, names[i], 1, c))) {
                p.drawPixmap(o.x() + 6 + (i % 20) * 38, o.y() + 70 + (i / 20) * 38, pm);
            }
        }
        // Indexes the list directly, so it must hold at least 32 names. Sixteen icons of 48 pixels
        // at a step of 49 end at offset 791 of the 800-pixel ground.
        for (int i = 0; i < 32; ++i) {
            QPixmap pm;
            if (hlib_succeeded(ZORVAN::getChannelIconPixmap(pm, names[i], 2, Qt::white))) {
                p.drawPixmap(o.x() + 8 + (i % 16) * 49, o.y() + 190 + (i / 16) * 56, pm);
            }
        }
        // Strip name plates of the editor, with the sends-on-fader icons.
        for (int i = 0; i < 12; ++i) {
            // Picture files are named by the table's file word, not by the shown name: "Hi-Hat"
            // becomes "hihat".
            const QString word = ZORVAN::channelIconFileWord(names[i * 4]);
            p.drawPixmap(o.x() + 8 + i * 64, o.y() + 310,
                         QPixmap(QStringLiteral(":/Editor/SendsOnFader/ChIcons/sendsonfader_chicon_") + word +
                                 (i % 2 ? QStringLiteral("_off") : QStringLiteral("_on"))));
            p.drawPixmap(o.x() + 36 + i * 64, o.y() + 310,
                         QPixmap(QStringLiteral(":/Editor/ChStrip/ChPlate/ChIcons/chstrip_chicon_") + word));
        }
    }

    // The setting menu's tiles with their captions, as the setup screen shows them.
    void paintSetupTiles(QPainter& p, const QPoint& o)
    {
        caption(p, o.x(), o.y() - 8, QStringLiteral("Setting menu tiles"));
        int x = o.x();
        for (const char* n : {"saveload", "preference", "userdefined", "cfb", "mixerconfig", "omniout", "slotsetup",
                              "recallsafe", "mute_group", "network", "time", "log", "help", "about"}) {
            // The menu's tile look: a flat tile with the picture above its caption.
            const QRect tile(x, o.y(), 52, 50);  // button faces stretch up to 50 pixels high
            // A height of 50 is exactly two 25-pixel corners: the nine-patch has no middle row to
            // fill, so no rows of the face repeat.
            drawNinePatch(p, tile, QStringLiteral(":/Common/Button/bt_off"));
            const QPixmap pm(QStringLiteral(":/Setting/Setup/icon_") + QLatin1String(n));
            p.drawPixmap(tile.x() + (tile.width() - pm.width()) / 2, tile.y() + 1, pm);
            p.setFont(consoleFont(false, 10));
            p.setPen(kText);
            // The label box is 56 wide, the same as the step between tiles, so neighbouring labels
            // touch but do not overlap. Names are cut to nine letters to fit: "preference" shows
            // as "preferenc".
            p.drawText(QRect(tile.x() - 2, tile.y() + 52, tile.width() + 4, 16), Qt::AlignCenter,
                       QString::fromLatin1(n).left(9));
            x += 56;
        }
    }

    // Places four blocks from one origin: the tool bar, the context menu 420 pixels to its right,
    // then effects and file glyphs below the tool bar. The left blocks must stay narrower than 420
    // to keep clear of the menu; the six tool-bar icons take 396.
    void paintGlyphs(QPainter& p, const QPoint& o)
    {
        caption(p, o.x(), o.y() - 8, QStringLiteral("Tool bar (off / on), context menu, effects, files"));
        int x = o.x();
        for (const char* n : {"scene", "meter", "monitor", "recorder", "system", "account"}) {
            p.drawPixmap(x, o.y(), QPixmap(QStringLiteral(":/ToolBar/toolbar_") + QLatin1String(n) +
                                           QStringLiteral("_off")));
            p.drawPixmap(x, o.y() + 64, QPixmap(QStringLiteral(":/ToolBar/toolbar_") + QLatin1String(n) +
                                                QStringLiteral("_on")));
            x += 66;
        }
        x = o.x() + 420;
        int y = o.y();
        // Seven rows of 34 pixels starting at 8 end at 246, so this 250-pixel panel is full;
        // another entry needs a taller one.
        drawNinePatch(p, QRect(x, y, 190, 250), QStringLiteral(":/Common/ContextMenu/ctxt_bg"));
        const char* menu[] = {"copy", "paste", "cut", "clear", "default", "compare", "allflat"};
        p.setFont(consoleFont(false, 13));
        for (int i = 0; i < 7; ++i) {
            p.drawPixmap(x + 10, y + 8 + i * 34, QPixmap(QStringLiteral(":/Common/ContextMenu/icon_") +
                                                          QLatin1String(menu[i])));
            p.setPen(kText);
            p.drawText(QRect(x + 50, y + 8 + i * 34, 130, 32), Qt::AlignVCenter,
                       QString::fromLatin1(menu[i]).toUpper());
        }
        x = o.x();
        y = o.y() + 136;
        int i = 0;
        for (const char* n : {"reverbhall", "reverbroom", "reverbplate", "echo", "monodelay", "chorus", "franger",
                              "phaser", "dualpitch", "mbandcomp", "gaterev", "note_quarter", "note_8th",
                              "note_half", "note_whole"}) {
            // Eight to a row: index 7 ("phaser") ends the first row, index 8 ("dualpitch") starts
            // the second at x + 0, y + 46.
            p.drawPixmap(x + (i % 8) * 46, y + (i / 8) * 46,
                         QPixmap(QStringLiteral(":/FX/FX_icon_") + QLatin1String(n)));
            ++i;
        }
        y += 100;
        x = o.x();
        for (const char* n : {"btn_makedir", "btn_copy", "btn_cut", "btn_paste", "btn_delete", "btn_back",
                              "btn_forward", "btn_parentfolder", "btn_copy_disable"}) {
            p.drawPixmap(x, y, QPixmap(QStringLiteral(":/Editor/LibSceneManager/") + QLatin1String(n)));
            x += 30;
        }
        x = o.x();
        for (const char* n : {"Snapshot_Recall", "Snapshot_Store", "Load_Data", "Save_Data", "Refresh",
                              "Sort_Ascend", "Sort_Descend", "To_Hex"}) {
            p.drawPixmap(x, y + 34, QPixmap(QStringLiteral(":/MMSExplorer/") + QLatin1String(n)));
            x += 30;
        }
    }
};

// A contact sheet of every picture below one resource folder, each with its
// name: zv_pictures_showcase --sheet :/Service <output.png>.
bool saveSheet(const QString& folder, const QString& out)
{
    QStringList paths;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths << it.next();
    }
    // The directory iterator promises no order; sorting makes sheets of the same folder comparable
    // and keeps neighbours by name together.
    paths.sort();
    const int cellW = 200;
    const int cols = 8;
    QList<QPixmap> pixmaps;
    QList<int> rowHeights;
    int rowH = 0;
    // First pass: loads the pictures and measures the rows, because the sheet's height must be
    // known before the image is created. The second pass draws from the same lists with the same
    // column count.
    for (int i = 0; i < paths.size(); ++i) {
        pixmaps << QPixmap(paths[i]);
        // A picture counts with at most 240 pixels of height, plus 16 for its label line and a
        // small gap. If the tallest in a row is 300 high, the row is 240 + 16 + 6 = 262.
        rowH = std::max(rowH, std::min(pixmaps.last().height(), 240) + 16);
        // The second condition closes a last row with fewer than eight pictures, which would
        // otherwise be missing from the total height.
        if (i % cols == cols - 1 || i == paths.size() - 1) {
            rowHeights << rowH + 6;
            rowH = 0;
        }
    }
    int total = 0;
    for (int h : rowHeights) {
        total += h;
    }
    // An empty folder gives a total of 0. An image without height would be null and could not be
    // painted or saved, so the sheet is at least one pixel high.
    QImage sheet(cols * cellW, std::max(total, 1), QImage::Format_ARGB32);
    sheet.fill(QColor(0x0e, 0x0f, 0x11));
    QPainter p(&sheet);
    int y = 0;
    for (int i = 0; i < paths.size(); ++i) {
        const int x = (i % cols) * cellW;
        const QPixmap& pm = pixmaps[i];
        // Large pictures are cut to their top left 196 x 240 pixels, not scaled, so details show
        // at true size. The label gives the full size, and 0x0 for a file that did not load as a
        // picture.
        p.drawPixmap(QPoint(x + 2, y + 14), pm, QRect(0, 0, std::min(pm.width(), cellW - 4), std::min(pm.height(), 240)));
        p.setFont(consoleFont(false, 10));
        p.setPen(kCaption);
        p.drawText(QRect(x + 2, y, cellW - 4, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   paths[i].section(QLatin1Char('/'), -1) + QStringLiteral(" %1x%2").arg(pm.width()).arg(pm.height()));
        if (i % cols == cols - 1) {
            y += rowHeights[i / cols];
        }
    }
    // Drawing is finished before the image is written out.
    p.end();
    return sheet.save(out, "PNG");
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come first: pixmaps, the font database and widgets need the application object. It also
    // removes the options Qt itself understands from argc and argv, so the checks below count just
    // the remaining ones.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zv_pictures_showcase <output.png>\n");
        return 1;
    }
    // Has to happen before the first ":/" path is opened, in the window as well as in the sheet.
    if (hlib_failed(ZORVAN::registerResources())) {
        std::fprintf(stderr, "zv_pictures_showcase: cannot register the pictures\n");
        return 1;
    }
    const QString fonts = QStringLiteral(ZV_SYSTEM_DATA_DIR "/QZ6/Font/");
    const int medium = QFontDatabase::addApplicationFont(fonts + QStringLiteral("mplus-1c-medium.ttf"));
    const int bold = QFontDatabase::addApplicationFont(fonts + QStringLiteral("mplus-1c-bold.ttf"));
    // addApplicationFont() returns -1 on failure. The families change only when both files loaded,
    // so the two weights come from one typeface; otherwise the program goes on with the default
    // family.
    if (medium >= 0 && bold >= 0) {
        g_medium = QStringLiteral("M+ 1c medium");
        g_bold = QStringLiteral("M+ 1c bold");
    }
    // Four arguments counting the program's name. This mode needs the registered pictures and the
    // fonts, but no window, so it returns before one is made.
    if (argc == 4 && QLatin1String(argv[1]) == QLatin1String("--sheet")) {
        return saveSheet(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    Showcase window;
    window.show();
    app.processEvents();
    // grab() renders the widget by running its paintEvent, not by copying the screen, so windows
    // lying over it do not matter. The format is PNG whatever ending the file name has. There is
    // no event loop: the program ends once the file is written.
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "zv_pictures_showcase: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
