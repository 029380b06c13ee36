#pragma once

#include "Widget_SelChModuleAbstract.h"

#include "ZorvanMMSLinkControl.h"
#include "mmsf_FieldCollection.h"

#include <QString>

namespace ZORVAN {

class Widget_InputBase;

// The input panel of the selected-channel overview (246 x 89), shown for
// channels with an input stage: the head-amplifier blocks of the channel and
// of its stereo partner, a two-line label naming the input source and the
// ports that feed the channel (for example INPUT over 5&6), and the
// direct-out indicator of the first input block's channels. It has no page
// of its own. Qt main thread only.
class Widget_SelChModuleInput : public Widget_SelChModuleAbstract {
    Q_OBJECT
public:
    enum Slot : std::uint32_t {
        kSlotSource = 2,
        kSlotRelation = 3,
        kSlotDirectOut = 5,
    };

    explicit Widget_SelChModuleInput(QWidget* parent);
    ~Widget_SelChModuleInput() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult clearChildFocus() override;
    HResult restoreChildFocus() override;

    // Assigns the two sides (the channel and its partner) to the blocks;
    // 0x80000000 for a channel without an input stage (nothing changes).
    HResult updatePair();
    // The source label: source, a line break and the port numbers.
    QString sourceText() const;
    // The same for a source value, the kind and indices of the two sides (-1
    // for none) and a model code; empty for an unknown source.
    static QString sourceTextFor(std::int32_t source, std::int32_t kind, std::int32_t index0, std::int32_t index1,
                                 std::uint32_t model);
    // Whether the direct-out indicator is drawn (first input block only).
    bool showsDirectOut() const;

    const ZorvanChInfo& side(int i) const { return m_sides[i == 1 ? 1 : 0]; }
    Widget_InputBase* inputBase(int i) const { return m_inputBases[i == 1 ? 1 : 0]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZorvanChInfo m_sides[2];
    Widget_InputBase* m_inputBases[2] = {nullptr, nullptr};
    MMSFUNC::FieldCollectionForQZ m_fields;
    ZorvanMMSLinkControl m_linkControl;
};

}  // namespace ZORVAN
