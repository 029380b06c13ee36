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
#include <QStringList>

namespace SettingLooksTest {

// A view built from one table; skipped counts the records the factory
// could not make. Address macros ("#SEL_GRP") expand to the texts given.
class LookView : public ZORVAN::ZorvanView {
public:
    LookView(UIWidgets::ViewInfo* info, QWidget* parent, const ZORVAN::ZorvanWidgetDescriptor* table,
             const QVariantMap& macros)
        : ZORVAN::ZorvanView(info, parent), m_macros(macros)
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
    bool expandAddress(QObject* origin, QString& address) override
    {
        const bool result = ZORVAN::ZorvanView::expandAddress(origin, address);
        for (auto it = m_macros.cbegin(); it != m_macros.cend(); ++it) {
            address.replace(it.key(), it.value().toString());
        }
        return result;
    }
    HResult built = 0;
    int skipped = 0;

private:
    QVariantMap m_macros;
};

class LookViewHolder : public UIWidgets::ViewHolder {
public:
    LookViewHolder(QObject* parent, const char* view, const ZORVAN::ZorvanWidgetDescriptor* table,
                   const QVariantMap& macros)
        : UIWidgets::ViewHolder(parent, "LayerService", view, true), m_table(table), m_macros(macros)
    {
    }
    UIWidgets::View* createInstance(QWidget* parent) override
    {
        return new LookView(&info(), parent, m_table, m_macros);
    }

private:
    const ZORVAN::ZorvanWidgetDescriptor* m_table;
    QVariantMap m_macros;
};

class SettingLooks : public ModelPagesTest::ModelPages {
protected:
    // Registers, opens and answers the view of one table (names must be
    // string literals).
    LookView* build(const char* view, const ZORVAN::ZorvanWidgetDescriptor* table,
                    const QVariantMap& macros = QVariantMap())
    {
        screen->addHolder(new LookViewHolder(gui.get(), view, table, macros));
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

// The addresses of the console widgets below root that name a parameter
// the memory does not have.
inline QStringList unresolvedAddresses(const QWidget& root)
{
    QStringList out;
    for (const UIWidgets::PAWidget* w : root.findChildren<UIWidgets::PAWidget*>()) {
        for (std::uint32_t slot = 0; slot < w->slotCount(); ++slot) {
            const QString name = w->parameterName(slot);
            if (!name.isEmpty() && w->modelData(slot) == nullptr) {
                out << name;
            }
        }
    }
    return out;
}

// The first console widget below root (at any depth) with the tag.
inline UIWidgets::PAWidget* widgetTagged(const QWidget& root, std::uint32_t tag)
{
    for (UIWidgets::PAWidget* w : root.findChildren<UIWidgets::PAWidget*>()) {
        if (w->tag() == tag) {
            return w;
        }
    }
    return nullptr;
}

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
