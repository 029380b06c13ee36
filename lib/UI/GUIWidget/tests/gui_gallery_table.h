/*
 * Builds an 800 x 434 demonstration screen from static descriptor tables and wraps it in a view
 * that a view holder can create. GalleryHolder makes a GalleryView, whose constructor gives
 * galleryTable() to the factory and then looks up some of the built widgets by name to add meter
 * sources, colours and the dial's painting. The names in the tables and in those lookups must
 * therefore match; a name that is not found skips its setup without an error. The tables, their
 * records and the panel picture are made on the first call and shared by later views.
 * registerFonts() has to run before a view is built, because fonts are referred to by number.
 */
#pragma once

// The gallery screen: one descriptor table with every widget type of the
// factory, bound to parameters of the "Mixing" field. Used by the widget
// tests and by the gallery program that renders it.

#include "gui_PAMeter.h"
#include "gui_PAWidgetFactory.h"
#include "gui_Painting.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QString>

#include <string>

namespace GuiGallery {

// Several widgets share an address: Level is bound by Fader, LevelValue and StripLevel, so editing
// a path here rebinds all of them together.
constexpr const char* kOnAddress = "/Mixing/InputChannel:0/Fader:0/On:0";
constexpr const char* kLevelAddress = "/Mixing/InputChannel:0/Fader:0/Level:0";
constexpr const char* kPanAddress = "/Mixing/InputChannel:0/ToMix:0/Pan:0";
constexpr const char* kNameAddress = "/Mixing/InputChannel:0/Label:0/Name:0";
constexpr const char* kTypeAddress = "/Mixing/InputChannel:0/Signal:0/Type:0";
constexpr const char* kGainAddress = "/Mixing/InputChannel:0/Input:0/Gain:0";
// Path indexes count from 0 and the screen's texts from 1, so InputChannel:1 belongs to the button
// that reads "CH 2 ON".
constexpr const char* kMixOnAddress = "/Mixing/InputChannel:1/Fader:0/On:0";

// A picture of our own for the nine-patch panel: a rounded frame drawn at
// start-up into a file under folder and registered with the cache.
inline const char* panelPicture(const QString& folder)
{
    // Static because the caller keeps the returned character pointer. The string is set once and
    // then left alone, so the pointer stays valid; a later call with another folder still returns
    // the first path.
    static std::string path;
    if (path.empty()) {
        path = QDir(folder).filePath(QStringLiteral("gallery_panel.png")).toStdString();
        QPixmap picture(60, 60);
        // A new QPixmap has undefined content; the transparent fill also keeps the corners outside
        // the rounded frame see-through.
        picture.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is saved and registered; a pixmap
            // should not be copied while it is being painted on.
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(QStringLiteral("#2B3440")));
            painter.setPen(QPen(QColor(QStringLiteral("#7FA7D9")), 3));
            // The 3 pixel pen reaches 1.5 pixels past the rectangle on each side: from 2 - 1.5 =
            // 0.5 to 58 + 1.5 = 59.5, so the outline is not cut off by the 60 pixel picture.
            painter.drawRoundedRect(QRectF(2, 2, 56, 56), 12, 12);
        }
        (void)picture.save(QString::fromStdString(path));
        (void)UIWidgets::GUIResourceCache::instance().addPixmap(QString::fromStdString(path), true);
    }
    return path.c_str();
}

// Font 1 is the small text and font 2 the large bold one, the numbers used by the records below.
// Pixel sizes keep the text from growing with the screen's DPI. Where DejaVu Sans is not
// installed, Qt substitutes another family and text widths change.
inline void registerFonts()
{
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(13);
    QFont large(QStringLiteral("DejaVu Sans"));
    large.setPixelSize(18);
    large.setBold(true);
    (void)UIWidgets::GUIResourceCache::instance().addFont(1, small);
    (void)UIWidgets::GUIResourceCache::instance().addFont(2, large);
}

// The statics are initialised on the first call, so pictureFolder counts only then, and the
// returned pointer stays valid until the program ends. The first call also draws a pixmap, which
// needs a running QApplication.
inline const UIWidgets::WidgetDescriptor* galleryTable(const QString& pictureFolder)
{
    using namespace UIWidgets;
    // The number before the background string tells how it is read: 3 goes with a picture path, 1
    // with a colour. This initialiser is also what creates and registers the picture file.
    static const PanelRecord ninePatch{HVariant(), 3, panelPicture(pictureFolder)};
    static const PanelRecord darkPanel{HVariant(), 1, "#1C2129"};
    static const LabelRecord title{false, 2, "#FFFFFF", Qt::AlignLeft | Qt::AlignVCenter, "Widget gallery - CH 1",
                                   HVariant(), 1, "#1C2129"};
    static const LabelRecord levelText{true, 1, "#F2C14E", Qt::AlignCenter, nullptr, HVariant(), 1, "#101418"};
    static const LabelRecord panText{true, 1, "#9AD0EC", Qt::AlignCenter, nullptr, HVariant(), 1, "#1C2129"};
    static const LabelRecord caption{false, 1, "#C8CED6", Qt::AlignCenter, "ON / TYPE / PUSH", HVariant(), 1, "#1C2129"};
    // Each state pairs a value with a look: at 0 this button has grey text on a dark face, at 1
    // dark text on yellow. The values are unsigned 32-bit, the type that main writes to the On
    // address.
    static const ButtonRecord onButton{0, true, "ON", Qt::AlignCenter, 2,
                                       {{HVariant(std::uint32_t{0}), 2, "#8A939E", nullptr, nullptr, 1, "#2E3640", nullptr},
                                        {HVariant(std::uint32_t{1}), 2, "#101418", nullptr, nullptr, 1, "#F2C14E", nullptr}},
                                       0};
    static const ButtonRecord typeButton{4, true, "TYPE", Qt::AlignCenter, 2,
                                         {{HVariant(std::uint32_t{0}), 1, "#C8CED6", nullptr, nullptr, 1, "#34495E", nullptr},
                                          {HVariant(std::uint32_t{1}), 1, "#101418", nullptr, nullptr, 1, "#5DADE2", nullptr}},
                                         0};
    // Has one state, so the count is 1 and the second array entry is blank filler. Its row in
    // frameChildren has no address, so no parameter drives it.
    static const ButtonRecord pushButton{2, false, "PUSH", Qt::AlignCenter, 1,
                                         {{HVariant(std::uint32_t{0}), 1, "#FFFFFF", nullptr, nullptr, 1, "#6C3483", "#A569BD"},
                                          {HVariant(), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
                                         0};
    static const ButtonRecord stripButton{0, true, "CH 2 ON", Qt::AlignCenter, 2,
                                          {{HVariant(std::uint32_t{0}), 1, "#8A939E", nullptr, nullptr, 1, "#2E3640", nullptr},
                                           {HVariant(std::uint32_t{1}), 1, "#101418", nullptr, nullptr, 1, "#58D68D", nullptr}},
                                          0};
    static const ContainerRecord frame{2};
    static const LineEditRecord nameEdit{true, Qt::AlignCenter};
    static const DialRecord panDial{0};
    // A lambda called on the spot lets the record be const while its fields are set by name. It
    // runs once, and fields it does not set keep what SliderRecord's default construction gives
    // them.
    static const SliderRecord fader = [] {
        SliderRecord r;
        r.orientation = 2;
        r.barBackgroundType = 1;
        r.barBackground = "#F2C14E";
        r.grooveBackgroundType = 1;
        r.grooveBackground = "#0E1116";
        r.knobWidth = 44;
        r.knobHeight = 24;
        r.knobFontId = 1;
        r.knobTextColor = "#101418";
        r.knobBackgroundType = 1;
        r.knobBackground = "#D5D8DC";
        r.knobText = "";
        r.barMode = 1;
        return r;
    }();
    static const SliderRecord gain = [] {
        SliderRecord r;
        // Orientation 1 goes with this wide 166 x 30 slider, 2 with the 50 x 300 fader. The knob
        // follows: 16 x 30 here against 44 x 24 there, so each fits across its slider.
        r.orientation = 1;
        r.barBackgroundType = 1;
        r.barBackground = "#5DADE2";
        r.grooveBackgroundType = 1;
        r.grooveBackground = "#0E1116";
        r.knobWidth = 16;
        r.knobHeight = 30;
        r.knobBackgroundType = 1;
        r.knobBackground = "#D5D8DC";
        r.barMode = 0;
        return r;
    }();
    static const MeterRecord meter{2, false, 30, 0, 1, "#58D68D", 1, "#0B3D20", nullptr, 0};
    static const MeterRecord segmented{2, false, 30, 12, 1, "#F39C12", 1, "#3D2A0B", nullptr, 0};
    // This array has no closing entry, unlike the descriptor tables. The list passes 6 and the
    // menu 4 with the same array; keep both numbers within its six entries.
    static const ListItemRecord items[] = {{"Input 1", nullptr, nullptr},  {"Input 2", nullptr, nullptr},
                                           {"Stereo In", nullptr, nullptr}, {"FX Return", nullptr, nullptr},
                                           {"Mix 1", nullptr, nullptr},     {"Matrix 1", nullptr, nullptr}};
    static const ListRecord list{6, 1, 0, Qt::AlignLeft | Qt::AlignVCenter, {0, 0}, items};
    static const ListRecord menu{4, 1, 0, Qt::AlignCenter, {0, 0}, items};
    static const ScrollAreaRecord strip{1, 100, 0};

    // Rows are placed inside their parent, here StripContent, which is 400 wide: the last one ends
    // at 210 + 180 = 390.
    static const WidgetDescriptor stripContent[] = {
        {3, "StripCh2", 10, 10, 90, 40, kMixOnAddress, nullptr, nullptr, true, nullptr, 0, nullptr, 0, &stripButton, nullptr},
        {3, "StripCh1", 110, 10, 90, 40, kOnAddress, nullptr, nullptr, true, nullptr, 0, nullptr, 0, &onButton, nullptr},
        {2, "StripLevel", 210, 10, 180, 40, kLevelAddress, nullptr, nullptr, true, nullptr, 0, nullptr, 0, &levelText, nullptr},
        {0, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 0, nullptr, nullptr},
    };
    // The last field of a row points to a table of children: StripArea leads to stripChildren,
    // whose StripContent row leads to stripContent. Inner tables are therefore defined before the
    // tables that name them, and each needs its own closing row.
    static const WidgetDescriptor stripChildren[] = {
        {1, "StripDecoration", 0, 0, 10, 10, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 0, nullptr, nullptr},
        {1, "StripContent", 0, 0, 400, 60, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 0, &darkPanel, stripContent},
        {0, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 0, nullptr, nullptr},
    };
    // Positions count from ButtonFrame's corner: OnButton at x 14 stands at 176 + 14 = 190 in the
    // view. The buttons are 80 wide with gaps of 10 and end at 274, the same right edge as the
    // caption (14 + 260).
    static const WidgetDescriptor frameChildren[] = {
        {3, "OnButton", 14, 30, 80, 44, kOnAddress, nullptr, nullptr, true, "Channel on", 0, nullptr, 0x11, &onButton, nullptr},
        {3, "TypeButton", 104, 30, 80, 44, kTypeAddress, nullptr, nullptr, true, nullptr, 0, nullptr, 0x12, &typeButton, nullptr},
        {3, "PushButton", 194, 30, 80, 44, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 0x13, &pushButton, nullptr},
        {2, "ButtonCaption", 14, 80, 260, 20, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 0, &caption, nullptr},
        {0, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 0, nullptr, nullptr},
    };
    // The first number of a row selects the widget type. Qt draws later-created siblings over
    // earlier ones, so Background is listed first and FaderPanel before the fader, meters and
    // level text that lie inside it.
    static const WidgetDescriptor table[] = {
        {1, "Background", 0, 0, 800, 434, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 0, &darkPanel, nullptr},
        {2, "Title", 16, 6, 500, 30, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 0, &title, nullptr},
        {1, "FaderPanel", 10, 40, 150, 384, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 0, &ninePatch, nullptr},
        {7, "Fader", 30, 60, 50, 300, kLevelAddress, nullptr, nullptr, true, nullptr, 0, "fader", 1, &fader, nullptr},
        {8, "Meter", 96, 60, 14, 300, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 2, &meter, nullptr},
        {8, "MeterSegments", 118, 60, 14, 300, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 3, &segmented, nullptr},
        {2, "LevelValue", 20, 372, 130, 40, kLevelAddress, nullptr, nullptr, false, nullptr, 0, nullptr, 0, &levelText, nullptr},
        {4, "ButtonFrame", 176, 40, 290, 110, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 0, &frame, frameChildren},
        {6, "PanDial", 190, 170, 90, 90, kPanAddress, nullptr, nullptr, true, nullptr, 0, "pan", 4, &panDial, nullptr},
        {2, "PanValue", 180, 262, 110, 24, kPanAddress, nullptr, nullptr, false, nullptr, 0, nullptr, 0, &panText, nullptr},
        {5, "NameEdit", 300, 180, 166, 40, kNameAddress, nullptr, nullptr, true, nullptr, 0, "name", 5, &nameEdit, nullptr},
        {7, "GainSlider", 300, 240, 166, 30, kGainAddress, nullptr, nullptr, true, nullptr, 0, nullptr, 6, &gain, nullptr},
        {2, "GainValue", 300, 272, 166, 22, kGainAddress, nullptr, nullptr, false, nullptr, 0, nullptr, 0, &panText, nullptr},
        {9, "ChannelList", 480, 40, 150, 250, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 7, &list, nullptr},
        {10, "ChannelMenu", 640, 40, 150, 120, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 8, &menu, nullptr},
        {11, "StripArea", 176, 310, 614, 110, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 9, &strip, stripChildren},
        {0, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 0, nullptr, nullptr},
    };
    return table;
}

// A meter source with fixed levels.
class FixedMeterAccessor : public UIWidgets::PAMeter::IPAMeterAccessor {
public:
    FixedMeterAccessor(std::uint32_t level, std::uint32_t peak) : m_level(level), m_peak(peak) {}
    std::uint32_t getLevel() override { return m_level; }
    // There is no separate raw reading; both level getters give the same number.
    std::uint32_t getRawLevel() override { return m_level; }
    std::uint32_t getPeakLevel() override { return m_peak; }
    // Public and not const, so a caller can change the reading after construction; the getters
    // return the present values at each call.
    std::uint32_t m_level;
    std::uint32_t m_peak;
};

}  // namespace GuiGallery

#include "gui_PADial.h"
#include "gui_PALabel.h"
#include "gui_PALineEdit.h"
#include "gui_PAScrollArea.h"
#include "gui_View.h"

#include <QPaintEvent>
#include <QtMath>

namespace GuiGallery {

// The gallery as a view of "LayerMain": built by the factory from the table;
// the dial is painted by the view through the dial's paint delegation.
class GalleryView : public UIWidgets::View {
public:
    // Both sources get a peak 14 above their level (96 and 110, 70 and 84), so the two readings
    // differ.
    GalleryView(UIWidgets::ViewInfo* info, QWidget* parent, const QString& pictureFolder)
        : UIWidgets::View(info, parent), meterSource(96, 110), segmentSource(70, 84)
    {
        resize(800, 434);
        setDebuggable(false);
        UIWidgets::PAWidgetFactory factory;
        // Kept in a member because a constructor cannot return a result. The lookups below test
        // for null, so a widget missing after a failed build is passed over.
        buildResult = factory.build(this, galleryTable(pictureFolder));
        if (auto* m = findChild<UIWidgets::PAMeter*>(QStringLiteral("Meter"))) {
            // The meter is given an address, so the source is a member of the view; a local would
            // be gone when the constructor returns.
            m->setAccessor(&meterSource);
        }
        if (auto* m = findChild<UIWidgets::PAMeter*>(QStringLiteral("MeterSegments"))) {
            m->setAccessor(&segmentSource);
        }
        // Widgets that paint no background of their own let the panel show.
        if (auto* frame = findChild<UIWidgets::PAContainer*>(QStringLiteral("ButtonFrame"))) {
            (void)frame->setOpaque(false);
            // Properties are set by name at run time: a misspelt name compiles, and Qt merely
            // stores it as a dynamic property. The title is a list even for a single text.
            frame->setProperty("Title", QStringList{QStringLiteral("Keys")});
            frame->setProperty("TitleColor", QColor(QStringLiteral("#7FA7D9")));
            frame->setProperty("OutLine", true);
        }
        if (auto* area = findChild<UIWidgets::PAScrollArea*>(QStringLiteral("StripArea"))) {
            (void)area->setOpaque(false);
        }
        if (auto* edit = findChild<UIWidgets::PALineEdit*>(QStringLiteral("NameEdit"))) {
            (void)edit->setOpaque(false);
            // Works on a copy of the editor's palette, so colour roles other than Base and Text
            // stay as they were.
            QPalette palette = edit->editor()->palette();
            palette.setColor(QPalette::Base, QColor(QStringLiteral("#101418")));
            palette.setColor(QPalette::Text, QColor(QStringLiteral("#FFFFFF")));
            edit->editor()->setPalette(palette);
            edit->editor()->setAutoFillBackground(true);
            edit->editor()->setFont(UIWidgets::GUIResourceCache::instance().font(2));
        }
        if (auto* dial = findChild<UIWidgets::PADial*>(QStringLiteral("PanDial"))) {
            (void)dial->setOpaque(false);
            // The slot sets consumed through a reference, so it has to run before the signal
            // returns; the default connection does that within one thread. Naming the dial as
            // context ends the connection when the dial is destroyed, so the captured pointer is
            // not used after that.
            QObject::connect(dial, &UIWidgets::PAWidget::delegatePaintEvent, dial,
                             [dial](UIWidgets::PAWidget&, QPaintEvent&, bool& consumed) {
                                 paintDial(*dial);
                                 consumed = true;
                             });
        }
    }
    HResult onOpen(const QRect& rect, QVariantMap& /*args*/) override
    {
        setGeometry(rect);
        return 0;
    }

    // Call it only while the dial handles a paint event, as the delegate above does: Qt does not
    // allow painting on a widget at other times.
    static void paintDial(UIWidgets::PADial& dial)
    {
        QPainter painter(&dial);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the 6 pixel pen, which reaches 3 pixels outside the arc. For
        // the 90 x 90 PanDial the arc's square is 74 x 74.
        const QRectF r = QRectF(dial.rect()).adjusted(8, 8, -8, -8);
        painter.setPen(QPen(QColor(QStringLiteral("#3A4452")), 6));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock,
        // and a negative span runs clockwise. The groove starts at 240 degrees (lower left) and
        // sweeps 300 to the lower right, leaving a gap of 60 at the bottom.
        painter.drawArc(r, (270 - 30) * 16, -300 * 16);
        const int angle = dial.angle(0);
        painter.setPen(QPen(QColor(QStringLiteral("#9AD0EC")), 6));
        // The dial's angle is measured clockwise from the bottom, and 30 is the groove's start. An
        // angle of 30 gives an empty arc, 180 a span of 150 that ends at the top, and 330 the full
        // groove.
        painter.drawArc(r, (270 - 30) * 16, -(angle - 30) * 16);
        painter.setBrush(QColor(QStringLiteral("#2E3640")));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(r.adjusted(10, 10, -10, -10));
        const QPointF c = r.center();
        const double radians = qDegreesToRadians(static_cast<double>(angle));
        // Turns the same angle into a point, with y growing downwards: 0 points down, 90 left, 180
        // up. For PanDial the hand is 37 - 14 = 23 long and stays within the disc's radius of 27.
        const QPointF tip(c.x() - std::sin(radians) * (r.width() / 2 - 14), c.y() + std::cos(radians) * (r.height() / 2 - 14));
        painter.setPen(QPen(QColor(QStringLiteral("#FFFFFF")), 3));
        painter.drawLine(c, tip);
    }

    FixedMeterAccessor meterSource;
    FixedMeterAccessor segmentSource;
    HResult buildResult = 0;
};

// Registers the view under the name "View_Gallery", the one main passes to openView; a change here
// has to be made there too.
class GalleryHolder : public UIWidgets::ViewHolder {
public:
    GalleryHolder(QObject* parent, const QString& pictureFolder)
        : UIWidgets::ViewHolder(parent, "LayerMain", "View_Gallery", true), m_folder(pictureFolder)
    {
    }
    // Makes a new view at each call and leaves its deletion to the parent widget. The folder is
    // passed on each time, though only the first view built decides where the picture is saved.
    UIWidgets::View* createInstance(QWidget* parent) override { return new GalleryView(&info(), parent, m_folder); }

private:
    QString m_folder;
};

}  // namespace GuiGallery
