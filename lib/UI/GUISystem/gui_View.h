#pragma once

#include "gui_GUISystem.h"
#include "gui_PAWidget.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantMap>

// Views: the screens that the GUI system opens in layers, their holders and
// the record that outlives each view instance.
namespace UIWidgets {

class ViewInfo {
public:
    ViewInfo(const QString& layerName, const QString& viewName) : m_layerName(layerName), m_viewName(viewName) {}
    virtual ~ViewInfo() = default;

    const QString& layerName() const { return m_layerName; }
    const QString& viewName() const { return m_viewName; }
    const QSize& size() const { return m_size; }
    HResult setSize(const QSize& size)
    {
        m_size = size;
        return 0;
    }
    // The entry for key, inserted as an invalid value when absent.
    QVariant& property(const QString& key) { return m_properties[key]; }
    HResult setProperty(const QString& key, const QVariant& value)
    {
        m_properties.insert(key, value);
        return 0;
    }
    const QString& focusWidgetName() const { return m_focusWidgetName; }
    HResult setFocusWidgetName(const QString& name)
    {
        m_focusWidgetName = name;
        return 0;
    }

private:
    QString m_layerName;
    QString m_viewName;
    QSize m_size{-1, -1};
    QVariantMap m_properties;
    QString m_focusWidgetName;
};

// The base of every screen. Hooks answer a result code: negative fails, 10
// completes the step later (the view then calls opened or closed).
class View : public PAWidget {
    Q_OBJECT
public:
    static constexpr HResult kLater = 10;

    View(ViewInfo* info, QWidget* parent);
    ~View() override;

    bool isParameterListDesignable() const override { return true; }

    virtual HResult openView(const QRect& rect, QVariantMap& args);
    virtual HResult refreshView();
    virtual HResult closeView();
    virtual HResult notifyView(QVariantMap& args);
    virtual HResult onOpen(const QRect& rect, QVariantMap& args);
    virtual HResult onRefresh();
    virtual HResult onOpened();
    virtual HResult onClose();
    virtual HResult onClosed();
    virtual HResult onNotify(QVariantMap& args);

    IGUISystem* guiSystem() const;
    ViewInfo* viewInfo() const { return m_info; }

protected Q_SLOTS:
    herr_t opened();
    herr_t closed();

private:
    ViewInfo* m_info;
};

// A transparent or dimmed overlay inside a view that hides itself when the
// user presses outside its content.
class LocalPopup : public PAWidget {
    Q_OBJECT
public:
    LocalPopup(QWidget* parent, bool dim);

Q_SIGNALS:
    void canceled();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dim;
};

class ViewHolder : public QObject {
    Q_OBJECT
public:
    ViewHolder(QObject* parent, const char* layerName, const char* viewName, bool persistent);
    ~ViewHolder() override;

    virtual bool canOpen(QVariantMap& args);
    virtual bool canClose();
    virtual View* createInstance(QWidget* parent);

    IGUISystem* guiSystem() const;
    void setGUISystem(IGUISystem* system) { m_guiSystem = system; }
    ViewInfo& info() { return m_info; }
    const ViewInfo& info() const { return m_info; }
    View* view() const { return m_view; }
    bool isPersistent() const { return m_persistent; }

    HResult instantiate();
    HResult openView(const QRect& rect, QVariantMap& args);
    HResult refreshView();
    HResult closeView();
    HResult notifyView(QVariantMap& args);

public Q_SLOTS:
    void instanceDestroyed(QObject* pDestroyedWidget);

private:
    IGUISystem* m_guiSystem = nullptr;
    ViewInfo m_info;
    bool m_persistent;
    View* m_view = nullptr;
};

template <class T>
class DefaultViewHolder : public ViewHolder {
public:
    DefaultViewHolder(QObject* parent, const char* layerName, const char* viewName, bool persistent)
        : ViewHolder(parent, layerName, viewName, persistent)
    {
    }
    View* createInstance(QWidget* parent) override { return new T(&info(), parent); }
};

}  // namespace UIWidgets
