#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

class QHBoxLayout;

namespace ZORVAN {

// A side widget of the search field; sizeHintChanged when its layout asks
// for a new layout.
class ZorvanEditorSideWidget : public QWidget {
    Q_OBJECT
public:
    explicit ZorvanEditorSideWidget(QWidget* parent = nullptr);
    ~ZorvanEditorSideWidget() override;

Q_SIGNALS:
    void sizeHintChanged();

protected:
    bool event(QEvent* event) override;
};

// The magnifying glass drawn at the start of the search field.
class ZorvanEditorSearchImage : public QWidget {
    Q_OBJECT
public:
    explicit ZorvanEditorSearchImage(QLineEdit* parent);
    ~ZorvanEditorSearchImage() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The cross drawn at the end of the search field; a click clears the field.
class ZorvanEditorClearButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZorvanEditorClearButton(QLineEdit* parent);
    ~ZorvanEditorClearButton() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The search field above each table of the library and scene manager: a
// line edit with the glass at its start and the clear button at its end,
// laid over its frame in two side widgets, the text kept clear of both.
// Return (or Enter) emits editingFinished and then returnPressed; the clear
// button empties the text and emits returnPressed, so that the owner's
// search (connected to returnPressed) runs again with the empty text. Qt
// main thread only.
class ZorvanEditorSearchLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ZorvanEditorSearchLineEdit(QWidget* parent = nullptr);
    ~ZorvanEditorSearchLineEdit() override;

    // Places the side widgets over the edit's content rectangle.
    void layoutSideWidgets();

    ZorvanEditorSideWidget* leftSide = nullptr;
    ZorvanEditorSideWidget* rightSide = nullptr;
    QHBoxLayout* leftLayout = nullptr;
    QHBoxLayout* rightLayout = nullptr;
    ZorvanEditorSearchImage* searchImage = nullptr;

public Q_SLOTS:
    void clearText();
    void updateTextMargins();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The glass's size for the edit's current height.
    void sizeSearchImage();
};

}  // namespace ZORVAN
