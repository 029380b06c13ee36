#pragma once

// Set-up of the look-table tests of the setting screens: a console view
// that the widget factory fills from one descriptor table, registered on
// "LayerService" over the memory of a chosen model, so that bound buttons
// show the faces of the values in memory.

#include "Main/tests/model_pages_test_support.h"

#include "ZorvanView.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"

#include <QList>

namespace SettingLooksTest {

// A view built from one table; skipped counts the records the factory
// could not make.
class LookView : public ZORVAN::ZorvanView {
public:
    LookView(UIWidgets::ViewInfo* info, QWidget* parent, const ZORVAN::ZorvanWidgetDescriptor* table)
        : ZORVAN::ZorvanView(info, parent)
    {
        setObjectName(info->viewName());
        resize(800, 434);
        ZORVAN::ZorvanWidgetFactory factory;
        built = factory.create(this, table);
        skipped = factory.skippedCount();
    }
    // The direct children that are console widgets, in build order.
    QList<UIWidgets::PAWidget*> widgets() const
    {
        return findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly);
    }
    UIWidgets::PAButton* button(const char* name) const
    {
        return findChild<UIWidgets::PAButton*>(QLatin1String(name));
    }
    HResult built = 0;
    int skipped = 0;
};

class LookViewHolder : public UIWidgets::ViewHolder {
public:
    LookViewHolder(QObject* parent, const char* view, const ZORVAN::ZorvanWidgetDescriptor* table)
        : UIWidgets::ViewHolder(parent, "LayerService", view, true), m_table(table)
    {
    }
    UIWidgets::View* createInstance(QWidget* parent) override { return new LookView(&info(), parent, m_table); }

private:
    const ZORVAN::ZorvanWidgetDescriptor* m_table;
};

class SettingLooks : public ModelPagesTest::ModelPages {
protected:
    // Registers, opens and answers the view of one table (names must be
    // string literals).
    LookView* build(const char* view, const ZORVAN::ZorvanWidgetDescriptor* table)
    {
        screen->addHolder(new LookViewHolder(gui.get(), view, table));
        EXPECT_FALSE(hlib_failed(gui->openView(QLatin1String(view), QVariantMap(), false)));
        settle();
        deliver();
        settle();
        return screen->view<LookView>(view);
    }
};

class SettingLooksQZ2 : public SettingLooks {
protected:
    const char* modelName() const override { return "QZ2"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZ2; }
};

// A table's records (without its end record).
inline int recordCount(const ZORVAN::ZorvanWidgetDescriptor* table)
{
    int n = 0;
    while (table != nullptr && table[n].type != ZORVAN::kZwEnd) {
        ++n;
    }
    return n;
}

}  // namespace SettingLooksTest
