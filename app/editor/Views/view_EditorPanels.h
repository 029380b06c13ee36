#pragma once

#include "ZorvanView.h"

#include "gui_View.h"

#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <QList>
#include <QPointer>

#include <cstdint>

namespace UIWidgets {
class PAButton;
class PALabel;
class PAScrollArea;
}

// The editor panels that stand for keys of the console's top panel and the
// touch screen's menus: fader-bank keys, mute-master keys, the sends-on-fader
// targets, the menu of the current console screen and the HOME and LIBRARY
// keys. Each takes its place from its layer. Qt main thread only.
namespace ZORVAN {

class ZorvanContextMenu;

// INPUT, GROUP, OUTPUT and CUSTOM, linked to the selected bank; INPUT is lit
// for both input banks and always selects bank 0.
class View_EditorFaderBank : public UIWidgets::View {
    Q_OBJECT
public:
    View_EditorFaderBank(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_EditorFaderBank() override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;

public Q_SLOTS:
    void releaseInputButton(UIWidgets::PAButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The mute-master keys INPUT and FX.
class View_EditorMute : public UIWidgets::View {
    Q_OBJECT
public:
    View_EditorMute(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_EditorMute() override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Sixteen target buttons (Mix 1-8, the six stereo mixes, FX 1 and 2) for the
// sends-on-fader target bus, and the cue follow rule: with the cue link
// preference on and a mix cued, a new mix target moves the mix cue to it
// (target 0 clears the mix cues; effect targets leave the cues alone).
class View_EditorSendsOnFader : public UIWidgets::View {
    Q_OBJECT
public:
    static constexpr int kTargetCount = 16;
    static constexpr int kPitch = 32;

    View_EditorSendsOnFader(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_EditorSendsOnFader() override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    // Runs the cue follow rule for target t. 0.
    HResult applyCueLink(std::int32_t target);
    UIWidgets::PAScrollArea* scrollArea() const { return m_scrollArea; }
    std::int32_t lastTarget() const { return m_lastTarget; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UIWidgets::PAScrollArea* m_scrollArea = nullptr;
    MMSFUNC::FieldCollectionForQZ m_fields;
    MMSFUNC::MMSAddress m_mixCue;
    MMSFUNC::MMSAddress m_stMixCue;
    MMSFUNC::MMSAddress m_cueLink;
    std::int32_t m_lastTarget = 0;
};

// Ten buttons in two columns showing the context menu of the console screen
// shown now ("_CurrentView"); a button runs its entry.
class View_EditorMenu : public UIWidgets::View {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 10;

    View_EditorMenu(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_EditorMenu() override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;

    // 0, or 0x80000000 for an empty or unknown name or a view without menu
    // (the previous binding stays). The menu belongs to its console view:
    // when that view goes the binding goes with it and the buttons hide.
    HResult bindMenu(const QString& viewName);
    // 8 without a bound menu.
    HResult refreshButtons();
    // The bound menu; null when none is bound or its view has gone.
    ZorvanContextMenu* menu() const;
    const QList<UIWidgets::PAButton*>& buttons() const { return m_buttons; }

public Q_SLOTS:
    void paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void paintEvent(QPaintEvent* event) override;

private Q_SLOTS:
    void menuViewDestroyed();

private:
    void unbindMenu();

    // The console view whose context menu the buttons show: the menu lives
    // inside it, so the guarded view says whether the menu still does.
    QPointer<ZorvanView> m_menuView;
    QList<UIWidgets::PAButton*> m_buttons;
};

// HOME and LIBRARY: post the console's panel-key presses to the GUI system;
// "_LibraryLED" "_ON"/"_OFF" enables or greys out LIBRARY.
class View_EditorLibraryHome : public UIWidgets::View {
    Q_OBJECT
public:
    static constexpr std::uint32_t kHomeKey = 0x40000;
    static constexpr std::uint32_t kLibraryKey = 0x50000;

    View_EditorLibraryHome(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_EditorLibraryHome() override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;

    UIWidgets::PAButton* libraryButton() const { return m_libraryButton; }
    UIWidgets::PAButton* homeButton() const { return m_homeButton; }
    UIWidgets::PALabel* libraryLabel() const { return m_libraryLabel; }

public Q_SLOTS:
    void releaseLibraryButtonEvent(UIWidgets::PAButton* button);
    void releaseHomeButtonEvent(UIWidgets::PAButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UIWidgets::PALabel* m_libraryLabel = nullptr;
    UIWidgets::PAButton* m_libraryButton = nullptr;
    UIWidgets::PAButton* m_homeButton = nullptr;
};

}  // namespace ZORVAN
