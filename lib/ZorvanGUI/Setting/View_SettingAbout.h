#pragma once

#include "View_AbstractSetting.h"

#include "gui_PAScrollArea.h"

#include <QByteArray>
#include <QList>
#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace ZORVAN {

// The about page ("View_SettingAbout", "LayerService"): the version page
// with the software and network-audio card versions (every version row
// while the GUI bridge's "DebugState" is on) and the scrolling licence
// page, chosen by two tabs bound to
// "/ConsoleStatus/GUI:0/View_SettingAbout:0/Tab:0/Page:0". Holding both
// bottom corners of the version page for 2000 ms switches "DebugState";
// releasing either corner, or closing the screen, breaks the gesture off.
// Qt main thread only.
class View_SettingAbout : public View_AbstractSetting {
    Q_OBJECT
public:
    static constexpr int kGestureMs = 2000;
    static constexpr int kLicenceContentHeight = 26890;
    static constexpr int kHeadingHeight = 26;
    static constexpr int kLineHeight = 16;

    // One line the licence painter laid out in view: its kind, top row and
    // height, and its text (without the heading marker).
    enum LineKind : int { kText = 0, kHeading = 1, kSeparator = 2 };
    struct LicenceLine {
        LineKind kind;
        int top;
        int height;
        QByteArray text;
    };

    View_SettingAbout(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingAbout() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult title(QString& out) const override;
    HResult saveState(QVariantMap& args) const override;

    // The card row: its three versions when the card status (item 0) is
    // the integer 1, else "No Card Inserted".
    static QString danteVersionText();
    // The GUI bridge's "DebugState"; false without the bridge.
    static bool getDebugState();
    // Sets and commits "DebugState"; 0x80000000 without the bridge.
    static HResult setDebugState(bool on);

    // Lays one licence text out from row y of the content (t: the content's
    // top within the area, H: the visible height, x2: the right edge) and
    // draws the lines in view with painter (none: layout only), recording
    // them in drawn. Answers the bottom row of the last line; runPast is set
    // when the next line would start below the visible area.
    static int drawLicenseText(QPainter* painter, const QByteArray& text, int y, int t, int H, int x2,
                               std::vector<LicenceLine>* drawn, bool* runPast);
    // Paints the licence texts into the content at its current offset;
    // answers the lines drawn.
    static std::vector<LicenceLine> paintLicence(QPainter* painter, const QList<QByteArray>& texts, int t, int H,
                                                 int width);

    UIWidgets::PAWidget* versionPage() const { return m_versionPage; }
    UIWidgets::PAWidget* licencePage() const { return m_licencePage; }
    UIWidgets::PAWidget* shownPage() const { return m_shownPage; }
    UIWidgets::PAScrollArea* licenceScrollArea() const { return m_licenceScrollArea; }
    bool isGestureTimerRunning() const { return m_modeTimerId != 0; }
    std::uint8_t heldModeButtons() const { return m_heldModeButtons; }
    // The lines the last licence paint drew.
    const std::vector<LicenceLine>& lastLicenceLines() const { return m_lastLines; }

public Q_SLOTS:
    void releaseButton(UIWidgets::PAButton* button);
    void versionModeBtnMouseEvent(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& consumed);
    void paintLicenseContent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& consumed);

protected:
    void timerEvent(QTimerEvent* event) override;
    // The MAINCOM sheet text of the product information.
    virtual QString mainComSheet() const;
    // The version-stamp text of an item ("------" without a version).
    virtual QString versionText(std::uint32_t item) const;

private:
    int page() const;
    void showPage(int page);
    void showVersionPage();
    void showLicencePage();
    void stopGesture();

    QPointer<UIWidgets::PAWidget> m_versionPage;
    QPointer<UIWidgets::PAWidget> m_licencePage;
    QPointer<UIWidgets::PAWidget> m_shownPage;
    QPointer<UIWidgets::PAScrollArea> m_licenceScrollArea;
    QPointer<UIWidgets::PAWidget> m_licenceScrollBar;
    bool m_debugState = false;
    std::uint8_t m_heldModeButtons = 0;
    int m_modeTimerId = 0;
    QList<QByteArray> m_texts;
    std::vector<LicenceLine> m_lastLines;
};

}  // namespace ZORVAN
