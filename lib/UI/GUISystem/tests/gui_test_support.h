/*
 * Gives a test something to write to and something to open views on. Memory loads a field
 * definition, puts a model core over it and registers the core under its path, so a test writes by
 * address, calls process() to deliver the pending changes and then looks at what the widgets
 * received. TestGUISystem builds its window and two layers in the constructor and notes the views
 * opened and closed, in order. The two are independent: the system takes whatever model and
 * expression pointers it is given, null ones included.
 */
#pragma once

// Shared set-up of the GUI tests: a Qt application (offscreen under CTest),
// the console's "Mixing" field built from the QZ6 definitions behind a
// model, the standard value expressions, and a GUI system with the test
// course of 800 x 480 ("LayerToolBar" 800 x 46 above "LayerMain" 800 x 434).

#include "gui_GUISystem.h"
#include "gui_View.h"

#include "ModelCore.h"
#include "ModelCoreCollection.h"
#include "expr_ExpressionCollection.h"
#include "expr_StandardSet.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "zv_source_dir.h"

#include <QApplication>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace GuiTest {

constexpr std::uint32_t kGuiKey = 0x80000000u;

// QApplication keeps using argc and argv for as long as it lives, so they are static. The first
// call creates the application, later calls return the same one, and it is never deleted.
inline QApplication& app()
{
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = nullptr;
    if (instance == nullptr) {
        // The platform is chosen while the application is constructed, so the default has to be
        // set before that. A platform already named in the environment wins.
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        instance = new QApplication(argc, argv);
    }
    return *instance;
}

// One memory field of the QZ6 console behind a model at "/<name>".
class Memory {
public:
    explicit Memory(const char* name = "Mixing") : m_field(new MMS::Field(nullptr, nullptr))
    {
        const std::string folder = zvDescriptorDir("QZ6");
        const std::string file = std::string("mms_") + name + ".xml";
        // The sizes given to the loader count the terminating zero: "Mixing" gives 7 and
        // "mms_Mixing.xml" gives 15.
        const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
        loadResult = MMS::loadDefinitionFile(m_field.get(), name, n, name, n, folder.c_str(),
                                             static_cast<std::uint32_t>(folder.size() + 1), file.c_str(),
                                             static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START);
        if (hlib_succeeded(loadResult)) {
            // Runs only after a good load, so loadResult holds the first failure of the two steps.
            loadResult = m_field->addTask(0, kGuiKey, 1, false);
        }
        core = std::make_unique<ModelFramework::ModelCore>(m_field.get(), true, nullptr, kGuiKey);
        const std::string path = std::string("/") + name;
        (void)models.addPath(path.c_str());
        (void)models.addCore(core.get(), path.c_str());
        (void)Expression::addStandardExpressions(expressions);
    }
    // Takes the core out while it and the collection both still exist. The members then go in
    // reverse order of declaration: models, then core, then the field the core was built on.
    ~Memory() { (void)models.removeCore(core.get()); }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    HVariant read(const char* address)
    {
        HVariant v;
        ModelFramework::IModelData* data = nullptr;
        if (hlib_succeeded(models.getModelDataByPath(&data, address, static_cast<unsigned>(std::strlen(address)))) &&
            data != nullptr) {
            // The value is fetched before the handle is released. A failed lookup leaves v as it
            // was constructed.
            v = data->getValue();
            (void)data->release();
        }
        return v;
    }
    std::int32_t readInt(const char* address) { return read(address).toInt(); }
    std::string readText(const char* address)
    {
        const HVariant v = read(address);
        const char* s = v.toString();
        return s != nullptr ? std::string(s) : std::string();
    }
    HResult write(const char* address, const HVariant& value)
    {
        ModelFramework::IModelData* data = nullptr;
        HResult r = models.getModelDataByPath(&data, address, static_cast<unsigned>(std::strlen(address)));
        if (hlib_failed(r) || data == nullptr) {
            return 0x80000000u;
        }
        r = data->setValue(value, 0);
        (void)data->release();
        return r;
    }
    // What the console GUI system's timer does: deliver pending changes.
    void process() { core->processChanges(); }

    HResult loadResult = 0;
    std::unique_ptr<MMS::Field> m_field;
    std::unique_ptr<ModelFramework::ModelCore> core;
    ModelFramework::ModelCoreCollection models;
    Expression::ExpressionCollection expressions;
};

// The test GUI system: one course of 800 x 480 in its own window.
class TestGUISystem : public UIWidgets::GUISystem {
public:
    TestGUISystem(ModelFramework::IModelDataCollection* models, Expression::IExpressionCollection* expressions)
        : UIWidgets::GUISystem(models, expressions), appReady(&app() != nullptr), window(800, 480, this)
    {
        (void)course.init(QStringLiteral("Console"), window.rootWidget());
        (void)toolBar.init(QStringLiteral("LayerToolBar"), QString(), 0, 0, 800, 46);
        (void)main.init(QStringLiteral("LayerMain"), QString(), 0, 46, 800, 434);
        (void)course.addLayer(&toolBar);
        (void)course.addLayer(&main);
        (void)addCourse(&course);
    }
    ~TestGUISystem() override { setParent(nullptr); }

    HResult onViewOpened(const QString& layerName, const QString& viewName) override
    {
        opened.append(layerName + QLatin1Char('/') + viewName);
        return 0;
    }
    HResult onViewClosed(const QString& layerName, const QString& viewName) override
    {
        closed.append(layerName + QLatin1Char('/') + viewName);
        return 0;
    }

    // Members are initialised in the order they are declared, so app() has run before the window
    // is constructed. Keep this one ahead of the window.
    bool appReady;
    UIWidgets::Window window;
    UIWidgets::ViewCourse course;
    UIWidgets::ViewLayer toolBar;
    UIWidgets::ViewLayer main;
    QStringList opened;
    QStringList closed;
};

}  // namespace GuiTest
