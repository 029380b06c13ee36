// The channel view's module strip: the main row of module thumbnails with
// their on buttons or names above them and their small meters, the sub
// column at the right edge, marking the current module and opening its page
// on a second press.
#include "View_ChView.h"

#include "Widget_AbstractModuleThumb.h"
#include "Widget_Meter.h"
#include "Widget_ModuleThumbAUX.h"
#include "Widget_ModuleThumbAssign.h"
#include "Widget_ModuleThumbDynamics.h"
#include "Widget_ModuleThumbEQ.h"
#include "Widget_ModuleThumbFxGateGEQ.h"
#include "Widget_ModuleThumbInput.h"
#include "Widget_ModuleThumbMember.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QPainter>

#include <new>

namespace ZORVAN {

namespace {

// The rows by channel kind (index = kind 3..14): thumbnail codes in order.
struct CvmRows {
    // The lists only point at arrays that the compiler ties to the life of the object they
    // initialise. The rows are therefore kept in a static table and handed out by pointer, and a
    // row assembled from temporaries elsewhere would dangle.
    std::initializer_list<int> main;
    std::initializer_list<int> sub;
};
// Code 21 takes up space without making a thumbnail, so the monitor's main row ends up empty and
// its sub column holds just code 16. The order must follow the kind numbers without holes, because
// cvmRowsOf indexes by kind minus kInput.
const CvmRows kCvmRows[12] = {
    {{0, 1, 4, 7, 8}, {10, 11, 13, 17, 20}},  // 3 input
    {{0, 1, 4}, {10, 11, 13, 17}},            // 4 input, second block
    {{0, 1, 4, 19}, {10, 11, 13, 17}},        // 5 stereo input
    {{3, 9, 4}, {21, 21, 13, 17}},            // 6 FX return
    {{2}, {}},                                // 7 DCA
    {{2, 4, 8, 12}, {10, 11, 13, 17}},        // 8 group
    {{3, 4, 5, 8}, {21, 16, 21}},             // 9 Mix
    {{3, 4, 8, 12}, {21, 16, 21}},            // 10 stereo Mix
    {{21}, {21, 16, 21}},                     // 11 monitor
    {{3, 4, 8}, {21, 16, 21}},                // 12 mono
    {{4, 5, 8}, {21, 16, 21}},                // 13 stereo
    {{3, 4, 19}, {21, 16, 21}},               // 14 matrix
};

const CvmRows* cvmRowsOf(std::int32_t kind)
{
    // A kind outside kInput to kMatrix gives null, which both rebuild methods treat as an empty
    // row. A kind added to the range needs its own entry in kCvmRows, or the index runs past the
    // table.
    return kind >= ZorvanChInfo::kInput && kind <= ZorvanChInfo::kMatrix ? &kCvmRows[kind - ZorvanChInfo::kInput]
                                                                          : nullptr;
}

// The widget above a main-row thumbnail by code (0: none).
int cvmTopWidget(int code)
{
    // The tags returned here stay within 110 to 119, the range that rebuildMainRow hides before it
    // shows the ones the new row needs. A new tag outside that range would stay on screen after a
    // change of channel kind.
    switch (code) {
    case 1: return 110;
    case 2: return 111;
    case 3: return 117;
    case 4: return 112;
    case 5: return 115;
    case 7: return 113;
    case 8: return 114;
    case 9: return 116;
    case 12: return 118;
    case 19: return 119;
    default: return 0;
    }
}

// The metering point of a main-row thumbnail (-1: no meter).
int cvmMeterPoint(int code, std::int32_t kind)
{
    // Codes 1 and 3 depend on the kind. An FX return also has code 3 in its row but gets no meter
    // there, as its kind is not in the list below.
    switch (code) {
    case 1: return kind == ZorvanChInfo::kStIn ? 4 : 2;
    case 3:
        return kind == ZorvanChInfo::kMix || kind == ZorvanChInfo::kStMix || kind == ZorvanChInfo::kMono ||
                       kind == ZorvanChInfo::kMatrix
                   ? 4
                   : -1;
    case 4: return 6;
    case 5: return 18;
    case 7: return 17;
    case 8: return 22;
    case 9: return 4;
    case 12: return 23;
    default: return -1;
    }
}

std::int32_t cvmElementOf(const ZorvanChInfo& channel)
{
    // Meter elements number both input blocks in one run, so the second block starts after the
    // first. With 40 channels in the first block, index 2 of the second block becomes element 42.
    return channel.getKind() == ZorvanChInfo::kInput2 ? channel.getIndex() + ZorvanChInfo::getInputChannelCount()
                                                      : channel.getIndex();
}

bool cvmAutoMixerShown(const ZorvanChInfo& channel)
{
    // Just the first eight channels (index 0 to 7) of the first input block qualify. Index 8 still
    // gets its code 20 thumbnail from the table, but applyChannel hides it.
    return channel.isValid() && channel.getKind() == ZorvanChInfo::kInput && channel.getIndex() >= 0 &&
           channel.getIndex() <= 7;
}

const UIWidgets::FaceProperty kCvmMeterBase = {HVariant(std::int32_t(0)), 2, ":/ChView/ChView_thumbnail_meter_c_bg"};
const MeterProperty kCvmMeter = {2, false, 30, 0, 25, 25, 0, 2, ":/ChView/ChView_meter_short_fg", 2,
                                 ":/ChView/ChView_meter_short_bg", 8};
// One meter is a base plate plus the meter itself. The tags and positions given here are
// provisional: addMeter retags and moves both widgets right after the factory has made them.
const ZorvanWidgetDescriptor kCvmMeterTable[] = {
    {kZwBase, nullptr, 237, 0, 0, 15, 104, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kCvmMeterBase, nullptr},
    {kZwMeter, nullptr, 135, 0, 0, 7, 58, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kCvmMeter, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

}  // namespace

// This is not the exact inverse of codeOfModule. Codes 0 and 1 both give module 0, and module 0
// leads back to code 1, so writing the module of a code 0 thumbnail marks the code 1 thumbnail
// beside it.
int View_ChView::moduleOfCode(int code)
{
    if (code == 0) {
        return 0;
    }
    if (code == kGapCode) {
        // 22 lies outside the range 0 to 21 that markCurrentModule accepts, so this value can't
        // mark a thumbnail.
        return 22;
    }
    return code - 1;
}

int View_ChView::codeOfModule(int module)
{
    // Modules 0 to 20 give codes 1 to 21. Module 21 gives code 0, and anything else gives -1,
    // which matches no thumbnail tag.
    if (module >= 0 && module <= 20) {
        return module + 1;
    }
    return module == 21 ? 0 : -1;
}

Widget_AbstractModuleThumb* View_ChView::makeThumb(QWidget* parent, int code, bool mainRow)
{
    const int size = mainRow ? 1 : 0;
    // Channels are numbered in pairs from 1: index 0 and 1 give 1, index 2 and 3 give 2. A
    // negative index falls back to 1, so that half - 1 below never drops under 0.
    const int half = m_selectedChannel.getIndex() >= 0 ? m_selectedChannel.getIndex() / 2 + 1 : 1;
    Widget_AbstractModuleThumb* thumb = nullptr;
    switch (code) {
    case 0:
        thumb = new Widget_ModuleThumbInputPatch(parent);
        thumb->setObjectName(QStringLiteral("InputPatch"));
        break;
    case 1:
        thumb = new Widget_ModuleThumbInput(parent, size);
        thumb->setObjectName(QStringLiteral("InputHA"));
        break;
    case 2: thumb = new Widget_ModuleThumbMember(parent, true); break;
    case 3: thumb = new Widget_ModuleThumbSendFrom(parent); break;
    case 4: thumb = new Widget_ModuleThumbEQ(parent); break;
    case 5: thumb = new Widget_ModuleThumbGEQ(parent, 0); break;
    case 7: thumb = new Widget_ModuleThumbGate(parent, size); break;
    case 8: thumb = new Widget_ModuleThumbComp(parent, size, 0); break;
    case 9: thumb = new Widget_ModuleThumbFX(parent, 3, QStringLiteral("FX%1").arg(half), half - 1, size); break;
    case 10: thumb = new Widget_ModuleThumbFX(parent, 0, QStringLiteral("FX1"), 0, size); break;
    case 11: thumb = new Widget_ModuleThumbFX(parent, 1, QStringLiteral("FX2"), 1, size); break;
    case 12: thumb = new Widget_ModuleThumbFX(parent, 2, QStringLiteral("InsFX%1").arg(half), half - 1, size); break;
    case 13: thumb = new Widget_ModuleThumbAUX(parent); break;
    case 16: thumb = new Widget_ModuleThumbOutput(parent, true); break;
    case 17: thumb = new Widget_ModuleThumbAssign(parent, true); break;
    case 19: thumb = new Widget_ModuleThumbDelay(parent, size); break;
    case 20: thumb = new Widget_ModuleThumbAutoMixer(parent, size); break;
    default: thumb = new Widget_AbstractModuleThumb(parent, 0); break;
    }
    // The tag carries the thumbnail code from here on. Marking, presses, meters and the widgets
    // above the row all read it back, so it must not be reused for anything else.
    thumb->setTag(static_cast<std::uint32_t>(code));
    thumb->setClickable(code != 0);
    (void)thumb->setButtonType(2);
    return thumb;
}

// ---------------------------------------------------------------------------
// Rows

HResult View_ChView::rebuildMainRow()
{
    // Hidden before the early return below, so that an invalid channel doesn't keep the previous
    // channel's on buttons and names.
    setShown(109, 119, false);
    qDeleteAll(m_thumbMeters);
    m_thumbMeters.clear();
    qDeleteAll(m_thumbMeterBases);
    m_thumbMeterBases.clear();
    // The main thumbnails are children of their containers, so they are only disconnected and
    // dropped from the list here. Deleting the containers destroys them, and a qDeleteAll on this
    // list as well would delete them twice.
    for (Widget_AbstractModuleThumb* t : m_mainThumbs) {
        (void)t->disconnect(this);
    }
    m_mainThumbs.clear();
    qDeleteAll(m_containers);
    m_containers.clear();

    const CvmRows* rows = cvmRowsOf(m_selectedChannel.getKind());
    // With everything already torn down, an unknown kind or an invalid channel simply leaves the
    // row empty.
    if (rows == nullptr || !m_selectedChannel.isValid()) {
        return 0;
    }
    const std::vector<int> codes(rows->main);
    int offset = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        if (code == kGapCode) {
            offset += 60;
            continue;
        }
        auto* container = new UIWidgets::PABase(this);
        // The container's tag is the position in the row, not the thumbnail code. The code is on
        // the thumbnail inside it.
        container->setTag(static_cast<std::uint32_t>(i));
        (void)container->setOpaque(false);
        (void)connect(container, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_ChView::paintThumbnailMain);
        Widget_AbstractModuleThumb* thumb = makeThumb(container, code, true);
        (void)thumb->setStyle(1);
        // Read after the constructor and setStyle have run, since the thumbnail brings its own
        // width and the container is fitted to it.
        const int width = thumb->width();
        if (codes.size() == 1 && code == 16) {
            offset = 250 - width / 2;
        }
        // The container is 140 high: the upper 40 is left for the on button or name, and the
        // thumbnail takes the lower 100. With thumbnails 100 wide, the first container stands at x
        // 30 and the second at 30 + 102 = 132.
        container->setGeometry(offset + 30, 200, width, 140);
        offset += width + 2;
        thumb->move(0, 40);
        thumb->resize(width, 100);
        (void)thumb->setOpaque(false);
        container->show();
        thumb->show();
        m_containers.append(container);
        m_mainThumbs.append(thumb);
        (void)connect(thumb, &UIWidgets::PAButton::pressed, this, &View_ChView::pressedThumbneils);
        (void)connect(thumb, &Widget_AbstractModuleThumb::paintFocusFrameEvent, this, &View_ChView::paintFocusFrame);
        (void)connect(thumb, &Widget_AbstractModuleThumb::paintSelectFrameEvent, this, &View_ChView::paintSelectFrame);
        (void)connect(thumb, &Widget_AbstractModuleThumb::refreshFocus, this, &View_ChView::refreshFocus);
    }
    // Bit 1 rounds the left end and bit 2 the right end, so a lone thumbnail gets 3. This needs a
    // loop of its own after the row is built, as only then is the last thumbnail known. The meter
    // plates and container backgrounds choose their images from the same mask.
    for (int i = 0; i < m_mainThumbs.size(); ++i) {
        int corners = 0;
        if (i == 0) {
            corners |= 1;
        }
        if (i == m_mainThumbs.size() - 1) {
            corners |= 2;
        }
        (void)m_mainThumbs.at(i)->setRoundCorners(corners);
    }
    (void)applyChannel(m_mainThumbs);

    // The widgets above the thumbnails.
    for (Widget_AbstractModuleThumb* thumb : m_mainThumbs) {
        const int tag = cvmTopWidget(static_cast<int>(thumb->tag()));
        UIWidgets::PAWidget* top = tag != 0 ? widgetByTag(tag) : nullptr;
        if (top == nullptr) {
            continue;
        }
        // The thumbnail's own position is relative to its container, so the container's geometry
        // is used to place things in the view's coordinates.
        const QRect c = thumb->parentWidget()->geometry();
        const bool button = qobject_cast<UIWidgets::PAButton*>(top) != nullptr;
        // Centred over the container: at x 30 and width 100, a widget 60 wide goes to x 50.
        // Buttons sit 3 pixels higher than labels.
        top->move(c.x() + (c.width() - top->width()) / 2, c.y() - (button ? 3 : 0));
        if (tag == 116) {
            if (auto* label = qobject_cast<UIWidgets::PALabel*>(top)) {
                (void)label->setText(QStringLiteral("FX%0").arg(m_selectedChannel.getIndex() / 2 + 1));
            }
        }
        // The containers have just been created and so stack above older widgets, which would
        // cover the on buttons and names without this.
        top->raise();
        top->show();
    }

    // The small meters on the thumbnails' edges.
    const std::int32_t kind = m_selectedChannel.getKind();
    const int type = meterTypeOf(kind);
    auto addMeter = [&](Widget_AbstractModuleThumb* thumb, int point, bool leftEdge) {
        const QRect c = thumb->parentWidget()->geometry();
        // Taken before the new pair is appended, so that the first pair gets n = 0 and tags 238
        // and 137. Both lists grow together, which keeps a base and its meter at the same
        // position.
        const int n = m_thumbMeters.size();
        ZorvanWidgetFactory factory;
        // The new widgets are picked out of the view's direct children by comparing them with this
        // list, taken before the factory runs. Searching by the table's tags alone could find a
        // different widget.
        const QList<UIWidgets::PAWidget*> before = findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly);
        (void)factory.create(this, kCvmMeterTable);
        UIWidgets::PABase* base = nullptr;
        Widget_Meter* meter = nullptr;
        for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (before.contains(w)) {
                continue;
            }
            if (auto* m = qobject_cast<Widget_Meter*>(w)) {
                meter = m;
            } else if (auto* b = qobject_cast<UIWidgets::PABase*>(w)) {
                base = b;
            }
        }
        // A plate without its meter, or the reverse, is of no use, so whichever half exists is
        // deleted and the lists stay in step. Deleting a null pointer does nothing.
        if (base == nullptr || meter == nullptr) {
            delete base;
            delete meter;
            return;
        }
        // QRect::right() is one less than x plus width, hence the + 1. For a container at x 30 and
        // 100 wide the edge is 130, and a base 15 wide is moved to 130 - 7 = 123.
        const int edge = leftEdge ? c.left() : c.right() + 1;
        base->setTag(static_cast<std::uint32_t>(238 + n));
        base->move(edge - base->width() / 2, 222);
        // The image depends on where the edge lies in the row. A lone thumbnail (mask 3), or the
        // right edge of the first one, takes the centre image.
        const int corners = thumb->cornerMask();
        if (corners == 2) {
            (void)connect(base, &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &View_ChView::paintThumbnailMeterBaseRightEvent);
        } else if (corners == 1 && leftEdge) {
            (void)connect(base, &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &View_ChView::paintThumbnailMeterBaseLeftEvent);
        } else {
            (void)connect(base, &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &View_ChView::paintThumbnailMeterBaseEvent);
        }
        meter->setTag(static_cast<std::uint32_t>(137 + n));
        meter->move(edge - meter->width() / 2, 240);
        (void)meter->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(type, point, cvmElementOf(m_selectedChannel)));
        base->raise();
        meter->raise();
        base->show();
        meter->show();
        m_thumbMeterBases.append(base);
        m_thumbMeters.append(meter);
    };
    // Meters go on the right edge. For the stereo kind, code 4 comes first in the row and gets a
    // second meter, point 4, on its left edge beside point 6 on its right.
    for (Widget_AbstractModuleThumb* thumb : m_mainThumbs) {
        const int code = static_cast<int>(thumb->tag());
        const int point = cvmMeterPoint(code, kind);
        if (point >= 0) {
            addMeter(thumb, point, false);
        }
        if (code == 4 && kind == ZorvanChInfo::kStereo) {
            addMeter(thumb, 4, true);
        }
    }
    return 0;
}

HResult View_ChView::rebuildSubColumn()
{
    // Unlike the main row, these thumbnails are direct children of the view, so they are deleted
    // here one by one, along with the dividing lines in m_partitions.
    for (Widget_AbstractModuleThumb* t : m_subThumbs) {
        (void)t->disconnect(this);
    }
    qDeleteAll(m_subThumbs);
    m_subThumbs.clear();
    qDeleteAll(m_partitions);
    m_partitions.clear();

    const CvmRows* rows = cvmRowsOf(m_selectedChannel.getKind());
    if (rows == nullptr || !m_selectedChannel.isValid()) {
        return 0;
    }
    const std::vector<int> codes(rows->sub);
    int offset = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        if (code == kGapCode) {
            // A gap only moves the offset on, so that the following thumbnail keeps its place in
            // the column.
            offset += 70;
        } else {
            Widget_AbstractModuleThumb* thumb = makeThumb(this, code, false);
            // Code 20 has a fixed place outside the column and leaves the offset alone. Its
            // partition gets the same tag, by which applyChannel finds it and shows or hides it
            // together with the thumbnail.
            if (code == 20) {
                thumb->move(443, 80);
                auto* partition = new UIWidgets::PABase(this);
                partition->setGeometry(442, 70, 1, 106);
                (void)partition->setBackground(HVariant(std::int32_t(0)), 1, "#505050");
                partition->setTag(20);
                (void)partition->setOpaque(false);
                partition->show();
                m_partitions.append(partition);
            } else {
                if (codes.size() == 1 && code == 16) {
                    offset = 177 - thumb->height() / 2;
                }
                thumb->move(680, offset + 65);
                // The extra 11 leaves room for the dividing line. A thumbnail 100 high at offset 0
                // covers y 65 to 165, the line comes at 171 and the next thumbnail at 176.
                offset += thumb->height() + 11;
            }
            thumb->show();
            (void)connect(thumb, &UIWidgets::PAButton::pressed, this, &View_ChView::pressedThumbneils);
            (void)connect(thumb, &Widget_AbstractModuleThumb::paintBackground, this,
                          &View_ChView::paintThumbBackgroundSub);
            m_subThumbs.append(thumb);
        }
        const bool last = i + 1 == codes.size();
        // Two gaps in a row count as one empty stretch. For {21, 21, 13, 17} the first gap draws
        // no line, the second brings the offset to 140 and draws one at y 200, and code 13 follows
        // at 205.
        const bool gapAfterGap = code == kGapCode && !last && codes[i + 1] == kGapCode;
        if (!last && code != 20 && !gapAfterGap) {
            auto* line = new UIWidgets::PABase(this);
            line->setGeometry(685, offset + 60, 88, 1);
            (void)line->setBackground(HVariant(std::int32_t(0)), 1, "#808080");
            line->show();
            m_partitions.append(line);
        }
    }
    (void)applyChannel(m_subThumbs);
    return 0;
}

// Hands the selected channel to thumbnails that already exist, so it suits a change of channel
// within the same row layout as well as a fresh row. The rebuild methods call it after filling
// their lists, because it overrides the show() calls made while building code 20.
HResult View_ChView::applyChannel(const QList<Widget_AbstractModuleThumb*>& thumbs)
{
    bool fx = false;
    for (Widget_AbstractModuleThumb* thumb : thumbs) {
        (void)thumb->setChInfo(m_selectedChannel);
        (void)thumb->refreshParameters(true);
        (void)thumb->updateContents();
        (void)thumb->invalidateBackground();
        // Visibility is decided again for each channel, since index 7 and index 8 share the same
        // row but only the first shows this thumbnail.
        if (thumb->tag() == 20) {
            thumb->setVisible(cvmAutoMixerShown(m_selectedChannel));
        }
        fx = fx || thumb->tag() == 9;
    }
    // Runs for whichever list was passed in. The dividing lines never got tag 20, so they are left
    // as they are.
    for (QWidget* p : m_partitions) {
        if (auto* w = qobject_cast<UIWidgets::PAWidget*>(p); w != nullptr && w->tag() == 20) {
            w->setVisible(cvmAutoMixerShown(m_selectedChannel));
        }
    }
    // The name above the thumbnail is a separate widget with tag 116, so it has to be renumbered
    // here when the row contains code 9.
    if (fx) {
        if (auto* label = qobject_cast<UIWidgets::PALabel*>(widgetByTag(116))) {
            (void)label->setText(QStringLiteral("FX%0").arg(m_selectedChannel.getIndex() / 2 + 1));
            label->update();
        }
    }
    return 0;
}

// Only the element changes; meter type and point are carried over. That holds while the channel
// kind stays the same. Another kind may need other points or another number of meters, which takes
// rebuildMainRow.
HResult View_ChView::retargetThumbMeters()
{
    for (Widget_Meter* meter : m_thumbMeters) {
        const Widget_Meter::ZorvanMeterAccessor& old = meter->accessor();
        (void)meter->setMeterAccessor(
            Widget_Meter::ZorvanMeterAccessor(old.meterType, old.meterPoint, cvmElementOf(m_selectedChannel)));
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Marks and presses

void View_ChView::clearThumbMarks()
{
    for (const QList<Widget_AbstractModuleThumb*>* list : {&m_mainThumbs, &m_subThumbs}) {
        for (Widget_AbstractModuleThumb* t : *list) {
            (void)t->setBlink(false);
            (void)t->clearFocusAll();
        }
    }
}

bool View_ChView::markCurrentModule()
{
    // While the remembered widget still has the focus, nothing is marked, so that the focus isn't
    // taken away from it.
    if (m_focusedWidget != nullptr && m_focusedWidget->hasFocus()) {
        return false;
    }
    // Slot 2 holds the module parameter, the same value that is written through kModuleAddress.
    if (modelData(2) == nullptr) {
        return false;
    }
    const std::int32_t module = intValue(2);
    if (module < 0 || module >= 22) {
        return false;
    }
    const int tag = codeOfModule(module);
    bool marked = false;
    // Fetched once before the loop, because takeFocus() and clearing the focus inside it change
    // which widget is current.
    QWidget* focus = currentFocusWidget();
    for (const QList<Widget_AbstractModuleThumb*>* list : {&m_mainThumbs, &m_subThumbs}) {
        for (Widget_AbstractModuleThumb* t : *list) {
            // A hidden thumbnail doesn't count. With module 19 (code 20) on input index 8 nothing
            // matches, and the fallback below takes over. In Qt isVisible() also needs the parents
            // to be shown, so the view must be on screen for a match.
            const bool mine = static_cast<int>(t->tag()) == tag && t->isVisible();
            (void)t->setBlink(mine);
            if (mine) {
                marked = true;
                // A module that is on takes the keyboard focus. For one that is off, the focus is
                // removed from whichever widget had it, and the thumbnail just blinks.
                if (t->isModuleOn()) {
                    if (!t->hasFocus()) {
                        (void)t->takeFocus();
                    }
                } else if (focus != nullptr) {
                    focus->clearFocus();
                }
            } else if (t->hasFocus()) {
                (void)t->clearFocusAll();
            }
            t->update();
        }
    }
    // The current module has no thumbnail in this layout, so the first one's module is written
    // instead. With module 6 (code 7) on the stereo row, which begins with code 4, module 3 is
    // written. No thumbnail is marked in this pass, although the result is true.
    if (!marked && !m_mainThumbs.isEmpty()) {
        (void)writeAddress(QLatin1String(kModuleAddress),
                           HVariant(static_cast<std::uint32_t>(moduleOfCode(static_cast<int>(m_mainThumbs.first()->tag())))));
        return true;
    }
    return marked;
}

void View_ChView::pressedThumbneils(UIWidgets::PAButton* button)
{
    auto* thumb = qobject_cast<Widget_AbstractModuleThumb*>(button);
    if (thumb == nullptr || modelData(2) == nullptr || thumb->tag() > 21) {
        return;
    }
    // Forgets the remembered widget, as markCurrentModule would otherwise return early while that
    // widget has the focus.
    m_focusedWidget = nullptr;
    const int module = moduleOfCode(static_cast<int>(thumb->tag()));
    // Read before the module is written or marked, since both can change the blinking. This value
    // decides between a first press, which marks, and a second, which opens the page.
    const bool markedAlready = thumb->isBlinking();
    // A second press closes this view before opening the module's page. The auto mixer is the
    // exception and leaves the view open.
    if (markedAlready && module != kModuleAutoMixer) {
        (void)guiSystem()->closeView(QStringLiteral("LayerChView"), QStringLiteral("View_ChView"), false);
    }
    // Skipped when the parameter already holds this module, so pressing the current module causes
    // no further write.
    if (intValue(2) != module) {
        (void)writeAddress(QLatin1String(kModuleAddress), HVariant(static_cast<std::uint32_t>(module)));
    }
    if (markedAlready) {
        (void)thumb->openModuleView();
    } else {
        (void)markCurrentModule();
    }
}

void View_ChView::pressedThumbneilBase(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    // A base has no code of its own, so the press is passed on to the thumbnail found inside it. A
    // base without one ignores the press.
    if (auto* thumb = button->findChild<Widget_AbstractModuleThumb*>()) {
        pressedThumbneils(thumb);
    }
}

// ---------------------------------------------------------------------------
// Painting

void View_ChView::paintThumbnailMain(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    auto* thumb = widget.findChild<Widget_AbstractModuleThumb*>();
    // The mask comes from the thumbnail, where rebuildMainRow stored it, so the background follows
    // the row's current ends. A container without a thumbnail gets the centre image.
    const int corners = thumb != nullptr ? thumb->cornerMask() : 0;
    const char* image = ":/ChView/ChView_thumbnail_c_bg";
    if (corners == 1) {
        image = ":/ChView/ChView_thumbnail_l_bg";
    } else if (corners == 2) {
        image = ":/ChView/ChView_thumbnail_r_bg";
    } else if (corners == 3) {
        image = ":/ChView/ChView_thumbnail_lr_bg";
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawBackground(painter, widget.rect(), 3, QLatin1String(image));
}

void View_ChView::drawThumbMeterBase(UIWidgets::PAWidget& widget, const char* image)
{
    // Qt allows painting on a widget only during that widget's paint event, so this must be called
    // from the paint handlers below and not directly.
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QLatin1String(image));
}

void View_ChView::paintThumbnailMeterBaseEvent(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    drawThumbMeterBase(widget, ":/ChView/ChView_thumbnail_meter_c_bg");
}

void View_ChView::paintThumbnailMeterBaseLeftEvent(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    drawThumbMeterBase(widget, ":/ChView/ChView_thumbnail_meter_l_bg");
}

void View_ChView::paintThumbnailMeterBaseRightEvent(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    drawThumbMeterBase(widget, ":/ChView/ChView_thumbnail_meter_r_bg");
}

void View_ChView::paintThumbBackgroundSub(Widget_AbstractModuleThumb& widget, QPainter& painter)
{
    painter.fillRect(widget.rect(), QColor(QStringLiteral("#242424")));
}

// The mark of the focused (pink) or selected (white) module: a bar along
// the foot of its thumbnail, as wide as the thumbnail less its corners.
static void chvPaintModuleMark(QPainter& painter, int width, const QColor& colour)
{
    // The painter belongs to the thumbnail that is still drawing itself. Saving and restoring
    // keeps the pen, brush and antialiasing set here from affecting what it draws afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Leaves 10 pixels free at each side: on a thumbnail 100 wide the bar runs from x 10 to 90,
    // and from y 94 to 98 within the height of 100 given in rebuildMainRow. The radius of 2 is
    // half the bar's height, which makes its ends round.
    painter.drawRoundedRect(QRectF(10, 94, width - 20, 4), 2, 2);
    painter.restore();
}

void View_ChView::paintFocusFrame(Widget_AbstractModuleThumb& widget, QPainter& painter)
{
    chvPaintModuleMark(painter, widget.width(), QColor(0xff, 0x4f, 0xa8));
}

void View_ChView::paintSelectFrame(Widget_AbstractModuleThumb& widget, QPainter& painter)
{
    chvPaintModuleMark(painter, widget.width(), QColor(0xe8, 0xe8, 0xe8));
}

}  // namespace ZORVAN
