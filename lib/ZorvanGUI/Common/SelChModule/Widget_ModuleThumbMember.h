#pragma once

#include "Widget_AbstractModuleThumb.h"

#include "faderbank_DCAChList.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <vector>

// The member, member-list, output, send-from, leveler and library
// thumbnails. Qt main thread only.
namespace ZORVAN {

// A member icon and, in the channel bar, the DCA's recall-safe button.
class Widget_ModuleThumbMember : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    Widget_ModuleThumbMember(QWidget* parent, bool withButton);
    ~Widget_ModuleThumbMember() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult paintContents(QPainter& painter) override;

    UIWidgets::PAButton* recallSafeButton() const { return m_button; }

public Q_SLOTS:
    void paintRecallMuteSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    UIWidgets::PAButton* m_button = nullptr;
};

// The member channels of a DCA, one row each (colour dot and name). Not
// clickable; refreshed on every change of the DCA member lists and of any
// input, stereo-input or FX-return name or colour.
class Widget_ModuleThumbMemberList : public Widget_AbstractModuleThumb,
                                     public FaderBank::DCAChList::IDataChangeCallback {
    Q_OBJECT
public:
    explicit Widget_ModuleThumbMemberList(QWidget* parent);
    ~Widget_ModuleThumbMemberList() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult invalidateBackground() override;
    HResult paintContents(QPainter& painter) override;
    HResult onDCAMembersChanged() override;

    // 0x80000000 without the GUI system or its channel-strip collection (the
    // list shown stays).
    HResult refreshMembers(bool force);
    const std::vector<ZorvanChInfo>& members() const { return m_members; }
    // How many rows the last painting drew, and whether it ended with "...".
    int paintedRows() const { return m_paintedRows; }
    bool paintedEllipsis() const { return m_paintedEllipsis; }
    // The dot colour of the last painted row.
    QColor lastDotColour() const { return m_lastDot; }

protected:
    // Hidden thumbnails miss name and colour changes: redraw when shown.
    void showEvent(QShowEvent* event) override;

private:
    std::vector<ZorvanChInfo> m_members;
    int m_paintedRows = 0;
    bool m_paintedEllipsis = false;
    QColor m_lastDot;
};

// The OMNI outputs patched from the channel, the stereo mix's ST and SUB
// assign buttons and the recall-safe button.
class Widget_ModuleThumbOutput : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    Widget_ModuleThumbOutput(QWidget* parent, bool withRecallSafe);
    ~Widget_ModuleThumbOutput() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult paintContents(QPainter& painter) override;

    // "OMNI " with the first two patched port numbers ("3.7", "1.2 +").
    QString patchText();
    UIWidgets::PAButton* stButton() const { return m_stButton; }
    UIWidgets::PAButton* subButton() const { return m_subButton; }
    UIWidgets::PAButton* recallSafeButton() const { return m_recallSafe; }

public Q_SLOTS:
    void paintRecallMuteSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    UIWidgets::PAButton* m_stButton = nullptr;
    UIWidgets::PAButton* m_subButton = nullptr;
    UIWidgets::PAButton* m_recallSafe = nullptr;
    MMSFUNC::FieldCollectionForQZ m_fields;
    MMSFUNC::MMSAddress m_patchSource;
    MMSFUNC::MMSAddress m_stereoAssign;
    MMSFUNC::MMSAddress m_monoOn;
};

// A send-from icon.
class Widget_ModuleThumbSendFrom : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    explicit Widget_ModuleThumbSendFrom(QWidget* parent);
    ~Widget_ModuleThumbSendFrom() override;
    HResult paintContents(QPainter& painter) override;
};

// Background and frame of the base only.
class Widget_ModuleThumbLeveler : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    explicit Widget_ModuleThumbLeveler(QWidget* parent);
    ~Widget_ModuleThumbLeveler() override;
};

// The title of the last recalled library preset; a press becomes a press of
// the panel's library key.
class Widget_ModuleThumbLibrary : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    static constexpr std::uint32_t kLibraryKey = 0x50000u;

    explicit Widget_ModuleThumbLibrary(QWidget* parent);
    ~Widget_ModuleThumbLibrary() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult openModuleView() override;
    HResult paintContents(QPainter& painter) override;

    // The title as drawn (placeholder for an empty one, elided at 80 pixels).
    QString shownTitle();
};

// The face of a recall-safe button: 0 off, 1 on with a target, 2 on for all.
int recallSafeFace(bool safeOn, bool target);

}  // namespace ZORVAN
