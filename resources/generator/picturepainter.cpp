#include "picturepainter.h"

#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextStream>
#include <QtMath>

#include <algorithm>
#include <cmath>

// The house look: flat dark panels, rounded controls with a soft top light,
// amber as the lit colour unless the name carries a channel colour word.
namespace {

// The texts of the picture being drawn, when its caller asked for them.
QList<PictureText>* g_pictureTexts = nullptr;

// Draws text as QPainter::drawText does and notes where its letters fall.
void drawPictureText(QPainter& p, const QRectF& r, int flags, const QString& text)
{
    p.drawText(r, flags, text);
    if (g_pictureTexts != nullptr && !text.trimmed().isEmpty()) {
        const QRectF box = p.transform().mapRect(p.boundingRect(r, flags, text));
        g_pictureTexts->append(PictureText{box, text});
    }
}

const QColor kScreen(0x17, 0x19, 0x1c);
const QColor kPanel(0x24, 0x27, 0x2c);
const QColor kPanelLine(0x3a, 0x3f, 0x46);
const QColor kControl(0x3b, 0x40, 0x48);
const QColor kControlLine(0x56, 0x5c, 0x66);
const QColor kPressed(0x2a, 0x2d, 0x33);
const QColor kLit(0xf2, 0xb3, 0x3d);
const QColor kSelect(0x3d, 0xb8, 0xf5);
const QColor kFocus(0xff, 0xc4, 0x1f);
const QColor kGlyph(0xd8, 0xdb, 0xe0);
const QColor kGlyphOff(0x8f, 0x95, 0x9e);

// The parts of a picture's name that choose its variant.
struct State {
    QString name;       // file name, lower case
    QString path;       // full path, lower case
    bool on = false;
    bool off = false;
    bool handled = false;
    bool selected = false;
    bool focus = false;
    bool disabled = false;
    bool lit = false;    // _fg, _value, _on of bars
    bool over = false;
    bool hasColour = false;
    QColor colour;
};

bool hasToken(const QString& name, const char* token)
{
    const QString t = QLatin1String(token);
    const QStringList parts = name.split(QLatin1Char('_'));
    return parts.contains(t);
}

State parseState(const PictureEntry& e)
{
    State s;
    s.path = e.path.toLower();
    s.name = s.path.section(QLatin1Char('/'), -1);
    s.handled = hasToken(s.name, "handled");
    s.on = hasToken(s.name, "on") || hasToken(s.name, "enable") || hasToken(s.name, "online");
    s.off = hasToken(s.name, "off") || hasToken(s.name, "offline");
    s.selected = hasToken(s.name, "selected") || hasToken(s.name, "sel") || hasToken(s.name, "focused") ||
                 hasToken(s.name, "selch");
    s.focus = hasToken(s.name, "focus") || s.name.startsWith(QLatin1String("focus"));
    s.disabled = s.name.contains(QLatin1String("disable")) || s.name.contains(QLatin1String("grayout")) ||
                 hasToken(s.name, "dis") || s.name.contains(QLatin1String("noassign")) ||
                 s.name.contains(QLatin1String("unconnectable")) || s.name.contains(QLatin1String("redout"));
    s.lit = hasToken(s.name, "fg") || hasToken(s.name, "value") || hasToken(s.name, "val") || s.on;
    s.over = hasToken(s.name, "over");
    static const struct {
        const char* word;
        QRgb rgb;
    } colours[] = {
        {"red", 0xe8463c},   {"green", 0x3fbf6a},  {"orange", 0xff8a1f}, {"yellow", 0xe3cf2a},
        {"blue", 0x3a6cf0},  {"skyblue", 0x2aa6ff}, {"cyan", 0x2ac3e8},  {"pink", 0xff4fa8},
        {"purple", 0x9a4fd0}, {"magenta", 0xe040c0}, {"gray", 0x6a6f76},  {"grey", 0x6a6f76},
        {"white", 0xe8e8e8}, {"wht", 0xe8e8e8},     {"master", 0xd94a3a}, {"black", 0x101010},
        {"high", 0xe8463c},  {"mid", 0xe3cf2a},     {"low", 0x3fbf6a},      {"lightgreen", 0x8fe0a0},
    };
    for (const auto& c : colours) {
        if (hasToken(s.name, c.word)) {
            s.hasColour = true;
            s.colour = QColor::fromRgb(c.rgb);
        }
    }
    return s;
}

QColor litColour(const State& s)
{
    return s.hasColour ? s.colour : kLit;
}

QColor shade(const QColor& c, int factor)
{
    return factor >= 100 ? c.lighter(factor) : c.darker(10000 / std::max(factor, 1));
}

void roundedPanel(QPainter& p, const QRectF& r, qreal radius, const QColor& fill, const QColor& line, bool topLight)
{
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (topLight && r.height() > 8) {
        // The light sits in the top and bottom rows only, so the middle rows
        // repeat evenly when the picture is drawn as a nine-patch.
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        const qreal edge = std::min<qreal>(0.45, 12.0 / r.height());
        g.setColorAt(0.0, shade(fill, 125));
        g.setColorAt(edge, fill);
        g.setColorAt(1.0 - edge, fill);
        g.setColorAt(1.0, shade(fill, 80));
        p.fillPath(path, g);
    } else {
        p.fillPath(path, fill);
    }
    if (line.isValid()) {
        p.setPen(QPen(line, 1));
        p.drawPath(path);
    }
}

qreal cornerRadius(int w, int h)
{
    return std::max<qreal>(1.0, std::min<qreal>(7.0, std::min(w, h) / 4.0));
}

// Draws a glyph of the design grid (24 x 24) into the square `box`.
void drawGlyph(QPainter& p, const QStringList& prims, const QRectF& box, const QColor& colour)
{
    const qreal scale = box.width() / 24.0;
    p.save();
    p.translate(box.topLeft());
    p.scale(scale, scale);
    qreal penWidth = std::max<qreal>(1.7, 1.0 / scale);
    auto pen = [&]() {
        QPen pn(colour, penWidth);
        pn.setCapStyle(Qt::RoundCap);
        pn.setJoinStyle(Qt::RoundJoin);
        return pn;
    };
    for (const QString& prim : prims) {
        const QStringList f = prim.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.isEmpty()) {
            continue;
        }
        const QString op = f.first();
        QVector<qreal> v;
        for (int i = 1; i < f.size(); ++i) {
            bool ok = false;
            const qreal x = f.at(i).toDouble(&ok);
            if (ok) {
                v.append(x);
            }
        }
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        if (op == QLatin1String("X")) {
            // What follows cuts through what was drawn (the mark inside a
            // filled sign), so the ground shows through it.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
        } else if (op == QLatin1String("W") && v.size() >= 1) {
            penWidth = std::max<qreal>(v[0], 1.0 / scale);
        } else if (op == QLatin1String("L") && v.size() >= 4) {
            p.drawLine(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
        } else if (op == QLatin1String("C") && v.size() >= 3) {
            p.drawEllipse(QPointF(v[0], v[1]), v[2], v[2]);
        } else if (op == QLatin1String("D") && v.size() >= 3) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(QPointF(v[0], v[1]), v[2], v[2]);
        } else if (op == QLatin1String("E") && v.size() >= 4) {
            p.drawEllipse(QPointF(v[0], v[1]), v[2], v[3]);
        } else if (op == QLatin1String("R") && v.size() >= 4) {
            p.drawRect(QRectF(v[0], v[1], v[2], v[3]));
        } else if (op == QLatin1String("F") && v.size() >= 4) {
            p.fillRect(QRectF(v[0], v[1], v[2], v[3]), colour);
        } else if (op == QLatin1String("Q") && v.size() >= 5) {
            p.drawRoundedRect(QRectF(v[0], v[1], v[2], v[3]), v[4], v[4]);
        } else if (op == QLatin1String("A") && v.size() >= 5) {
            const QRectF r(v[0] - v[2], v[1] - v[2], 2 * v[2], 2 * v[2]);
            p.drawArc(r, int(v[3] * 16), int(v[4] * 16));
        } else if ((op == QLatin1String("P") || op == QLatin1String("G")) && v.size() >= 4) {
            QPolygonF poly;
            for (int i = 0; i + 1 < v.size(); i += 2) {
                poly << QPointF(v[i], v[i + 1]);
            }
            if (op == QLatin1String("P")) {
                p.drawPolyline(poly);
            } else {
                p.setBrush(colour);
                p.setPen(Qt::NoPen);
                p.drawPolygon(poly);
            }
        } else if (op == QLatin1String("T") && v.size() >= 4 && f.size() >= 6) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setBold(true);
            font.setPixelSize(std::max(4, int(v[3] * 0.8)));
            p.setFont(font);
            p.setPen(colour);
            drawPictureText(p, QRectF(v[0], v[1], v[2], v[3]), Qt::AlignCenter, f.mid(5).join(QLatin1Char(' ')));
        }
    }
    p.restore();
}

QRectF glyphBox(int w, int h, qreal fill)
{
    const qreal side = std::min(w, h) * fill;
    return QRectF((w - side) / 2.0, (h - side) / 2.0, side, side);
}

// Words of a name that choose a common glyph, first match wins.
QString glyphForName(const State& s)
{
    static const std::pair<const char*, const char*> table[] = {
        {"pause", "g_pause"},         {"_stop", "g_stop"},       {"rewind", "g_rewind"},   {"repeat", "g_repeat"},
        {"playmode_all", "g_repeat"}, {"single", "g_single"},   {"quaver", "g_note_8th"}, {"speaker", "speaker"},
        {"icon_play", "g_play"},      {"icon_forward", "g_ffwd"}, {"recording", "g_rec"}, {"icon_selected", "g_check"},
        {"icon_about", "g_info"},     {"brightness", "g_sun"},   {"icon_cfb", "g_faders"}, {"icon_help", "g_help"},
        {"icon_log", "g_list"},       {"mixerconfig", "mixer"},  {"mute_group", "g_mute"}, {"network", "g_network"},
        {"omniout", "g_output"},      {"preference", "g_prefs"}, {"recallsafe", "g_shield"},
        {"saveload", "g_save"},       {"slotsetup", "g_slot"},   {"switchuser", "g_user"}, {"icon_time", "g_clock"},
        {"userdefined", "g_keys"},
        {"mutesafe", "g_mute"},       {"automixer_logo", "g_faders"},       {"copyfaderlevel", "g_copy"}, {"copy", "g_copy"},       {"paste", "g_paste"},  {"pasete", "g_paste"},
        {"cut", "g_cut"},             {"clearall", "g_clearall"}, {"clear", "g_clear"}, {"delete", "g_delete"},
        {"mkdir", "g_mkdir"},         {"makedir", "g_mkdir"},    {"parentfolder", "g_up"}, {"folder", "g_folder"},
        {"unzi", "g_unzip"},          {"selectall", "g_selectall"}, {"back", "g_back"}, {"forward", "g_forward"},
        {"save", "g_save"},           {"load", "g_load"},        {"open_list", "g_list"}, {"list", "g_list"},
        {"refresh", "g_refresh"},     {"_inc", "g_up_arrow"},    {"_dec", "g_down_arrow"}, {"to_hex", "g_hex"},
        {"set_black", "g_black"},     {"snapshot", "g_camera"},  {"sort_ascend", "g_sort_up"},
        {"sort_descend", "g_sort_down"}, {"title_sort_up", "g_tri_up"}, {"title_sort_down", "g_tri_down"},
        {"sort_up", "g_sort_up"}, {"sort_down", "g_sort_down"},
        {"realicon", "g_real"},       {"virtualicon", "g_virtual"}, {"administrator", "g_admin"},
        {"account", "g_user"},        {"user", "g_user"},        {"lock", "g_lock"},    {"scene_edit", "g_edit"},
        {"scene", "g_scene"},         {"meter", "g_meter"},      {"monitor", "g_monitor"}, {"recorder_rec", "g_rec"},
        {"record", "g_rec"},          {"recorder_play", "g_play"}, {"play", "g_play"}, {"usb", "g_usb"},
        {"ipad", "g_ipad"},           {"recorder", "g_recorder"}, {"system", "g_system"}, {"setup", "g_system"},
        {"msg", "g_message"},         {"info", "g_info"},        {"error", "g_error"},  {"warn", "g_warn"},
        {"compare", "g_compare"},     {"default", "g_default"},  {"format", "g_format"}, {"allflat", "g_flat"},
        {"allnominal", "g_nominal"},  {"setall", "g_setall"},    {"allinput", "g_input"}, {"input", "g_input"},
        {"slot", "g_slot"},           {"reverb", "g_reverb"},    {"gaterev", "g_gate"}, {"reversegate", "g_gate"},
        {"delay", "g_delay"},         {"echo", "g_delay"},       {"chorus", "g_mod"},   {"franger", "g_mod"},
        {"phaser", "g_mod"},          {"symphonic", "g_mod"},    {"pitch", "g_pitch"},  {"mbandcomp", "g_comp"},
        {"comp", "g_comp"},           {"gate", "g_gate"},        {"note_whole", "g_note_whole"},
        {"note_half", "g_note_half"}, {"dottedhalf", "g_note_half"}, {"note_16th", "g_note_16th"},
        {"note_32nd", "g_note_16th"}, {"dotted16", "g_note_16th"}, {"note_8th", "g_note_8th"},
        {"dotted8th", "g_note_8th"},  {"note", "g_note"},        {"exclamation", "exclamation"},
        {"arrow", "arrowR"},          {"pc", "pc"},
    };
    for (const auto& row : table) {
        if (s.name.contains(QLatin1String(row.first))) {
            return QLatin1String(row.second);
        }
    }
    return QString();
}

// A short word for pictures that carry text of their own (titles, labels).
QString wordsOf(const State& s)
{
    static const QRegularExpression drop(QStringLiteral(
        "^(stt|svc|scn|lib|rec|mon|moni|meter|ipt|inp|cfm|wrg|mtc|ud|rcs|svld|slot|log|tm|fw|cnp|cbr|fx|eq|geq|"
        "gate|comp|mbr|send|assign|automixer|selectqz|select|chstrip|key|pop|toolbar|icon|x\\d+)$"));
    QStringList out;
    for (const QString& part : s.name.split(QLatin1Char('_'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("ttl") || part == QLatin1String("title") || part == QLatin1String("bg") ||
            part == QLatin1String("on") || part == QLatin1String("off") || part == QLatin1String("handled") ||
            drop.match(part).hasMatch()) {
            continue;
        }
        out << part.toUpper();
    }
    return out.join(QLatin1Char(' '));
}

void drawTitleText(QPainter& p, const QRectF& r, const QString& text, const QColor& colour, int align)
{
    if (text.isEmpty()) {
        return;
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    int px = std::max(6, std::min(int(r.height() * 0.5), 22));
    // The size is measured with the spacing it is drawn with.
    const auto setSize = [&font](int size) {
        font.setPixelSize(size);
        font.setLetterSpacing(QFont::AbsoluteSpacing, size > 12 ? 1.0 : 0.0);
    };
    setSize(px);
    while (px > 6 && QFontMetricsF(font).horizontalAdvance(text) > r.width() - 8) {
        setSize(--px);
    }
    p.setFont(font);
    p.setPen(colour);
    drawPictureText(p, r.adjusted(4, 0, -4, 0), align | Qt::AlignVCenter, text);
}

void paintButtonGlyph(QPainter& p, const State& s, int w, int h, const QStringList& glyph)
{
    const bool lit = s.on && !s.off;
    QColor c = lit ? QColor(0x18, 0x18, 0x18) : kGlyph;
    if (s.disabled) {
        c = kGlyphOff;
    }
    drawGlyph(p, glyph, glyphBox(w, h, 0.62), c);
}

// The jump mark of a panel (bt_jump_*): a small tile with a chevron in the
// picture's top left corner, on a clear ground, so widgets of any size that
// show the picture from its corner show the whole mark.
void paintJumpMark(QPainter& p, const State& s, int w, int h)
{
    const qreal side = std::min<qreal>(24, std::min(w, h) - 2);
    const QRectF tile(1, 1, side, side);
    roundedPanel(p, tile, 4, s.handled ? kPressed : kControl, s.on ? kLit : kControlLine, false);
    QPen pen(s.on ? kLit : kGlyph, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const QPointF c = tile.center();
    const qreal a = side / 6.0;
    p.drawPolyline(QPolygonF() << c + QPointF(-a * 0.6, -a * 1.4) << c + QPointF(a * 0.8, 0)
                               << c + QPointF(-a * 0.6, a * 1.4));
}

void paintButton(QPainter& p, const State& s, int w, int h, const GlyphTable& glyphs)
{
    const QRectF r(0, 0, w, h);
    if (s.name.startsWith(QLatin1String("bt_jump"))) {
        paintJumpMark(p, s, w, h);
        return;
    }
    const qreal rad = cornerRadius(w, h);
    if (s.name.contains(QLatin1String("cell"))) {
        // List cells: flat rows with a separator; selected rows lit in blue.
        QColor fill = s.selected ? QColor(0x1f, 0x4f, 0x72) : QColor(0x22, 0x25, 0x2a);
        if (s.handled) {
            fill = fill.lighter(125);
        }
        p.fillRect(r, fill);
        p.fillRect(QRectF(0, h - 1, w, 1), kPanelLine);
        if (s.selected) {
            p.fillRect(QRectF(0, 0, 3, h), kSelect);
        }
        return;
    }
    if (s.name.contains(QLatin1String("check")) || s.name.contains(QLatin1String("radio"))) {
        const qreal side = std::min(w, h) * 0.7;
        QRectF box((w - side) / 2, (h - side) / 2, side, side);
        // The data-sync choice of the connect pop-up says in words which
        // way the memory goes: its mark stands at the left of the words.
        const bool toPC = s.name.startsWith(QLatin1String("selectqz_radio_right"));
        const bool toConsole = s.name.startsWith(QLatin1String("selectqz_radio_left"));
        if (toPC || toConsole) {
            box.moveLeft(3);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(11);
            const QString words = toPC ? QStringLiteral("Console \u2192 PC") : QStringLiteral("PC \u2192 Console");
            const QRectF room(box.right() + 4, 0, w - box.right() - 5, h);
            while (font.pixelSize() > 8 && QFontMetricsF(font).horizontalAdvance(words) > room.width()) {
                font.setPixelSize(font.pixelSize() - 1);
            }
            p.setFont(font);
            p.setPen(s.on ? kLit : kGlyph);
            drawPictureText(p, room, Qt::AlignLeft | Qt::AlignVCenter, words);
        }
        const bool round = s.name.contains(QLatin1String("radio"));
        QPainterPath path;
        if (round) {
            path.addEllipse(box);
        } else {
            path.addRoundedRect(box, 3, 3);
        }
        p.fillPath(path, s.handled ? kPressed : QColor(0x1c, 0x1e, 0x22));
        p.setPen(QPen(s.selected ? kSelect : kControlLine, 1.5));
        p.drawPath(path);
        if (s.on) {
            if (round) {
                p.setPen(Qt::NoPen);
                p.setBrush(kLit);
                p.drawEllipse(box.center(), side * 0.25, side * 0.25);
            } else {
                QPen pen(kLit, std::max<qreal>(2.0, side / 8));
                pen.setCapStyle(Qt::RoundCap);
                p.setPen(pen);
                p.drawPolyline(QPolygonF() << QPointF(box.left() + side * 0.22, box.center().y())
                                           << QPointF(box.left() + side * 0.42, box.bottom() - side * 0.25)
                                           << QPointF(box.right() - side * 0.2, box.top() + side * 0.25));
            }
        }
        return;
    }
    const bool lit = s.on && !s.off;
    QColor fill = lit ? litColour(s) : kControl;
    if (s.hasColour && !s.on && !s.off) {
        fill = s.colour.darker(130);
    }
    if (s.handled) {
        fill = lit ? fill.darker(135) : kPressed;
    }
    // The answer keys of the confirmations (OK, Cancel, Close) are actions,
    // not settings: a blue face that no one takes for a disabled key.
    const bool answer = s.name.startsWith(QLatin1String("cfm_bt"));
    if (answer) {
        fill = s.handled ? QColor(0x1d, 0x45, 0x66) : QColor(0x2b, 0x62, 0x91);
    }
    if (s.disabled) {
        fill = QColor(0x2c, 0x2f, 0x34);
    }
    const QColor line = s.selected || answer ? kSelect : (lit ? fill.lighter(130) : kControlLine);
    // A soft drop shadow gives the raised look; pressed faces sit flat.
    if (!s.handled && h > 12 && w > 12) {
        roundedPanel(p, r.adjusted(0, 1, 0, 0), rad, QColor(0, 0, 0, 90), QColor(), false);
        roundedPanel(p, r.adjusted(0, 0, 0, -1), rad, fill, line, true);
    } else {
        roundedPanel(p, r, rad, fill, line, false);
        if (s.handled && h > 8) {
            p.fillRect(QRectF(rad, 1, w - 2 * rad, 1), QColor(0, 0, 0, 110));
        }
    }
    if (s.name.contains(QLatin1String("return")) || s.name.contains(QLatin1String("btn_back"))) {
        QPen pen(kGlyph, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        const qreal cx = w / 2.0;
        const qreal cy = h / 2.0;
        const qreal a = std::min(w, h) / 5.0;
        p.drawPolyline(QPolygonF() << QPointF(cx + a * 0.3, cy - a) << QPointF(cx - a * 0.7, cy)
                                   << QPointF(cx + a * 0.3, cy + a));
    }
    if (s.name.startsWith(QLatin1String("textbox_bt_clear")) || s.name.contains(QLatin1String("btn_close")) ||
        s.name.contains(QLatin1String("bt_close"))) {
        // The clear button of a text box and the close buttons: a cross.
        QPen pen(s.handled ? kLit : kGlyph, 2.0);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const qreal a = std::min(w, h) * 0.2;
        const QPointF c(w / 2.0, h / 2.0);
        p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
        p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
    }
    if (s.name.startsWith(QLatin1String("chstrip_bt_clearcue"))) {
        // The master strip's key that clears every cue: its word.
        drawTitleText(p, QRectF(0, 0, w, h - 1), QStringLiteral("CLEAR"), kGlyph, Qt::AlignHCenter);
    }
    if (s.name.startsWith(QLatin1String("stt_btn_ok")) || s.name.startsWith(QLatin1String("stt_btn_cancel"))) {
        // The OK and Cancel buttons of the pop-ups: their words.
        const bool ok = s.name.startsWith(QLatin1String("stt_btn_ok"));
        drawTitleText(p, QRectF(0, 0, w, h - 1), ok ? QStringLiteral("OK") : QStringLiteral("CANCEL"),
                      s.handled ? kLit : kGlyph, Qt::AlignHCenter);
    }
    if (s.name.startsWith(QLatin1String("geq_bt_geq"))) {
        // The graphic EQ's on button carries its word.
        drawTitleText(p, QRectF(0, 0, w, h - 1), QStringLiteral("GEQ"),
                      lit ? QColor(0x18, 0x18, 0x18) : kGlyph, Qt::AlignHCenter);
    }
    if (s.name.startsWith(QLatin1String("lib_bt_bank"))) {
        // The library's bank keys carry their bank's name.
        const QString bank = s.name.startsWith(QLatin1String("lib_bt_bankA"), Qt::CaseInsensitive)
                                 ? QStringLiteral("BANK A")
                                 : QStringLiteral("BANK B");
        drawTitleText(p, QRectF(0, 0, w, h - 1), bank, lit ? QColor(0x18, 0x18, 0x18) : kGlyph, Qt::AlignHCenter);
    }
    if (s.name.startsWith(QLatin1String("select_mixer_btn_start"))) {
        drawTitleText(p, QRectF(0, 0, w, h - 1), QStringLiteral("START"), kGlyph, Qt::AlignHCenter);
    }
    if (lit && h >= 20 && w >= 30 && !s.hasColour) {
        // An indicator strip along the top edge marks the lit state.
        p.fillRect(QRectF(rad + 2, 3, w - 2 * rad - 4, 2), QColor(255, 255, 255, 120));
    }
    // Buttons named after an icon carry its glyph; other faces get their text
    // from the widget.
    if (s.name.contains(QLatin1String("icon")) || s.name.contains(QLatin1String("playmode"))) {
        const QString g = glyphForName(s);
        if (!g.isEmpty() && glyphs.contains(g)) {
            paintButtonGlyph(p, s, w, h, glyphs.value(g));
        }
    }
}

void paintGlyphIcon(QPainter& p, const State& s, int w, int h, const GlyphTable& glyphs, bool background)
{
    QColor colour = s.on ? kLit : (s.off ? kGlyphOff : kGlyph);
    if (s.handled) {
        colour = colour.lighter(125);
    }
    if (s.disabled) {
        colour = QColor(0x5a, 0x5e, 0x64);
    }
    if (s.hasColour && !s.name.contains(QLatin1String("msg"))) {
        colour = s.colour;
    }
    if (background) {
        roundedPanel(p, QRectF(0, 0, w, h), cornerRadius(w, h), s.handled ? kPressed : kPanel,
                     s.selected ? kSelect : kPanelLine, true);
    }
    // The channel view's source signs stand above the bare number of the
    // port that feeds the channel: each names its source in a word under its
    // glyph, so that the number reads as "INPUT 3", "SLOT 12" or "ST IN 1L".
    {
        static const struct {
            const char* name;
            const char* glyph;
            const char* word;
        } sources[] = {
            {"chview_icon_input", "g_input", "INPUT"}, {"chview_icon_slot", "g_slot", "SLOT"},
            {"chview_icon_host", "g_usb", "USB"},      {"chview_icon_usbipad", "g_usb", "USB"},
            {"chview_icon_rta", "g_input", "ST IN"},
        };
        for (const auto& source : sources) {
            if (s.name == QLatin1String(source.name) && glyphs.contains(QLatin1String(source.glyph))) {
                const qreal side = h * 0.62;
                drawGlyph(p, glyphs.value(QLatin1String(source.glyph)), QRectF((w - side) / 2.0, 0, side, side),
                          colour);
                QFont font(QStringLiteral("DejaVu Sans"));
                font.setBold(true);
                font.setPixelSize(std::max(7, h / 5));
                p.setFont(font);
                p.setPen(colour);
                drawPictureText(p, QRectF(0, side, w, h - side), Qt::AlignCenter, QLatin1String(source.word));
                return;
            }
        }
    }
    const QString g = glyphForName(s);
    // The message signs in their own colours, as a console shows them.
    if (g == QLatin1String("g_warn") && !s.disabled) {
        colour = kLit;
    } else if (g == QLatin1String("g_error") && !s.disabled) {
        colour = QColor(0xe8, 0x4e, 0x40);
    } else if (g == QLatin1String("g_info") && !s.disabled && !s.hasColour) {
        colour = kSelect;
    }
    if (!g.isEmpty() && glyphs.contains(g)) {
        const qreal fill = (w > 60 || h > 60) ? 0.55 : 0.8;
        drawGlyph(p, glyphs.value(g), glyphBox(w, h, fill), colour);
        return;
    }
    // No glyph for the word: the name's own words in a rounded badge (the
    // word "icon" itself is never shown); small badges keep the last word,
    // cut to three letters.
    // Colour words choose the colour, not the letters.
    QStringList kept;
    for (const QString& word : wordsOf(s).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        static const QStringList colourWords = {QStringLiteral("GRAY"), QStringLiteral("GREY"),
                                                QStringLiteral("RED"),  QStringLiteral("GREEN"),
                                                QStringLiteral("BLUE"), QStringLiteral("ORANGE"),
                                                QStringLiteral("YELLOW"), QStringLiteral("WHITE")};
        if (!colourWords.contains(word)) {
            kept << word;
        }
    }
    QString text = kept.join(QLatin1Char(' '));
    text.replace(QLatin1String("SENDFROM"), QLatin1String("SEND FROM"));
    if (w < 60 || h < 48) {
        text = text.section(QLatin1Char(' '), -1);
        if (text.size() > 4) {
            text = text.left(3);
        }
    }
    const QRectF box = glyphBox(w, h, 0.9);
    p.setPen(QPen(colour, std::max<qreal>(1.0, box.width() / 20)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), box.width() / 6, box.width() / 6);
    drawTitleText(p, box, text, colour, Qt::AlignHCenter);
}

// The meter screen's scale beside its level bars (rows 75 to 229 of the
// block, 0 dB at the top): ticks and dB figures where the bars' lit lengths
// put them.
void paintMeterScreenScale(QPainter& p, int w)
{
    static const struct {
        const char* text;
        double fraction;  // of the bar's 155 rows
    } kTicks[] = {{"0", 1.0}, {"-5", 0.88}, {"-15", 0.575}, {"-30", 0.29}, {"-60", 0.0}};
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    p.setFont(font);
    for (const auto& t : kTicks) {
        const int y = 229 - int(t.fraction * 154);
        p.fillRect(QRect(w - 6, y, 5, 1), kGlyphOff);
        p.setPen(kGlyphOff);
        drawPictureText(p, QRectF(0, y - 6, w - 7, 12), Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(t.text));
    }
}

void paintMeter(QPainter& p, const State& s, int w, int h)
{
    if (s.name == QLatin1String("meter_scale")) {
        paintMeterScreenScale(p, w);
        return;
    }
    if (hasToken(s.name, "sigma")) {
        // The signal mark of a meter: a green lamp, dark when off.
        const QColor c = s.lit ? QColor(0x3f, 0xd0, 0x6a) : QColor(0x24, 0x33, 0x28);
        roundedPanel(p, QRectF(0, 0, w, h), std::min(w, h) / 3.0, c, c.lighter(120), false);
        return;
    }
    const bool vertical = h >= w;
    const int len = vertical ? h : w;
    const int thick = vertical ? w : h;
    if (thick < 3 && len < 3) {
        p.fillRect(QRect(0, 0, w, h), s.lit ? litColour(s) : QColor(0x30, 0x34, 0x3a));
        return;
    }
    if (s.over || s.name.contains(QLatin1String("led"))) {
        const QColor c = s.lit || s.hasColour ? (s.hasColour ? s.colour : QColor(0xe8, 0x46, 0x3c))
                                               : QColor(0x3a, 0x24, 0x24);
        roundedPanel(p, QRectF(0, 0, w, h), std::min(w, h) / 3.0, c, c.lighter(120), false);
        return;
    }
    const bool unlit = !s.lit && !s.hasColour;
    // Segments of 2 pixels with a 1-pixel gap along the bar.
    for (int i = 0; i < len; i += 3) {
        const qreal pos = 1.0 - qreal(i) / len;  // 0 at the bar's low end
        const qreal level = vertical ? pos : 1.0 - pos;
        QColor c;
        if (unlit) {
            c = QColor(0x2c, 0x31, 0x2e);
            if (s.name.contains(QLatin1String("base")) || hasToken(s.name, "bg")) {
                c = level > 0.9 ? QColor(0x3a, 0x26, 0x26) : (level > 0.7 ? QColor(0x38, 0x36, 0x22)
                                                                           : QColor(0x24, 0x33, 0x28));
            }
        } else if (s.hasColour) {
            c = s.colour;
        } else if (s.name.contains(QLatin1String("gr"))) {
            c = kLit;  // gain reduction reads in amber
        } else {
            c = level > 0.9 ? QColor(0xe8, 0x46, 0x3c) : (level > 0.7 ? QColor(0xe3, 0xcf, 0x2a)
                                                                       : QColor(0x3f, 0xd0, 0x6a));
        }
        const int seg = std::min(2, len - i);
        if (vertical) {
            p.fillRect(QRect(0, i, w, seg), c);
        } else {
            p.fillRect(QRect(i, 0, seg, h), c);
        }
    }
    if (s.disabled) {
        p.fillRect(QRect(0, 0, w, h), QColor(0x17, 0x19, 0x1c, 150));
    }
}

void paintSlider(QPainter& p, const State& s, int w, int h)
{
    const bool vertical = h >= w;
    if (s.name.contains(QLatin1String("scrollbar")) || s.name.contains(QLatin1String("sld_knob"))) {
        roundedPanel(p, QRectF(0, 0, w, h), std::min(w, h) / 2.0, QColor(0x8a, 0x90, 0x99), QColor(), false);
        return;
    }
    if (hasToken(s.name, "nominal") || s.name.contains(QLatin1String("nominal"))) {
        const QColor c = QColor(0xe8, 0xe8, 0xe8);
        if (vertical) {
            p.fillRect(QRectF(0, h / 2.0 - 1, w, 2), c);
        } else {
            p.fillRect(QRectF(w / 2.0 - 1, 0, 2, h), c);
        }
        return;
    }
    if (s.path.endsWith(QLatin1String("/editor/chstrip/slider/chstrip_slider_bg"))) {
        // The editor strip fader's ground: laid out over the whole fader as
        // a nine-patch (corners of 25 pixels, a flat middle beyond the
        // fader's 50 x 82), under the groove the fader draws itself and
        // alone in an empty place of the strip row, so it holds no groove
        // and no edge of its own: one even ground from side to side.
        p.fillRect(QRectF(0, 0, w, h), QColor(0x1b, 0x1d, 0x21));
        return;
    }
    const qreal groove = std::max<qreal>(3.0, std::min<qreal>(8.0, (vertical ? w : h) / 4.0));
    QRectF g = vertical ? QRectF((w - groove) / 2, 2, groove, h - 4) : QRectF(2, (h - groove) / 2, w - 4, groove);
    if (w < 6 || h < 6) {
        g = QRectF(0, 0, w, h);
    }
    if (s.name.contains(QLatin1String("progressbar")) || s.name.contains(QLatin1String("_bg")) ||
        s.name.contains(QLatin1String("base"))) {
        if (!s.lit && s.name.contains(QLatin1String("progressbar"))) {
            roundedPanel(p, QRectF(0, 0, w, h), std::min(w, h) / 2.0, QColor(0x1c, 0x1e, 0x22), kPanelLine, false);
            return;
        }
    }
    if (s.lit) {
        roundedPanel(p, g, groove / 2, s.disabled ? kGlyphOff : litColour(s), QColor(), false);
    } else {
        roundedPanel(p, g, groove / 2, QColor(0x0e, 0x0f, 0x11), QColor(0x44, 0x49, 0x51), false);
        // Scale ticks beside the groove.
        p.setPen(QPen(QColor(0x4a, 0x50, 0x58), 1));
        for (int i = 0; i <= 10; ++i) {
            if (vertical && w > 16) {
                const qreal y = 4 + (h - 8) * i / 10.0;
                p.drawLine(QPointF(g.left() - 6, y), QPointF(g.left() - 3, y));
                p.drawLine(QPointF(g.right() + 3, y), QPointF(g.right() + 6, y));
            } else if (!vertical && h > 16) {
                const qreal x = 4 + (w - 8) * i / 10.0;
                p.drawLine(QPointF(x, g.top() - 6), QPointF(x, g.top() - 3));
            }
        }
    }
    if (s.focus || s.selected) {
        p.setPen(QPen(s.focus ? kFocus : kSelect, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 4, 4);
    }
}

void paintKnob(QPainter& p, const State& s, int w, int h)
{
    const bool fader = s.name.contains(QLatin1String("fader")) || s.name.contains(QLatin1String("slider")) ||
                       s.name.contains(QLatin1String("sld"));
    QColor cap = s.hasColour ? s.colour : QColor(0xc9, 0xcd, 0xd3);
    if (s.handled) {
        cap = cap.lighter(115);
    }
    if (s.off || s.disabled) {
        cap = QColor(0x6a, 0x6f, 0x76);
    }
    if (s.name.startsWith(QLatin1String("geq_knob")) && w > h && !s.name.endsWith(QLatin1String("_h")) &&
        !s.name.endsWith(QLatin1String("_v"))) {
        // Graphic EQ fader caps carry their band's frequency in dark letters
        // (the slider writes it): a light cap with a soft ridge.
        const QRectF r(1, 1, w - 2, h - 2);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0xe4, 0xe6, 0xea));
        g.setColorAt(1, QColor(0xb4, 0xb8, 0xbf));
        QPainterPath path;
        path.addRoundedRect(r, 4, 4);
        p.fillPath(path, g);
        p.setPen(QPen(s.focus ? kFocus : (s.selected ? kSelect : QColor(0x0a, 0x0b, 0x0c)),
                      (s.focus || s.selected) ? 2 : 1));
        p.drawPath(path);
        return;
    }
    if (fader) {
        // Fader caps: a dark ridged cap with a lit centre line (the channel
        // colour on coloured knobs). The editor strip's caps keep their last
        // column clear: the channel name written upwards beside the knob's
        // travel starts there.
        const int cw = s.path.contains(QLatin1String("/editor/chstrip/slider/knobs/")) ? w - 1 : w;
        const QRectF r(1, 1, cw - 2, h - 2);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0x5c, 0x62, 0x6b));
        g.setColorAt(0.48, QColor(0x3a, 0x3e, 0x45));
        g.setColorAt(0.52, QColor(0x2c, 0x2f, 0x35));
        g.setColorAt(1, QColor(0x1e, 0x20, 0x24));
        QPainterPath path;
        path.addRoundedRect(r, 3, 3);
        p.fillPath(path, g);
        p.setPen(QPen(QColor(0x0a, 0x0b, 0x0c), 1));
        p.drawPath(path);
        p.setPen(QPen(QColor(255, 255, 255, 30), 1));
        for (qreal y = 5; y < h / 2.0 - 3; y += 3) {
            p.drawLine(QPointF(4, y), QPointF(cw - 4, y));
            p.drawLine(QPointF(4, h - y), QPointF(cw - 4, h - y));
        }
        QColor line = s.hasColour ? s.colour : QColor(0xf0, 0xf0, 0xf0);
        if (s.off || s.disabled) {
            line = kGlyphOff;
        }
        if (s.handled) {
            line = kLit;
        }
        p.fillRect(QRectF(3, h / 2.0 - 1.5, cw - 6, 3), line);
        if (s.focus || s.selected) {
            p.setPen(QPen(s.focus ? kFocus : kSelect, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }
        return;
    }
    qreal radius = std::min(w, h) / 2.0 - 1.5;
    QPointF c(w / 2.0, h / 2.0);
    if (s.name.startsWith(QLatin1String("pan_knob"))) {
        // The pan knob stands in a 30-pixel row under the pan's value, which
        // the slider writes along the row's top: the dial keeps the top ten
        // rows clear and ends with the row.
        radius = 11.0;
        c = QPointF(w / 2.0, 20.0);
    }
    if (s.focus || s.selected) {
        p.setPen(QPen(s.focus ? kFocus : kSelect, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, radius, radius);
        if (!s.name.contains(QLatin1String("handle")) && !s.name.contains(QLatin1String("knob_"))) {
            return;
        }
    }
    if (s.name.contains(QLatin1String("handle"))) {
        // Graph handles: a ring in the band colour with the band's letters.
        QColor ring = s.hasColour ? s.colour : kLit;
        if (s.name.contains(QLatin1String("static"))) {
            ring = kGlyphOff;
        }
        p.setPen(QPen(ring, std::max<qreal>(1.5, radius / 6)));
        p.setBrush(QColor(0x17, 0x19, 0x1c, 200));
        p.drawEllipse(c, radius * 0.8, radius * 0.8);
        const QString label = s.name.section(QLatin1Char('_'), -1).toUpper();
        if (label.size() <= 3 && label != QLatin1String("HANDLED") && label != QLatin1String("STATIC")) {
            drawTitleText(p, QRectF(0, 0, w, h), label, kGlyph, Qt::AlignHCenter);
        }
        return;
    }
    QRadialGradient g(c - QPointF(radius / 3, radius / 3), radius * 1.4);
    g.setColorAt(0, QColor(0x5a, 0x60, 0x69));
    g.setColorAt(1, QColor(0x23, 0x26, 0x2b));
    p.setPen(QPen(QColor(0x0c, 0x0d, 0x0f), 1));
    p.setBrush(g);
    p.drawEllipse(c, radius * 0.85, radius * 0.85);
    QPen pointer(s.hasColour ? s.colour : (s.on || !s.off ? kLit : kGlyphOff), std::max<qreal>(1.5, radius / 7));
    pointer.setCapStyle(Qt::RoundCap);
    p.setPen(pointer);
    p.drawLine(c, c + QPointF(radius * 0.45, -radius * 0.55));
}

void paintFrame(QPainter& p, const State& s, int w, int h)
{
    const QColor c = s.focus ? kFocus : (s.selected ? kSelect : QColor(0x5a, 0x60, 0x6a));
    const qreal width = (s.focus || s.selected) ? 2.0 : 1.0;
    if (w <= 3 || h <= 3) {
        p.fillRect(QRect(0, 0, w, h), c);
        return;
    }
    p.setPen(QPen(c, width));
    p.setBrush(Qt::NoBrush);
    const qreal rad = s.name.contains(QLatin1String("round")) ? cornerRadius(w, h) * 1.5 : cornerRadius(w, h);
    p.drawRoundedRect(QRectF(width / 2, width / 2, w - width, h - width), rad, rad);
}

void paintShade(QPainter& p, const State& s, int w, int h)
{
    QPointF from(0, 0);
    QPointF to(0, h);
    if (s.name.contains(QLatin1String("btm")) || s.name.contains(QLatin1String("bottom"))) {
        from = QPointF(0, h);
        to = QPointF(0, 0);
    } else if (hasToken(s.name, "l") || s.name.contains(QLatin1String("left"))) {
        to = QPointF(w, 0);
    } else if (hasToken(s.name, "r") || s.name.contains(QLatin1String("right"))) {
        from = QPointF(w, 0);
        to = QPointF(0, 0);
    }
    QLinearGradient g(from, to);
    g.setColorAt(0, QColor(0, 0, 0, 170));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRect(0, 0, w, h), g);
}

void paintChip(QPainter& p, const State& s, int w, int h)
{
    QColor c = s.hasColour ? s.colour : QColor(0x4f, 0x4f, 0x4f);
    if (s.off || s.name.contains(QLatin1String("sendoff"))) {
        c = QColor(0x4f, 0x4f, 0x4f);
    }
    if (s.handled) {
        c = c.lighter(120);
    }
    const QRectF r(0, 0, w, h);
    if (w >= 24 && h >= 16) {
        roundedPanel(p, r, cornerRadius(w, h), s.handled ? kPressed : kControl,
                     s.selected ? QColor(0xff, 0xff, 0xff) : kControlLine, true);
        const QRectF chip = r.adjusted(w * 0.2, h * 0.25, -w * 0.2, -h * 0.25);
        roundedPanel(p, chip, 3, c, c.lighter(130), false);
        return;
    }
    roundedPanel(p, r, std::min<qreal>(2.0, std::min(w, h) / 2.0), c, QColor(), false);
}

// The words of a title whose name holds only short forms (ipt_title,
// mbr_title, selectqz_title, meter_title_fx...): every part of the name
// but the title word itself, the short forms written out.
QString titleWordsFromParts(const State& s)
{
    static const std::pair<const char*, const char*> longForms[] = {
        {"ipt", "INPUT"},   {"inp", "INPUT"},         {"mbr", "MEMBER"}, {"mon", "MONITOR"},
        {"fx", "FX"},       {"selectqz", "SELECT CONSOLE"}, {"stt", ""},   {"svc", ""},
        {"automixer", "AUTOMIXER"}, {"assign", "ASSIGN"}, {"meter", "METER"}, {"log", "LOG"},
    };
    QStringList out;
    for (const QString& part : s.name.split(QLatin1Char('_'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("ttl") || part == QLatin1String("title") || part == QLatin1String("handled")) {
            continue;
        }
        QString word = part.toUpper();
        for (const auto& f : longForms) {
            if (part == QLatin1String(f.first)) {
                word = QLatin1String(f.second);
            }
        }
        if (!word.isEmpty()) {
            out << word;
        }
    }
    return out.join(QLatin1Char(' '));
}

// A panel with its title in a header band (the editor's mute master and
// sends-on-fader panels carry their titles in their pictures).
void paintTitledPanel(QPainter& p, int w, int h, int band, const QString& title)
{
    roundedPanel(p, QRectF(0, 0, w, h), cornerRadius(w, h), kPanel, kPanelLine, true);
    p.fillRect(QRectF(1, band - 1, w - 2, 1), kPanelLine);
    // Letters of 14 pixels, centred in the band.
    drawTitleText(p, QRectF(0, band / 2.0 - 14, w, 28), title, QColor(0xc8, 0xce, 0xd6), Qt::AlignHCenter);
}

// The titles of the meter screen's blocks (meter_title_<block>).
QString meterBlockTitle(const QString& block)
{
    static const std::pair<const char*, const char*> titles[] = {
        {"input1_8", "INPUT 1-8"},    {"input9_16", "INPUT 9-16"},   {"input17_24", "INPUT 17-24"},
        {"input25_32", "INPUT 25-32"}, {"input33_40", "INPUT 33-40"}, {"stin", "ST IN"},
        {"fx", "FX"},                 {"aux", "AUX 1-8"},           {"auxext", "AUX 9-20"},
        {"st", "ST"},                 {"sub", "SUB"},               {"mon", "MON"},
        {"stsubmon", "MAIN"},   {"matrix1_4", "MATRIX 1-4"},  {"mtrx1_4", "MTRX"},
    };
    for (const auto& t : titles) {
        if (block == QLatin1String(t.first)) {
            return QLatin1String(t.second);
        }
    }
    return block.toUpper();
}

}  // namespace

QString titleWords(const QString& pictureName)
{
    // The words of each title picture, written out as the screen's title
    // reads (the view's own title text where it has one): a title's name
    // glues its words and shortens them, so they are never made from it.
    static const std::pair<const char*, const char*> kTitles[] = {
        {"assign_title", "ASSIGN"},
        {"stt_ttl_chname_title", "CH NAME"},
        {"stt_ttl_chview_title", "CH VIEW"},
        {"select_mixer_title", "SELECT MIXER"},
        {"selectqz_title", "SELECT CONSOLE"},
        {"fx_ttl_type", "FX TYPE"},
        {"inp_key_ttl_dgain", "DIGITAL GAIN"},
        {"ipt_title", "INPUT"},
        {"mbr_title", "DCA ASSIGN"},
        {"opt_title", "OUTPUT"},
        {"opy_key_ttl_outgain", "OUTPUT GAIN"},
        {"sendfrom_ttl", "SEND FROM"},
        {"sendtoaux_ttl", "SEND TO AUX"},
        {"automixer_ttl", "AUTOMIXER"},
        {"automixer_ttl_weight_keyboard", "AUTOMIXER WEIGHT"},
        {"lib_ttl_keyboard", "LIBRARY STORE"},
        {"mon_key_ttl_delay", "MONITOR DELAY"},
        {"mon_key_ttl_pfltrim", "PFL TRIM"},
        {"moni_ttl_cue", "CUE"},
        {"moni_ttl_monitor", "MONITOR"},
        {"scn_title_fadetime", "FADE TIME"},
        {"scn_title_fadetime_handled", "FADE TIME"},
        {"scn_ttl_fadetime", "FADE TIME"},
        {"scn_ttl_keyboard", "SCENE STORE"},
        {"stt_ttl_about", "ABOUT"},
        {"stt_ttl_bussetup", "BUS SETUP"},
        {"stt_ttl_consolelock", "CONSOLE LOCK"},
        {"stt_ttl_customfaderbank", "CUSTOM FADER BANK"},
        {"stt_ttl_log", "LOG"},
        {"stt_ttl_login", "LOGIN"},
        {"stt_ttl_mute_assign", "MUTE GROUP ASSIGN"},
        {"stt_ttl_network", "NETWORK"},
        {"stt_ttl_omniout", "OMNI OUT"},
        {"stt_ttl_recallsafe", "RECALL SAFE"},
        {"stt_ttl_setup", "SETUP"},
        {"stt_ttl_time", "DATE / TIME"},
        {"stt_ttl_ud_picker_blank", "USER DEFINED"},
        {"stt_ttl_userdefinedcontrols", "USER DEFINED CONTROLS"},
        {"ttl_firmwareupdate", "FIRMWARE UPDATE"},
        {"preference_ttl_rta_offset_keyboard", "RTA OFFSET"},
        {"slot_system_sync_title_off", "SYSTEM SYNC"},
        {"slot_system_sync_title_on", "SYSTEM SYNC"},
        {"ud_foot_title_icon", "FOOT SW"},
        {"ud_keys_title_a", "A"},
        {"ud_keys_title_b", "B"},
        {"ud_keys_title_c", "C"},
        {"ud_keys_title_d", "D"},
        {"ud_keys_title_e", "E"},
        {"ud_keys_title_f", "F"},
        {"ud_knobs_title_a", "A"},
        {"ud_knobs_title_b", "B"},
        {"ud_knobs_title_c", "C"},
        {"ud_knobs_title_d", "D"},
        {"ud_picker_title_foot", "FOOT SWITCH"},
        {"ud_picker_title_knob_a", "KNOB A"},
        {"ud_picker_title_knob_b", "KNOB B"},
        {"ud_picker_title_knob_c", "KNOB C"},
        {"ud_picker_title_knob_d", "KNOB D"},
        {"toolbar_account_administrator", "ADMINISTRATOR"},
    };
    const QString name = pictureName.toLower();
    for (const auto& t : kTitles) {
        if (name == QLatin1String(t.first)) {
            return QLatin1String(t.second);
        }
    }
    if (name.startsWith(QLatin1String("meter_title_"))) {
        return meterBlockTitle(name.mid(12));
    }
    return QString();
}

namespace {

void paintTitle(QPainter& p, const State& s, int w, int h)
{
    if (s.name.startsWith(QLatin1String("ud_")) && s.name.endsWith(QLatin1String("_title_bg"))) {
        // The assignment cards of the user-defined controls: light, so that
        // the dark lines the screen writes on them read.
        roundedPanel(p, QRectF(0, 0, w, h), 6, QColor(0xd6, 0xd9, 0xde), QColor(0x8e, 0x94, 0x9c), true);
        return;
    }
    if (s.name == QLatin1String("stt_ttl_ud_picker_blank")) {
        // The title bar of the function pickers: the control's own picture
        // stands in its middle.
        roundedPanel(p, QRectF(0, 0, w, h), 3, QColor(0x2b, 0x2f, 0x35), kPanelLine, true);
        return;
    }
    // Titles whose names run their words together.
    static const std::pair<const char*, const char*> spelled[] = {
        {"stt_ttl_userdefinedcontrols", "USER DEFINED CONTROLS"},
        {"ud_picker_title_knob_a", "KNOB A"}, {"ud_picker_title_knob_b", "KNOB B"},
        {"ud_picker_title_knob_c", "KNOB C"}, {"ud_picker_title_knob_d", "KNOB D"},
        {"ud_picker_title_foot", "FOOT SW"},
    };
    for (const auto& t : spelled) {
        if (s.name == QLatin1String(t.first)) {
            roundedPanel(p, QRectF(0, 0, w, h), 3, QColor(0x2b, 0x2f, 0x35), kPanelLine, true);
            drawTitleText(p, QRectF(0, 0, w, h), QLatin1String(t.second), QColor(0xe6, 0xe8, 0xeb), Qt::AlignHCenter);
            return;
        }
    }
    if (s.name.contains(QLatin1String("bg")) || h > 44) {
        roundedPanel(p, QRectF(0, 0, w, h), 3, QColor(0x2b, 0x2f, 0x35), kPanelLine, true);
    }
    if (hasToken(s.name, "bg") || s.name.contains(QLatin1String("base"))) {
        return;  // a ground for texts that the screen draws itself
    }
    QString words = titleWords(s.name);
    if (words.isEmpty()) {
        // A title is never an empty bar: it has its ground and its words.
        roundedPanel(p, QRectF(0, 0, w, h), 3, QColor(0x2b, 0x2f, 0x35), kPanelLine, true);
        words = titleWordsFromParts(s);
    }
    drawTitleText(p, QRectF(0, 0, w, h), words, QColor(0xe6, 0xe8, 0xeb), Qt::AlignHCenter);
}

// The editor's About picture: product name, a strip of faders as the mark,
// and room at the bottom right where the dialog writes the version.
void paintAbout(QPainter& p, int w, int h)
{
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0x26, 0x2a, 0x30));
    g.setColorAt(1, QColor(0x11, 0x12, 0x14));
    p.fillRect(QRect(0, 0, w, h), g);
    p.fillRect(QRectF(0, h - 4, w, 4), kLit);
    for (int i = 0; i < 8; ++i) {
        const qreal x = 40 + i * 22;
        p.fillRect(QRectF(x + 4, 40, 4, 150), QColor(0x0a, 0x0b, 0x0c));
        const qreal y = 60 + std::fmod(i * 37.0, 100.0);
        roundedPanel(p, QRectF(x - 2, y, 16, 24), 2, QColor(0x4a, 0x4f, 0x57), QColor(0x10, 0x10, 0x10), false);
        p.fillRect(QRectF(x, y + 11, 12, 2), i == 7 ? kLit : QColor(0xf0, 0xf0, 0xf0));
    }
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(44);
    p.setFont(title);
    p.setPen(QColor(0xf0, 0xf0, 0xf0));
    drawPictureText(p, QRectF(240, 50, w - 260, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QZ Editor"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(14);
    p.setFont(sub);
    p.setPen(QColor(0xb4, 0xb4, 0xb4));
    drawPictureText(p, QRectF(242, 112, w - 260, 40), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Editor for the QZ6, QZ4, QZ2 and QZ-RACK digital mixing consoles"));
    p.setPen(QColor(0x8a, 0x90, 0x99));
    drawPictureText(p, QRectF(480, 208, 95, 22), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Version"));
}

// One frame of the waiting spinner (cfm_progress_circleNN, NN = 01..12):
// twelve marks round a circle, the brightest at the frame's place and a
// fading tail behind it, so the frames in order turn clockwise.
void paintSpinnerFrame(QPainter& p, const State& s, int w, int h)
{
    const int frame = std::max(1, s.name.right(2).toInt()) - 1;
    const QPointF c(w / 2.0, h / 2.0);
    const qreal outer = std::min(w, h) / 2.0 - 2;
    const qreal inner = outer * 0.55;
    QPen pen(kLit, std::max<qreal>(2.0, outer / 5));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < 12; ++i) {
        const int behind = (frame - i + 12) % 12;  // 0 at the head
        QColor colour = behind == 0 ? kLit : kGlyphOff;
        colour.setAlpha(std::max(40, 255 - behind * 30));
        pen.setColor(colour);
        p.setPen(pen);
        const qreal angle = qDegreesToRadians(i * 30.0 - 90.0);
        const QPointF dir(std::cos(angle), std::sin(angle));
        p.drawLine(c + dir * inner, c + dir * outer);
    }
}

// Level bars of a real-time analyser: the full-height colour column that the
// graph copies per band (green, yellow towards the top, red at the top).
void paintAnalyserBars(QPainter& p, int w, int h)
{
    QLinearGradient g(0, h, 0, 0);
    g.setColorAt(0.0, QColor(0x3f, 0xd0, 0x6a, 150));
    g.setColorAt(0.7, QColor(0xe3, 0xcf, 0x2a, 160));
    g.setColorAt(1.0, QColor(0xe8, 0x46, 0x3c, 170));
    p.fillRect(QRect(0, 0, w, h), g);
}

// The start dialog's ground: a dark field with a header band under the
// title and a soft line above the Start button.
void paintStartDialog(QPainter& p, int w, int h)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0x2a, 0x2e, 0x34));
    g.setColorAt(1, QColor(0x16, 0x18, 0x1b));
    p.fillRect(QRect(0, 0, w, h), g);
    p.fillRect(QRectF(0, 0, w, 52), QColor(0x20, 0x23, 0x28));
    p.fillRect(QRectF(0, 52, w, 2), kLit);
    p.fillRect(QRectF(20, 234, w - 40, 1), kPanelLine);
}

// A model of the start dialog: a small drawing of the console's surface and
// the model's name; the chosen model's name in the lit colour.
void paintModelChoice(QPainter& p, const State& s, int w, int h)
{
    QString model = s.name.section(QLatin1Char('_'), 2, 2).toUpper();
    if (model == QLatin1String("QZRACK")) {
        model = QStringLiteral("QZ-RACK");
    }
    const bool chosen = s.on && !s.off;
    const QColor body = chosen ? QColor(0x4a, 0x50, 0x58) : QColor(0x35, 0x39, 0x3f);
    const QColor line = chosen ? kLit : kControlLine;
    const QRectF art(1, 2, 36, h - 4);
    p.setPen(QPen(line, 1));
    p.setBrush(body);
    if (model == QLatin1String("QZ-RACK")) {
        // A rack unit: ears, a screen and a row of knobs.
        const QRectF unit(art.left(), art.center().y() - 7, art.width(), 14);
        p.drawRoundedRect(unit, 2, 2);
        p.fillRect(QRectF(unit.left() + 4, unit.top() + 3, 11, 8), QColor(0x3d, 0xb8, 0xf5));
        p.setPen(Qt::NoPen);
        p.setBrush(kGlyph);
        for (int i = 0; i < 4; ++i) {
            p.drawEllipse(QPointF(unit.left() + 20 + i * 4, unit.center().y()), 1.5, 1.5);
        }
    } else {
        // A desk: the screen at the top left and one fader per channel pair;
        // the larger the model, the more faders.
        const int faders = model == QLatin1String("QZ6") ? 8 : (model == QLatin1String("QZ4") ? 6 : 4);
        const qreal width = std::min<qreal>(art.width(), 12 + faders * 3);
        QPolygonF desk;
        desk << QPointF(art.left() + 3, art.top()) << QPointF(art.left() + width - 3, art.top())
             << QPointF(art.left() + width, art.bottom()) << QPointF(art.left(), art.bottom());
        p.drawPolygon(desk);
        p.fillRect(QRectF(art.left() + 3, art.top() + 3, 8, 7), QColor(0x3d, 0xb8, 0xf5));
        for (int i = 0; i < faders; ++i) {
            const qreal x = art.left() + 12 + i * 3;
            p.fillRect(QRectF(x, art.top() + 4, 1, art.height() - 8), QColor(0x10, 0x10, 0x10));
            p.fillRect(QRectF(x - 0.5, art.top() + 6 + ((i * 5) % 9), 2, 3), kGlyph);
        }
    }
    // The names in one size, the largest up to 15 pixels in which the
    // longest ("QZ-RACK") fits beside the drawing.
    const QRectF nameRect(art.right() + 5, 0, w - art.right() - 5, h);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    int px = 15;
    font.setPixelSize(px);
    while (px > 8 && QFontMetricsF(font).horizontalAdvance(QStringLiteral("QZ-RACK")) > nameRect.width() - 1) {
        font.setPixelSize(--px);
    }
    p.setFont(font);
    p.setPen(chosen ? kLit : kGlyph);
    drawPictureText(p, nameRect, Qt::AlignLeft | Qt::AlignVCenter, model);
}

// The response graph behind the EQ's curves: a grid at the frequencies and
// gains a user reads, with their scale. The plot (20 Hz to 20 kHz on a log
// scale across its points, +20 dB at its top to -20 dB) is the page's
// (643 x 368: from x 21, y 42, 600 points, 276 high) or the panel's
// (434 x 270, drawn 4 pixels into its widget: from x 8, y 23, 422 points,
// 214 high). The frequencies stand above the plot, the gains (on the page)
// left of it.
void paintEqGraph(QPainter& p, int w, int h)
{
    const bool page = w > 500;
    const qreal left = page ? 21 : 8;
    const qreal top = page ? 42 : 23;
    const qreal points = page ? 600 : 422;
    const qreal height = page ? 276 : 214;
    const QRectF r(0, 0, w, h);
    p.fillRect(r, QColor(0x12, 0x14, 0x17));
    const auto xOf = [&](double hz) { return left + (points - 1) * std::log10(hz / 20.0) / 3.0; };
    const auto yOf = [&](double db) { return top + (20.0 - db) / 40.0 * height; };
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(page ? 10 : 9);
    p.setFont(font);
    const struct {
        double hz;
        const char* text;
    } freqs[] = {{20, "20"},   {50, "50"}, {100, "100"}, {200, "200"}, {500, "500"},
                 {1000, "1k"}, {2000, "2k"}, {5000, "5k"}, {10000, "10k"}, {20000, "20k"}};
    for (const auto& f : freqs) {
        const qreal x = xOf(f.hz);
        p.setPen(QPen(QColor(0x2e, 0x33, 0x3a), 1));
        p.drawLine(QPointF(x, top), QPointF(x, top + height));
        p.setPen(kGlyphOff);
        const qreal half = 14;
        const qreal lx = std::max<qreal>(0, std::min<qreal>(x - half, w - 2 * half));
        drawPictureText(p, QRectF(lx, top - 16, 2 * half, 13), Qt::AlignCenter, QLatin1String(f.text));
    }
    for (int db = 20; db >= -20; db -= 10) {
        const qreal y = yOf(db);
        p.setPen(QPen(db == 0 ? QColor(0x48, 0x4e, 0x57) : QColor(0x2e, 0x33, 0x3a), 1));
        p.drawLine(QPointF(left, y), QPointF(left + points - 1, y));
        if (db == 20 || db == -20) {
            continue;  // the plot's edges carry no figure of their own
        }
        // The gains stand left of the plot on the page, where neither the
        // curves nor the analyser reach; the panel's plot starts too near
        // its edge for them.
        if (page && db >= 0) {  // below 0 dB the analyser's foot stands
            p.setPen(kGlyphOff);
            const QString text = db > 0 ? QStringLiteral("+%1").arg(db) : QString::number(db);
            drawPictureText(p, QRectF(0, y - 6, left - 1, 12), Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }
    p.setPen(QPen(kPanelLine, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

void paintPanel(QPainter& p, const State& s, int w, int h)
{
    const QRectF r(0, 0, w, h);
    if (s.path == QLatin1String(":/editor/about/about")) {
        paintAbout(p, w, h);
        return;
    }
    if (s.name == QLatin1String("geq_bg_availablebands")) {
        // The count of bands still free: a badge with a row of small faders.
        roundedPanel(p, r, cornerRadius(w, h), kPanel, kPanelLine, false);
        for (int i = 0; i < 5; ++i) {
            const qreal x = w / 2.0 - 12 + i * 6;
            p.fillRect(QRectF(x, 4, 1.5, h - 8), kGlyphOff);
            p.fillRect(QRectF(x - 1.5, 5 + ((i * 7) % (h - 12)), 4.5, 3), kGlyph);
        }
        return;
    }
    if (s.name.startsWith(QLatin1String("cfm_progress_circle"))) {
        paintSpinnerFrame(p, s, w, h);
        return;
    }
    if (s.name.endsWith(QLatin1String("_rta"))) {
        paintAnalyserBars(p, w, h);
        return;
    }
    if (s.name.startsWith(QLatin1String("lib_rate_"))) {
        // A library item's rating: three dots, as many lit as the rating.
        // (the editor's "lib_rate_<rating>_editor" names the rating inside)
        const int lit = hasToken(s.name, "high") ? 3 : hasToken(s.name, "mid") ? 2 : hasToken(s.name, "low") ? 1 : 0;
        const qreal d = std::min<qreal>(h - 2, w / 3.0 - 2);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(i < lit ? kLit : kPanelLine);
            p.drawEllipse(QRectF(i * (w / 3.0) + (w / 3.0 - d) / 2, (h - d) / 2, d, d));
        }
        return;
    }
    if (s.name == QLatin1String("svc_bg_nozzle")) {
        // The notch at the top of a service screen, pointing up at its tab.
        p.setPen(Qt::NoPen);
        p.setBrush(kPanelLine);
        p.drawPolygon(QPolygonF() << QPointF(0, h) << QPointF(w, h) << QPointF(w / 2.0, 0));
        return;
    }
    if (s.name == QLatin1String("mute_bg")) {
        paintTitledPanel(p, w, h, 46, QStringLiteral("MUTE MASTER"));
        return;
    }
    if (s.name == QLatin1String("chview_directout_bg")) {
        // The channel view's direct output: its title over the keys, and
        // the words before the two numbers the view writes at x 325 and
        // 446 (the channel, and the output it goes to).
        roundedPanel(p, r, cornerRadius(w, h), kPanel, kPanelLine, true);
        drawTitleText(p, QRectF(2, 1, 160, 19), QStringLiteral("DIRECT OUT"), kGlyphOff, Qt::AlignLeft);
        drawTitleText(p, QRectF(262, 21, 64, 42), QStringLiteral("CH"), kGlyph, Qt::AlignRight);
        drawTitleText(p, QRectF(360, 21, 87, 42), QStringLiteral("\u2192 OUT"), kGlyph, Qt::AlignRight);
        return;
    }
    if (s.name == QLatin1String("sendsonfader_bg")) {
        paintTitledPanel(p, w, h, 44, QStringLiteral("SENDS ON FADER"));
        return;
    }
    if (s.name == QLatin1String("select_mixer_bg")) {
        paintStartDialog(p, w, h);
        return;
    }
    if (s.name.startsWith(QLatin1String("select_mixer_qz"))) {
        paintModelChoice(p, s, w, h);
        return;
    }
    if (s.name == QLatin1String("scn_lock") || s.name == QLatin1String("scn_lock_handled") ||
        s.name == QLatin1String("scn_lock_editor")) {
        // A protected scene's padlock, centred in the list's lock column
        // (dark on the editor manager's light rows).
        const bool light = s.name == QLatin1String("scn_lock_editor");
        const QColor c = light ? kPanel : s.handled ? kGlyphOff : kGlyph;
        const qreal cx = w / 2.0;
        const qreal cy = h / 2.0;
        p.setPen(QPen(c, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(cx - 6, cy - 12, 12, 14), 0, 180 * 16);
        p.drawLine(QPointF(cx - 6, cy - 5), QPointF(cx - 6, cy - 1));
        p.drawLine(QPointF(cx + 6, cy - 5), QPointF(cx + 6, cy - 1));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(cx - 9, cy - 1, 18, 13), 2, 2);
        p.setBrush(light ? kGlyph : kPanel);
        p.drawEllipse(QPointF(cx, cy + 5), 2, 2);
        return;
    }
    if (s.name == QLatin1String("scn_lastscene")) {
        // The current scene's pointer at a list row's left edge.
        p.setPen(Qt::NoPen);
        p.setBrush(kLit);
        p.drawPolygon(QPolygonF() << QPointF(1, h / 2.0 - 7) << QPointF(w - 1, h / 2.0) << QPointF(1, h / 2.0 + 7));
        return;
    }
    if (s.name == QLatin1String("scn_list_fade")) {
        // The fade mark under a scene's fade time: a rising ramp.
        p.setPen(Qt::NoPen);
        p.setBrush(kLit);
        p.drawPolygon(QPolygonF() << QPointF(8, h - 3) << QPointF(w - 8, 3) << QPointF(w - 8, h - 3));
        return;
    }
    if (s.name == QLatin1String("fx_bar_selected")) {
        // The mark under the current effect's name: an amber underline in
        // the picture's lowest rows, clear of the name above it.
        roundedPanel(p, QRectF(2, h - 4, w - 4, 3), 1.5, kLit, QColor(), false);
        return;
    }
    if (s.name.startsWith(QLatin1String("geq_bar"))) {
        // The range bar's marker of the bands on the faders.
        QColor fill = kLit;
        fill.setAlpha(110);
        roundedPanel(p, r, std::min(w, h) / 2.0, fill, kLit, false);
        return;
    }
    if (s.name == QLatin1String("about_license_bg")) {
        p.fillRect(r, QColor(0x1b, 0x1d, 0x21));
        p.fillRect(QRectF(0, 0, 1, h), kPanelLine);
        p.fillRect(QRectF(w - 1, 0, 1, h), kPanelLine);
        return;
    }
    if (w <= 2 || h <= 2) {
        p.fillRect(r, kPanelLine);
        return;
    }
    if (w >= 700 && h >= 300) {
        // Screen background: a dark field, a header band and a faint grid.
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, QColor(0x20, 0x23, 0x27));
        g.setColorAt(1, kScreen);
        p.fillRect(r, g);
        p.fillRect(QRectF(0, 0, w, 50), QColor(0x26, 0x2a, 0x30));
        p.fillRect(QRectF(0, 50, w, 1), kPanelLine);
        p.setPen(QPen(QColor(255, 255, 255, 8), 1));
        for (int x = 20; x < w; x += 40) {
            p.drawLine(x, 52, x, h);
        }
        return;
    }
    if (s.name.contains(QLatin1String("piano"))) {
        // A keyboard strip: white keys with the black keys of each octave.
        p.fillRect(r, QColor(0xe8, 0xe8, 0xe8));
        const qreal key = std::max<qreal>(4.0, h / 4.0);
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
        int i = 0;
        for (qreal x = 0; x < w; x += key, ++i) {
            p.drawLine(QPointF(x, 0), QPointF(x, h));
            const int inOctave = i % 7;
            if (inOctave != 2 && inOctave != 6) {
                p.fillRect(QRectF(x + key * 0.65, 0, key * 0.7, h * 0.6), QColor(0x16, 0x17, 0x19));
            }
        }
        return;
    }
    if (s.name == QLatin1String("eq_bg_graph")) {
        paintEqGraph(p, w, h);
        return;
    }
    if (s.name.contains(QLatin1String("graph"))) {
        p.fillRect(r, QColor(0x12, 0x14, 0x17));
        p.setPen(QPen(QColor(0x2e, 0x33, 0x3a), 1));
        for (int i = 1; i < 8; ++i) {
            p.drawLine(QPointF(w * i / 8.0, 0), QPointF(w * i / 8.0, h));
        }
        for (int i = 1; i < 6; ++i) {
            p.drawLine(QPointF(0, h * i / 6.0), QPointF(w, h * i / 6.0));
        }
        p.setPen(QPen(QColor(0x48, 0x4e, 0x57), 1));
        p.drawLine(QPointF(0, h / 2.0), QPointF(w, h / 2.0));
        p.setPen(QPen(kPanelLine, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        return;
    }
    QColor fill = kPanel;
    if (s.on || s.lit) {
        fill = QColor(0x2e, 0x33, 0x3a);
    }
    if (s.hasColour) {
        fill = s.colour.darker(250);
    }
    if (s.handled) {
        fill = fill.lighter(120);
    }
    if (s.disabled) {
        fill = QColor(0x1e, 0x20, 0x24);
    }
    roundedPanel(p, r, cornerRadius(w, h), fill, s.selected ? kSelect : kPanelLine, true);
    if (s.name.contains(QLatin1String("nozzle"))) {
        // Pull-down and pop-up panels point at the control that opened them.
        p.setPen(Qt::NoPen);
        p.setBrush(kPanelLine);
        const qreal n = std::min<qreal>(8, std::min(w, h) / 3.0);
        QPolygonF tri;
        if (s.name.contains(QLatin1String("top"))) {
            tri << QPointF(w / 2.0 - n, 0) << QPointF(w / 2.0 + n, 0) << QPointF(w / 2.0, n);
        } else if (s.name.contains(QLatin1String("btm"))) {
            tri << QPointF(w / 2.0 - n, h) << QPointF(w / 2.0 + n, h) << QPointF(w / 2.0, h - n);
        } else if (hasToken(s.name, "l")) {
            tri << QPointF(0, h / 2.0 - n) << QPointF(0, h / 2.0 + n) << QPointF(n, h / 2.0);
        } else {
            tri << QPointF(w, h / 2.0 - n) << QPointF(w, h / 2.0 + n) << QPointF(w - n, h / 2.0);
        }
        p.drawPolygon(tri);
    }
}

void paintChannelIcon(QPainter& p, const State& s, int w, int h, const GlyphTable& glyphs)
{
    // White line glyphs on transparent: the program recolours them.
    QString word = s.name;
    for (const char* prefix : {"ch_icon_small_", "ch_icon_normal_", "ch_icon_large_", "chstrip_chicon_",
                               "sendsonfader_chicon_"}) {
        if (word.startsWith(QLatin1String(prefix))) {
            word = word.mid(int(qstrlen(prefix)));
        }
    }
    word.remove(QRegularExpression(QStringLiteral("_(on|off)$")));
    // Glyph names keep the capital of arrowL and arrowR.
    if (word == QLatin1String("arrowl")) {
        word = QStringLiteral("arrowL");
    } else if (word == QLatin1String("arrowr")) {
        word = QStringLiteral("arrowR");
    }
    const QColor colour = s.off ? QColor(0xff, 0xff, 0xff, 140) : QColor(0xff, 0xff, 0xff);
    drawGlyph(p, glyphs.value(word), glyphBox(w, h, 0.92), colour);
}

}  // namespace

bool readPictureList(const QString& file, QList<PictureEntry>* entries, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read ") + file;
        return false;
    }
    QTextStream in(&f);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // A fifth field is a note for readers (such as "layout 60x60": the
        // layout really uses that size); the drawing ignores it.
        const QStringList f4 = line.split(QLatin1Char(','));
        bool okW = false;
        bool okH = false;
        PictureEntry e;
        const bool fieldsOk = f4.size() == 4 || f4.size() == 5;
        if (fieldsOk) {
            e.path = f4[0];
            e.width = f4[1].toInt(&okW);
            e.height = f4[2].toInt(&okH);
            e.family = f4[3];
        }
        if (!fieldsOk || !okW || !okH || e.width <= 0 || e.height <= 0 || e.width > 4096 ||
            e.height > 4096 || !e.path.startsWith(QLatin1String(":/")) || e.path.contains(QLatin1String(".."))) {
            *error = file + QLatin1Char(':') + QString::number(lineNo) + QStringLiteral(": malformed line");
            return false;
        }
        entries->append(e);
    }
    return true;
}

bool readGlyphs(const QString& file, GlyphTable* glyphs, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read ") + file;
        return false;
    }
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            continue;
        }
        QStringList prims;
        for (const QString& prim : line.mid(colon + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            prims << prim.trimmed();
        }
        glyphs->insert(line.left(colon).trimmed(), prims);
    }
    return true;
}

// A channel name plate's face (cnp_<style>_main_on/_off, _popup_on/_off):
// the console's plates light when their channel is on, so an "on" face is a
// pale lit plate that the plate's dark name text reads on, an "off" face a
// dark one for its light text.
bool isNamePlateFace(const State& s)
{
    return s.name.startsWith(QLatin1String("cnp_")) && (hasToken(s.name, "main") || hasToken(s.name, "popup")) &&
           (s.on || s.off) && !hasToken(s.name, "frame");
}

void paintNamePlateFace(QPainter& p, const State& s, int w, int h)
{
    const QRectF r(0, 0, w, h);
    const qreal radius = cornerRadius(w, h);
    if (s.name.startsWith(QLatin1String("cnp_expansion"))) {
        // The custom fader bank's strip plates write their channel and name
        // in dark letters in either state: a pale plate, lit white with the
        // selection's edge when it is the strip being set.
        QPainterPath path;
        path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0.0, s.on ? QColor(0xf7, 0xf8, 0xfa) : QColor(0xc4, 0xc8, 0xce));
        g.setColorAt(1.0, s.on ? QColor(0xd6, 0xda, 0xdf) : QColor(0x9c, 0xa1, 0xa9));
        p.fillPath(path, g);
        p.setPen(QPen(s.on ? kSelect : QColor(0x6a, 0x6f, 0x76), s.on ? 2 : 1));
        p.drawPath(path);
        return;
    }
    if (s.on) {
        QPainterPath path;
        path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0.0, QColor(0xf2, 0xf3, 0xf5));
        g.setColorAt(1.0, QColor(0xc9, 0xcd, 0xd3));
        p.fillPath(path, g);
        p.setPen(QPen(QColor(0x8f, 0x95, 0x9e), 1));
        p.drawPath(path);
        return;
    }
    roundedPanel(p, r, radius, QColor(0x1c, 0x1e, 0x22), kPanelLine, true);
}

// The recall-safe list's column heads. Each column's head picture
// (rcs_bg_<column>) carries the column's words in its upper part; the
// header button laid over it (bt_arw_*, of the recall-safe and the
// user-level folders) is clear there and shows its state as an arrow
// pointing down into the column below the words: an outline when no row
// of the column is set, filled when all are, half filled when some are.
// The band behind the heads (rcs_bg_textbase) names the safe column, which
// has no head picture of its own.
const int kRecallSafeWordsHeight = 31;

QString recallSafeHeadWords(const State& s)
{
    static const struct {
        const char* name;
        const char* words;
    } heads[] = {
        {"rcs_bg_all", "All"},           {"rcs_bg_ha", "HA"},          {"rcs_bg_inputselect", "Input\nSelect"},
        {"rcs_bg_processing", "Processing"}, {"rcs_bg_sendto", "Send\nto"}, {"rcs_bg_fader_on", "Fader"},
        {"rcs_bg_on", "On"},             {"rcs_bg_name", "Name"},      {"rcs_bg_withsend", "With\nSend"},
        {"rcs_bg_fx", "FX"},             {"rcs_bg_geq", "GEQ"},        {"rcs_bg_gain_phi", "Gain/\nPhase"},
    };
    if (!s.path.contains(QLatin1String("/setting/recallsafe/"))) {
        return QString();
    }
    for (const auto& h : heads) {
        if (s.name == QLatin1String(h.name)) {
            return QLatin1String(h.words);
        }
    }
    return QString();
}

void drawRecallSafeWords(QPainter& p, const QRectF& r, const QString& words)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    int px = 11;
    font.setPixelSize(px);
    const auto widest = [&words](const QFont& f) {
        qreal most = 0;
        for (const QString& line : words.split(QLatin1Char('\n'))) {
            most = std::max(most, QFontMetricsF(f).horizontalAdvance(line));
        }
        return most;
    };
    while (px > 8 && widest(font) > r.width() - 4) {
        font.setPixelSize(--px);
    }
    p.setFont(font);
    p.setPen(kGlyph);
    drawPictureText(p, r, Qt::AlignHCenter | Qt::AlignVCenter, words);
}

bool paintRecallSafeHeads(QPainter& p, const State& s, int w, int h, const GlyphTable& glyphs)
{
    const bool recallSafe = s.path.contains(QLatin1String("/setting/recallsafe/"));
    const bool userLevel = s.path.contains(QLatin1String("/setting/userlevel/"));
    const QString words = recallSafeHeadWords(s);
    if (!words.isEmpty()) {
        // A thin line parts the column from its neighbour on the right.
        p.fillRect(QRectF(w - 1, 6, 1, h - 12), kPanelLine);
        drawRecallSafeWords(p, QRectF(0, 1, w, kRecallSafeWordsHeight), words);
        return true;
    }
    if (recallSafe && s.name == QLatin1String("rcs_bg_textbase")) {
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, QColor(0x26, 0x2a, 0x30));
        g.setColorAt(1, QColor(0x1d, 0x20, 0x24));
        p.fillRect(QRectF(0, 0, w, h), g);
        p.fillRect(QRectF(0, h - 1, w, 1), kPanelLine);
        // The safe column: its head stands at 140 and is 68 wide.
        if (w >= 208) {
            p.fillRect(QRectF(207, 6, 1, h - 12), kPanelLine);
            drawRecallSafeWords(p, QRectF(140, 1, 68, kRecallSafeWordsHeight), QStringLiteral("Safe"));
        }
        return true;
    }
    if (recallSafe && s.name.startsWith(QLatin1String("bt_sf_"))) {
        // A row's safe switch: as tall as the row's other buttons (40 from
        // y 3) in a picture of the switch's own size, clear around it.
        p.save();
        p.translate(1, 3);
        paintButton(p, s, w - 2, std::min(40, h - 4), glyphs);
        p.restore();
        return true;
    }
    if (!(recallSafe || userLevel) || !s.name.startsWith(QLatin1String("bt_arw_")) ||
        s.name.startsWith(QLatin1String("bt_arw_right"))) {
        return false;
    }
    const bool partial = hasToken(s.name, "partial");
    const qreal half = std::min<qreal>(13, w / 4.0);
    const qreal top = std::max<qreal>(kRecallSafeWordsHeight + 1, h - 17);
    const qreal bottom = std::min<qreal>(h - 2, top + half * 1.1);
    const qreal cx = w / 2.0;
    QPolygonF arrow;
    arrow << QPointF(cx - half, top) << QPointF(cx + half, top) << QPointF(cx, bottom);
    QPainterPath path;
    path.addPolygon(arrow);
    path.closeSubpath();
    const QColor lit = s.handled ? kLit.darker(135) : kLit;
    if (s.on) {
        p.fillPath(path, lit);
    } else {
        p.fillPath(path, s.handled ? kPressed : QColor(0x1c, 0x1e, 0x22));
        if (partial) {
            // Some rows set: a lit bar across the arrow, the mark of a
            // mixed state.
            p.fillRect(QRectF(cx - half * 0.55, top + 2.5, half * 1.1, 3.5), lit);
        }
    }
    QPen pen(s.on || partial ? lit.lighter(115) : kControlLine, partial ? 2.0 : 1.5);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    return true;
}

// ---- Pictures of the setting screens that carry a mark or words of their own ----
namespace {

// The channel step keys (ChView_rew_bt_*, ChView_fwd_bt_*): a key face with
// a triangle pointing the way the key steps. The triangle is the one the
// channel attribute keyboard draws over the face, so both read as one mark.
bool paintChannelStepKey(QPainter& p, const State& s, int w, int h, const GlyphTable& glyphs)
{
    const bool back = s.name.startsWith(QLatin1String("chview_rew_bt"));
    const bool forward = s.name.startsWith(QLatin1String("chview_fwd_bt"));
    if (!back && !forward) {
        return false;
    }
    paintButton(p, s, w, h, glyphs);
    const bool lit = s.on && !s.off;
    const QPointF c(w / 2.0, h / 2.0);
    const qreal dx = forward ? 6.0 : -6.0;
    const qreal dy = 7.0;
    QPolygonF arrow;
    arrow << QPointF(c.x() - dx, c.y() - dy) << QPointF(c.x() + dx, c.y()) << QPointF(c.x() - dx, c.y() + dy);
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? QColor(0x18, 0x18, 0x18) : (s.handled ? QColor(0xff, 0xff, 0xff) : QColor(0xda, 0xda, 0xda)));
    p.drawPolygon(arrow);
    return true;
}

// The channel name pencil (ChView_pencil_*): a key face with a pencil, the
// outline the channel view draws over the face.
bool paintPencilKey(QPainter& p, const State& s, int w, int h, const GlyphTable& glyphs)
{
    if (!s.name.startsWith(QLatin1String("chview_pencil"))) {
        return false;
    }
    paintButton(p, s, w, h, glyphs);
    const bool lit = s.on && !s.off;
    QPen pen(lit ? QColor(0x18, 0x18, 0x18) : QColor(0xda, 0xda, 0xda), 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c(w / 2.0, h / 2.0);
    const QPointF body[5] = {c + QPointF(-8, 8), c + QPointF(-8, 4), c + QPointF(5, -9), c + QPointF(9, -5),
                             c + QPointF(-4, 8)};
    p.drawPolygon(body, 5);
    // The ferrule behind the tip.
    p.drawLine(c + QPointF(2, -6), c + QPointF(6, -2));
    return true;
}

// The preference page's home-key bracket (prf_bg_home_key): it joins the
// "[Home] Key" caption, level with the picture's top, to the three keys on
// its right, whose middles stand at the top, the middle and the bottom.
// The pan band at the top of a channel name plate with pan (95 x 29) and its
// pointer (5 x 14). The slider draws the pointer's picture from one pixel
// below the band's top (the knob's top less 7) and the pan's readout (black,
// console font 1 of 11 pixels, top-aligned and centred) over the band: the
// readout stands in a light window across the band's top, the pointer's mark
// sits in the rows below it, just above the track it points at, so that the
// two never cross. The balance look carries no readout and no window; the
// bar's picture lights the track.
bool paintPanBand(QPainter& p, const State& s, int w, int h)
{
    const bool pointer = s.name == QLatin1String("cnp_withpan_pan_green") ||
                         s.name == QLatin1String("cnp_withpan_pan_orange");
    const bool band = s.name == QLatin1String("cnp_withpan_pan_bg") ||
                      s.name == QLatin1String("cnp_withpan_pan_bg_bal") ||
                      s.name == QLatin1String("cnp_withpan_pan_fg");
    if (!pointer && !band) {
        return false;
    }
    if (pointer) {
        // A small mark pointing down at the track, in the picture's two
        // lowest rows (the band's rows 13 and 14, under the readout's
        // letters).
        const QColor c = s.name.endsWith(QLatin1String("green")) ? QColor(0x3f, 0xbf, 0x6a) : QColor(0xff, 0x8a, 0x1f);
        p.fillRect(QRect(0, h - 2, w, 1), c);
        p.fillRect(QRect(1, h - 1, w - 2, 1), c);
        return true;
    }
    roundedPanel(p, QRectF(0, 0, w, h), 4, QColor(0x1e, 0x20, 0x24), QColor(0x33, 0x37, 0x3d), false);
    // The track the pointer moves along (the pointer's centre runs from 10
    // to w - 10), with a mark at its centre.
    const bool lit = s.name.endsWith(QLatin1String("_fg"));
    p.fillRect(QRectF(8, 16, w - 16, 2), lit ? QColor(0x8f, 0xe0, 0xa0) : QColor(0x4a, 0x50, 0x58));
    p.fillRect(QRectF(w / 2.0 - 0.5, 15, 1, 5), QColor(0x8a, 0x90, 0x99));
    if (!s.name.endsWith(QLatin1String("_bal"))) {
        // The readout's window: light, for the readout's black letters
        // (rows 4 to 12).
        QPainterPath window;
        window.addRoundedRect(QRectF(w / 2.0 - 19, 1, 38, 12), 3, 3);
        p.fillPath(window, QColor(0xd4, 0xd7, 0xdc));
    }
    return true;
}

// The console list's mark of a console that takes no more connections: a
// "no entry" sign filling its picture less a pixel of air, a red disc
// crossed by a white bar on the list's dark rows; on the selected (blue) row
// a white disc with a red bar. Whole pixels for the bar, so that it stays
// sharp at the list's small size.
bool paintUnconnectableSign(QPainter& p, const State& s, int w, int h)
{
    if (!s.name.startsWith(QLatin1String("icon_unconnectable"))) {
        return false;
    }
    const QColor red(0xe8, 0x46, 0x3c);
    const QColor white(0xff, 0xff, 0xff);
    const bool selected = s.selected;
    const qreal side = std::min(w, h) - 2.0;
    const QRectF disc((w - side) / 2.0, (h - side) / 2.0, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? white : red);
    p.drawEllipse(disc);
    const int barWidth = static_cast<int>(std::lround(side * 0.6));
    const int barHeight = std::max(2, static_cast<int>(std::lround(side / 6.0)));
    const QRect bar((w - barWidth) / 2, (h - barHeight) / 2, barWidth, barHeight);
    p.fillRect(bar, selected ? red : white);
    return true;
}

bool paintHomeKeyBracket(QPainter& p, const State& s, int w, int h)
{
    if (s.name != QLatin1String("prf_bg_home_key")) {
        return false;
    }
    QPen pen(kGlyphOff, 2.0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal top = 2.0;
    const qreal bottom = h - 2.0;
    const qreal middle = (top + bottom) / 2.0;
    const qreal spine = w / 2.0;
    const qreal r = std::min<qreal>(6.0, w / 6.0);
    // Caption to the first key, straight across the top.
    p.drawLine(QPointF(0, top), QPointF(w, top));
    // The spine down from the top line, rounding into the bottom branch.
    QPainterPath path;
    path.moveTo(spine, top);
    path.lineTo(spine, bottom - r);
    path.quadTo(spine, bottom, spine + r, bottom);
    path.lineTo(w, bottom);
    p.drawPath(path);
    p.drawLine(QPointF(spine, middle), QPointF(w, middle));
    // A dot where each branch meets its key.
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyphOff);
    for (const qreal y : {top, middle, bottom}) {
        p.drawEllipse(QPointF(w - 2.5, y), 2.5, 2.5);
    }
    return true;
}

// A lamp and its words on a dark plate: the slot set-up screen's state
// plates (quick config, +48V master) and the loudspeaker rows' limit and
// signal lamps.
void paintLampPlate(QPainter& p, int w, int h, const QString& words, bool lit, const QColor& litColour)
{
    roundedPanel(p, QRectF(0, 0, w, h), std::min<qreal>(4.0, h / 3.0), QColor(0x16, 0x18, 0x1b),
                 lit ? litColour.darker(140) : kPanelLine, false);
    const qreal d = std::max<qreal>(4.0, h * 0.42);
    const QRectF lamp(4, (h - d) / 2.0, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? litColour : QColor(0x34, 0x38, 0x3e));
    p.drawEllipse(lamp);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    int px = std::max(6, std::min(11, h - 6));
    font.setPixelSize(px);
    const QRectF room(lamp.right() + 3, 0, w - lamp.right() - 6, h);
    while (px > 6 && QFontMetricsF(font).horizontalAdvance(words) > room.width()) {
        font.setPixelSize(--px);
    }
    p.setFont(font);
    p.setPen(lit ? QColor(0xf0, 0xf2, 0xf4) : kGlyphOff);
    drawPictureText(p, room, Qt::AlignHCenter | Qt::AlignVCenter, words);
}

bool paintSlotSetupPicture(QPainter& p, const State& s, int w, int h, const GlyphTable& glyphs)
{
    if (!s.path.contains(QLatin1String("/setting/slot/"))) {
        return false;
    }
    const bool lit = s.on && !s.off;
    if (s.name == QLatin1String("aes67")) {
        // The AES67 mark of a tab: the word in a thin frame.
        p.setPen(QPen(kSelect, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(std::max(6, h - 3));
        p.setFont(font);
        p.setPen(kSelect);
        drawPictureText(p, QRectF(0, 0, w, h), Qt::AlignCenter, QStringLiteral("AES67"));
        return true;
    }
    if (s.name.startsWith(QLatin1String("slot_quickconfig_"))) {
        const bool error = hasToken(s.name, "error");
        paintLampPlate(p, w, h, QStringLiteral("QUICK CONFIG"), lit || error,
                       error ? QColor(0xff, 0x8a, 0x1f) : QColor(0x3f, 0xd0, 0x6a));
        return true;
    }
    if (s.name.startsWith(QLatin1String("slot_48v_"))) {
        paintLampPlate(p, w, h, QStringLiteral("+48V MASTER"), lit, QColor(0xe8, 0x46, 0x3c));
        return true;
    }
    if (s.name.startsWith(QLatin1String("slot_klm_list_limit_"))) {
        paintLampPlate(p, w, h, QStringLiteral("LIMIT"), lit, QColor(0xe8, 0x46, 0x3c));
        return true;
    }
    if (s.name.startsWith(QLatin1String("slot_klm_list_signal_"))) {
        paintLampPlate(p, w, h, QStringLiteral("SIGNAL"), lit, QColor(0x3f, 0xd0, 0x6a));
        return true;
    }
    if (s.name == QLatin1String("slot_system_sync_on") || s.name == QLatin1String("slot_system_sync_off")) {
        // One lamp of the system and sync lamp pairs: green when lit.
        const QColor c = lit ? QColor(0x3f, 0xd0, 0x6a) : QColor(0x34, 0x38, 0x3e);
        p.setPen(QPen(lit ? c.lighter(130) : kPanelLine, 1));
        p.setBrush(c);
        p.drawEllipse(QRectF(0.5, 0.5, w - 1, h - 1));
        return true;
    }
    if (s.name.startsWith(QLatin1String("slot_logo_"))) {
        // The rack's name plate in the pane: bright while the rack is online.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(std::max(6, h - 5));
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        p.setFont(font);
        p.setPen(lit ? kGlyph : QColor(0x5a, 0x5e, 0x64));
        drawPictureText(p, QRectF(0, 0, w, h), Qt::AlignCenter, QStringLiteral("I/O RACK"));
        return true;
    }
    if (s.name.startsWith(QLatin1String("slot_klm_list_version_"))) {
        // The loudspeaker list's key that shows versions instead of names.
        paintButton(p, s, w, h, glyphs);
        drawTitleText(p, QRectF(0, 0, w, h - 1), QStringLiteral("VERSION"), lit ? QColor(0x18, 0x18, 0x18) : kGlyph,
                      Qt::AlignHCenter);
        return true;
    }
    return false;
}

}  // namespace

QImage paintPicture(const PictureEntry& entry, const GlyphTable& glyphs, QList<PictureText>* texts)
{
    g_pictureTexts = texts;
    QImage image(entry.width, entry.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const State s = parseState(entry);
    const int w = entry.width;
    const int h = entry.height;
    const QString& fam = entry.family;
    if (paintRecallSafeHeads(p, s, w, h, glyphs) || paintChannelStepKey(p, s, w, h, glyphs) ||
        paintPencilKey(p, s, w, h, glyphs) || paintHomeKeyBracket(p, s, w, h) ||
        paintUnconnectableSign(p, s, w, h) || paintPanBand(p, s, w, h) ||
        paintSlotSetupPicture(p, s, w, h, glyphs)) {
        // drawn above
    } else if (s.name.startsWith(QLatin1String("cbr_frame_")) && s.name.endsWith(QLatin1String("_round"))) {
        // The corner pieces laid over the outer bars of a page of channel
        // bars, at the top of their first thumbnail: every bar's ground
        // (cbr_bg) rounds its own corners, so the pieces stay clear rather
        // than draw a second corner inside the bar.
    } else if (s.name.startsWith(QLatin1String("chstrip_")) && s.name.contains(QLatin1String("noassign"))) {
        // The CUE key's and the name plate's places in a strip without a
        // channel: an empty slot, a faint well with a dim rim and no key's
        // face or word, so that the place reads as holding no channel
        // rather than as a channel's keys; the plate's well carries a short
        // dash where a channel's name would stand.
        QPainterPath well;
        well.addRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), 3, 3);
        p.fillPath(well, QColor(255, 255, 255, 10));
        p.setPen(QPen(QColor(255, 255, 255, 28), 1.0));
        p.drawPath(well);
        if (s.name.contains(QLatin1String("chplate"))) {
            p.fillRect(QRectF(w / 2.0 - 6, h - 13, 12, 2), QColor(255, 255, 255, 70));
        }
    } else if (isNamePlateFace(s)) {
        paintNamePlateFace(p, s, w, h);
    } else if (fam == QLatin1String("chicon")) {
        paintChannelIcon(p, s, w, h, glyphs);
    } else if (fam == QLatin1String("button")) {
        paintButton(p, s, w, h, glyphs);
    } else if (fam == QLatin1String("icon")) {
        const bool tile = w >= 60 && h >= 60 && !s.path.contains(QLatin1String("/toolbar/"));
        paintGlyphIcon(p, s, w, h, glyphs, tile);
    } else if (fam == QLatin1String("meter")) {
        paintMeter(p, s, w, h);
    } else if (fam == QLatin1String("slider")) {
        paintSlider(p, s, w, h);
    } else if (fam == QLatin1String("knob")) {
        paintKnob(p, s, w, h);
    } else if (fam == QLatin1String("frame")) {
        paintFrame(p, s, w, h);
    } else if (fam == QLatin1String("shade")) {
        paintShade(p, s, w, h);
    } else if (fam == QLatin1String("chip")) {
        paintChip(p, s, w, h);
    } else if (fam == QLatin1String("title")) {
        paintTitle(p, s, w, h);
    } else {
        paintPanel(p, s, w, h);
    }
    p.end();
    g_pictureTexts = nullptr;
    return image;
}
