#pragma once

#include "View_AbstractMain.h"

#include "gui_View.h"

#include <QList>

#include <cstdint>

namespace UIWidgets {
class PAButton;
}

// The selected-channel overview ("View_SelChView", "SELCHVIEW"): right of
// the navigation strip, the live module panels of the selected channel (input,
// EQ, gate or graphic EQ, compressor) with the small automixer, delay and
// library thumbnails; one module is the current one ("/ConsoleStatus/GUI:0/
// Module:0"), its panel and thumbnail marked and given the panel keys. The
// panels and thumbnails are made once and re-targeted at every change of the
// channel; a 50 ms timer, running from each rebuild until the view closes,
// keeps their meters and graphs current. It is the home screen for the
// home-key modes 3 to 6; otherwise it gives way to the overview. The channel
// menu is that of the channel view (copy, paste, default, copy with sends).
//
// Slots: 0 the selected channel (base), 1 the current module, 2 the home-key
// mode, 3 the current user. Qt main thread only.
namespace ZORVAN {

class Widget_AbstractModuleThumb;
class Widget_SelChModuleAbstract;

class View_SelChView : public View_AbstractMain {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 50;
    static constexpr std::int32_t kModuleAutoMixer = 19;
    static constexpr std::int32_t kModuleDelay = 18;
    static constexpr std::int32_t kModuleLibrary = 21;
    static constexpr const char* kHomeKeyModeAddress = "/StaticSetup/Preference:0/HomeKey:0/Mode:0";

    // The holder: the view opens with the reason "Bookmark", or for any
    // home-key mode but 0, 1 and 2 (also when the mode cannot be read).
    class ViewHolder_SelChView : public UIWidgets::ViewHolder {
    public:
        ViewHolder_SelChView(QObject* parent, const char* layerName, const char* viewName, bool persistent);
        bool canOpen(QVariantMap& args) override;
        bool canClose() override { return true; }
        UIWidgets::View* createInstance(QWidget* parent) override;
    };

    View_SelChView(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChView() override;

    // "#SEL_CH" expanded; the framework's answer (false) lets the walk go on.
    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;
    bool isChannelView() const override { return true; }
    HResult title(QString& out) const override;
    // Marks the current module's panel and thumbnail and tells the
    // navigation strip; 0x80000000 unless the view is in front.
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;
    bool panelButtonPressEvent(UIWidgets::HUIButtonEvent* event) override;
    bool panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event) override;

    // The home-key mode as this view reads it: above 6 counts as 0, and in
    // the editor so do 1, 2, 5 and 6.
    std::int32_t effectiveHomeKeyMode() const;
    // Whether a channel has module m: ids 0-18 by the channel's module mask,
    // 19 (automixer) for the inputs 1-8 of the first block, 21 (library) for
    // every kind with a library; none for an invalid channel.
    static bool channelHasModule(const ZorvanChInfo& channel, std::int32_t module);
    // The first module of the search order the channel has (0x7fffffff for
    // none).
    static std::int32_t firstModuleOf(const ZorvanChInfo& channel);

    // Panels and thumbnails shown for the channel, the current module chosen
    // (written when the channel lacks it), the periodic update restarted.
    HResult rebuild();
    // The periodic update of every shown panel and thumbnail (what the
    // 50 ms timer runs).
    HResult refreshPanels();

    // State for tests and tools.
    Widget_SelChModuleAbstract* panel(std::int32_t module) const;
    // The shown panel that is the current module (null when none).
    Widget_SelChModuleAbstract* currentPanel() const;
    Widget_AbstractModuleThumb* thumbnail(std::int32_t module) const;
    const QList<Widget_SelChModuleAbstract*>& shownPanels() const { return m_shownPanels; }
    const QList<Widget_AbstractModuleThumb*>& shownThumbnails() const { return m_shownThumbs; }
    bool isActive() const { return m_active; }
    bool isRefreshTimerActive() const { return m_refreshTimer != 0; }
    int refreshTimerId() const { return m_refreshTimer; }
    bool isOpenedByBookmark() const { return m_openedByBookmark; }
    bool isMenuWithSends() const { return m_menuWithSends; }

public Q_SLOTS:
    void pressedModuleThumb(UIWidgets::PAButton* button);
    void paintModuleThumbBackground(ZORVAN::Widget_AbstractModuleThumb& widget, QPainter& painter);
    void menuCopy();
    void menuPaste();
    void menuDefault();
    void menuCopyWithSend();

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::int32_t currentModule() const;
    HResult chooseCurrentModule();
    void markThumbnails(std::int32_t module);
    void markPanels(std::int32_t module);
    void openOverview();
    void installMenu();
    void startRefreshTimer();
    void stopRefreshTimer();

    bool m_active = false;
    bool m_openedByBookmark = false;
    std::int32_t m_modeAtOpening = 0;
    int m_refreshTimer = 0;
    bool m_menuWithSends = false;
    QList<Widget_SelChModuleAbstract*> m_panels;
    QList<Widget_AbstractModuleThumb*> m_thumbs;
    QList<Widget_SelChModuleAbstract*> m_shownPanels;
    QList<Widget_AbstractModuleThumb*> m_shownThumbs;
};

}  // namespace ZORVAN
