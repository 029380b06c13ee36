#pragma once

#include "View_AbstractMain.h"

#include "ZorvanChInfo.h"
#include "faderbank_DCAChList.h"
#include "gui_PATable.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <QList>
#include <QMetaType>
#include <QPoint>

#include <cstdint>
#include <map>
#include <memory>

class QTimeLine;

// The console's home screen ("View_Overview" in "LayerMain"): every strip of
// the current fader bank as a channel bar in a horizontally paged table,
// eight bars to a page of 800 pixels (the first and last cell of a page 109
// wide, the others 97). The bars scroll vertically together: in module mode
// (0) at a remembered offset among the module thumbnails, in fader mode (1)
// at their bottom, where the faders are. The view follows the selected
// channel (its strip's page, the selected bar), the fader bank (strips
// replaced in place when the count stays), the focused module and the HOME
// key, and carries the channel's copy, paste and default menu.
//
// Bars are expensive: one per channel of the first kinds is made at
// construction; cells that leave the table wait in a cache by channel.
// Qt main thread only (the fader-bank callback too: it is registered from
// that thread).
namespace ZORVAN {

class ZorvanMeterTicker;

class Widget_ChBar;
class Widget_ScrollBar;
class ZorvanChStripCollection;
class ZorvanMMSLinkControl;

class View_Overview : public View_AbstractMain,
                      public UIWidgets::PATable::ICallBack,
                      public FaderBank::DCAChList::IFaderBankChangedCallback {
    Q_OBJECT
public:
    enum OverviewMode : std::int32_t { kModuleMode = 0, kFaderMode = 1 };

    static constexpr int kPageWidth = 800;
    static constexpr int kBarWidth = 97;
    static constexpr int kEdgeCellWidth = 109;
    static constexpr int kStripsPerPage = 8;
    static constexpr int kEdgePadding = 12;
    static constexpr int kMeterPeriodMs = 50;
    static constexpr int kFadeMs = 800;
    static constexpr int kBarHeight = 418;
    static constexpr int kDragStep = 10;
    static constexpr std::int32_t kNoBank = 7;

    // The paged table: the first move after a press decides between a
    // horizontal gesture (the table pages) and a vertical one (left to the
    // view, which scrolls the bars). Presses and releases reach the view
    // too.
    class OverviewTable : public UIWidgets::PATable {
    public:
        OverviewTable(QWidget* parent, int cellCount, ICallBack* callback);
        // 0 undecided, 1 horizontal, 2 vertical.
        int dragDirection() const { return m_direction; }

    protected:
        void mousePressEvent(QMouseEvent* event) override;
        void mouseMoveEvent(QMouseEvent* event) override;
        void mouseReleaseEvent(QMouseEvent* event) override;

    private:
        QPoint m_press;
        int m_direction = 0;
    };

    // Refuses an opening in home-key mode 3 (the selected-channel overview
    // is home) unless it comes from a bookmark.
    class ViewHolder_Overview : public UIWidgets::ViewHolder {
    public:
        ViewHolder_Overview(QObject* parent, const char* layerName, const char* viewName, bool persistent);
        bool canOpen(QVariantMap& args) override;
        bool canClose() override { return true; }
        UIWidgets::View* createInstance(QWidget* parent) override;
    };

    View_Overview(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_Overview() override;

    // View operations
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onOpened() override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;
    HResult title(QString& out) const override;
    HResult saveState(QVariantMap& args) const override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;
    bool isChannelView() const override { return true; }
    bool isBookmarkable() const override { return true; }
    bool canClose() const override { return true; }

    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;
    // The HOME key (control type 4); false where the press opens the
    // selected-channel overview (home-key modes 4 and 5).
    bool panelButtonPressEvent(UIWidgets::HUIButtonEvent* event) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    // The table's cells
    bool isListTable() override { return true; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable* table, int index, QWidget* parent) override;
    HResult updateCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    HResult destroyCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    int cellExtent(UIWidgets::PATable* table, int index) override;

    // Banks 0 to 6 only; another id is refused (0x80000000) with a debug
    // line and changes nothing.
    HResult onFaderBankChanged(std::int32_t bankId) override;

    // The table for the current bank: strips updated in place when the
    // count stays, else rebuilt; bars levelled; the page of the selected
    // channel shown.
    HResult rebuildTable(bool refreshBars);
    // Marks the bars that show the channel of the strip (the first strip
    // showing the selected channel for an index outside the bars) and gives
    // that strip's focused thumbnail the focus. 0x80000000 without table or
    // while the view is not the current view.
    HResult updateSelection(int index);
    HResult applyHomeKeyMode();
    HResult toggleOverviewMode();
    // Scrolls the bars (of the page shown, or all) to the offset, kept out
    // of the fader section in module mode and at the bottom in fader mode.
    HResult scrollBars(int offset, bool visiblePageOnly, bool animated, int durationMs);

    // State for its users and tests
    OverviewMode overviewMode() const;
    std::int32_t bankId() const { return m_bankId; }
    int selectedStripIndex() const { return m_selectedStrip; }
    int rememberedOffset() const { return m_rememberedOffset; }
    bool isModeSwitchAnimating() const { return m_modeSwitchAnimating; }
    OverviewTable* table() const { return m_table; }
    const QList<Widget_ChBar*>& bars() const { return m_bars; }
    Widget_ChBar* currentBar() const { return m_currentBar; }
    int cachedCellCount() const { return static_cast<int>(m_cache.size()); }
    // The home-key mode as this view acts on it (editor: 1, 2, 5, 6 act as 0).
    int effectiveHomeKeyMode();
    // The strip of a change's source tag: 'a' + n is strip n, 145..149 the
    // last strips of the bank; -1 for anything else.
    int stripOfTag(std::uint8_t tag) const;
    // The channel of a strip of the current bank (invalid without bank).
    ZorvanChInfo stripChannel(int strip) const;
    // The first strip showing the channel exactly (any: or as a pair's
    // other side); -1 for none.
    int exactStripOf(const ZorvanChInfo& channel, bool any) const;
    // Whether the bar shows the channel (itself, or its stereo partner).
    bool barShows(const Widget_ChBar& bar, const ZorvanChInfo& channel) const;
    // The meter checks of the shown bars (while the view is open and meter
    // data arrive).
    ZorvanMeterTicker* meterTicker() const { return m_meterTicker; }

public Q_SLOTS:
    void menuCopy();
    void menuPaste();
    void menuDefault();
    void menuCopyWithSend();
    void updateVisibleChBar();
    void chBarAnimationFinished(ZORVAN::Widget_ChBar& bar);
    void paintFloated(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ZorvanChStripCollection* collection() const;
    int stripCount() const;
    void setOverviewMode(OverviewMode mode);
    UIWidgets::PATableCell* cellFor(int strip, const ZorvanChInfo& channel, QWidget* parent);
    void returnToCache(UIWidgets::PATableCell* cell);
    HResult replaceStrip(int strip, const ZorvanChInfo& channel);
    void buildBarList();
    void stopMeters();
    // One pass of the meter checks over the bars of the shown page.
    void updateShownMeters();
    void levelBars();
    int currentPage() const;
    void jumpToStrip(int strip);
    void stopBarScrolling();
    bool switchSendsOnFaderOff();
    void syncModuleFocus();
    void scrollToggle();
    HResult refreshChannelMenuState(bool quiet);
    void installMenu();

    std::int32_t m_bankId = kNoBank;
    int m_selectedStrip = -1;
    int m_rememberedOffset = 0;
    bool m_firstRefresh = true;
    bool m_modeSwitchAnimating = false;
    QPoint m_pressPoint;
    bool m_dragging = false;
    bool m_openedByBookmark = false;
    int m_homeKeyModeAtOpening = 0;
    bool m_menuWithSends = false;
    MMSFUNC::FieldCollectionForQZ m_fields;
    std::unique_ptr<ZorvanMMSLinkControl> m_linkControl;
    MMSFUNC::MMSAddress m_faderModeModule;
    std::map<ZorvanChInfo, UIWidgets::PATableCell*> m_cache;
    QList<Widget_ChBar*> m_bars;
    Widget_ChBar* m_currentBar = nullptr;
    OverviewTable* m_table = nullptr;
    UIWidgets::PAWidget* m_base = nullptr;
    Widget_ScrollBar* m_scrollBar = nullptr;
    UIWidgets::PAWidget* m_floating = nullptr;
    QTimeLine* m_fade = nullptr;
    ZorvanMeterTicker* m_meterTicker = nullptr;  // child
    bool m_bankCallbackRegistered = false;
};

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::View_Overview::OverviewMode)
