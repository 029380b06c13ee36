#pragma once

#include "ZorvanChInfo.h"

#include "gui_PAButton.h"

#include <QPixmap>

namespace ZORVAN {

// A channel's colour chip, icon and short name as a button. Type 0 is the
// 50 x 45 plate at the foot of a strip (push; selects the channel), painted
// from a cached picture that is redrawn only after a label, press or enable
// change; type 1 is the 144 x 30 button of the sends-on-fader panel (toggle)
// that also shows the user name. Slot 0 is the user's; slots 1 to 3 are the
// channel's colour, icon and name. Qt main thread only.
class Widget_EditorChNamePlate : public UIWidgets::PAButton {
    Q_OBJECT
public:
    Widget_EditorChNamePlate(QWidget* parent, const ZorvanChInfo& channel, int plateType, int holdTime);
    ~Widget_EditorChNamePlate() override;

    void markStale();
    bool isStale() const { return m_cacheStale; }
    bool hasCache() const { return !m_cache.isNull(); }
    int plateType() const { return m_plateType; }
    const ZorvanChInfo& channel() const { return m_channel; }

    // What the layers show, for tests and tools.
    QString colourName() const;
    QString iconName() const;
    QString chipPath() const;
    QString iconPath() const;
    QString shortName() const;
    // The short name as the plate shows it in its place: whole when it fits,
    // else without its blanks, else a pair's numbers alone ("9/10", as the
    // sends-on-fader plates show them); cut with ".." only when even that is
    // too wide. It fits when it leaves kShortNameMargin pixels free at
    // either end of its place.
    QString fittedShortName() const;
    static constexpr int kShortNameMargin = 2;
    // Where the short name is laid out in the plate, and its font.
    QRect shortNameRect() const;
    int shortNameFont() const;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult press(std::uint32_t source) override;
    HResult release(std::uint32_t source) override;
    HResult clearStateChanged() override;

    // The file word of an icon name ("Hi-Hat" gives "hihat"); empty for a
    // name that is not in the table.
    static QString iconFileWord(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString slotText(std::uint32_t slot) const;
    void paintLayers(QPainter& painter);

    ZorvanChInfo m_channel;
    int m_plateType;
    QPixmap m_cache;
    bool m_cacheStale = true;
};

}  // namespace ZORVAN
