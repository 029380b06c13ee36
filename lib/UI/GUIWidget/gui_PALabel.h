/*
 * Declares three widgets that keep their look in members and draw it in their own paintEvent. The
 * panel and the label each hold a StateFace for the background, while the group box holds a plain
 * QPixmap with a size and a mode. The label's setters are virtual and return an HResult; the group
 * box is set through Qt properties instead, so its values can also be written by name through the
 * meta-object system.
 */
#pragma once

#include "gui_PAButton.h"
#include "gui_PAWidget.h"
#include "gui_ValueMapper.h"

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QStringList>

// The static parts of a screen: a plain panel with one background, a label
// that shows a text, a picture or its bound value, and a framed group box.
namespace UIWidgets {

class PABase : public PAWidget {
    Q_OBJECT
public:
    explicit PABase(QWidget* parent = nullptr);
    HResult setBackground(const HVariant& value, std::int32_t backgroundType, const char* background);
    // The reference points into the widget, so it must not be kept beyond the widget's life.
    const StateFace& face() const { return m_face; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StateFace m_face;
};

class PALabel : public PAWidget {
    Q_OBJECT
public:
    explicit PALabel(QWidget* parent = nullptr);

    virtual HResult setValueDisplay(std::uint32_t on);
    virtual HResult setBackground(const HVariant& value, std::int32_t backgroundType, const char* background);
    virtual QString text() const { return m_text; }
    virtual HResult setFontId(std::int32_t id);
    virtual HResult setTextColor(const QColor& color);
    virtual HResult setAlignment(int alignment);
    virtual HResult setText(const QString& text);
    virtual HResult setValueFormat(int format);
    virtual int valueFormat() const { return m_valueFormat; }
    virtual std::int32_t fontId() const { return m_fontId; }
    virtual QColor textColor() const { return m_textColor; }
    virtual int alignment() const { return m_alignment; }

    bool valueDisplay() const { return m_valueDisplay; }
    // The text that the label shows: the formatted value in value display,
    // else the fixed text (empty for a picture path).
    QString displayText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_valueDisplay = false;
    StateFace m_backgroundFace;
    std::int32_t m_fontId = 0;
    QColor m_textColor = Qt::white;
    // Qt alignment flags combined in an int; AlignCenter is the horizontal and the vertical centre
    // flag together.
    int m_alignment = Qt::AlignCenter;
    QString m_text;
    ValueMapper m_valueMapper;
    // Held in 16 bits although the setter and getter use int, so only 0 to 65535 can come back
    // unchanged.
    std::uint16_t m_valueFormat = 1;
};

class PAContainer : public PAWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap Background READ Background WRITE setBackground)
    Q_PROPERTY(QSize BGSize READ BGSize WRITE setBGSize)
    Q_PROPERTY(BGType BGType READ bgType WRITE setBGType)
    Q_PROPERTY(QStringList Title READ Title WRITE setTitle)
    Q_PROPERTY(bool OutLine READ OutLine WRITE setOutLine)
    Q_PROPERTY(uint LineWidth READ LineWidth WRITE setLineWidth)
    Q_PROPERTY(QColor TitleColor READ TitleColor WRITE setTitleColor)
public:
    // Q_ENUM registers the names with the meta-object, so the BGType property can be written by
    // name as well as by number.
    enum BGType { None = 0, Elastic = 1, Repeat = 2 };
    Q_ENUM(BGType)

    explicit PAContainer(QWidget* parent = nullptr);
    bool isParameterListDesignable() const override { return true; }

    QPixmap Background() const { return m_background; }
    void setBackground(const QPixmap& picture);
    QSize BGSize() const { return m_backgroundSize; }
    // Only stores the size and asks for no repaint.
    void setBGSize(const QSize& size) { m_backgroundSize = size; }
    BGType bgType() const { return m_backgroundMode; }
    void setBGType(BGType mode);
    QStringList Title() const { return m_title; }
    void setTitle(const QStringList& title);
    bool OutLine() const { return m_outline; }
    void setOutLine(bool on);
    uint LineWidth() const { return m_lineWidth; }
    void setLineWidth(uint width);
    QColor TitleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& color) { m_titleColor = color; }
    QRect titleRect() const { return m_titleRect; }
    // The frame's inset for a line width: the width raised to even, halved,
    // minus one (0 for width 0).
    static int frameInset(uint lineWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_background;
    // Set to 0 by 0 because a default QSize is -1 by -1, which Qt counts as invalid; this one is
    // valid but empty.
    QSize m_backgroundSize{0, 0};
    BGType m_backgroundMode = None;
    QStringList m_title;
    QRect m_titleRect;
    bool m_outline = false;
    // By the rule of frameInset the default 3 is raised to 4, halved to 2 and lessened by one, an
    // inset of 1.
    uint m_lineWidth = 3;
    // Invalid in Qt's sense until setTitleColor gives it a colour.
    QColor m_titleColor;
};

}  // namespace UIWidgets
