#pragma once

#include "gui_PAWidget.h"

#include <QListWidget>

// Simple item lists of labelled rows, and the same list used as a menu whose
// current row is always scrolled into view.
namespace UIWidgets {

class PAListCore : public QListWidget {
    Q_OBJECT
public:
    explicit PAListCore(QWidget* parent = nullptr);

public Q_SLOTS:
    void slotitemSelectionChanged();
};

class PAList : public PAWidget {
    Q_OBJECT
public:
    explicit PAList(QWidget* parent = nullptr);

    void addItemWidget(QWidget* row);
    int currentRow() const;
    PAListCore* core() const { return m_core; }

Q_SIGNALS:
    void itemSelectionChanged();
    void itemPressed(QListWidgetItem* item);

protected:
    bool event(QEvent* event) override;

private:
    PAListCore* m_core;
};

class PAMenu : public PAList {
    Q_OBJECT
public:
    explicit PAMenu(QWidget* parent = nullptr);

private Q_SLOTS:
    void slotitemSelectionChanged();
};

}  // namespace UIWidgets
