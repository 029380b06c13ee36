#pragma once

// Shared set-up of the console GUI tests: the QZ6 memory with the broker
// (zctest::CoreMemory), a console GUI system with the editor's layers in one
// course, and recording views registered under the names that the GUI
// system opens, refreshes and notifies.

#include "View_SystemMessage.h"
#include "ZorvanConsoleGUI.h"
#include "ZorvanGUISystem.h"
#include "ZorvanProductInfo.h"

#include "faderbank_DCAChList.h"
#include "gui_View.h"
#include "gui_test_support.h"
#include "zorvancore_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZgTest {

// What the recording views were asked, by view name.
struct ViewLog {
    std::vector<QVariantMap> opened;
    std::vector<QVariantMap> notified;  // every notification but page changes
    std::vector<QVariantMap> pageChanges;
    int refreshed = 0;
};

inline std::map<QString, ViewLog>& viewLogs()
{
    static std::map<QString, ViewLog> logs;
    return logs;
}

// Order of events across views and observers.
inline std::vector<std::string>& eventOrder()
{
    static std::vector<std::string> order;
    return order;
}

class RecordingView : public ZORVAN::ZorvanView {
public:
    RecordingView(UIWidgets::ViewInfo* info, QWidget* parent) : ZORVAN::ZorvanView(info, parent) {}
    HResult onOpen(const QRect&, QVariantMap& args) override
    {
        viewLogs()[viewInfo()->viewName()].opened.push_back(args);
        eventOrder().push_back("open " + viewInfo()->viewName().toStdString());
        return 0;
    }
    HResult onRefresh() override
    {
        ++viewLogs()[viewInfo()->viewName()].refreshed;
        return 0;
    }
    HResult onNotify(QVariantMap& args) override
    {
        ViewLog& log = viewLogs()[viewInfo()->viewName()];
        if (args.value(QStringLiteral("_NotificationType")).toString() == QLatin1String("_PageChanged")) {
            log.pageChanges.push_back(args);
        } else {
            log.notified.push_back(args);
        }
        return ZORVAN::ZorvanView::onNotify(args);
    }
};

// The console GUI system with its hooks recorded. Like the editor's GUI
// system it registers the console GUI's widgets when it is made.
class TestConsoleGUI : public ZORVAN::ZorvanGUISystem {
public:
    TestConsoleGUI() { ZORVAN::registerConsoleGUI(); }
    HResult onRunModeChanged(std::int32_t mode) override
    {
        runModes.push_back(mode);
        return 0;
    }
    HResult onMMSStateChanged(std::int32_t state) override
    {
        mmsStates.push_back(state);
        return ZORVAN::ZorvanGUISystem::onMMSStateChanged(state);
    }
    void onReceiveMessage(TMS::AbstractMessage message) override
    {
        received.push_back(message.getCommandId());
        ZORVAN::ZorvanGUISystem::onReceiveMessage(message);
    }
    std::vector<std::int32_t> runModes;
    std::vector<std::int32_t> mmsStates;
    std::vector<std::int32_t> received;
};

// The editor's console layers in one course, with recording holders for
// the views named.
class Screen {
public:
    Screen(UIWidgets::GUISystem* gui, const QStringList& views)
        : window(800, 480, gui)
    {
        (void)course.init(QStringLiteral("MainCourse"), window.rootWidget());
        struct L {
            const char* name;
            int x, y, w, h;
        };
        const L rows[] = {{"LayerMain", 0, 46, 800, 434},        {"LayerChView", 0, 46, 800, 434},
                          {"LayerService", 0, 46, 800, 434},     {"LayerIncoming", 0, 46, 800, 434},
                          {"LayerLibrary", 0, 46, 800, 434},     {"LayerSysMessage", 0, 417, 800, 63},
                          {"LayerDiag", 0, 0, 800, 480},         {"LayerDiagUpper", 0, 0, 800, 480},
                          {"LayerConfirmation", 0, 0, 800, 480}};
        for (const L& r : rows) {
            auto layer = std::make_unique<UIWidgets::ViewLayer>();
            (void)layer->init(QLatin1String(r.name), QString(), r.x, r.y, r.w, r.h);
            (void)course.addLayer(layer.get());
            layers.push_back(std::move(layer));
        }
        (void)gui->addCourse(&course);
        for (const QString& v : views) {
            addRecording(gui, layerOf(v), v);
        }
    }
    static const char* layerOf(const QString& view)
    {
        if (view == QLatin1String("View_ServiceLibrary") || view == QLatin1String("View_ServiceScene")) {
            return "LayerLibrary";
        }
        if (view.startsWith(QLatin1String("View_Confirm"))) {
            return view == QLatin1String("View_ConfirmInitializeMemory") ? "LayerDiagUpper" : "LayerConfirmation";
        }
        if (view.startsWith(QLatin1String("View_Diag")) || view == QLatin1String("View_Maintenance")) {
            return "LayerDiag";
        }
        if (view.startsWith(QLatin1String("View_Setting"))) {
            return "LayerService";
        }
        return "LayerMain";
    }
    void addRecording(UIWidgets::GUISystem* gui, const char* layer, const QString& view)
    {
        names.push_back(view.toLatin1());
        const QByteArray& n = names.back();
        auto* h = new UIWidgets::DefaultViewHolder<RecordingView>(gui, layer, n.constData(), false);
        (void)gui->addViewHolder(h);
    }
    void addStrip(UIWidgets::GUISystem* gui)
    {
        auto* h = new UIWidgets::DefaultViewHolder<ZORVAN::View_SystemMessage>(gui, "LayerSysMessage",
                                                                               "View_SystemMessage", true);
        (void)gui->addViewHolder(h);
    }

    UIWidgets::Window window;
    UIWidgets::ViewCourse course;
    std::vector<std::unique_ptr<UIWidgets::ViewLayer>> layers;
    std::vector<QByteArray> names;
};

inline void resetLogs()
{
    viewLogs().clear();
    eventOrder().clear();
}

// Runs the Qt event loop until the condition holds (at most ms).
template <class F>
bool waitFor(F condition, int ms = 20000)
{
    return QTest::qWaitFor(condition, ms);
}

// The product run as the editor while this stands: its application type
// read from a settings file in a scratch working folder the test made, on
// the given model. Going, it leaves the console type, QZ6 and the previous
// working folder. ok: the application type is the editor's (3) and the
// model is set.
class EditorApplication {
public:
    explicit EditorApplication(std::uint32_t model)
    {
        ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
        m_previous = QDir::currentPath();
        ok = m_dir.isValid() && QDir::setCurrent(m_dir.path()) &&
             writeSettings("[ProductInfo]\nApplicationType=EDITOR\n") && product.load() == 0 &&
             product.getApplicationType() == 3 && product.setModel(model) == 0;
    }
    ~EditorApplication()
    {
        EXPECT_TRUE(writeSettings("[ProductInfo]\nApplicationType=\n"));
        ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
        (void)product.load();
        (void)QDir::setCurrent(m_previous);
        (void)product.setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    }
    EditorApplication(const EditorApplication&) = delete;
    EditorApplication& operator=(const EditorApplication&) = delete;

    bool ok = false;

private:
    bool writeSettings(const char* text)
    {
        QFile f(m_dir.filePath(QStringLiteral("SystemSetting.ini")));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) >= 0;
    }

    QTemporaryDir m_dir;
    QString m_previous;
};

}  // namespace ZgTest
