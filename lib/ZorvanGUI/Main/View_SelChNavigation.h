#pragma once

#include "View_AbstractNavigation.h"

#include <QMetaType>

#include <cstdint>

class QPropertyAnimation;

// The 104-pixel strip of "LayerNavigation" beside every selected-channel
// page and the selected-channel overview: one channel bar of the selected
// channel (name plate and module thumbnails, the thumbnail of the page shown
// marked). It slides in from the left as it opens (400 ms; the opening
// completes when the slide ends) and out as it closes, keeps its scroll
// offset while the user moves between channels of one kind, and leaves its
// scroll offset and channel in the overview's view information for the way
// back. Opened only by the pages (through View_AbstractSelCh) and the
// selected-channel overview, with "ViewType"; they notify it while it
// stands. Qt main thread only.
namespace ZORVAN {

class Widget_ChBar;

class View_SelChNavigation : public View_AbstractNavigation {
    Q_OBJECT
public:
    // The layout asked for by "ViewType": beside a module page (channel bar
    // type 1) or beside the selected-channel overview (type 3).
    enum VIEWTYPE : std::int32_t { kBesideModulePage = 0, kBesideSelChView = 1 };
    static constexpr int kSlideMs = 400;
    static constexpr std::int32_t kNoScroll = 0x7fffffff;
    // A bar whose thumbnails fit this height does not scroll.
    static constexpr int kFixedBarHeight = 423;

    View_SelChNavigation(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChNavigation() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    // 10 while the strip slides in (the opening completes at its end), 0
    // when it stands in place already; a failure of the base unchanged.
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onOpened() override { return 0; }
    // 10 while the strip slides out, 0 when there is nothing to slide.
    HResult onClose() override;
    HResult onClosed() override;
    HResult onNotify(QVariantMap& args) override;

    // Builds the bar for the selected channel when the channel or the type
    // changed, else refreshes it; applies a pending scroll; records the
    // scroll offset and the channel for the overview. 0x80000000 when the
    // bar cannot be made or the GUI system is not the console's.
    virtual HResult updateChBar(VIEWTYPE type, const QVariantMap& args);

    Widget_ChBar* chBar() const { return m_bar; }
    VIEWTYPE viewType() const { return m_viewType; }
    QPropertyAnimation* slideAnimation() const { return m_slide; }
    bool isBarLocked() const { return m_barLocked; }
    // "ViewType" of view arguments: its value when it holds the type or a
    // number, else 0.
    static VIEWTYPE viewTypeOf(const QVariant& value);

public Q_SLOTS:
    void offsetChanged();
    int updateChBarFocus();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HResult storeOverviewState();
    // Deletes the bar kept hidden (later: it may be inside a signal).
    void dropKeptBar();

    std::int32_t m_pendingScroll = kNoScroll;
    bool m_keepPendingScroll = false;
    Widget_ChBar* m_bar = nullptr;
    // The bar of the other type for the selected channel, hidden (a child
    // of this strip), or null.
    Widget_ChBar* m_keptBar = nullptr;
    QPropertyAnimation* m_slide = nullptr;
    int m_startX = 0;
    int m_top = 0;
    VIEWTYPE m_viewType = kBesideModulePage;
    bool m_barLocked = false;
};

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::View_SelChNavigation::VIEWTYPE)
