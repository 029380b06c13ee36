#pragma once

#include "Widget_ChNamePlate.h"
#include "ZorvanView.h"

#include "ZorvanMMSLinkControl.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldData.h"
#include "mmsf_ListItemHandle.h"
#include "mmsf_MMSAddress.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace UIWidgets {
class PABase;
class PAButton;
class PAScrollArea;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_ScrollBar;
struct ZorvanWidgetDescriptor;

// A name plate of the fade-time grid. Without scene data it is a plain
// channel name plate (live name, colour and icon). Given the stored data of
// a scene (edit mode), it shows the name, colour and icon stored there and
// ignores live changes of the channel's label, so that a rename on the
// console does not disturb a plate that shows what the scene holds. The
// scene data belongs to the view. Qt main thread only.
class Widget_ChNamePlateFadeTime : public Widget_ChNamePlate {
    Q_OBJECT
public:
    Widget_ChNamePlateFadeTime(QWidget* parent, const ZorvanChInfo& channel);
    ~Widget_ChNamePlateFadeTime() override;

    // Null returns to the live label. Rebinds and redraws.
    HResult setSceneData(const MMSFUNC::FieldData* data);
    const MMSFUNC::FieldData* sceneData() const { return m_sceneData; }

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HVariant colour() override;
    HVariant icon() override;
    HVariant name() override;
    // With scene data: resolves the stored label's name, colour and icon in
    // the mixing field (0x80000000 for a channel without a collection; 0
    // and nothing bound for the monitor and kinds outside 3-14).
    HResult rebindAddresses() override;

private:
    bool showsStored() const;
    HVariant storedValue(const MMSFUNC::MMSAddress& address);

    const MMSFUNC::FieldData* m_sceneData = nullptr;
    MMSFUNC::FieldCollectionForQZ m_fields;
    MMSFUNC::MMSAddress m_nameAddress;
    MMSFUNC::MMSAddress m_colourAddress;
    MMSFUNC::MMSAddress m_iconAddress;
};

// "View_ServiceFadeTime" of "LayerLibrary": which channels take part in a
// scene's fade. One small name plate per channel in a scrolling grid (ten
// rows of eight; the second input block's row only on the QZ6 and QZ4);
// pressing a plate toggles the channel's working fade flag
// ("/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/<channel>/On:0", which
// the scene keyboard loads from a scene and stores into it) and copies the
// flag to the channel's stereo partner. Opened by the scene keyboard with
// "_StoreMode", "_Bank" and "_Handle": in store mode the partners are the
// current pairs and a new pair closes the screen and the keyboard; in edit
// mode the plates show the names and the partners stored in the scene. The
// context menu sets all flags on or off. Not a service screen: no close
// button, no nozzle, the tool bar's service tab untouched. Qt main thread.
class View_ServiceFadeTime : public ZorvanView {
    Q_OBJECT
public:
    static constexpr const char* kFlagAddress = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/%0/On:0";
    static constexpr int kTagContent = 2;
    static constexpr int kTagScrollBar = 1;
    static constexpr int kRows = 10;
    static constexpr int kColumns = 8;
    static constexpr int kEmptyCell = 16;
    static constexpr int kMenuAllOn = 1;
    static constexpr int kMenuAllOff = 2;

    struct Cell {
        std::int32_t kind;
        std::int32_t index;
    };
    // The grid by rows; kind kEmptyCell marks an empty cell.
    static const Cell (&grid())[kRows][kColumns];
    static const ZorvanWidgetDescriptor* viewTable();
    // Where the plate of cell number i stands in the content.
    static QRect plateRect(int cellNumber);

    View_ServiceFadeTime(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ServiceFadeTime() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    bool isBookmarkable() const override { return false; }
    HResult focusFirstWidget() override;

    // The channel whose flag follows this one's; the none channel (kind
    // ZorvanChInfo::kNone) when there is none. Edit mode reads the pairs stored in
    // the scene, store mode the current ones.
    ZorvanChInfo partnerChannel(const ZorvanChInfo& channel);
    // The edited scene's data into the snapshot; 0x80000000 (no snapshot)
    // for an invalid handle, a missing list or an unreadable scene.
    HResult loadSceneData();
    // The flag address of a channel ("InputChannel:5" for %0).
    static QString flagAddress(const ZorvanChInfo& channel);

    bool isStoreMode() const { return m_storeMode; }
    std::int32_t bank() const { return m_bank; }
    const MMSFUNC::FieldData* sceneData() const { return m_sceneData.get(); }
    UIWidgets::PABase* content() const { return m_content; }
    UIWidgets::PAScrollArea* scrollArea() const { return m_scrollArea; }
    Widget_ScrollBar* scrollBar() const { return m_scrollBar; }
    const std::vector<Widget_ChNamePlate*>& namePlates() const { return m_namePlates; }
    // The plate of a channel, or null.
    Widget_ChNamePlate* plateOf(const ZorvanChInfo& channel) const;

public Q_SLOTS:
    void releaseLeftButton(UIWidgets::PAButton* button);
    void releaseChNamePlate(UIWidgets::PAButton* button);
    void menuAllOn();
    void menuAllOff();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    HResult buildGrid();
    void createPlate(int cellNumber, const ZorvanChInfo& channel, int cornerMask);
    ZorvanChInfo storedPartner(const ZorvanChInfo& channel);
    void setAll(std::int32_t state);

    bool m_storeMode = true;
    MMSFUNC::FieldCollectionForQZ m_fieldCollection;
    std::unique_ptr<MMSFUNC::FieldData> m_sceneData;
    std::unique_ptr<ZorvanMMSLinkControl> m_linkControl;
    std::int32_t m_bank = 0;
    MMSFUNC::ListItemHandle m_itemHandle;
    UIWidgets::PAScrollArea* m_scrollArea = nullptr;
    Widget_ScrollBar* m_scrollBar = nullptr;
    UIWidgets::PABase* m_content = nullptr;
    std::vector<Widget_ChNamePlate*> m_namePlates;
};

}  // namespace ZORVAN
