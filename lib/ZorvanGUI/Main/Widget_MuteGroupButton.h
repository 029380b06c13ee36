#pragma once

#include "gui_PAButton.h"

#include <QByteArray>
#include <QPixmap>
#include <QString>

#include <list>
#include <memory>

// The button of one mute group (index 0..5 for mute groups 1..6) or of mute
// safe (index 6): a fixed label ("MUTE1" .. "MUTE6", "Mute Safe") over the
// group's name ("INPUT" and "FX" for the fixed groups 1 and 2, the name of
// "/Setup/MuteMaster:#SEL_GRP/Name:0" for groups 3 to 6), a background per
// state and rounded frame corners, painted through a cached pixmap. The
// small variant (78 x 53, a toggle with an "_off" and an "_on" face) serves
// the assign page, the large one (88 x 76, a push button with its "_on"
// face only) the mute-group screens. "#SEL_GRP" in its addresses stands for
// the group index. Qt main thread only.
namespace ZORVAN {

class Widget_MuteGroupButton : public UIWidgets::PAButton {
    Q_OBJECT
public:
    enum Variant { kSmall = 0, kLarge = 1 };
    static constexpr int kMuteSafeIndex = 6;
    static constexpr std::uint32_t kSlotName = 1;

    // group: 0..6; cornerMask: bits 1 top-left, 2 top-right, 4 bottom-left,
    // 8 bottom-right; popup: the "_popup" pictures instead of "_main";
    // imagePrefix: e.g. ":/Common/ChNamePlate/cnp_small"; holdTime goes to
    // the button.
    Widget_MuteGroupButton(QWidget* parent, int group, int variant, int cornerMask, bool popup,
                           const QString& imagePrefix, int holdTime);
    ~Widget_MuteGroupButton() override;

    bool expandAddress(QObject* origin, QString& address) override;
    bool isParameterListDesignable() const override { return false; }
    void touchBeginEvent(QTouchEvent* event) override;
    void touchUpdateEvent(QTouchEvent* event) override;
    void touchEndEvent(QTouchEvent* event) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult press(std::uint32_t source) override;
    HResult release(std::uint32_t source) override;
    HResult clearStateChanged() override;

    // Another group: every slot re-expanded and rebound (without the
    // framework's repaint), then the button repainted. Any index is kept; an
    // index above 6 draws no label and no name. 0.
    HResult setMuteGroup(int group);
    // Repaints from scratch (the assign page after a rename). 0.
    HResult markDirty();

    int muteGroup() const { return m_group; }
    int variant() const { return m_variant; }
    int cornerMask() const { return m_cornerMask; }
    // What the button shows now.
    QString labelText() const;
    QString nameText() const;
    // The name as drawn (elided with ".." when too wide) and whether it is
    // drawn left-aligned (elided) rather than centred.
    QString drawnName(bool* leftAligned) const;
    QColor textColour() const;
    int lastPaintedState() const { return m_paintedState; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintFace(QPainter& painter);
    QRect nameRect() const;
    const char* intern(const QString& path);

    int m_group;
    int m_variant;
    int m_cornerMask;
    bool m_popup;
    QString m_prefix;
    std::list<QByteArray> m_pool;
    std::unique_ptr<QPixmap> m_cache;
    bool m_dirty = true;
    int m_paintedState = -1;
};

}  // namespace ZORVAN
