/*
 * Builds and paints the small channel thumbnails for DCA members, patched outputs, send-from,
 * leveler and library presets. In the member and output thumbnails a new channel arrives through
 * setChInfo, which gives it to the base and then refreshes the parameters, while expandAddress
 * turns the macros in their addresses into paths of that channel. Their recall-safe buttons come
 * from static descriptor tables but are painted through a delegate slot, because the face depends
 * on two parameters at once. The member list holds its own copy of the DCA's channels, and
 * refreshMembers is the one place that replaces it and invalidates the cached background. The
 * member list and the library thumbnail look up the GUI system by name under the application
 * object and answer 0x80000000 without it.
 */
#include "Widget_ModuleThumbMember.h"

#include "SelChModule/Widget_ModuleThumbDynamics.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanGUIResources.h"
#include "ZorvanGUISystem.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "gui_Debug.h"
#include "gui_Painting.h"
#include "gui_PanelEvents.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace ZORVAN {

namespace {

// Fills the three address columns of a table's closing row, which binds nothing.
#define MBR_NONE nullptr, nullptr, nullptr

HVariant mbrInt(std::int32_t v) { return HVariant(v); }

// The property knows just two states, for SafeOn 0 and 1. The third picture, safe for all, also
// depends on Target, so mbrPaintRecallSafe chooses the face instead.
const UIWidgets::ButtonStateProperty kMbrRecallSafe = {
    0, true, "", 132, 2,
    {{mbrInt(0), 0, "white", nullptr, nullptr, 2, ":/ModuleThumb/Assign/assign_recallsafe_off", "cyan"},
     {mbrInt(1), 0, "white", nullptr, nullptr, 2, ":/ModuleThumb/Assign/assign_recallsafe_on", "cyan"}},
    0};
// A stereo mix's stereo and sub keys: their words lit amber while the mix
// is sent there, dim grey while not (as the input's assign thumbnail shows
// them).
const UIWidgets::ButtonStateProperty kMbrSt = {
    0, true, "ST", 132, 2,
    {{mbrInt(0), 3, "#8a9099", nullptr, nullptr, 2, ":/ModuleThumb/Assign/assign_st_off", "cyan"},
     {mbrInt(1), 3, "#f2b33d", nullptr, nullptr, 2, ":/ModuleThumb/Assign/assign_st_on", "cyan"}},
    0};
const UIWidgets::ButtonStateProperty kMbrSub = {
    0, true, "SUB", 132, 2,
    {{mbrInt(0), 3, "#8a9099", nullptr, nullptr, 2, ":/ModuleThumb/Assign/assign_sub_off", "cyan"},
     {mbrInt(1), 3, "#f2b33d", nullptr, nullptr, 2, ":/ModuleThumb/Assign/assign_sub_on", "cyan"}},
    0};

// The buttons only show their parameters: not clickable, no focus, so a
// press reaches the thumbnail.
const ZorvanWidgetDescriptor kMbrMemberTable[] = {
    {kZwButton, "assign_recallsafe_button", 0, 6, 59, 40, 16, "#SEL_RECALL_SAFE/SafeOn:0",
     "#SEL_RECALL_SAFE/Target:0", nullptr, false, false, false, nullptr, nullptr, &kMbrRecallSafe, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, MBR_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// The constructor finds these widgets again by their names, so a name changed here must change
// there too. ST and SUB stand side by side (x 6 to 45 and 49 to 88 in the 97 pixel width), and
// setChInfo shows them for a stereo mix only.
const ZorvanWidgetDescriptor kMbrOutputTable[] = {
    {kZwButton, "BUTTON_ST", 0, 6, 5, 40, 16, "#SEL_CH/ToStereo:0/Assign:0", nullptr, nullptr, false, false, false,
     nullptr, nullptr, &kMbrSt, nullptr},
    {kZwButton, "BUTTON_SUB", 0, 49, 5, 40, 16, "#SEL_CH/ToMono:0/On:0", nullptr, nullptr, false, false, false, nullptr,
     nullptr, &kMbrSub, nullptr},
    {kZwButton, "assign_recallsafe_button", 0, 6, 42, 40, 16, "#SEL_RECALL_SAFE/SafeOn:0", "#SEL_RECALL_SAFE/Target:0",
     nullptr, false, false, false, nullptr, nullptr, &kMbrRecallSafe, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, MBR_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

#undef MBR_NONE

// Indexed by the result of recallSafeFace: 0 off, 1 on with a target, 2 on for all. The order of
// the pictures must follow that function.
const char* const kMbrSafeFaces[3] = {":/ModuleThumb/Assign/assign_recallsafe_off",
                                      ":/ModuleThumb/Assign/assign_recallsafe_on",
                                      ":/ModuleThumb/Assign/assign_recallsafe_all_on"};

// The three faces of one owner class, built on its first paint.
struct MbrRecallSafeFaces {
    // Set once and never reset: the faces do not depend on the button or its channel, so all
    // thumbnails of the owner class can share them.
    bool built = false;
    UIWidgets::FaceStyle faces[3];
};

// Common body of the two delegate slots. Each slot passes its own static face set. On return,
// returnConsumed tells the caller whether the button was painted here.
void mbrPaintRecallSafe(MbrRecallSafeFaces& faces, UIWidgets::PAWidget& widget, bool& returnConsumed)
{
    // The signal carries a plain PAWidget, but the parameter values and the text are read from a
    // PAButton. Another widget type is left unpainted and reported as not consumed.
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        returnConsumed = false;
        return;
    }
    if (!faces.built) {
        for (int i = 0; i < 3; ++i) {
            UIWidgets::FaceStyle& f = faces.faces[i];
            f.fontId = 0;
            f.textColor = Qt::white;
            f.backgroundType = 2;
            f.background = kMbrSafeFaces[i];
        }
        faces.built = true;
    }
    // Slot 0 is SafeOn and slot 1 is Target, in the order of the table's address columns. An
    // unbound parameter counts as 0, so modelData is tested before intValue is read.
    const bool safeOn = button->modelData(0) != nullptr && button->intValue(0) != 0;
    // Target matters only while safe is on. With SafeOn 1 and Target 0 or unbound this is false
    // and face 2 is drawn; with both at 1 it is face 1.
    const bool target =
        safeOn && button->slotCount() > 1 && button->modelData(1) != nullptr && button->intValue(1) != 0;
    QPainter painter(button);
    (void)UIWidgets::drawFace(painter, painter.viewport(), 132, button->text(),
                              faces.faces[recallSafeFace(safeOn, target)], button->isHandled());
    returnConsumed = true;
}

// Searches the application's object tree on every call, so no pointer is kept that could outlive
// the GUI system. Answers null without an application or without an object of that name, and
// callers must check for it.
ZorvanGUISystem* mbrGuiSystem()
{
    return qApp != nullptr ? qApp->findChild<ZorvanGUISystem*>(QStringLiteral("GUISystem")) : nullptr;
}

}  // namespace

// With safe off the target is ignored, so a target left set still gives face 0.
int recallSafeFace(bool safeOn, bool target)
{
    if (!safeOn) {
        return 0;
    }
    return target ? 1 : 2;
}

// ---------------------------------------------------------------------------
// Member

Widget_ModuleThumbMember::Widget_ModuleThumbMember(QWidget* parent, bool withButton)
    : Widget_AbstractModuleThumb(parent, 0)
{
    setObjectName(QStringLiteral("Member"));
    // The button starts at y 59 and is 16 high, so it ends at 75 and needs the taller size.
    // Without the button 62 pixels are enough.
    resize(97, withButton ? 79 : 62);
    if (withButton) {
        ZorvanWidgetFactory factory;
        // A failed table is reported but construction goes on, so the button may be missing and
        // m_button stays null.
        if (hlib_failed(factory.create(this, kMbrMemberTable))) {
            (void)UIWidgets::reportDebugBreak("lib/ZorvanGUI/Common/SelChModule/Widget_ModuleThumbMember", __LINE__);
        }
        // The button is a child of this widget and is deleted with it; m_button only refers to it.
        m_button = findChild<UIWidgets::PAButton*>(QStringLiteral("assign_recallsafe_button"));
        if (m_button != nullptr) {
            (void)connect(m_button, &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &Widget_ModuleThumbMember::paintRecallMuteSafeButton);
        }
    }
    setViewName(QStringLiteral("View_SelChMember"));
}

Widget_ModuleThumbMember::~Widget_ModuleThumbMember() = default;

// Answers true, before replacing anything, while awaitsChannel holds for the address. Otherwise it
// answers false, whether or not a macro was replaced.
bool Widget_ModuleThumbMember::expandAddress(QObject*, QString& address)
{
    if (awaitsChannel(address)) {
        return true;
    }
    // Only a DCA has a path here. For DCA index 3, "#SEL_RECALL_SAFE/Target:0" becomes
    // "/Setup/RecallSafe:0/QZ:0/DCA:3/Target:0"; for any other kind the macro stays in the
    // address.
    if (address.contains(QLatin1String("#SEL_RECALL_SAFE")) && m_chInfo.getKind() == ZorvanChInfo::kDCA) {
        address.replace(QStringLiteral("#SEL_RECALL_SAFE"),
                        QStringLiteral("/Setup/RecallSafe:0/QZ:0/DCA:%1").arg(m_chInfo.getIndex()));
    }
    return false;
}

HResult Widget_ModuleThumbMember::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    // Must come after the base has taken the channel, because expandAddress reads m_chInfo when
    // the addresses are resolved.
    return refreshParameters(true);
}

HResult Widget_ModuleThumbMember::paintContents(QPainter& painter)
{
    return UIWidgets::drawPixmap(painter, QPoint(1, 0), QStringLiteral(":/ModuleThumb/member_icon"));
}

void Widget_ModuleThumbMember::paintRecallMuteSafeButton(UIWidgets::PAWidget& widget, QPaintEvent&,
                                                         bool& returnConsumed)
{
    // Static, so one face set serves all instances. This relies on painting in the main thread
    // only.
    static MbrRecallSafeFaces faces;
    mbrPaintRecallSafe(faces, widget, returnConsumed);
}

// ---------------------------------------------------------------------------
// Member list

Widget_ModuleThumbMemberList::Widget_ModuleThumbMemberList(QWidget* parent) : Widget_AbstractModuleThumb(parent, 0)
{
    setObjectName(QStringLiteral("MemberList"));
    resize(97, 539);
    setClickable(false);
    (void)setBackgroundCached(true);
    // Three kinds with two parameters each take slots 2 to 7, which is the range
    // modelValueChangedEvent reacts to with its test for slots above 1.
    std::uint32_t slot = 2;
    for (std::int32_t kind : {ZorvanChInfo::kInput, ZorvanChInfo::kStIn, ZorvanChInfo::kFxRtn}) {
        QString collection = QString::fromStdString(ZorvanChInfo(kind, 0).getText(ZorvanChInfo::kStyleAddress));
        // Cuts the address of channel 0 at its first colon, so the path carries no index and
        // stands for the whole collection rather than for one channel.
        collection = collection.left(collection.indexOf(QLatin1Char(':')));
        (void)setParameterName(collection + QLatin1String("/Label/Name"), slot++, true);
        (void)setParameterName(collection + QLatin1String("/Label/Color"), slot++, true);
    }
    (void)FaderBank::DCAChList::getInstance().addDataChangeCallback(this);
}

// The callback registered in the constructor has to be removed here, or the DCA list would later
// call a destroyed thumbnail.
Widget_ModuleThumbMemberList::~Widget_ModuleThumbMemberList()
{
    (void)FaderBank::DCAChList::getInstance().removeDataChangeCallback(this);
    m_members.clear();
}

// Fetches the DCA's members and, if they differ or force is set, replaces the list and invalidates
// the background. Without force an unchanged list costs no repaint.
HResult Widget_ModuleThumbMemberList::refreshMembers(bool force)
{
    ZorvanGUISystem* gui = mbrGuiSystem();
    auto* strips = gui != nullptr ? dynamic_cast<ZorvanChStripCollection*>(gui->getChStripCollection()) : nullptr;
    if (strips == nullptr) {
        return 0x80000000u;
    }
    std::vector<ZorvanChInfo> list;
    (void)strips->getDCAMembers(m_chInfo, &list);
    bool same = list.size() == m_members.size();
    // Compares channel by channel in order, so a mere reordering counts as a change. Names and
    // colours are not compared, which is why their changes need force.
    for (std::size_t i = 0; same && i < list.size(); ++i) {
        same = list[i].isSameChannel(m_members[i]);
    }
    if (same && !force) {
        return 0;
    }
    m_members = std::move(list);
    // Calls the base version by name. The override in this class calls refreshMembers(true), so an
    // unqualified call would recurse without end.
    return Widget_AbstractModuleThumb::invalidateBackground();
}

void Widget_ModuleThumbMemberList::showEvent(QShowEvent* event)
{
    (void)invalidateBackground();
    Widget_AbstractModuleThumb::showEvent(event);
}

// Not forced: a change in the member lists that leaves this DCA's channels as they were needs no
// redraw.
HResult Widget_ModuleThumbMemberList::onDCAMembersChanged() { return refreshMembers(false); }

HResult Widget_ModuleThumbMemberList::invalidateBackground()
{
    // On success refreshMembers has already invalidated the background through the base. On
    // failure the old members stay, and the base is called here so that they are still redrawn.
    if (hlib_failed(refreshMembers(true))) {
        return Widget_AbstractModuleThumb::invalidateBackground();
    }
    return 0;
}

HResult Widget_ModuleThumbMemberList::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData&)
{
    // The changed value itself is not used; painting reads names and colours afresh. Force is
    // needed because the member channels are usually the same as before.
    if (slot > 1) {
        (void)refreshMembers(true);
    }
    return 0;
}

// Draws one row of 18 pixels per member, reading its colour and name at paint time. The row count,
// ellipsis flag and last dot colour are recorded for the accessors.
HResult Widget_ModuleThumbMemberList::paintContents(QPainter& painter)
{
    const int w = width();
    const QColor text(QStringLiteral("#dfdfdf"));
    m_paintedRows = 0;
    m_paintedEllipsis = false;
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        const int y = 18 * static_cast<int>(i);
        // Row 28 is the last that fits. With 29 members it shows the 29th channel; with 30 or more
        // it shows "..." after 28 rows, at y 509, the same height as a name there (504 + 5).
        if (i == 28 && m_members.size() >= 30) {
            (void)UIWidgets::drawText(painter, QRect(QPoint(20, 509), QPoint(w - 13, 526)), QStringLiteral("..."), 2,
                                      text, Qt::AlignLeft);
            m_paintedEllipsis = true;
            break;
        }
        const QString a = QString::fromStdString(m_members[i].getText(ZorvanChInfo::kStyleAddress));
        // This grey remains when the colour parameter cannot be resolved or holds no valid value.
        QColor dot(QStringLiteral("#d4d4d4"));
        ModelFramework::TempModelData colour;
        if (!hlib_failed(resolveParameter(colour, a + QLatin1String("/Label:0/Color:0"))) && colour.isValid()) {
            const HVariant v = colour.getValue();
            const char* s = v.toString();
            (void)getChannelColor(dot, s != nullptr ? QString::fromUtf8(s) : QString(), 0);
        }
        // Saved and restored so that antialiasing, pen and brush of the dot do not carry over to
        // later drawing.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QColor(QStringLiteral("#202020")));
        painter.setBrush(dot);
        painter.drawEllipse(QPointF(12, y + 14), 3, 3);
        painter.restore();
        m_lastDot = dot;
        ModelFramework::TempModelData name;
        if (!hlib_failed(resolveParameter(name, a + QLatin1String("/Label:0/Name:0"))) && name.isValid()) {
            const HVariant v = name.getValue();
            const char* s = v.toString();
            (void)UIWidgets::drawText(painter, QRect(QPoint(20, y + 5), QPoint(w - 13, y + 22)),
                                      s != nullptr ? QString::fromUtf8(s) : QString(), 2, text, Qt::AlignLeft);
        }
        // A row counts even when its name could not be read and only the dot was drawn.
        ++m_paintedRows;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Output

Widget_ModuleThumbOutput::Widget_ModuleThumbOutput(QWidget* parent, bool withRecallSafe)
    : Widget_AbstractModuleThumb(parent, 0),
      m_patchSource(&m_fields, 1, nullptr, "/Processing/BuiltIn/OutputPort/Patch/Source"),
      m_stereoAssign(&m_fields, 0, nullptr, "/Mixing/StMix/ToStereo/Assign"),
      m_monoOn(&m_fields, 0, nullptr, "/Mixing/StMix/ToMono/On")
{
    setObjectName(QStringLiteral("Output"));
    resize(97, 62);
    ZorvanWidgetFactory factory;
    if (hlib_failed(factory.create(this, kMbrOutputTable))) {
        (void)UIWidgets::reportDebugBreak("lib/ZorvanGUI/Common/SelChModule/Widget_ModuleThumbMember", __LINE__);
    }
    m_stButton = findChild<UIWidgets::PAButton*>(QStringLiteral("BUTTON_ST"));
    m_subButton = findChild<UIWidgets::PAButton*>(QStringLiteral("BUTTON_SUB"));
    m_recallSafe = findChild<UIWidgets::PAButton*>(QStringLiteral("assign_recallsafe_button"));
    if (m_recallSafe != nullptr) {
        if (withRecallSafe) {
            (void)connect(m_recallSafe, &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &Widget_ModuleThumbOutput::paintRecallMuteSafeButton);
        } else {
            // The table creates the button in either case, so it is hidden here when not wanted
            // and gets no paint delegate.
            m_recallSafe->hide();
        }
    }
    (void)setParameterName(QStringLiteral("/Processing/BuiltIn/OutputPort/Patch/Source"), 2, true);
    (void)setParameterName(QStringLiteral("/Mixing/StMix/ToStereo/Assign"), 3, true);
    (void)setParameterName(QStringLiteral("/Mixing/StMix/ToMono/On"), 4, true);
    setViewName(QStringLiteral("View_SelChOutput"));
}

// Members are destroyed in reverse order of declaration, so the three addresses go before
// m_fields, whose pointer they were given. Keep m_fields declared ahead of them.
Widget_ModuleThumbOutput::~Widget_ModuleThumbOutput() = default;

bool Widget_ModuleThumbOutput::expandAddress(QObject*, QString& address)
{
    if (awaitsChannel(address)) {
        return true;
    }
    // Without a channel there is no path to put in, so the address is left before any macro is
    // replaced.
    if (!moduleThumbHasChannel(m_chInfo)) {
        return true;
    }
    address.replace(QStringLiteral("#SEL_CH"), QString::fromStdString(m_chInfo.getText(ZorvanChInfo::kStyleAddress)));
    const char* pattern = nullptr;
    // For a stereo mix of index 2, "#SEL_RECALL_SAFE/SafeOn:0" becomes
    // "/Setup/RecallSafe:0/QZ:0/StMix:2/SafeOn:0". Kinds not listed keep the macro in the address.
    switch (m_chInfo.getKind()) {
    case ZorvanChInfo::kMix: pattern = "/Setup/RecallSafe:0/QZ:0/Mix:%1"; break;
    case ZorvanChInfo::kStMix: pattern = "/Setup/RecallSafe:0/QZ:0/StMix:%1"; break;
    case ZorvanChInfo::kMono: pattern = "/Setup/RecallSafe:0/QZ:0/Mono:%1"; break;
    case ZorvanChInfo::kStereo: pattern = "/Setup/RecallSafe:0/QZ:0/Stereo:%1"; break;
    case ZorvanChInfo::kMatrix: pattern = "/Setup/RecallSafe:0/QZ:0/Matrix:%1"; break;
    default: break;
    }
    if (pattern != nullptr) {
        address.replace(QStringLiteral("#SEL_RECALL_SAFE"), QString::fromLatin1(pattern).arg(m_chInfo.getIndex()));
    }
    return false;
}

HResult Widget_ModuleThumbOutput::setChInfo(const ZorvanChInfo& channel)
{
    (void)Widget_AbstractModuleThumb::setChInfo(channel);
    const bool stMix = channel.getKind() == ZorvanChInfo::kStMix;
    if (m_stButton != nullptr) {
        m_stButton->setVisible(stMix);
    }
    if (m_subButton != nullptr) {
        m_subButton->setVisible(stMix);
    }
    return refreshParameters(true);
}

// Looks through 16 output ports for those whose source is this channel. Ports at index 2 and 6
// give "OMNI 3.7"; 0, 1 and 4 give "OMNI 1.2 +". Without a match the text is just "OMNI " with its
// trailing space.
QString Widget_ModuleThumbOutput::patchText()
{
    QStringList ports;
    bool more = false;
    const std::uint32_t own = m_chInfo.encode();
    for (std::int32_t p = 0; p < 16; ++p) {
        // The one address object is moved from port to port, so its index is left at the last port
        // tried. Ports that cannot be addressed or read are skipped.
        if (hlib_failed(m_patchSource.setIndex(1, p)) || m_patchSource.getField() == nullptr) {
            continue;
        }
        HVariant v;
        if (hlib_failed(m_patchSource.getValue(&v))) {
            continue;
        }
        const ZorvanChInfo source(static_cast<std::uint32_t>(v.toInt()));
        // Both sides are compared in encoded form. The channel test keeps an empty selection from
        // matching ports whose source happens to encode alike.
        if (source.encode() != own || !moduleThumbHasChannel(m_chInfo)) {
            continue;
        }
        // Reached on the third match: two numbers are already listed, so it only sets the mark and
        // ends the search.
        if (ports.size() == 2) {
            more = true;
            break;
        }
        ports.append(QString::number(p + 1));
    }
    QString text = QStringLiteral("OMNI ") + ports.join(QLatin1Char('.'));
    if (more) {
        text += QLatin1String(" +");
    }
    return text;
}

HResult Widget_ModuleThumbOutput::paintContents(QPainter& painter)
{
    const QString text = patchText();
    // "OMNI " alone has 5 characters, so a longer text means that at least one port is patched. It
    // is drawn white, otherwise grey.
    const bool any = text.size() > 5;
    const int right = painter.viewport().right() - painter.viewport().left() - 8;
    const QRect box(QPoint(8, 23), QPoint(right, 37));
    // Two two-digit ports and the mark of more ("OMNI 10.13 +") take the
    // next smaller size of the same face rather than run past the box.
    const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(2));
    // The larger of advance and bounding width is used, as glyphs can reach past their advance. In
    // a 97 pixel viewport the box is 81 wide, and a text of exactly 81 already takes font 1.
    const int font =
        std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width()) < box.width() ? 2 : 1;
    return UIWidgets::drawText(painter, box, text, font, any ? QColor(Qt::white) : QColor(QStringLiteral("#626262")),
                               Qt::AlignLeft);
}

void Widget_ModuleThumbOutput::paintRecallMuteSafeButton(UIWidgets::PAWidget& widget, QPaintEvent&,
                                                         bool& returnConsumed)
{
    static MbrRecallSafeFaces faces;
    mbrPaintRecallSafe(faces, widget, returnConsumed);
}

// ---------------------------------------------------------------------------
// Send from, leveler

Widget_ModuleThumbSendFrom::Widget_ModuleThumbSendFrom(QWidget* parent) : Widget_AbstractModuleThumb(parent, 0)
{
    setObjectName(QStringLiteral("SendFrom"));
    resize(97, 62);
    setViewName(QStringLiteral("View_SelChSendFrom"));
}

Widget_ModuleThumbSendFrom::~Widget_ModuleThumbSendFrom() = default;

HResult Widget_ModuleThumbSendFrom::paintContents(QPainter& painter)
{
    return UIWidgets::drawPixmap(painter, QPoint(1, 0), QStringLiteral(":/ModuleThumb/sendfrom_icon"));
}

Widget_ModuleThumbLeveler::Widget_ModuleThumbLeveler(QWidget* parent) : Widget_AbstractModuleThumb(parent, 0)
{
    setObjectName(QStringLiteral("Leveler"));
    resize(97, 45);
    setViewName(QStringLiteral("View_SelChLeveler"));
}

Widget_ModuleThumbLeveler::~Widget_ModuleThumbLeveler() = default;

// ---------------------------------------------------------------------------
// Library

Widget_ModuleThumbLibrary::Widget_ModuleThumbLibrary(QWidget* parent) : Widget_AbstractModuleThumb(parent, 0)
{
    setObjectName(QStringLiteral("Widget_ModuleThumbLibrary"));
    (void)setParameterName(QStringLiteral("#SEL_CH/Library:0/LastRecallPreset:0/Title:0"), 2, true);
}

Widget_ModuleThumbLibrary::~Widget_ModuleThumbLibrary() = default;

HResult Widget_ModuleThumbLibrary::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    return Widget_AbstractModuleThumb::modelValueChangedEvent(slot, data);
}

// Opens nothing itself: it posts a press of the library key to the GUI system, as if it came from
// the panel.
HResult Widget_ModuleThumbLibrary::openModuleView()
{
    ZorvanGUISystem* gui = mbrGuiSystem();
    if (gui == nullptr) {
        return 0x80000000u;
    }
    UIWidgets::PanelId id;
    (void)id.clear();
    // 0x50000: kind 0, course 0, control type 5 (the library key).
    (void)id.set(0, 0, (kLibraryKey >> 16) & 0xFFu, (kLibraryKey >> 8) & 0xFFu, kLibraryKey & 0xFFu);
    // The event queue takes ownership, so the event must be allocated with new and not touched
    // afterwards. It is delivered later by the event loop, not during this call.
    QCoreApplication::postEvent(gui,
                                new UIWidgets::HUIButtonEvent(id, UIWidgets::PanelEventTypes::get().buttonPress));
    return 0;
}

QString Widget_ModuleThumbLibrary::shownTitle()
{
    HVariant v;
    QString title;
    // Slot 2 is the title parameter set in the constructor. An unbound, unreadable or empty title
    // ends up as the row of dashes.
    if (modelData(2) != nullptr && !hlib_failed(value(v, 2))) {
        const char* s = v.toString();
        title = s != nullptr ? QString::fromUtf8(s) : QString();
    }
    if (title.isEmpty()) {
        title = QStringLiteral("- - - - - - - -");
    }
    const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(3));
    // The rectangle includes both corners, so x 6 to 85 gives 80 pixels. It has to match the one
    // paintContents draws into, or the title would be cut or shortened too early.
    return metrics.elidedText(title, Qt::ElideRight, QRect(QPoint(6, 48), QPoint(85, 61)).width());
}

HResult Widget_ModuleThumbLibrary::paintContents(QPainter& painter)
{
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/SelChView/Library/selch_lib_bg"));
    (void)UIWidgets::drawPixmap(painter, QPoint(8, 34), QStringLiteral(":/SelChView/Library/preset_icon_text"));
    const QString title = shownTitle();
    painter.setPen(QPen(QColor(QStringLiteral("#d8d8d8")), 1));
    painter.setFont(UIWidgets::GUIResourceCache::instance().font(3));
    return UIWidgets::drawText(painter, QRect(QPoint(6, 48), QPoint(85, 61)), title, 3,
                               QColor(QStringLiteral("#d8d8d8")), 8321);
}

}  // namespace ZORVAN
