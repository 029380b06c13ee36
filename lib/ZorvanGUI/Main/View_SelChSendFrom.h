#pragma once

#include "View_AbstractSelCh.h"

#include "mmsf_FieldCollection.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace UIWidgets {
class PAScrollArea;
}

// The SEND FROM page ("View_SelChSendFrom", module 2) of a selected bus (FX
// return, Mix, stereo Mix, Mono, Matrix): one strip per channel that sends
// to the bus (on key, pan, level, pre/post key, name plate), eight strips to
// a 650-pixel scroll page. The strips of every possible sender are built
// once; the layout shows and places those the bus takes. An FX return shows
// the sends to its effect (index / 2). A send changed while its slider or
// pan has the focus scrolls its strip into view. The context menu: All Pre,
// All Post, All Nominal, Dup. STEREO (each skipping the sends the user may
// not operate), Copy and Paste of the bus's sends.
//
// Slots: 1-15 the level nodes, 16-25 the pan nodes (bound without indices:
// any element's change arrives with its indices), 26-28 the relations of
// inputs, Mixes and Matrixes, 29 the current user. Qt main thread only.
namespace ZORVAN {

class Widget_ChNamePlate;
class ZorvanMMSLinkControl;
class sendfromNativePABase;
struct ZorvanWidgetDescriptor;

class View_SelChSendFrom : public View_AbstractSelCh {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFirstLevelSlot = 1;
    static constexpr std::uint32_t kLastLevelSlot = 15;
    static constexpr std::uint32_t kFirstPanSlot = 16;
    static constexpr std::uint32_t kLastPanSlot = 25;
    static constexpr std::uint32_t kFirstRelationSlot = 26;
    static constexpr std::uint32_t kLastRelationSlot = 28;
    static constexpr std::uint32_t kSlotUser = 29;
    static constexpr int kModuleBit = 2;
    static constexpr std::int32_t kCopyKindSends = 13;
    static constexpr int kMenuAllPre = 0;
    static constexpr int kMenuAllPost = 1;
    static constexpr int kMenuAllNominal = 3;
    static constexpr int kMenuDupStereo = 4;
    static constexpr int kMenuCopy = 6;
    static constexpr int kMenuPaste = 7;

    View_SelChSendFrom(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChSendFrom() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onRefresh() override;
    bool isChannelView() const override { return true; }
    HResult title(QString& out) const override;
    HResult focusFirstWidget() override;

    // Whether a bus of kind busKind takes the sends of kind senderKind.
    static bool showsSender(std::int32_t busKind, std::int32_t senderKind);
    // The send element of the bus ("ToMix:0", "ToFX:1", ...); empty for a
    // kind without one.
    static QString sendElement(const ZorvanChInfo& bus);

    // Shows, hides and places the strips for the selected bus, sizes the
    // content, then the pre keys, pans and menu items.
    HResult layout();
    HResult updatePans();
    HResult refreshMenuState();
    // The All commands: 0 when every visible send was written, 1 when some
    // were refused (the rest written), 0x80000000 when the bus may not be
    // operated (nothing written).
    HResult setAllPre(bool pre);
    HResult setAllNominal();
    HResult duplicateStereoLevels();

    UIWidgets::PAScrollArea* scrollArea() const { return m_scroll; }
    QWidget* content() const { return m_content; }
    const std::vector<sendfromNativePABase*>& strips() const { return m_strips; }
    sendfromNativePABase* stripOf(const ZorvanChInfo& channel) const;
    const std::vector<Widget_ChNamePlate*>& namePlates() const { return m_plates; }
    // Where the last follow asked the scroll area to go (-1 for never).
    int followTarget() const { return m_followTarget; }
    static const ZorvanWidgetDescriptor* pageTable();

public Q_SLOTS:
    void menuCopy();
    void menuPaste();
    void menuAllPost();
    void menuAllPre();
    void menuAllNominal();
    void menuCopyFader();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildStrips();
    void followFocus(std::uint32_t slot, ModelFramework::IModelData& data);
    bool isSendPermitted(const ZorvanChInfo& sender);
    template <class Write>
    HResult visitSends(const char* prefix, Write write);

    UIWidgets::PAScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    std::vector<sendfromNativePABase*> m_strips;
    std::vector<Widget_ChNamePlate*> m_plates;
    MMSFUNC::FieldCollectionForQZ m_fields;
    std::unique_ptr<ZorvanMMSLinkControl> m_linkControl;
    int m_followTarget = -1;
};

}  // namespace ZORVAN
