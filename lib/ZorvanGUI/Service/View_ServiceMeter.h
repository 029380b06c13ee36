#pragma once

#include "View_AbstractService.h"
#include "ZorvanMeterBlocks.h"

#include <QPoint>
#include <QPointer>

#include <array>
#include <cstdint>

namespace UIWidgets {
class PAButton;
class PAScrollArea;
class PAWidget;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_PopupMenu;
class Widget_ScrollBar;
class ZorvanMeterTicker;

// The meter screen ("View_ServiceMeter", "LayerService", service 2): the
// meters of every channel in blocks (ZorvanMeterBlocks.h) on three zoom
// pages, x1 (one block a screen), x3 (three) and x9 (all), with the input
// and output metering points, peak hold, the page tabs, sideways scrolling
// and a tap on a block to zoom in on it. The page is kept in
// "/ConsoleStatus/GUI:0/View_ServiceMeter:0/Tab:0/Page:0"; "_TabPage" and
// "_Block" of the opening arguments (and of a bookmark) choose page and
// block. While the screen is open its meters repaint every 50 ms as long as
// meter data arrive. Qt main thread only.
class View_ServiceMeter : public View_AbstractService {
    Q_OBJECT
public:
    static constexpr const char* kPageAddress = "/ConsoleStatus/GUI:0/View_ServiceMeter:0/Tab:0/Page:0";
    static constexpr const char* kInputPointAddress = "/Setup/Meter:0/Input:0/Point:0";
    static constexpr const char* kOutputPointAddress = "/Setup/Meter:0/Output:0/Point:0";
    static constexpr int kRefreshMs = 50;
    // A release this far (Manhattan) from its press is a drag, not a tap.
    static constexpr int kTapSlop = 11;

    enum Tag : int {
        kTagInputPoint = 101,
        kTagOutputPoint = 102,
        kTagPeakHold = 103,
        kTagTabX1 = 104,
        kTagTabX3 = 105,
        kTagTabX9 = 106,
        kTagScrollArea = 107,
        kTagScrollBar = 108,
        kTagPageX1 = 109,
        kTagNoBlock = 127,
    };
    // No page applied yet.
    static constexpr int kNoPage = 4;

    View_ServiceMeter(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ServiceMeter() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    // "METER x1", "METER x3" or "METER x9"; out unchanged with no page.
    HResult title(QString& out) const override;
    // "_TabPage" the page, "_Block" the block in view.
    HResult saveState(QVariantMap& state) const override;
    HResult focusFirstWidget() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The page shown (0 x1, 1 x3, 2 x9) or kNoPage.
    int currentPage() const { return m_currentPage; }
    // The tag of the block whose area holds the middle of the view; 127
    // when none does.
    int currentBlock() const;
    bool isBlockPresent(int block) const;
    // The point numbers the input and output blocks read (2, 4, 23, 25).
    int inputPoint() const { return m_painter.inputPoint; }
    int outputPoint() const { return m_painter.outputPoint; }
    UIWidgets::PAScrollArea* scrollArea() const { return m_scrollArea; }
    QWidget* pageWidget(int page) const;
    const MeterChannelRecords& channelRecords() const { return m_records; }
    Widget_PopupMenu* inputPopup() const { return m_inputPopup; }
    Widget_PopupMenu* outputPopup() const { return m_outputPopup; }
    ZorvanMeterTicker* ticker() const { return m_ticker; }
    // Schedules the repaint of every meter of the page shown.
    void updateMeters();

public Q_SLOTS:
    void releaseButtonInput(UIWidgets::PAButton* button);
    void releaseButtonOutput(UIWidgets::PAButton* button);
    void selectedOutput(int32_t index);
    void selectedInput(int32_t index);
    void releaseButtonMeter(UIWidgets::PAButton* button);
    void paintEvnentMeterBlock(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    HResult applyPage();
    HResult scrollToBlock(int oldPage, int newPage);
    HResult setPointButton(bool input, int row);
    void makePointPopup(bool input, int selection);
    void readLabels();
    void bindFaderLevels();
    void updateFaderRecord(int kindRow, int index, ModelFramework::IModelData& level);
    int pointSelection(std::uint32_t slot) const;
    int defaultBlockTag() const;
    void followTap(UIWidgets::PAScrollArea& area, QEvent* event);
    UIWidgets::PAWidget* childByTag(int tag) const;

    // The three pages, owned by the screen: the scroll area holds the one
    // shown and lets go of it when another is shown (parentless then), so
    // the destructor deletes them.
    std::array<QPointer<QWidget>, kMeterPageCount> m_pages{};
    bool m_blockPresent[kMeterBlockCount] = {};
    int m_currentPage = kNoPage;
    std::array<int, kMeterPageCount> m_rememberedBlock{};
    int m_pendingBlock = kTagNoBlock;
    UIWidgets::PAButton* m_inputPointButton = nullptr;
    UIWidgets::PAButton* m_outputPointButton = nullptr;
    Widget_PopupMenu* m_inputPopup = nullptr;
    Widget_PopupMenu* m_outputPopup = nullptr;
    UIWidgets::PAScrollArea* m_scrollArea = nullptr;
    Widget_ScrollBar* m_scrollBar = nullptr;
    ZorvanMeterTicker* m_ticker = nullptr;
    // The block button a press on the scroll area began on, and where.
    QPointer<UIWidgets::PAButton> m_tapBlock;
    QPoint m_tapStart;
    MeterChannelRecords m_records;
    MeterImages m_images;
    MeterBlockPainter m_painter;
};

}  // namespace ZORVAN
